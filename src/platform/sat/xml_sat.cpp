#include "platform/sat/xml_sat.h"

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

// ---- The layout's limits (ER SAT, sale data of the commercial application;
// the same sizes and patterns as SEFAZ-SP's CfeRecepcaoValidador schema).

// Where a field is: an item number, or 0 for the sale itself.
std::string Onde(int item) { return item > 0 ? " no item " + std::to_string(item) : std::string(); }

// Characters as the schema counts them (UTF-8 code points).
size_t Caracteres(const std::string& texto) {
  size_t n = 0;
  for (unsigned char c : texto) n += (c & 0xC0) != 0x80;
  return n;
}

// A text field of `minimo` to `maximo` characters.
const std::string& TextoLeiaute(const std::string& valor, const char* tag, size_t minimo, size_t maximo,
                                int item = 0) {
  const size_t n = Caracteres(valor);
  if (n < minimo || n > maximo)
    throw EZandrino("Texto fora do leiaute do CF-e" + Onde(item) + ": " + tag + " com " + std::to_string(n) +
                    " caracteres (de " + std::to_string(minimo) + " a " + std::to_string(maximo) + ")");
  return valor;
}

// A number of the pattern \d{1,digitos}.\d{casas}, held in 10^-casas units:
// its text, or an error naming the field when the layout cannot carry it.
std::string NumeroLeiaute(int64_t unidades, int casas, int digitos, const char* tag, int item = 0) {
  int64_t limite = 1;
  for (int i = 0; i < digitos + casas; ++i) limite *= 10;
  if (unidades < 0)
    throw EZandrino("Valor fora do leiaute do CF-e" + Onde(item) + ": " + tag + " = " +
                    FormatarEscalado(unidades, casas, Separador::Ponto) + " (não pode ser negativo)");
  if (unidades >= limite)
    throw EZandrino("Valor fora do leiaute do CF-e" + Onde(item) + ": " + tag + " = " +
                    FormatarEscalado(unidades, casas, Separador::Ponto) + " (máximo " +
                    FormatarEscalado(limite - 1, casas, Separador::Ponto) + ")");
  return FormatarEscalado(unidades, casas, Separador::Ponto);
}

// Money in the 13.2 fields (vDesc, vOutro, vItem12741, vBC, vMP, ...).
std::string DinheiroLeiaute(Dinheiro valor, const char* tag, int item = 0) {
  return NumeroLeiaute(valor.Centavos(), 2, 13, tag, item);
}

// A code of exactly `digitos` digits (numeroCaixa, cAdmC).
std::string CodigoLeiaute(int valor, int digitos, const char* tag) {
  int limite = 1;
  for (int i = 0; i < digitos; ++i) limite *= 10;
  if (valor < 0 || valor >= limite)
    throw EZandrino(std::string("Valor fora do leiaute do CF-e: ") + tag + " = " + std::to_string(valor) +
                    " (de 0 a " + std::to_string(limite - 1) + ")");
  std::string texto = std::to_string(valor);
  return std::string(static_cast<size_t>(digitos) - texto.size(), '0') + texto;
}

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

void Icms(std::string& x, const IcmsItemSAT& icms, int item) {
  x += "<ICMS>";
  const std::string origem = std::to_string(icms.origem);
  switch (icms.grupo) {
    case GrupoIcmsSAT::ICMS00:
      x += "<ICMS00>";
      Tag(x, "Orig", origem);
      Tag(x, "CST", icms.situacao);
      Tag(x, "pICMS", NumeroLeiaute(icms.aliquota, 2, 13, "pICMS", item));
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
      Tag(x, "pICMS", NumeroLeiaute(icms.aliquota, 2, 3, "pICMS", item));
      x += "</ICMSSN900>";
      break;
  }
  x += "</ICMS>";
}

