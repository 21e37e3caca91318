/*
 * Lays out what the virtual printer writes: the lines of the tape and the text of the fiscal
 * files. Tape lines pass through Imprimir, which also keeps them in the open document, and those
 * stored lines are what the mirror file later replays. A document must therefore be opened before
 * its header, which prints its counters, and closed after its footer. The file functions change
 * nothing: they select reductions and documents by filter or period and return text for the caller
 * to write.
 */
#include "platform/ecf/ecf_virtual_escritas.h"

#include <cstdio>
#include <set>

#include "platform/ecf/ecf_virtual_regras.h"

namespace zandrino::ecf_virtual {
namespace {

// Field of a fixed-width record: text left-aligned and cut, numbers zero-padded.
std::string Campo(const std::string& texto, size_t largura) {
  // Width is counted in bytes, and the field always fills it exactly: "AB" in 4 gives "AB" and two
  // blanks, "ABCDE" gives "ABCD". Fixed-width records depend on this, since one short field would
  // shift all that follow.
  std::string s = texto.substr(0, largura);
  s.resize(largura, ' ');
  return s;
}
std::string CampoN(int64_t valor, int largura) { return Zeros(valor, largura).substr(0, largura); }

std::string DiaCompacto(const std::string& dia) {  // "YYYY-MM-DD" -> "YYYYMMDD"
  // Skips the dashes at positions 4 and 7: "2024-03-15" becomes "20240315". A reduction without
  // movement has an empty day and gets eight zeros, which keeps the width.
  return dia.empty() ? "00000000" : dia.substr(0, 4) + dia.substr(5, 2) + dia.substr(8, 2);
}

}  // namespace

// --- text of the tape -----------------------------------------------------------

std::string Moeda(int64_t centavos) { return FormatarEscalado(centavos, 2, Separador::Virgula); }

// The sign is dropped, so -5 in width 3 gives "005"; callers that need it must show it separately.
// The width is a minimum: 1234567 in width 6 keeps its seven digits.
std::string Zeros(int64_t n, int largura) {
  std::string s = std::to_string(n < 0 ? -n : n);
  if (static_cast<int>(s.size()) < largura) s.insert(0, largura - s.size(), '0');
  return s;
}

// Turns a 0-based table position into the printed number: 0 gives "01", 9 gives "10". Payments
// store this text as their form, so changing its format would break the comparisons with recorded
// ones.
std::string Indice(size_t posicao) { return Zeros(static_cast<int64_t>(posicao) + 1, 2); }

std::string Colunas(const std::string& esquerda, const std::string& direita) {
  int espaco = kColunas - static_cast<int>(esquerda.size()) - static_cast<int>(direita.size());
  // At least one blank always separates the two sides. Texts too long for the line push it past
  // kColunas instead of being cut.
  if (espaco < 1) espaco = 1;
  return esquerda + std::string(espaco, ' ') + direita;
}

std::string Centro(const std::string& texto) {
  // An odd leftover goes to the right: 5 spare columns give a margin of 2. Text as wide as the
  // line or wider is returned unchanged.
  int margem = (kColunas - static_cast<int>(texto.size())) / 2;
  return (margem > 0 ? std::string(margem, ' ') : "") + texto;
}

void Imprimir(Memoria& m, Contexto& c, const std::string& linha) {
  // The tape receives every line, but a document keeps only those printed while its type is set. A
  // line sent before opening or after closing would be missing from the mirror file.
  if (!m.doc.tipo.empty()) m.doc.linhas.push_back(linha);
  c.fita.push_back(linha);
}

void Cabecalho(Memoria& m, Contexto& c, const std::string& titulo) {
  Imprimir(m, c, std::string(kColunas, '='));
  Imprimir(m, c, Centro("ECF VIRTUAL ZANDRINO"));
  Imprimir(m, c, "CNPJ:" + m.cnpj + "  IE:" + m.ie);
  Imprimir(m, c, std::string(kColunas, '-'));
  std::string contadores;
  // A zero counter means the document has none and is left out. When both are set only the CCF is
  // shown; the COO always appears.
  if (m.doc.ccf) contadores += "CCF:" + Zeros(m.doc.ccf, 6) + " ";
  if (m.doc.gnf && !m.doc.ccf) contadores += "GNF:" + Zeros(m.doc.gnf, 6) + " ";
  contadores += "COO:" + Zeros(m.doc.coo, 6);
  Imprimir(m, c, Colunas(Formatar(c.agora, "%d/%m/%Y %H:%M:%S"), contadores));
  Imprimir(m, c, Centro(titulo));
}

void Rodape(Memoria& m, Contexto& c) {
  Imprimir(m, c, std::string(kColunas, '-'));
  Imprimir(m, c, "ECF-IF VERSAO:" + m.versaoSB + " ECF:" + m.numECF + " LJ:" + m.numLoja);
  Imprimir(m, c, Colunas("FAB:" + m.numSerie, Formatar(c.agora, "%d/%m/%Y %H:%M:%S")));
  Imprimir(m, c, std::string(kColunas, '='));
}

void ImprimirTotaisDoDia(Memoria& m, Contexto& c) {
  // Indexing the map creates a missing total as zero, so a day without sales prints 0,00 instead
  // of failing. It is also why the memory cannot be const here.
  Imprimir(m, c, Colunas("VENDA BRUTA DIARIA:", Moeda(m.totais["VB"])));
  Imprimir(m, c, Colunas("TOTALIZADOR GERAL:", Moeda(m.gt)));
  Imprimir(m, c, Colunas("CANCELAMENTO ICMS:", Moeda(m.totais["Can-T"])));
  Imprimir(m, c, Colunas("DESCONTO ICMS:", Moeda(m.totais["DT"])));
  Imprimir(m, c, Colunas("ACRESCIMO ICMS:", Moeda(m.totais["AT"])));
  for (size_t i = 0; i < m.aliquotas.size(); ++i) {
    const auto& a = m.aliquotas[i];
    // The label joins type, position and rate: the first entry, type "T" with 1800, prints "T01
    // 18,00%".
    Imprimir(m, c, Colunas(a.tipo + Indice(i) + " " + Moeda(a.aliq) + "%", Moeda(a.total)));
  }
  for (const char* t : {"F1", "I1", "N1", "FS1", "IS1", "NS1"}) Imprimir(m, c, Colunas(t, Moeda(m.totais[t])));
  Imprimir(m, c, Colunas("OPERACOES NAO FISCAIS:", Moeda(m.totais["OPNF"])));
  for (const auto& f : m.formas) Imprimir(m, c, Colunas(f.desc, Moeda(f.total)));
  Imprimir(m, c, Colunas("TROCO", Moeda(m.totais["TROCO"])));
  Imprimir(m, c, Colunas("COO:" + Zeros(m.coo, 6) + " CCF:" + Zeros(m.ccf, 6), "CRZ:" + Zeros(m.crz, 4)));
  Imprimir(m, c, Colunas("GNF:" + Zeros(m.gnf, 6) + " GRG:" + Zeros(m.grg, 6), "CDC:" + Zeros(m.cdc, 4)));
  Imprimir(m, c, "CRO:" + Zeros(m.cro, 4));
}

// --- fiscal files -----------------------------------------------------------------

bool NoPeriodo(const PeriodoMFD& p, int coo, const std::string& dia) {
  // The two modes exclude each other: by COO the dates are ignored, by date the COO is. Both ends
  // are inclusive, and dates count as whole days.
  if (p.porCOO) return coo >= p.cooInicial && coo <= p.cooFinal;
  return dia >= Dia(p.dataInicial) && dia <= Dia(p.dataFinal);
}

// A reduction with no movement day falls back to its day of issue, so date filters can still place
// it.
std::string DiaDaReducao(const ReducaoV& r) { return r.diaMovimento.empty() ? Dia(DeMs(r.emissao)) : r.diaMovimento; }

std::vector<std::string> LinhasMemoriaFiscal(const Memoria& m, const std::function<bool(const ReducaoV&)>& filtro,
                                             bool simplificada) {
  std::vector<std::string> l;
  l.push_back(Centro(simplificada ? "LEITURA DA MEMORIA FISCAL SIMPLIFICADA" : "LEITURA DA MEMORIA FISCAL"));
  l.push_back("FAB:" + m.numSerie + " CNPJ:" + m.cnpj);
  l.push_back(std::string(kColunas, '-'));
  int64_t vbTotal = 0;
  int n = 0;
  for (const auto& r : m.reducoes) {
    // The closing count and sum cover only the selected reductions; when none match, the reading
    // still ends with "REDUCOES: 0".
    if (!filtro(r)) continue;
    ++n;
    int64_t vb = r.totais.count("VB") ? r.totais.at("VB") : 0;
    vbTotal += vb;
    l.push_back(Colunas("CRZ:" + Zeros(r.crz, 4) + " COO:" + Zeros(r.coo, 6) + " CRO:" + Zeros(r.cro, 4),
                        r.diaMovimento.empty() ? "SEM MOVIMENTO" : DiaBr(r.diaMovimento)));
    l.push_back(Colunas("  VENDA BRUTA:", Moeda(vb)));
    if (!simplificada) {
      // The rates come from the copy held in the reduction, not from the current table, so rates
      // programmed later do not alter an old reading.
      for (size_t i = 0; i < r.aliquotas.size(); ++i)
        l.push_back(Colunas("  " + r.aliquotas[i].tipo + Indice(i) + " " + Moeda(r.aliquotas[i].aliq) + "%",
                            Moeda(r.aliquotas[i].total)));
      for (const char* t : {"F1", "I1", "N1", "Can-T", "DT", "AT"})
        l.push_back(Colunas(std::string("  ") + t, Moeda(r.totais.count(t) ? r.totais.at(t) : 0)));
      l.push_back(Colunas("  GT:", Moeda(r.gt)));
    }
  }
  l.push_back(std::string(kColunas, '-'));
  l.push_back(Colunas("REDUCOES: " + std::to_string(n), "TOTAL VB: " + Moeda(vbTotal)));
  return l;
}

std::string TextoArquivoMFD(const Memoria& m, const std::vector<DocV>& docs, const PeriodoMFD& periodo) {
  // Records of the Ato COTEP 17/04 layout, fixed width, CR LF ended.
  std::string texto;
  // These 41 characters (20 + 1 + 20) follow the record type in every record after E01, so a
  // change here moves the fields of all of them.
  const std::string ident = Campo(m.numSerie, 20) + Campo(m.mfAdicional, 1) + Campo("ECFVirtual", 20);
  const std::string usuario = "01";
  const std::string fim = "\r\n";
  std::vector<const ReducaoV*> zs;
  for (const auto& r : m.reducoes)
    if (NoPeriodo(periodo, r.coo, DiaDaReducao(r))) zs.push_back(&r);
  // The header carries only the limits in use: by COO the dates are blank, by date the COO fields
  // are zeros.
  std::string dataIni = periodo.porCOO ? "" : Formatar(periodo.dataInicial, "%Y%m%d");
  std::string dataFim = periodo.porCOO ? "" : Formatar(periodo.dataFinal, "%Y%m%d");
  texto += "E01" + Campo(m.numSerie, 20) + Campo(m.mfAdicional, 1) + Campo("ECF-IF", 7) + Campo("ECFVirtual", 20) +
           Campo("ECFVirtual", 20) + Campo(m.versaoSB, 10) + Formatar(DeMs(m.dataHoraSB), "%Y%m%d%H%M%S") +
           CampoN(std::stoi(m.numECF), 3) + Campo(m.cnpj, 14) + Campo(periodo.porCOO ? "COO" : "DAT", 3) +
           CampoN(periodo.porCOO ? periodo.cooInicial : 0, 6) + CampoN(periodo.porCOO ? periodo.cooFinal : 0, 6) +
           Campo(dataIni, 8) + Campo(dataFim, 8) + Campo("01.00.00", 8) + Campo("AC1704 01.00.00", 15) + fim;
  texto += "E02" + ident + Campo(m.cnpj, 14) + Campo(m.ie, 14) + Campo("ECF VIRTUAL ZANDRINO", 40) + Campo("", 120) +
           Formatar(DeMs(m.dataHoraSB), "%Y%m%d%H%M%S") + CampoN(m.cro, 6) + CampoN(m.gt, 18) + usuario + fim;
  for (const ReducaoV* r : zs) {
    int64_t vb = r->totais.count("VB") ? r->totais.at("VB") : 0;
    texto += "E12" + ident + usuario + CampoN(r->crz, 6) + CampoN(r->coo, 9) + CampoN(r->cro, 6) +
             DiaCompacto(r->diaMovimento) + Formatar(DeMs(r->emissao), "%Y%m%d%H%M%S") + CampoN(vb, 14) + "N" + fim;
  }
  // A second pass over the same reductions keeps all E12 records ahead of the first E13.
  for (const ReducaoV* r : zs) {
    // The rate's code fills its 7 characters exactly: position 0, type "T" and 1800 give
    // "01T1800". The named totals follow with their own keys, except VB, already in E12, and
    // TROCO.
    for (size_t i = 0; i < r->aliquotas.size(); ++i)
      texto += "E13" + ident + usuario + CampoN(r->crz, 6) +
               Campo(Indice(i) + r->aliquotas[i].tipo + CampoN(r->aliquotas[i].aliq, 4), 7) +
               CampoN(r->aliquotas[i].total, 13) + fim;
    for (const auto& [t, v] : r->totais)
      if (t != "VB" && t != "TROCO")
        texto += "E13" + ident + usuario + CampoN(r->crz, 6) + Campo(t, 7) + CampoN(v, 13) + fim;
  }
  // Built from all documents before any period filter, so a coupon inside the period is marked as
  // cancelled even when its cancellation was issued after the period's end.
  std::set<int> cancelados;
  for (const auto& d : docs)
    if (d.tipo == "CAN") cancelados.insert(d.cooReferencia);
  auto noPeriodo = [&](const DocV& d) { return NoPeriodo(periodo, d.coo, Dia(DeMs(d.dataHora))); };
  for (const auto& d : docs) {
    if (d.tipo != "CF" || !noPeriodo(d)) continue;
    int64_t bruto = 0;
    // Cancelled items are left out and each remaining one counts after its own adjustment: 1000
    // with a discount of 100 adds 900.
    for (const auto& i : d.itens)
      if (!i.cancelado) bruto += i.bruto - i.desconto + i.acrescimo;
    bool cancelado = d.cancelado || cancelados.count(d.coo);
    // The signed adjustment is split into two unsigned fields: -150 writes 150 as discount and 0
    // as increase.
    texto += "E14" + ident + usuario + CampoN(d.ccf, 9) + CampoN(d.coo, 9) + Formatar(DeMs(d.dataHora), "%Y%m%d") +
             CampoN(bruto, 14) + CampoN(d.descAcr < 0 ? -d.descAcr : 0, 13) + "V" +
             CampoN(d.descAcr > 0 ? d.descAcr : 0, 13) + "V" + CampoN(SubtotalDe(d), 14) + (cancelado ? "S" : "N") +
             Campo(d.nome, 40) + Campo(d.cpf, 14) + fim;
  }
  for (const auto& d : docs) {
    if (d.tipo != "CF" || !noPeriodo(d)) continue;
    // Cancelled items are written too, marked "S", so the item number stays the position in the
    // coupon. The unit price loses its last digit by integer division: 12345 is written as 1234.
    for (size_t n = 0; n < d.itens.size(); ++n) {
      const auto& i = d.itens[n];
      texto += "E15" + ident + usuario + CampoN(d.coo, 9) + CampoN(d.ccf, 9) + CampoN(static_cast<int64_t>(n) + 1, 3) +
               Campo(i.codigo, 14) + Campo(i.descricao, 100) + CampoN(i.qtdMil, 7) + Campo(i.unidade, 3) +
               CampoN(i.unitMil / 10, 8) + CampoN(i.desconto, 8) + CampoN(i.acrescimo, 8) + CampoN(i.bruto, 14) +
               Campo(i.totalizador, 7) + (i.cancelado ? "S" : "N") + fim;
    }
  }
  // Maps the internal types to the two-letter codes of E16. A type missing here is still written,
  // with two blanks as its code.
  static const std::map<std::string, std::string> denominacao = {
      {"NF", "CN"}, {"RG", "RG"}, {"CC", "CC"}, {"LX", "LX"}, {"RZ", "RZ"}, {"LMF", "MF"}, {"CAN", "NC"}};
  for (const auto& d : docs) {
    if (d.tipo == "CF" || !noPeriodo(d)) continue;
    auto it = denominacao.find(d.tipo);
    texto += "E16" + ident + usuario + CampoN(d.coo, 9) + CampoN(d.gnf, 6) + CampoN(d.grg, 6) + CampoN(d.cdc, 4) +
             CampoN(d.crz, 6) + Campo(it == denominacao.end() ? "" : it->second, 2) +
             Formatar(DeMs(d.dataHora), "%Y%m%d%H%M%S") + fim;
  }
  for (const auto& d : docs) {
    if ((d.tipo != "CF" && d.tipo != "NF") || !noPeriodo(d)) continue;
    for (const auto& p : d.pagamentos) {
      // Undoes Indice: "01" gives 0. A form "00" wraps to a huge number, fails the size test and
      // is written as its raw code. Text without a leading number makes std::stoi throw, which
      // ends the whole export.
      size_t idx = static_cast<size_t>(std::stoi(p.forma)) - 1;
      std::string nome = idx < m.formas.size() ? m.formas[idx].desc : p.forma;
      texto += "E21" + ident + usuario + CampoN(d.coo, 9) + CampoN(d.ccf, 9) + CampoN(d.gnf, 6) + Campo(nome, 15) +
               CampoN(p.valor, 13) + (d.cancelado || cancelados.count(d.coo) ? "S" : "N") + CampoN(0, 13) + fim;
    }
  }
  return texto;
}

std::string TextoEspelhoMFD(const std::vector<DocV>& documentos, const PeriodoMFD& periodo) {
  std::string texto;
  for (const auto& d : documentos) {
    if (!NoPeriodo(periodo, d.coo, Dia(DeMs(d.dataHora)))) continue;
    // Replays the lines kept when the document was printed, without laying them out again, so
    // later changes to headers or tables do not affect old documents.
    for (const auto& l : d.linhas) texto += l + "\r\n";
  }
  return texto;
}

}  // namespace zandrino::ecf_virtual
