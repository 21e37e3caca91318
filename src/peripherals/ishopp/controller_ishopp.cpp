#include "peripherals/ishopp/controller_ishopp.h"

#include "host/core/requisicao.h"
#include "host/http/codificacao_url.h"
#include "host/json/mensagem.h"
#include "host/web_api/conexao_rest.h"
#include "peripherals/ishopp/arquivos_ishopp.h"
#include "peripherals/ishopp/troca_ishopp.h"
#include "platform/base/erro.h"
#include "platform/base/texto.h"

namespace zandrino {
namespace {

constexpr int kEsperaAPIMs = 5000;

// Registers the mall's integration number of a sale in the ERP.
void RegistrarIntegracao(const TIshopp& venda, const std::string& integracao) {
  TConexaoREST api;
  // The web-API client sends the pairs as they are: each value is encoded
  // here, so an integration number read from the mall's file cannot add or
  // change parameters.
  api.ConectaAPI(EnderecoAPIWeb("/quelmar/vendas/v1/ishopp?"), "",
                 {"CODVEN", "EMP_ID", "NR_INTEGRACAO", "EMPRESA"},
                 {std::to_string(venda.FCodVen), std::to_string(venda.FEmp_Id), CodificaURL(integracao),
                  CodificaURL(venda.FEmpresa)},
                 TTipoRequisicao::Post, kEsperaAPIMs);
  if (api.status() == 200) return;
  if (api.status() == 0)
    throw EZandrino("Não foi possível registrar a integração do iShopp na API: " + api.erro());
  const auto mensagem = DeJson<TMensagem>(api.response());
  throw EZandrino(mensagem.FMensagem);
}

}  // namespace

std::string TControllerIshopp::BuscaDadosShopp(const std::string& sCNPJ) {
  const auto resposta = TrocarComClienteIshopp(RequisicaoConsultaCliente(sCNPJ), kEsperaConsultaCliente);
  return ParaTextoJson(resposta ? LerRetornoCliente(*resposta) : TRetorno{});
}

void TControllerIshopp::GeraVendaShopp(const TIshopp& venda) {
  const auto resposta = TrocarComClienteIshopp(RequisicaoVenda(venda), kEsperaVenda);
  if (!resposta) return;
  const auto retorno = LerRetornoVenda(*resposta);
  const std::string status = Aparar(retorno.status);
  if (Maiusculas(status) == "ERRO")
    throw EZandrino("Erro retornado pelo sistema do iShopp/iBasi: " + (status == "ERRO" ? retorno.mensagem : ""));
  RegistrarIntegracao(venda, retorno.integracao);
}

void TControllerIshopp::GeraExclusaoVendaShopp(const TIshopp& venda) {
  TrocarComClienteIshopp(RequisicaoExclusaoVenda(venda), kEsperaExclusao);
}

}  // namespace zandrino