void PisCofins(std::string& x, const char* imposto, const PisCofinsItemSAT& p, int item) {
  const std::string raiz = imposto;  // "PIS" or "COFINS"
  const std::string aliquota = "p" + raiz;
  const auto vBC = [&] { return DinheiroLeiaute(p.base, "vBC", item); };
  const auto pAliq = [&] { return NumeroLeiaute(p.aliquota, 4, 1, aliquota.c_str(), item); };
  const auto qBCProd = [&] { return NumeroLeiaute(p.quantidade, 4, 12, "qBCProd", item); };
  const auto vAliqProd = [&] { return NumeroLeiaute(p.valorUnidade, 4, 11, "vAliqProd", item); };
  x += "<" + raiz + ">";
  switch (p.grupo) {
    case GrupoPisCofinsSAT::Aliq:
      x += "<" + raiz + "Aliq>";
      Tag(x, "CST", p.situacao);
      Tag(x, "vBC", vBC());
      Tag(x, aliquota.c_str(), pAliq());
      x += "</" + raiz + "Aliq>";
      break;
    case GrupoPisCofinsSAT::Qtde:
      x += "<" + raiz + "Qtde>";
      Tag(x, "CST", p.situacao);
      Tag(x, "qBCProd", qBCProd());
      Tag(x, "vAliqProd", vAliqProd());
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
        Tag(x, "qBCProd", qBCProd());
        Tag(x, "vAliqProd", vAliqProd());
      } else {
        Tag(x, "vBC", vBC());
        Tag(x, aliquota.c_str(), pAliq());
      }
      x += "</" + raiz + "Outr>";
      break;
  }
  x += "</" + raiz + ">";
}

std::string Caixa(int numeroCaixa) { return CodigoLeiaute(numeroCaixa, 3, "numeroCaixa"); }

// vUnCom takes 2 or 3 places: the third only when the price has one.
std::string ValorUnitario(int64_t milesimos, int item) {
  if (milesimos % 10 == 0 && milesimos >= 0) return NumeroLeiaute(milesimos / 10, 2, 12, "vUnCom", item);
  return NumeroLeiaute(milesimos, 3, 12, "vUnCom", item);
}

}  // namespace

