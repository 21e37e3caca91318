#include "host/http/tabela_rotas.h"

namespace zandrino {

void TabelaRotas::Registrar(const std::string& verbo, const std::string& prefixo,
                            const std::string& rota, Manipulador manipulador) {
  std::string caminho = "/" + prefixo + "/" + rota;
  rotas_[{Maiusculas(verbo), caminho}] = std::move(manipulador);
  ++caminhos_[caminho];
}

bool TabelaRotas::Existe(const std::string& verbo, const std::string& caminho) const {
  return rotas_.count({Maiusculas(verbo), caminho}) > 0;
}

void TabelaRotas::DefinirLimiteCorpo(const std::string& verbo, const std::string& prefixo, const std::string& rota,
                                     uint64_t bytes) {
  limitesCorpo_[{Maiusculas(verbo), "/" + prefixo + "/" + rota}] = bytes;
}

uint64_t TabelaRotas::LimiteCorpo(const std::string& verbo, const std::string& caminho) const {
  std::string semBarra = caminho;
  if (semBarra.size() > 1 && semBarra.back() == '/') semBarra.pop_back();
  auto it = limitesCorpo_.find({Maiusculas(verbo), semBarra});
  return it == limitesCorpo_.end() ? kCorpoPadrao : it->second;
}

void TabelaRotas::Atender(Requisicao& requisicao, Resposta& resposta) const {
  std::string caminho = requisicao.caminho;
  if (caminho.size() > 1 && caminho.back() == '/') caminho.pop_back();
  auto rota = rotas_.find({requisicao.metodo, caminho});
  if (rota != rotas_.end()) {
    rota->second(requisicao, resposta);
    return;
  }
  if (caminhos_.count(caminho))
    resposta.Enviar("Method Not Allowed", 405);
  else
    resposta.Enviar("Not Found", 404);
}

}  // namespace zandrino
