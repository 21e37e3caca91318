#include "host/http/tabela_rotas.h"

#include <algorithm>
#include <tuple>

namespace zandrino {

void TabelaRotas::Guardar(const std::string& verbo, const std::string& caminho, Manipulador manipulador,
                          std::shared_ptr<const DescricaoRota> descricao) {
  rotas_[{Maiusculas(verbo), caminho}] = Entrada{std::move(manipulador), std::move(descricao)};
  ++caminhos_[caminho];
}

void TabelaRotas::Registrar(const std::string& verbo, const std::string& prefixo,
                            const std::string& rota, Manipulador manipulador) {
  Guardar(verbo, "/" + prefixo + "/" + rota, std::move(manipulador), nullptr);
}

void TabelaRotas::Registrar(const std::string& verbo, const std::string& prefixo, const std::string& rota,
                            Manipulador manipulador, DescricaoRota descricao) {
  Guardar(verbo, "/" + prefixo + "/" + rota, std::move(manipulador),
          std::make_shared<const DescricaoRota>(std::move(descricao)));
}

void TabelaRotas::RegistrarCaminho(const std::string& verbo, const std::string& caminho,
                                   Manipulador manipulador, DescricaoRota descricao) {
  Guardar(verbo, caminho, std::move(manipulador), std::make_shared<const DescricaoRota>(std::move(descricao)));
}

std::vector<RotaDocumentada> TabelaRotas::Documentadas() const {
  std::vector<RotaDocumentada> lista;
  for (const auto& [chave, entrada] : rotas_) lista.push_back({chave.first, chave.second, entrada.descricao.get()});
  std::sort(lista.begin(), lista.end(), [](const RotaDocumentada& a, const RotaDocumentada& b) {
    return std::tie(a.caminho, a.verbo) < std::tie(b.caminho, b.verbo);
  });
  return lista;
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
    rota->second.manipulador(requisicao, resposta);
    return;
  }
  if (caminhos_.count(caminho))
    resposta.Enviar("Method Not Allowed", 405);
  else
    resposta.Enviar("Not Found", 404);
}

}  // namespace zandrino
