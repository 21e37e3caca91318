#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/numeros.h"

namespace zandrino {

// The sale data the commercial application sends to the device
// (EnviarDadosVenda): only the fields the application fills; the device adds
// the rest (key, numbers, totals, signature). Every number is exact: money in
// Dinheiro, the others as integer counts of the decimal units the layout
// writes (named beside each field), so the XML never depends on a locale or
// on a double's rounding.

// The ICMS group of an item (ER SAT layout: ICMS00, ICMS40, ICMSSN102, ICMSSN900).
enum class GrupoIcmsSAT { ICMS00, ICMS40, ICMSSN102, ICMSSN900 };
struct IcmsItemSAT {
  GrupoIcmsSAT grupo = GrupoIcmsSAT::ICMS00;
  int origem = 0;
  std::string situacao = "00";  // CST (2 digits) or CSOSN (3 digits)
  int64_t aliquota = 0;         // pICMS, hundredths of a percent (ICMS00 and ICMSSN900)
};

// PIS or COFINS of an item: the group follows the situation code.
enum class GrupoPisCofinsSAT { Aliq, Qtde, NT, SN, Outr };
struct PisCofinsItemSAT {
  GrupoPisCofinsSAT grupo = GrupoPisCofinsSAT::Outr;
  std::string situacao = "99";
  Dinheiro base;             // vBC (Aliq, Outr by value)
  int64_t aliquota = 0;      // pPIS / pCOFINS as a fraction, in 10^-4 (165 = 0.0165)
  int64_t quantidade = 0;    // qBCProd (Qtde, Outr by quantity), in 10^-4
  int64_t valorUnidade = 0;  // vAliqProd, in 10^-4
  bool porQuantidade = false;  // Outr: quantity form instead of value form
};
// The group of a PIS/COFINS situation code; none for a code the device does not take.
std::optional<GrupoPisCofinsSAT> GrupoPisCofins(const std::string& situacao);

struct ItemVendaSAT {
  std::string codigo, ean, descricao, ncm, cfop, unidade;
  int64_t quantidade = 0;     // qCom, in 10^-4
  int64_t valorUnitario = 0;  // vUnCom, in 10^-3 (written with 2 places when the third is 0)
  Dinheiro desconto, outros;  // vDesc, vOutro (written when above 0)
  bool truncar = false;  // indRegra T (MFE) instead of A
  Dinheiro tributosAproximados;  // vItem12741
  IcmsItemSAT icms;
  PisCofinsItemSAT pis, cofins;
};

// cMP payment codes.
enum class MeioPagamentoSAT {
  Dinheiro = 1, Cheque = 2, CartaoCredito = 3, CartaoDebito = 4, CreditoLoja = 5, Outros = 99
};
struct PagamentoSAT {
  MeioPagamentoSAT meio = MeioPagamentoSAT::Dinheiro;
  Dinheiro valor;
  std::optional<int> credenciadora;  // cAdmC
};

struct VendaSAT {
  std::string versaoDadosEnt = "0.07";  // "0.07" or "0.08"
  std::string cnpjSoftwareHouse, signAC;
  int numeroCaixa = 1;
  std::string cnpjEmitente, ieEmitente, imEmitente;
  std::string documentoConsumidor;  // CPF (11) or CNPJ (14) digits; empty: no consumer
  std::string nomeConsumidor;
  std::vector<ItemVendaSAT> itens;
  Dinheiro descontoTotal;  // DescAcrEntr/vDescSubtot
  Dinheiro tributosAproximados;  // vCFeLei12741
  std::vector<PagamentoSAT> pagamentos;
  std::string informacaoComplementar;
};

// The sale data XML of layout 0.07 or 0.08 (by versaoDadosEnt). Raises
// EZandrino for another version, and for a value the layout cannot carry (a
// text longer than its field, a number with more integer digits than its
// field or below zero), naming the field and the item: the device must never
// get a value cut to fit.
std::string XmlVendaSAT(const VendaSAT& venda);

// The cancellation data XML for the sale with access key `chave` ("CFe" + 44 digits).
std::string XmlCancelamentoSAT(const std::string& chave, const std::string& cnpjSoftwareHouse,
                               const std::string& signAC, int numeroCaixa,
                               const std::string& documentoConsumidor = "");

// Text with &, <, >, " and ' escaped for XML.
std::string EscaparXml(const std::string& texto);

}  // namespace zandrino
