#include "host/log/mascara_segredos.h"

#include "host/core/requisicao.h"

namespace zandrino {

std::string MascararSeSegredo(const std::string& nome, const std::string& valor) {
  if (!IguaisSemCaixa(nome, "authorization") || valor.empty()) return valor;
  auto espaco = valor.find(' ');
  if (espaco == std::string::npos) espaco = valor.find("%20");
  return espaco == std::string::npos ? "***" : valor.substr(0, espaco) + " ***";
}

std::string MascararConsulta(const std::string& consulta) {
  std::string saida;
  size_t inicio = 0;
  while (inicio <= consulta.size()) {
    size_t fim = consulta.find('&', inicio);
    if (fim == std::string::npos) fim = consulta.size();
    std::string par = consulta.substr(inicio, fim - inicio);
    size_t igual = par.find('=');
    if (igual != std::string::npos)
      par = par.substr(0, igual + 1) + MascararSeSegredo(par.substr(0, igual), par.substr(igual + 1));
    if (!saida.empty() || inicio > 0) saida += '&';
    saida += par;
    inicio = fim + 1;
  }
  return saida;
}

}  // namespace zandrino
