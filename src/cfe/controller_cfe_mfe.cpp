// The MFE card payments of TControllerCFE: the payment validator (VFP-e)
// reached through the integrador's folders.
#include "cfe/controller_cfe.h"
#include "host/core/requisicao.h"
#include "host/integration/documentos.h"
#include "platform/base/erro.h"
#include "platform/base/numeros.h"
#include "platform/base/texto.h"
#include "platform/sat/xml_sat.h"

namespace zandrino {
namespace {

// The ICMS base the validator is told for every card payment.
constexpr Dinheiro kBaseIcms = Dinheiro::DeCentavos(1800);

// A value the validator answers ("50.01"; some write "50,01"). None when it
// is not a plain decimal.
std::optional<Dinheiro> ValorDoValidador(const std::string& texto) {
  // Read at scale 2, "50.01" becomes 5001 cents, so the value never passes through a double.
  auto centavos = LerEscaladoLivre(Aparar(texto), 2);
  if (!centavos) return std::nullopt;
  return Dinheiro::DeCentavos(*centavos);
}

}  // namespace

// Builds a fresh integrator from the current settings on each call. A blank send folder throws
// here, before any request is written.
IntegradorMFE TControllerCFE::Integrador() const {
  if (Aparar(FConfigCFE.FPastaEnvioMFE).empty())
    throw EZandrino("Integrador do MFE não configurado (INTEGRADOR/PastaEnvio)");
  // A timeout of zero or less in the settings falls back to 15 seconds.
  return IntegradorMFE(PastaCFe(FConfigCFE.FPastaEnvioMFE, ""), PastaCFe(FConfigCFE.FPastaRespostaMFE, ""),
                       std::chrono::seconds(FConfigCFE.FTimeOut > 0 ? FConfigCFE.FTimeOut : 15));
}

// Sends one card payment to the validator and returns its raw answer; judging the code is left to
// the caller. The CNPJ comes from the request's company record, not from the payment, and is
// reduced to digits.
RespostaIntegrador TControllerCFE::EnviarPagamentoMFE(int pCodVen, const std::string& pNrSeriePos,
                                                      Dinheiro pBaseICMS, Dinheiro pValor, bool pMultPagamentos) {
  PedidoIntegrador p;
  p.componente = "VFP-e";
  p.metodo = "EnviarPagamento";
  p.construtor = {{"chaveAcessoValidador", FConfigCFE.FChaveValidador}};
  // The sale code goes out twice, as Id and inside OrigemPagamento. Money is written with a point,
  // so 5001 cents travels as "50.01".
  p.parametros = {{"Id", std::to_string(pCodVen)},
                  {"ChaveRequisicao", FConfigCFE.FChaveRequisicao},
                  {"Estabelecimento", "10"},
                  {"SerialPos", pNrSeriePos},
                  {"Cnpj", ApenasDigitos(FCFE.FEmpresaDao.Femp_cnpj)},
                  {"IcmsBase", FormatarDinheiro(pBaseICMS, Separador::Ponto)},
                  {"ValorTotalVenda", FormatarDinheiro(pValor, Separador::Ponto)},
                  {"IdFilaValidador", ""},
                  {"TipoMaquina", ""},
                  {"HabilitarMultiplosPagamentos", pMultPagamentos ? "true" : "false"},
                  {"HabilitarControleAntiFraude", IguaisSemCaixa(FConfigCFE.FControleAntiFraude, "S") ? "true" : "false"},
                  {"CodigoMoeda", "BRL"},
                  {"EnderecoIP", ""},
                  {"OrigemPagamento", "Venda " + std::to_string(pCodVen)},
                  {"EmitirCupomNFCE", IguaisSemCaixa(FConfigCFE.FEmitirNFCE, "S") ? "true" : "false"}};
  return Integrador().Enviar(p);
}

// Asks about one payment by its queue id, under the same validator key and company CNPJ that
// EnviarPagamentoMFE uses.
RespostaIntegrador TControllerCFE::VerificarStatusMFE(int Id_Pagamento) {
  PedidoIntegrador p;
  p.componente = "VFP-e";
  p.metodo = "VerificarStatusValidador";
  p.construtor = {{"chaveAcessoValidador", FConfigCFE.FChaveValidador}};
  p.parametros = {{"idFila", std::to_string(Id_Pagamento)}, {"cnpj", ApenasDigitos(FCFE.FEmpresaDao.Femp_cnpj)}};
  return Integrador().Enviar(p);
}

// Sends the payments one at a time, in list order, and stops at the first that fails. By then the
// earlier ones have already been sent and their ids appended, so a repeated call sends those
// again. A nonzero FIdPagamento skips the sending and only sets the ICMS base.
TPagamentoMFE& TControllerCFE::GeraPagamentoMFE(TPagamentoMFE& pPagamento) {
  pPagamento.FBaseIcms = kBaseIcms;
  if (pPagamento.FIdPagamento != 0) return pPagamento;
  for (const auto& pagamento : pPagamento.FPagamentos) {
    RespostaIntegrador r;
    // Any EZandrino raised on the way, including the one for a missing folder setting, is replaced
    // by this one message.
    try {
      r = EnviarPagamentoMFE(pPagamento.FCodVenda, pagamento.FMaquinaPOS, pPagamento.FBaseIcms, pagamento.FValor,
                             pPagamento.FMultiPagamentos);
    } catch (const EZandrino&) {
      throw EZandrino("Problemas ao receber Resposta de Pagamento");
    }
    // Checked outside the try, so the validator's own code and message reach the caller unchanged.
    if (r.codigo != "AP") throw EZandrino(r.codigo + " - " + r.valor + "\r\n" + r.Campo("Mensagem"));
    pPagamento.FIdPagamentoRetorno.push_back(r.Campo("IdPagamento"));
  }
  return pPagamento;
}

// Asks the validator about each payment and lets through only those whose paid value equals the
// condition to the cent. Nothing is sent for payment here.
TPagamentoMFE& TControllerCFE::ConfirmaPagamento(TPagamentoMFE& pPagamento) {
  pPagamento.FBaseIcms = kBaseIcms;
  for (const auto& pagamento : pPagamento.FPagamentos) {
    RespostaIntegrador r;
    try {
      r = VerificarStatusMFE(pagamento.FIdPagamento);
    } catch (const EZandrino&) {
      throw EZandrino("Problemas ao Verificação do Status do Validador");
    }
    // A refusal gets the same text as a failed exchange; the validator's code is not passed on.
    if (r.codigo != "AP") throw EZandrino("Problemas ao Verificação do Status do Validador");
    // A value that is not a number counts as nothing paid.
    const Dinheiro pago = ValorDoValidador(r.Campo("ValorPagamento")).value_or(Dinheiro());
    const Dinheiro diferenca = pago - pagamento.FValor;
    // Tested before the difference, so an absent or unreadable value is reported as not confirmed
    // rather than as too low.
    if (pago.Zero()) throw EZandrino("Pagamento não Confirmado no POS.\r\nImpossível Continuar!");
    // With a condition of 50.00, a paid 49.99 gives -0.01 and stops here.
    if (diferenca < Dinheiro())
      throw EZandrino("Valor Informado no POS difere da Condição informada.\r\nFavor Refazer as demais Condições!");
    if (diferenca > Dinheiro())
      throw EZandrino("Valor Informado no POS maior que valor da Condição informada.\r\nSerá lançado o valor: R$ " +
                      FormatarDinheiro(diferenca, Separador::Virgula, '.') + " como troco.");
    // These four fields are single, not per payment: each pass overwrites them, so after several
    // payments they describe the last one.
    pPagamento.FValorRetorno = pago;
    pPagamento.FCodAutorizacao = r.Campo("CodigoAutorizacao");
    pPagamento.FNsuCartao = r.Campo("CodigoPagamento");
    pPagamento.FBandeira = r.Campo("InstituicaoFinanceira");
  }
  return pPagamento;
}

}  // namespace zandrino
