#include "host/core/requisicao.h"

#include <algorithm>

namespace zandrino {

std::string Maiusculas(std::string texto) {
  std::transform(texto.begin(), texto.end(), texto.begin(),
                 [](unsigned char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : char(c); });
  return texto;
}

std::string Minusculas(std::string texto) {
  std::transform(texto.begin(), texto.end(), texto.begin(),
                 [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : char(c); });
  return texto;
}

bool IguaisSemCaixa(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

namespace {
template <typename Lista>
const std::pair<std::string, std::string>* Procurar(const Lista& lista, const std::string& nome) {
  for (const auto& par : lista)
    if (IguaisSemCaixa(par.first, nome)) return &par;
  return nullptr;
}
}  // namespace

std::string Requisicao::Cabecalho(const std::string& nome) const {
  auto* par = Procurar(cabecalhos, nome);
  return par ? par->second : std::string();
}

bool Requisicao::TemCabecalho(const std::string& nome) const {
  return Procurar(cabecalhos, nome) != nullptr;
}

std::string Requisicao::Parametro(const std::string& nome) const {
  auto* par = Procurar(consulta, nome);
  return par ? par->second : std::string();
}

bool Requisicao::TemParametro(const std::string& nome) const {
  return Procurar(consulta, nome) != nullptr;
}

}  // namespace zandrino
