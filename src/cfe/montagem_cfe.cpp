/*
 * Turns a sale request, the company record and the settings into the VendaSAT structure the SAT
 * component takes. Identidades runs first and picks the test or real identities; its result is
 * passed to MontarVendaSAT, which checks the company data, converts each item with its ICMS, PIS
 * and COFINS, and then the payments. Quantities, prices and rates stay scaled integers throughout.
 * Bad company data or an unknown PIS/COFINS code throws EZandrino, so no partly filled sale is
 * returned. No state is kept between calls.
 */
#include "cfe/montagem_cfe.h"

#include <algorithm>

#include "host/core/programa.h"
#include "host/core/requisicao.h"
#include "host/integration/documentos.h"
#include "host/integration/texto.h"
#include "host/settings/settings.h"
#include "platform/base/erro.h"
#include "platform/base/numeros.h"
#include "platform/base/texto.h"

namespace zandrino {
namespace {

// The size test must come first: the sizes are unsigned, and the subtraction would wrap for a text
// shorter than the ending.
bool TerminaCom(const std::string& texto, const std::string& fim) {
  return texto.size() >= fim.size() && texto.compare(texto.size() - fim.size(), fim.size(), fim) == 0;
}

// The empty test is needed because all_of is true for an empty range.
bool ApenasDigitosNaoVazio(const std::string& texto) {
  return !texto.empty() && std::all_of(texto.begin(), texto.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Takes the origin from the first digit when the code is not of the bare length: "100" with a bare
// length of 2 gives origin 1, "00" gives 0. A first character outside 0 to 8 also gives 0.
int Origem(const std::string& claTrib, size_t tamanhoSemOrigem) {
  if (claTrib.size() == tamanhoSemOrigem || claTrib.empty()) return 0;
  const char c = claTrib[0];
  return c >= '0' && c <= '8' ? c - '0' : 0;
}

// PIS or COFINS of an item.
// `percentual` in hundredths of a percent is also the rate as a fraction in
// 10^-4 (1,65 % = 0.0165), and per unit in 10^-4 of money for situation 03.
PisCofinsItemSAT PisCofinsDoItem(const TCFEItem& item, const std::string& codigoItem, const std::string& codigoEmpresa,
                                 Dinheiro valor, PercentualCFe percentual, const char* mensagem) {
  // The item's own code wins, then the company's, then "99".
  std::string situacao = Aparar(codigoItem);
  // Must be noted before the fallback overwrites situacao; it only decides whether the error
  // points to the company record or to the item.
  const bool daEmpresa = situacao.empty() && !Aparar(codigoEmpresa).empty();
  if (situacao.empty()) situacao = Aparar(codigoEmpresa);
  if (situacao.empty()) situacao = "99";
  auto grupo = GrupoPisCofins(situacao);
  if (!grupo)
    throw EZandrino(std::string(mensagem) + situacao +
                    (daEmpresa ? std::string(", no cadastro de empresa") : ", no código do item " + item.FCodigo));
  PisCofinsItemSAT p;
  p.grupo = *grupo;
  p.situacao = situacao;
  // Without a positive value only the group and situation are filled in, and base and rate keep
  // their defaults.
  if (IguaisSemCaixa(item.FNaturezaPisCofins, "S") || valor.Centavos() <= 0) return p;
  // Situation 03 is charged per unit, so quantity and unit value replace base and percentage.
  if (situacao == "03") {
    p.quantidade = item.FQuantidade.Escalado();
    p.valorUnidade = percentual.Escalado();
  } else {
    p.base = item.FBasePisCofins;
    p.aliquota = percentual.Escalado();
  }
  return p;
}

}  // namespace

// Chooses group, situation and rate from FClaTrib, read as a CSOSN when `simples` is true and as a
// CST otherwise. Unknown codes do not throw; they fall to a default in both branches.
IcmsItemSAT IcmsDoItem(const TCFEItem& item, bool simples) {
  const std::string cla = Aparar(item.FClaTrib);
  IcmsItemSAT icms;
  if (simples) {
    icms.origem = Origem(cla, 3);
    // The last three characters are the CSOSN: "1102" gives origin 1 and situation 102.
    std::string csosn = cla.size() >= 3 ? cla.substr(cla.size() - 3) : cla;
    static const char* kCsosn[] = {"101", "102", "103", "300", "400", "500", "900"};
    // A code outside the list is issued as 900, which also makes it carry the item's rate.
    if (std::find_if(std::begin(kCsosn), std::end(kCsosn), [&](const char* c) { return csosn == c; }) ==
        std::end(kCsosn))
      csosn = "900";
    icms.situacao = csosn;
    if (csosn == "900") {
      icms.grupo = GrupoIcmsSAT::ICMSSN900;
      icms.aliquota = item.FPercICMS.Escalado();
    } else {
      icms.grupo = GrupoIcmsSAT::ICMSSN102;
    }
    return icms;
  }
  icms.origem = Origem(cla, 2);
  // The ending is enough, so "100" is origin 1 with CST 00.
  if (cla == "00" || TerminaCom(cla, "00")) {
    icms.grupo = GrupoIcmsSAT::ICMS00;
    icms.situacao = "00";
    icms.aliquota = item.FPercICMS.Escalado();
  } else if (NaLista(cla, {"40", "41", "50", "51"})) {
    icms.grupo = GrupoIcmsSAT::ICMS40;
    icms.situacao = cla;
  } else if (cla == "90" || TerminaCom(cla, "90")) {
    // CST 90 shares the ICMS00 group and, like 00, carries the item's rate.
    icms.grupo = GrupoIcmsSAT::ICMS00;
    icms.situacao = "90";
    icms.aliquota = item.FPercICMS.Escalado();
  }
  // Anything else keeps the component's default situation (ICMS00, CST 00, 0 %).
  return icms;
}

// Returns the digits of the CPF or CNPJ to print, or empty for an unidentified customer. A name
// starting with "CONSUMIDOR FINAL" suppresses the document even when a valid one was sent. An
// invalid number is dropped without an error.
std::string DocumentoConsumidor(const TCFE& cfe) {
  if (Maiusculas(Aparar(cfe.FCliente.FNome)).rfind("CONSUMIDOR FINAL", 0) == 0) return "";
  auto valido = [](const std::string& texto) {
    const std::string d = ApenasDigitos(texto);
    if (d.empty() || d.find_first_not_of('0') == std::string::npos) return std::string();
    // The length picks the check: 11 digits as CPF, 14 as CNPJ, any other length is refused.
    if (d.size() == 11 ? ValidaCPF(d) : (d.size() == 14 && ValidaCNPJ(d))) return d;
    return std::string();
  };
  // The document given on the sale takes precedence over the one in the customer's record.
  std::string documento = valido(cfe.FCNPJ);
  if (documento.empty()) documento = valido(cfe.FCliente.FCNPJ);
  return documento;
}

// Decides who the CF-e is issued as. A debugger or QUELMAR=S in the ini forces the fixed test
// identities and rules out production, whatever FAmbiente says.
IdentidadesCFe Identidades(const TCFE& cfe, const TConfigCFE& config, const std::string& arqIni, bool mfe) {
  IdentidadesCFe id;
  const bool teste = RodandoEmDepurador() || IguaisSemCaixa(LerIni("CFE", "QUELMAR", arqIni, ""), "S");
  id.producao = !teste && Aparar(config.FAmbiente) == "2";
  const auto& e = cfe.FEmpresaDao;
  id.imEmitente = ApenasDigitos(e.Femp_inscr_municipal);
  if (teste) {
    id.cnpjSoftwareHouse = mfe ? "16716114000172" : "11111111111111";
    id.cnpjEmitente = mfe ? "08723218000186" : "11111111111111";
    id.ieEmitente = mfe ? "562377111111" : "111111111111";
  } else {
    // Outside production the software house's CNPJ comes from the ini file, while the issuer's
    // data is still the company's own.
    id.cnpjSoftwareHouse = id.producao ? kCNPJSoftwareHouse : ApenasDigitos(LerIni("CFE", "IdeCNPJ", arqIni, ""));
    id.cnpjEmitente = ApenasDigitos(e.Femp_cnpj);
    id.ieEmitente = ApenasDigitos(e.Femp_inscricao);
    if (mfe) id.ieEmitente = CompletaZeros(id.ieEmitente, 12);
  }
  return id;
}

VendaSAT MontarVendaSAT(const TCFE& cfe, const TConfigCFE& config, const IdentidadesCFe& id, bool mfe) {
  const auto& empresa = cfe.FEmpresaDao;
  // The state code must already be pure digits, whereas the CEP below is stripped first, so its
  // punctuation is accepted.
  if (!ApenasDigitosNaoVazio(Aparar(cfe.FCodUF)))
    throw EZandrino("Código da UF não definido: " + empresa.Femp_estado + ".");
  if (!ApenasDigitosNaoVazio(ApenasDigitos(empresa.Femp_cep)))
    throw EZandrino("CEP do cadastro da Empresa inválido: " + empresa.Femp_cep + ".");

  VendaSAT v;
  // In thousandths: anything from 0.075 to below 0.085 is layout 0.08.
  const auto versao = LerEscaladoLivre(Aparar(config.FVersaoDadosEnt), 3);
  // "0.08" reads as 80 and selects 0.08; "0.07" reads as 70 and an unreadable setting as nothing,
  // and both give 0.07.
  v.versaoDadosEnt = versao && *versao >= 75 && *versao < 85 ? "0.08" : "0.07";
  v.cnpjSoftwareHouse = id.cnpjSoftwareHouse;
  v.signAC = config.FSignAc;
  v.numeroCaixa = InteiroOu(Aparar(cfe.FCaixa), 1);
  v.cnpjEmitente = id.cnpjEmitente;
  v.ieEmitente = id.ieEmitente;
  v.imEmitente = id.imEmitente;
  v.documentoConsumidor = DocumentoConsumidor(cfe);
  // The name goes out only together with a valid document.
  if (!v.documentoConsumidor.empty()) v.nomeConsumidor = LimpaTexto(cfe.FCliente.FNome);

  const bool simples = Aparar(empresa.Femp_crt) == "1";
  Dinheiro outros;
  for (const auto& item : cfe.FItens) {
    ItemVendaSAT i;
    i.codigo = item.FCodigo;
    i.descricao = LimpaTexto(item.FDescricao);
    i.ncm = ApenasDigitos(item.FNCM);
    // "5.102" becomes "5102"; a shorter code is kept as it is.
    i.cfop = ApenasDigitos(item.FNatureza).substr(0, 4);
    i.unidade = item.FUnidade;
    i.quantidade = item.FQuantidade.Escalado();
    i.valorUnitario = item.FPreco.Escalado();
    i.truncar = mfe;
    i.desconto = item.FDesconto;
    i.outros = item.FValorOutros;
    i.tributosAproximados = item.FValorImposto;
    i.icms = IcmsDoItem(item, simples);
    i.pis = PisCofinsDoItem(item, item.FClaPis, empresa.Femp_cod_pis, item.FValorPis, item.FPercPis,
                            "Código PIS inválido!! Encontrado: ");
    i.cofins = PisCofinsDoItem(item, item.FClaCofins, empresa.Femp_cod_cofins, item.FValorCofins, item.FPercCofins,
                               "Código COFINS inválido!! Encontrado: ");
    // This sum over the items decides below how the payments are written.
    outros += item.FValorOutros;
    v.itens.push_back(std::move(i));
  }
  v.tributosAproximados = cfe.FValorImposto;

  if (outros.Centavos() <= 0) {
    for (const auto& p : cfe.FPagamentos) {
      PagamentoSAT pagamento;
      pagamento.valor = p.FValor;
      switch (p.FTipo) {
        case 0: pagamento.meio = MeioPagamentoSAT::Dinheiro; break;
        case 1: pagamento.meio = MeioPagamentoSAT::Cheque; break;
        case 2: pagamento.meio = MeioPagamentoSAT::CreditoLoja; break;
        case 3:
          pagamento.meio = p.FTipoCartao == 0 ? MeioPagamentoSAT::CartaoCredito : MeioPagamentoSAT::CartaoDebito;
          break;
        default: pagamento.meio = MeioPagamentoSAT::Outros;
      }
      // Only an MFE sale names the card acquirer; a code that is not a number becomes 999.
      if (mfe) pagamento.credenciadora = InteiroOu(Aparar(p.FCodSefaz), 999);
      v.pagamentos.push_back(pagamento);
    }
  } else {
    // Other charges on the items: one "others" payment of the whole CF-e.
    v.pagamentos.push_back({MeioPagamentoSAT::Outros, cfe.FValor, std::nullopt});
  }

  // The extra text is sent for a zero-value sale, when FParametro is set, or when it starts with
  // "CFe". Otherwise it is left out: a 10.00 sale with a plain note and FParametro false goes
  // without it.
  if (cfe.FValor.Zero() && !cfe.FInformacaoComplementar.empty())
    v.informacaoComplementar = cfe.FInformacaoComplementar;
  else if (cfe.FParametro || cfe.FInformacaoComplementar.rfind("CFe", 0) == 0)
    v.informacaoComplementar = cfe.FInformacaoComplementar;
  return v;
}

}  // namespace zandrino