std::string XmlVendaSAT(const VendaSAT& v) {
  const bool v08 = v.versaoDadosEnt == "0.08";
  if (!v08 && v.versaoDadosEnt != "0.07")
    throw EZandrino("Versão do leiaute de dados de venda não suportada: " + v.versaoDadosEnt);
  if (v.itens.empty() || v.itens.size() > 500)
    throw EZandrino("Valor fora do leiaute do CF-e: det com " + std::to_string(v.itens.size()) +
                    " itens (de 1 a 500)");
  if (v.pagamentos.empty() || v.pagamentos.size() > 10)
    throw EZandrino("Valor fora do leiaute do CF-e: MP com " + std::to_string(v.pagamentos.size()) +
                    " pagamentos (de 1 a 10)");
  std::string x;
  x.reserve(1024 + v.itens.size() * 512);
  x += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
  x += "<CFe><infCFe versaoDadosEnt=\"" + v.versaoDadosEnt + "\">";
  x += "<ide>";
  Tag(x, "CNPJ", v.cnpjSoftwareHouse);
  Tag(x, "signAC", TextoLeiaute(v.signAC, "signAC", 1, 344));
  Tag(x, "numeroCaixa", Caixa(v.numeroCaixa));
  x += "</ide><emit>";
  Tag(x, "CNPJ", v.cnpjEmitente);
  Tag(x, "IE", v.ieEmitente);
  if (!v.imEmitente.empty()) Tag(x, "IM", TextoLeiaute(v.imEmitente, "IM", 1, 15));
  Tag(x, "indRatISSQN", "N");
  x += "</emit>";
  if (v.documentoConsumidor.empty()) {
    x += "<dest/>";
  } else {
    x += "<dest>";
    Documento(x, v.documentoConsumidor);
    if (!v.nomeConsumidor.empty()) Tag(x, "xNome", TextoLeiaute(v.nomeConsumidor, "xNome", 2, 60));
    x += "</dest>";
  }
  int n = 0;
  for (const auto& item : v.itens) {
    ++n;
    x += "<det nItem=\"" + std::to_string(n) + "\"><prod>";
    Tag(x, "cProd", TextoLeiaute(item.codigo, "cProd", 1, 60, n));
    if (!item.ean.empty()) {
      const size_t t = item.ean.size();
      if (t != 8 && t != 12 && t != 13 && t != 14)
        throw EZandrino("Texto fora do leiaute do CF-e" + Onde(n) + ": cEAN com " + std::to_string(t) +
                        " caracteres (8, 12, 13 ou 14)");
      Tag(x, "cEAN", item.ean);
    }
    Tag(x, "xProd", TextoLeiaute(item.descricao, "xProd", 1, 120, n));
    if (!item.ncm.empty()) {
      if (item.ncm.size() != 2 && item.ncm.size() != 8)
        throw EZandrino("Texto fora do leiaute do CF-e" + Onde(n) + ": NCM com " + std::to_string(item.ncm.size()) +
                        " caracteres (2 ou 8)");
      Tag(x, "NCM", item.ncm);
    }
    if (item.cfop.size() != 4 || item.cfop.find_first_not_of("0123456789") != std::string::npos)
      throw EZandrino("Texto fora do leiaute do CF-e" + Onde(n) + ": CFOP \"" + item.cfop + "\" (4 dígitos)");
    Tag(x, "CFOP", item.cfop);
    Tag(x, "uCom", TextoLeiaute(item.unidade, "uCom", 1, 6, n));
    Tag(x, "qCom", NumeroLeiaute(item.quantidade, 4, 11, "qCom", n));
    Tag(x, "vUnCom", ValorUnitario(item.valorUnitario, n));
    Tag(x, "indRegra", item.truncar ? "T" : "A");
    // Absent and zero are the same to the device; a negative value is refused.
    if (!item.desconto.Zero()) Tag(x, "vDesc", DinheiroLeiaute(item.desconto, "vDesc", n));
    if (!item.outros.Zero()) Tag(x, "vOutro", DinheiroLeiaute(item.outros, "vOutro", n));
    x += "</prod><imposto>";
    if (!item.tributosAproximados.Zero())
      Tag(x, "vItem12741", DinheiroLeiaute(item.tributosAproximados, "vItem12741", n));
    Icms(x, item.icms, n);
    PisCofins(x, "PIS", item.pis, n);
    PisCofins(x, "COFINS", item.cofins, n);
    x += "</imposto></det>";
  }
  x += "<total>";
  if (!v.descontoTotal.Zero()) {
    x += "<DescAcrEntr>";
    Tag(x, "vDescSubtot", DinheiroLeiaute(v.descontoTotal, "vDescSubtot"));
    x += "</DescAcrEntr>";
  }
  if (!v.tributosAproximados.Zero())
    Tag(x, "vCFeLei12741", DinheiroLeiaute(v.tributosAproximados, "vCFeLei12741"));
  x += "</total><pgto>";
  for (const auto& p : v.pagamentos) {
    x += "<MP>";
    Tag(x, "cMP", CodigoLeiaute(static_cast<int>(p.meio), 2, "cMP"));
    Tag(x, "vMP", DinheiroLeiaute(p.valor, "vMP"));
    const bool cartao = p.meio == MeioPagamentoSAT::CartaoCredito || p.meio == MeioPagamentoSAT::CartaoDebito;
    // Layout 0.08 asks for the card administrator of every card payment
    // (999: not identified); 0.07 only when it is known.
    if (cartao && (p.credenciadora || v08)) Tag(x, "cAdmC", CodigoLeiaute(p.credenciadora.value_or(999), 3, "cAdmC"));
    x += "</MP>";
  }
  x += "</pgto>";
  if (!v.informacaoComplementar.empty()) {
    x += "<infAdic>";
    Tag(x, "infCpl", TextoLeiaute(v.informacaoComplementar, "infCpl", 1, 5000));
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
