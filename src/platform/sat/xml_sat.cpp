#include "platform/sat/xml_sat.h"

#include <cmath>
#include <cstdio>

#include "platform/base/erro.h"

namespace zandrino {

std::string EscaparXml(const std::string& texto) {
  std::string s;
  s.reserve(texto.size());
  for (char c : texto) {
    switch (c) {
      case '&': s += "&amp;"; break;
      case '<': s += "&lt;"; break;
      case '>': s += "&gt;"; break;
      case '"': s += "&quot;"; break;
      case '\'': s += "&apos;"; break;
      default: s += c;
    }
  }
  return s;
}

std::string DecimalSAT(double valor, int casas) {
  char texto[64];
  // Round half away from zero at `casas` decimals before printing.
  const double escala = std::pow(10.0, casas);
  const double arredondado = std::round(valor * escala + (valor >= 0 ? 1e-7 : -1e-7)) / escala;
  std::snprintf(texto, sizeof texto, "%.*f", casas, arredondado == 0 ? 0.0 : arredondado);
  return texto;
}

std::optional<GrupoPisCofinsSAT> GrupoPisCofins(const std::string& situacao) {
  if (situacao == "01" || situacao == "02" || situacao == "05") return GrupoPisCofinsSAT::Aliq;
  if (situacao == "03") return GrupoPisCofinsSAT::Qtde;
  if (situacao == "04" || situacao == "06" || situacao == "07" || situacao == "08" || situacao == "09")
    return GrupoPisCofinsSAT::NT;
  if (situacao == "49") return GrupoPisCofinsSAT::SN;
  if (situacao == "99") return GrupoPisCofinsSAT::Outr;
  return std::nullopt;
}

namespace {

void Tag(std::string& x, const char* nome, const std::string& valor) {
  x += '<';
  x += nome;
  x += '>';
  // The device's answers are "|"-separated: the data it echoes must not hold one.
  std::string semBarra = valor;
  for (char& c : semBarra)
    if (c == '|') c = ' ';
  x += EscaparXml(semBarra);
  x += "</";
  x += nome;
  x += '>';
}

void Documento(std::string& x, const std::string& digitos) {
  if (digitos.size() == 11)
    Tag(x, "CPF", digitos);
  else if (!digitos.empty())
    Tag(x, "CNPJ", digitos);
}

void Icms(std::string& x, const IcmsItemSAT& icms) {
  x += "<ICMS>";
  const std::string origem = std::to_string(icms.origem);
  switch (icms.grupo) {
    case GrupoIcmsSAT::ICMS00:
      x += "<ICMS00>";
      Tag(x, "Orig", origem);
      Tag(x, "CST", icms.situacao);
      Tag(x, "pICMS", DecimalSAT(icms.aliquota, 2));
      x += "</ICMS00>";
      break;
    case GrupoIcmsSAT::ICMS40:
      x += "<ICMS40>";
      Tag(x, "Orig", origem);
      Tag(x, "CST", icms.situacao);
      x += "</ICMS40>";
      break;
    case GrupoIcmsSAT::ICMSSN102:
      x += "<ICMSSN102>";
      Tag(x, "Orig", origem);
      Tag(x, "CSOSN", icms.situacao);
      x += "</ICMSSN102>";
      break;
    case GrupoIcmsSAT::ICMSSN900:
      x += "<ICMSSN900>";
      Tag(x, "Orig", origem);
      Tag(x, "CSOSN", icms.situacao);
      Tag(x, "pICMS", DecimalSAT(icms.aliquota, 2));
      x += "</ICMSSN900>";
      break;
  }
  x += "</ICMS>";
}

void PisCofins(std::string& x, const char* imposto, const PisCofinsItemSAT& p) {
  const std::string raiz = imposto;  // "PIS" or "COFINS"
  const std::string aliquota = "p" + raiz;
  x += "<" + raiz + ">";
  switch (p.grupo) {
    case GrupoPisCofinsSAT::Aliq:
      x += "<" + raiz + "Aliq>";
      Tag(x, "CST", p.situacao);
      Tag(x, "vBC", DecimalSAT(p.base, 2));
      Tag(x, aliquota.c_str(), DecimalSAT(p.aliquota, 4));
      x += "</" + raiz + "Aliq>";
      break;
    case GrupoPisCofinsSAT::Qtde:
      x += "<" + raiz + "Qtde>";
      Tag(x, "CST", p.situacao);
      Tag(x, "qBCProd", DecimalSAT(p.quantidade, 4));
      Tag(x, "vAliqProd", DecimalSAT(p.valorUnidade, 4));
      x += "</" + raiz + "Qtde>";
      break;
    case GrupoPisCofinsSAT::NT:
      x += "<" + raiz + "NT>";
      Tag(x, "CST", p.situacao);
      x += "</" + raiz + "NT>";
      break;
    case GrupoPisCofinsSAT::SN:
      x += "<" + raiz + "SN>";
      Tag(x, "CST", p.situacao);
      x += "</" + raiz + "SN>";
      break;
    case GrupoPisCofinsSAT::Outr:
      x += "<" + raiz + "Outr>";
      Tag(x, "CST", p.situacao);
      if (p.porQuantidade) {
        Tag(x, "qBCProd", DecimalSAT(p.quantidade, 4));
        Tag(x, "vAliqProd", DecimalSAT(p.valorUnidade, 4));
      } else {
        Tag(x, "vBC", DecimalSAT(p.base, 2));
        Tag(x, aliquota.c_str(), DecimalSAT(p.aliquota, 4));
      }
      x += "</" + raiz + "Outr>";
      break;
  }
  x += "</" + raiz + ">";
}

std::string Caixa(int numeroCaixa) {
  char texto[16];
  std::snprintf(texto, sizeof texto, "%03d", numeroCaixa < 0 || numeroCaixa > 999 ? 1 : numeroCaixa);
  return texto;
}

}  // namespace

std::string XmlVendaSAT(const VendaSAT& v) {
  const bool v08 = v.versaoDadosEnt == "0.08";
  if (!v08 && v.versaoDadosEnt != "0.07")
    throw EZandrino("Versão do leiaute de dados de venda não suportada: " + v.versaoDadosEnt);
  std::string x;
  x.reserve(1024 + v.itens.size() * 512);
  x += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
  x += "<CFe><infCFe versaoDadosEnt=\"" + v.versaoDadosEnt + "\">";
  x += "<ide>";
  Tag(x, "CNPJ", v.cnpjSoftwareHouse);
  Tag(x, "signAC", v.signAC);
  Tag(x, "numeroCaixa", Caixa(v.numeroCaixa));
  x += "</ide><emit>";
  Tag(x, "CNPJ", v.cnpjEmitente);
  Tag(x, "IE", v.ieEmitente);
  if (!v.imEmitente.empty()) Tag(x, "IM", v.imEmitente);
  Tag(x, "indRatISSQN", "N");
  x += "</emit>";
  if (v.documentoConsumidor.empty()) {
    x += "<dest/>";
  } else {
    x += "<dest>";
    Documento(x, v.documentoConsumidor);
    if (!v.nomeConsumidor.empty()) Tag(x, "xNome", v.nomeConsumidor);
    x += "</dest>";
  }
  int n = 0;
  for (const auto& item : v.itens) {
    x += "<det nItem=\"" + std::to_string(++n) + "\"><prod>";
    Tag(x, "cProd", item.codigo);
    if (!item.ean.empty()) Tag(x, "cEAN", item.ean);
    Tag(x, "xProd", item.descricao);
    if (!item.ncm.empty()) Tag(x, "NCM", item.ncm);
    Tag(x, "CFOP", item.cfop);
    Tag(x, "uCom", item.unidade);
    Tag(x, "qCom", DecimalSAT(item.quantidade, 4));
    Tag(x, "vUnCom", DecimalSAT(item.valorUnitario, item.valorUnitario * 100 == std::floor(item.valorUnitario * 100) ? 2 : 3));
    Tag(x, "indRegra", item.truncar ? "T" : "A");
    if (item.desconto > 0) Tag(x, "vDesc", DecimalSAT(item.desconto, 2));
    if (item.outros > 0) Tag(x, "vOutro", DecimalSAT(item.outros, 2));
    x += "</prod><imposto>";
    if (item.tributosAproximados > 0) Tag(x, "vItem12741", DecimalSAT(item.tributosAproximados, 2));
    Icms(x, item.icms);
    PisCofins(x, "PIS", item.pis);
    PisCofins(x, "COFINS", item.cofins);
    x += "</imposto></det>";
  }
  x += "<total>";
  if (v.descontoTotal > 0) {
    x += "<DescAcrEntr>";
    Tag(x, "vDescSubtot", DecimalSAT(v.descontoTotal, 2));
    x += "</DescAcrEntr>";
  }
  if (v.tributosAproximados > 0) Tag(x, "vCFeLei12741", DecimalSAT(v.tributosAproximados, 2));
  x += "</total><pgto>";
  for (const auto& p : v.pagamentos) {
    x += "<MP>";
    char codigo[8];
    std::snprintf(codigo, sizeof codigo, "%02d", static_cast<int>(p.meio));
    Tag(x, "cMP", codigo);
    Tag(x, "vMP", DecimalSAT(p.valor, 2));
    const bool cartao = p.meio == MeioPagamentoSAT::CartaoCredito || p.meio == MeioPagamentoSAT::CartaoDebito;
    // Layout 0.08 asks for the card administrator of every card payment
    // (999: not identified); 0.07 only when it is known.
    if (cartao && (p.credenciadora || v08)) {
      char adm[8];
      std::snprintf(adm, sizeof adm, "%03d", p.credenciadora.value_or(999));
      Tag(x, "cAdmC", adm);
    }
    x += "</MP>";
  }
  x += "</pgto>";
  if (!v.informacaoComplementar.empty()) {
    x += "<infAdic>";
    Tag(x, "infCpl", v.informacaoComplementar);
    x += "</infAdic>";
  }
  x += "</infCFe></CFe>";
  return x;
}

std::string XmlCancelamentoSAT(const std::string& chave, const std::string& cnpjSoftwareHouse,
                               const std::string& signAC, int numeroCaixa,
                               const std::string& documentoConsumidor) {
  std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
  x += "<CFeCanc><infCFe chCanc=\"" + EscaparXml(chave) + "\"><ide>";
  Tag(x, "CNPJ", cnpjSoftwareHouse);
  Tag(x, "signAC", signAC);
  Tag(x, "numeroCaixa", Caixa(numeroCaixa));
  x += "</ide><emit/>";
  if (documentoConsumidor.empty()) {
    x += "<dest/>";
  } else {
    x += "<dest>";
    Documento(x, documentoConsumidor);
    x += "</dest>";
  }
  x += "<total/></infCFe></CFeCanc>";
  return x;
}

}  // namespace zandrino
