#include "host/http/tentativas_autenticacao.h"

#include <algorithm>

namespace zandrino {
namespace {

// Address and user never collide: an address holds no NUL.
std::string Chave(const std::string& endereco, const std::string& usuario) {
  return endereco + '\0' + usuario;
}

}  // namespace

std::chrono::milliseconds TentativasAutenticacao::RegistrarFalha(const std::string& endereco,
                                                                 const std::string& usuario,
                                                                 Relogio::time_point agora) {
  std::lock_guard lock(guarda_);
  const std::string chave = Chave(endereco, usuario);
  auto it = chaves_.find(chave);
  if (it == chaves_.end()) {
    if (chaves_.size() >= regras_.capacidade) AbrirEspaco(agora);
    it = chaves_.emplace(chave, Estado{}).first;
  }
  Estado& estado = it->second;
  if (estado.falhas > 0 && agora - estado.ultimaFalha >= regras_.janela) estado = Estado{};
  estado.ultimaFalha = agora;
  const int alem = ++estado.falhas - regras_.livres;
  if (alem <= 0) return std::chrono::milliseconds(0);
  auto atraso = regras_.passo;
  for (int i = 1; i < alem && atraso < regras_.teto; ++i) atraso *= 2;
  return std::min(atraso, regras_.teto);
}

bool TentativasAutenticacao::AtrasoComecou(const std::string& endereco, const std::string& usuario) {
  std::lock_guard lock(guarda_);
  auto it = chaves_.find(Chave(endereco, usuario));
  if (it == chaves_.end() || it->second.falhas <= regras_.livres || it->second.avisado) return false;
  it->second.avisado = true;
  return true;
}

size_t TentativasAutenticacao::Tamanho() {
  std::lock_guard lock(guarda_);
  return chaves_.size();
}

void TentativasAutenticacao::AbrirEspaco(Relogio::time_point agora) {
  for (auto it = chaves_.begin(); it != chaves_.end();)
    it = agora - it->second.ultimaFalha >= regras_.janela ? chaves_.erase(it) : std::next(it);
  if (chaves_.size() < regras_.capacidade) return;
  auto maisAntiga = std::min_element(chaves_.begin(), chaves_.end(), [](const auto& a, const auto& b) {
    return a.second.ultimaFalha < b.second.ultimaFalha;
  });
  if (maisAntiga != chaves_.end()) chaves_.erase(maisAntiga);
}

}  // namespace zandrino
