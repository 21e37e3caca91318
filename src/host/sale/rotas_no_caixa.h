#pragma once
#include <string>
#include <utility>

#include "host/http/tabela_rotas.h"
#include "host/sale/caixa.h"

namespace zandrino {

// Registers routes whose handlers run alone at the process's checkout, so a
// reading, a report or a card route never lands inside someone's sale.
struct RotasNoCaixa {
  TabelaRotas& tabela;
  void Registrar(const std::string& verbo, const std::string& prefixo, const std::string& rota,
                 Manipulador manipulador) {
    tabela.Registrar(verbo, prefixo, rota, [manipulador = std::move(manipulador)](Requisicao& req, Resposta& r) {
      Caixa::Processo().Executar([&] { manipulador(req, r); });
    });
  }
  void Registrar(const std::string& verbo, const std::string& prefixo, const std::string& rota,
                 Manipulador manipulador, DescricaoRota descricao) {
    tabela.Registrar(
        verbo, prefixo, rota,
        [manipulador = std::move(manipulador)](Requisicao& req, Resposta& r) {
          Caixa::Processo().Executar([&] { manipulador(req, r); });
        },
        std::move(descricao));
  }
};

}  // namespace zandrino
