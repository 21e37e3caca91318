// The MFE card payments of TControllerCFE: the payment validator (VFP-e)
// reached through the integrador's folders.
#include <cmath>
#include <cstdio>

#include "cfe/controller_cfe.h"
#include "host/core/requisicao.h"
#include "host/integration/documentos.h"
#include "platform/base/erro.h"
#include "platform/base/texto.h"
#include "platform/sat/xml_sat.h"

namespace zandrino {
namespace {

// "1.234,50": the shop's money format.
std::string Moeda(double valor) {
  char texto[64];
  std::snprintf(texto, sizeof texto, "%.2f", std::fabs(valor));
  std::string s = texto;
  const std::string inteiro = s.substr(0, s.find('.'));
  std::string agrupado;
  for (size_t i = 0; i < inteiro.size(); ++i) {
    if (i > 0 && (inteiro.size() - i) % 3 == 0) agrupado += '.';
    agrupado += inteiro[i];
  }
  return (valor < 0 ? "-" : "") + agrupado + "," + s.substr(s.find('.') + 1);
}

long Centavos(double valor) { return std::lround(valor * 100); }

// A decimal of the validator ("50.01", "50,01").
double Decimal(std::string texto) {
  for (char& c : texto)
    if (c == ',') c = '.';
  char* fim = nullptr;
  const double v = std::strtod(texto.c_str(), &fim);
  return fim && fim != texto.c_str() ? v : 0;
}

}  // namespace

IntegradorMFE TControllerCFE::Integrador() const {
  if (Aparar(FConfigCFE.FPastaEnvioMFE).empty())
    throw EZandrino("Integrador do MFE não configurado (INTEGRADOR/PastaEnvio)");
  return IntegradorMFE(PastaCFe(FConfigCFE.FPastaEnvioMFE, ""), PastaCFe(FConfigCFE.FPastaRespostaMFE, ""),
                       std::chrono::seconds(FConfigCFE.FTimeOut > 0 ? FConfigCFE.FTimeOut : 15));
}

RespostaIntegrador TControllerCFE::EnviarPagamentoMFE(int pCodVen, const std::string& pNrSeriePos, double pBaseICMS,
                                                      double pValor, bool pMultPagamentos) {
  PedidoIntegrador p;
  p.componente = "VFP-e";
  p.metodo = "EnviarPagamento";
  p.construtor = {{"chaveAcessoValidador", FConfigCFE.FChaveValidador}};
  p.parametros = {{"Id", std::to_string(pCodVen)},
                  {"ChaveRequisicao", FConfigCFE.FChaveRequisicao},
                  {"Estabelecimento", "10"},
                  {"SerialPos", pNrSeriePos},
                  {"Cnpj", ApenasDigitos(FCFE.FEmpresaDao.Femp_cnpj)},
                  {"IcmsBase", DecimalSAT(pBaseICMS, 2)},
                  {"ValorTotalVenda", DecimalSAT(pValor, 2)},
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

RespostaIntegrador TControllerCFE::VerificarStatusMFE(int Id_Pagamento) {
  PedidoIntegrador p;
  p.componente = "VFP-e";
  p.metodo = "VerificarStatusValidador";
  p.construtor = {{"chaveAcessoValidador", FConfigCFE.FChaveValidador}};
  p.parametros = {{"idFila", std::to_string(Id_Pagamento)}, {"cnpj", ApenasDigitos(FCFE.FEmpresaDao.Femp_cnpj)}};
  return Integrador().Enviar(p);
}

TPagamentoMFE& TControllerCFE::GeraPagamentoMFE(TPagamentoMFE& pPagamento) {
  pPagamento.FBaseIcms = 18.00;
  if (pPagamento.FIdPagamento != 0) return pPagamento;
  for (const auto& pagamento : pPagamento.FPagamentos) {
    RespostaIntegrador r;
    try {
      r = EnviarPagamentoMFE(pPagamento.FCodVenda, pagamento.FMaquinaPOS, pPagamento.FBaseIcms, pagamento.FValor,
                             pPagamento.FMultiPagamentos);
    } catch (const EZandrino&) {
      throw EZandrino("Problemas ao receber Resposta de Pagamento");
    }
    if (r.codigo != "AP") throw EZandrino(r.codigo + " - " + r.valor + "\r\n" + r.Campo("Mensagem"));
    pPagamento.FIdPagamentoRetorno.push_back(r.Campo("IdPagamento"));
  }
  return pPagamento;
}

TPagamentoMFE& TControllerCFE::ConfirmaPagamento(TPagamentoMFE& pPagamento) {
  pPagamento.FBaseIcms = 18.00;
  for (const auto& pagamento : pPagamento.FPagamentos) {
    RespostaIntegrador r;
    try {
      r = VerificarStatusMFE(pagamento.FIdPagamento);
    } catch (const EZandrino&) {
      throw EZandrino("Problemas ao Verificação do Status do Validador");
    }
    if (r.codigo != "AP") throw EZandrino("Problemas ao Verificação do Status do Validador");
    const double pago = Decimal(r.Campo("ValorPagamento"));
    const long diferenca = Centavos(pago) - Centavos(pagamento.FValor);
    if (Centavos(pago) == 0) throw EZandrino("Pagamento não Confirmado no POS.\r\nImpossível Continuar!");
    if (diferenca < 0)
      throw EZandrino("Valor Informado no POS difere da Condição informada.\r\nFavor Refazer as demais Condições!");
    if (diferenca > 0)
      throw EZandrino("Valor Informado no POS maior que valor da Condição informada.\r\nSerá lançado o valor: R$ " +
                      Moeda(diferenca / 100.0) + " como troco.");
    pPagamento.FValorRetorno = pago;
    pPagamento.FCodAutorizacao = r.Campo("CodigoAutorizacao");
    pPagamento.FNsuCartao = r.Campo("CodigoPagamento");
    pPagamento.FBandeira = r.Campo("InstituicaoFinanceira");
  }
  return pPagamento;
}

}  // namespace zandrino
