/*
 * Applies each command to the in-memory device: checks that it is allowed, moves counters and
 * totals, and prints through Imprimir. A document lives in m.doc from AbrirDocumento to
 * FecharDocumento; items, then a subtotal, then payments fill it, and Encerrar or a cancellation
 * ends it. Each step writes the same amount both in the document and in the day's totals, which
 * lets Estornar take it back later. EmitirReducaoZ copies the day into the fiscal memory and
 * starts the totals again from zero. Refusals are thrown as exceptions, and saving the state is
 * left to the caller.
 */
#include "platform/ecf/ecf_virtual_regras.h"

#include <algorithm>

#include "platform/base/arquivo_atomico.h"
#include "platform/base/texto.h"
#include "platform/ecf/ecf_virtual_escritas.h"
#include "platform/ecf/limites_ecf.h"

namespace zandrino::ecf_virtual {
namespace lim = limites_ecf;
namespace {

// Rates of this kind are named "S01", "S02" and so on, so the first letter settles them. The three
// fixed totalisers begin with another letter and have to be listed: "S02" and "FS1" give true,
// "T01" and "F1" give false.
bool EhISSQN(const std::string& totalizador) {
  return (!totalizador.empty() && totalizador[0] == 'S') || totalizador == "FS1" || totalizador == "IS1" ||
         totalizador == "NS1";
}
// These three pick the counterpart totaliser on the same tax side: for "T01" they give "Can-T",
// "DT" and "AT", for "NS1" they give "Can-S", "DS" and "AS".
std::string Cancelamento(const std::string& totalizador) { return EhISSQN(totalizador) ? "Can-S" : "Can-T"; }
std::string Desconto(const std::string& totalizador) { return EhISSQN(totalizador) ? "DS" : "DT"; }
std::string Acrescimo(const std::string& totalizador) { return EhISSQN(totalizador) ? "AS" : "AT"; }

// Amounts live in two places: programmed rates keep theirs inside the aliquotas table, all other
// totalisers in the totais map. The length and digit tests tell them apart, so "T01" goes to
// aliquotas[0] while "TROCO" goes to the map.
void Somar(Memoria& m, const std::string& totalizador, int64_t valor) {
  if (totalizador.size() == 3 && (totalizador[0] == 'T' || totalizador[0] == 'S') && std::isdigit(totalizador[1])) {
    size_t i = static_cast<size_t>(std::stoi(totalizador.substr(1))) - 1;
    // A position past the table adds nothing. "T00" ends here too, because 0 - 1 wraps round to
    // the largest size_t.
    if (i < m.aliquotas.size()) m.aliquotas[i].total += valor;
    return;
  }
  m.totais[totalizador] += valor;
}

// Resolves the rate text an item is sold with to the totaliser it goes to.
std::string Totalizador(const Memoria& m, const std::string& texto) {
  std::string t = Maiusc(Aparar(texto));
  // Fixed names are tried before the type letter is cut off, since "SF", "SI" and "SN" would
  // otherwise be read as an S rate with a broken number.
  static const std::map<std::string, std::string> fixos = {
      {"FF", "F1"},  {"F", "F1"},  {"F1", "F1"},  {"II", "I1"},  {"I", "I1"},  {"I1", "I1"},
      {"NN", "N1"},  {"N", "N1"},  {"N1", "N1"},  {"SF", "FS1"}, {"FS", "FS1"}, {"FS1", "FS1"},
      {"SI", "IS1"}, {"IS", "IS1"}, {"IS1", "IS1"}, {"SN", "NS1"}, {"NS", "NS1"}, {"NS1", "NS1"}};
  if (auto f = fixos.find(t); f != fixos.end()) return f->second;
  std::string tipo = "T";
  if (!t.empty() && (t[0] == 'T' || t[0] == 'S')) {
    tipo = t.substr(0, 1);
    t = t.substr(1);
  }
  // "18,00" as the wrapper sends it; "18.00" and "18" are the same rate.
  auto lida = LerEscaladoLivre(t, 2);
  // Accepts 0 to 9999 hundredths, that is 0,00 % to 99,99 %.
  if (!lida || *lida < 0 || *lida >= 10000)
    throw EECF("Alíquota inválida: \"" + lim::TextoDeCampo(texto, 20) + "\"");
  const int64_t aliq = *lida;
  // Both rate and type must match, so a T rate and an S rate of equal value stay separate; the
  // first match wins. With the tables of a new device, "7" is read as 700, found at position 2 and
  // returned as "T03".
  for (size_t i = 0; i < m.aliquotas.size(); ++i)
    if (m.aliquotas[i].aliq == aliq && m.aliquotas[i].tipo == tipo) return tipo + Indice(i);
  throw EECF("Alíquota não programada no ECF: \"" + lim::TextoDeCampo(texto, 20) + "\"");
}

// Undoes a coupon's or receipt's effect on the day's totals (cancellation).
void Estornar(Memoria& m, const DocV& d) {
  // contribuicoes holds net amounts, with cancelled items already taken out and any subtotal
  // adjustment already shared in, so nothing is reversed twice. For a coupon the amount moves to
  // the cancellation totaliser; VB, the discount and surcharge totals and gt keep their values.
  // Receipts put nothing in this map, so the loop does nothing for them.
  for (const auto& [totalizador, valor] : d.contribuicoes) {
    Somar(m, totalizador, -valor);
    if (d.tipo == "CF") Somar(m, Cancelamento(totalizador), valor);
  }
  // Becomes true when the receipt took money out of the till. It is found while the items are
  // undone, so this loop has to run before the payments below.
  bool saida = false;
  if (d.tipo == "NF")
    for (const auto& i : d.itens) {
      // In a receipt's item the totaliser is a position in the cnfs table, "01" for the first
      // entry.
      size_t idx = static_cast<size_t>(std::stoi(i.totalizador)) - 1;
      if (idx < m.cnfs.size()) {
        m.cnfs[idx].total -= i.bruto;
        m.cnfs[idx].contador -= 1;
        saida = saida || m.cnfs[idx].tipo == "-";
      }
      m.totais["OPNF"] -= i.bruto;
    }
  for (const auto& p : d.pagamentos) {
    size_t idx = static_cast<size_t>(std::stoi(p.forma)) - 1;
    // Reverses the sign Pagar used: an outgoing payment of 5000 had lowered the form's total by
    // 5000, so it is added back here, while an incoming one is subtracted.
    if (idx < m.formas.size()) m.formas[idx].total -= saida ? -p.valor : p.valor;
  }
  // Still 0 for a document cancelled before Encerrar, which is where change is worked out.
  m.totais["TROCO"] -= d.troco;
}

// A value in thousandths (quantity, unit price) checked against the field's
// capacity.
int64_t Milesimos(int64_t valor, int64_t maximo, const std::string& oQue, const std::string& textoMaximo) {
  // The limit itself is accepted, in either sign. textoMaximo serves the message alone.
  if (valor > maximo || valor < -maximo)
    throw EECF(oQue + " acima da capacidade do ECF (máximo " + textoMaximo + ")");
  return valor;
}

std::string TextoCentavos(int64_t centavos) { return "R$ " + Moeda(centavos); }

// a * b / c rounded half away from zero, exactly (c > 0): the share of a
// subtotal adjustment that one totaliser takes.
int64_t Proporcao(int64_t a, int64_t b, int64_t c) {
  // The product of two 64-bit amounts may not fit in 64 bits, hence the wider type.
  const __int128 produto = static_cast<__int128>(a) * b;
  const bool negativo = produto < 0;
  // Rounding works on the magnitude and the sign is put back at the end, so a discount and a
  // surcharge of the same size give mirrored shares: 5 * 1 / 2 gives 3 and -5 * 1 / 2 gives -3.
  __int128 modulo = negativo ? -produto : produto;
  __int128 quociente = modulo / c;
  if ((modulo % c) * 2 >= c) ++quociente;
  return static_cast<int64_t>(negativo ? -quociente : quociente);
}

}  // namespace

std::string Maiusc(std::string s) {
  // The cast matters: toupper is undefined for negative values, which bytes of accented letters
  // can be where char is signed.
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Uses the time fixed in the context instead of reading the clock again, so all checks of one
// command agree on the day even around midnight.
std::string Hoje(const Contexto& c) { return Dia(c.agora); }

// --- states -----------------------------------------------------------------------

EstadoECF EstadoDe(const Memoria& m, const std::string& hoje) {
  // The order of the tests is the priority. An open coupon, receipt or report hides a pending Z,
  // so it can still be finished after midnight. The pending Z comes next: movement of "2024-03-04"
  // seen on "2024-03-05" gives RequerZ. The block after a Z lasts while diaUltimaZ equals today.
  if (m.doc.tipo == "CF") return m.doc.fase == "PAGAMENTO" ? EstadoECF::Pagamento : EstadoECF::Venda;
  if (m.doc.tipo == "NF") return EstadoECF::NaoFiscal;
  if (m.doc.tipo == "RG" || m.doc.tipo == "CC") return EstadoECF::Relatorio;
  if (!m.diaMovimento.empty() && m.diaMovimento != hoje) return EstadoECF::RequerZ;
  if (m.diaUltimaZ == hoje) return EstadoECF::Bloqueada;
  return EstadoECF::Livre;
}

// Livre is the one state that passes; each other state becomes a message saying what has to be
// done first.
void ExigirLivre(const Memoria& m, const Contexto& c) {
  switch (EstadoDe(m, Hoje(c))) {
    case EstadoECF::Livre: return;
    case EstadoECF::Venda:
    case EstadoECF::Pagamento: throw EECF("Cupom Fiscal aberto: conclua ou cancele o cupom");
    case EstadoECF::NaoFiscal: throw EECF("Comprovante Não Fiscal aberto: conclua ou cancele o comprovante");
    case EstadoECF::Relatorio: throw EECF("Relatório aberto: feche o relatório");
    case EstadoECF::RequerZ:
      throw EECF("Redução Z pendente: emita a Redução Z do movimento de " + DiaBr(m.diaMovimento));
    case EstadoECF::Bloqueada: throw EECF("ECF bloqueado até o próximo dia: Redução Z já emitida hoje");
    default: throw EECF("ECF em estado desconhecido");
  }
}

// Looks at the open document alone, so a pending Z or a blocked day does not stop a reading.
void ExigirSemDocumento(const Memoria& m) {
  if (!m.doc.tipo.empty()) throw EECF("Há um documento aberto: conclua ou cancele antes da leitura");
}

// diaMovimento stays empty from a Z until the next document opened with movement. While it is set,
// the tables hold amounts of the day and documents refer to their entries by position.
void ExigirSemMovimento(const Memoria& m) {
  if (!m.doc.tipo.empty()) throw EECF("Há um documento aberto");
  if (!m.diaMovimento.empty()) throw EECF("Programação permitida somente após a Redução Z");
}

// Shared guard for selling, cancelling an item and subtotalling. Once SubtotalizarCupom has moved
// the phase on, none of the three can run again on that coupon.
void ExigirCupomEmVenda(const Memoria& m) {
  if (m.doc.tipo != "CF") throw EECF("Cupom Fiscal não está aberto");
  if (m.doc.fase != "VENDA") throw EECF("Cupom Fiscal em fase de pagamento: não é possível vender itens");
}

// The text "SEM" in papel.txt, in upper or lower case, simulates a printer without paper. It
// raises a type of its own, so that a caller can tell it from other refusals.
void VerificarPapel(const std::string& pasta) {
  std::string papel = Maiusc(Aparar(LerArquivo(pasta + "/papel.txt")));
  if (papel == "SEM") throw EECFSemPapel("ECF sem papel");
}

// --- documents --------------------------------------------------------------------

void AbrirDocumento(Memoria& m, Contexto& c, const std::string& tipo, bool movimento) {
  // Replaces m.doc without looking at it, so the caller must first make sure that nothing is open.
  // The phase is left empty: a coupon or receipt needs it set to "VENDA" before it takes items.
  m.coo += 1;
  // The first document with movement opens the day. The COO has already been advanced, so if it
  // goes from 41 to 42, cooInicial becomes 42.
  if (movimento && m.diaMovimento.empty()) {
    m.diaMovimento = Hoje(c);
    m.cooInicial = m.coo;
  }
  m.doc = DocV{};
  m.doc.tipo = tipo;
  m.doc.coo = m.coo;
  m.doc.dataHora = ParaMs(c.agora);
  // The number of the reduction that will close this day, one past the last issued.
  m.doc.crz = m.crz + 1;
  if (tipo == "CF") {
    m.ccf += 1;
    m.doc.ccf = m.ccf;
  } else {
    // Everything that is not a coupon takes a GNF here. Callers whose document is not counted that
    // way take it back right after.
    m.gnf += 1;
    m.doc.gnf = m.gnf;
  }
  if (tipo == "RG") m.doc.grg = ++m.grg;
  if (tipo == "CC") m.doc.cdc = ++m.cdc;
}

void FecharDocumento(Memoria& m, Contexto& c) {
  // Call this after the last line is printed, because printed lines are also collected in m.doc,
  // which is emptied below.
  m.doc.fase.clear();
  c.documentoFinal = m.doc;
  // Kept in the saved state as well, so that CompletarMFD can write the record again if the run
  // stops before the MFD line is appended.
  m.ultimoRegistroMFD = m.doc;
  // Cancellations, reports and reductions leave ultimoDoc alone. A caller that wants it empty
  // after closing a coupon or receipt must clear it after this call.
  if (m.doc.tipo == "CF" || m.doc.tipo == "NF") m.ultimoDoc = m.doc;
  m.doc = DocV{};
}

int64_t SubtotalDe(const DocV& d) {
  int64_t s = 0;
  // Cancelled items stay in the list but count for nothing. An item of 1000 with 100 off and a
  // document adjustment of -50 gives 850.
  for (const auto& i : d.itens)
    if (!i.cancelado) s += i.bruto - i.desconto + i.acrescimo;
  return s + d.descAcr;
}

int64_t PagoDe(const DocV& d) {
  int64_t s = 0;
  for (const auto& p : d.pagamentos) s += p.valor;
  return s;
}

// --- the fiscal coupon -------------------------------------------------------------

void VenderItem(Memoria& m, Contexto& c, const std::string& codigo, const std::string& descricao,
                const std::string& aliquota, int64_t quantidadeMilesimos, int64_t valorUnitarioMilesimos,
                int64_t descontoAcrescimoCentesimos, const std::string& tipoDescontoAcrescimo,
                const std::string& unidade, const std::string& descontoAcrescimo) {
  // All checks below throw before m.doc or a total is touched, so a refused item leaves the device
  // as it was.
  ExigirCupomEmVenda(m);
  ItemV item;
  // The device keeps its fields' widths and prints no control character:
  // a description cannot forge lines of its own on the tape.
  item.codigo = lim::TextoDeCampo(codigo, lim::kCodigoItem);
  item.descricao = lim::TextoDeCampo(descricao, lim::kDescricaoItem);
  item.unidade = lim::TextoDeCampo(unidade, lim::kUnidadeItem);
  // Tests the text as it will be kept and printed, not as it was received.
  if (Aparar(item.descricao).empty()) throw EECF("Descrição do item não informada");
  if (quantidadeMilesimos <= 0) throw EECF("Quantidade do item deve ser maior que zero");
  if (valorUnitarioMilesimos <= 0) throw EECF("Valor unitário do item deve ser maior que zero");
  // The adjustment comes without a sign; its direction is given by descontoAcrescimo.
  if (descontoAcrescimoCentesimos < 0) throw EECF("Valor de desconto ou acréscimo negativo");
  item.totalizador = Totalizador(m, aliquota);
  item.qtdMil = Milesimos(quantidadeMilesimos, lim::kQuantidadeMil, "Quantidade do item", "9999,999");
  // The limit is in cents and the price in thousandths, hence the factor of 10.
  item.unitMil = Milesimos(valorUnitarioMilesimos, lim::kValorUnitarioCentavos * 10, "Valor unitário do item",
                           TextoCentavos(lim::kValorUnitarioCentavos));
  // Quantity times price to cents by the device's rule: the arredonda flag
  // rounds half up, else the total is truncated (ECF-IF behaviour).
  item.bruto = TotalItem(item.qtdMil, item.unitMil, 3,
                         m.arredonda ? Arredondamento::MeioParaCima : Arredondamento::Truncar)
                   .Centavos();
  // Positive factors can still give nothing: 0,001 of an item at 1,00 is a tenth of a cent, which
  // becomes 0 with either rounding rule.
  if (item.bruto <= 0) throw EECF("Valor total do item deve ser maior que zero");
  if (item.bruto > lim::kValorItemCentavos)
    throw EECF("Valor total do item acima da capacidade do ECF (máximo " + TextoCentavos(lim::kValorItemCentavos) +
               ")");
  const std::string oQueAjuste = "Valor de desconto ou acréscimo do item";
  int64_t ajuste = 0;
  // The same number has two readings: 1000 means 10,00 % with "%", and R$ 10,00 otherwise. The
  // percentage is tested in 128 bits first, so an outsized one is refused before Percentual
  // computes it.
  if (tipoDescontoAcrescimo == "%") {
    // Hundredths of a percent of the item's total, in cents.
    if (static_cast<__int128>(item.bruto) * descontoAcrescimoCentesimos / 10000 > lim::kValorItemCentavos)
      throw EECF(oQueAjuste + " acima da capacidade do ECF (máximo " + TextoCentavos(lim::kValorItemCentavos) + ")");
    // For an item of 1999 cents, 10,00 % is 199,9 and rounds to 200.
    ajuste = Percentual(Dinheiro::DeCentavos(item.bruto), descontoAcrescimoCentesimos, Arredondamento::MeioParaCima)
                 .Centavos();
  } else {
    ajuste = Centavos(Dinheiro::DeCentavos(descontoAcrescimoCentesimos), lim::kValorItemCentavos, oQueAjuste);
  }
  // "A" or "a" makes it a surcharge; any other text makes it a discount.
  bool acrescimo = Maiusc(descontoAcrescimo) == "A";
  // A discount must leave at least one cent, so each item sold adds a positive amount to its
  // totaliser. SubtotalizarCupom relies on this when it shares an adjustment.
  if (!acrescimo && ajuste >= item.bruto && ajuste > 0) throw EECF("Desconto maior ou igual ao valor do item");
  (acrescimo ? item.acrescimo : item.desconto) = ajuste;
  int64_t liquido = item.bruto - item.desconto + item.acrescimo;
  if (liquido > lim::kValorItemCentavos)
    throw EECF("Valor do item com acréscimo acima da capacidade do ECF (máximo " +
               TextoCentavos(lim::kValorItemCentavos) + ")");
  m.doc.itens.push_back(item);
  // The net amount goes to the rate and the gross to VB and gt, with the difference in the
  // discount or surcharge totals. An item of 1000 with 100 off at T01 adds 900 to T01, 1000 to VB,
  // 1000 to gt and 100 to DT.
  m.doc.contribuicoes[item.totalizador] += liquido;
  Somar(m, item.totalizador, liquido);
  m.totais["VB"] += item.bruto;
  m.gt += item.bruto;
  if (item.desconto) m.totais[Desconto(item.totalizador)] += item.desconto;
  if (item.acrescimo) m.totais[Acrescimo(item.totalizador)] += item.acrescimo;
  const std::string qtd = FormatarEscalado(item.qtdMil, 3, Separador::Virgula);
  // The price as sold: two places, or three when the third is not zero.
  const std::string unitario = item.unitMil % 10 == 0 ? Moeda(item.unitMil / 10)
                                                      : FormatarEscalado(item.unitMil, 3, Separador::Virgula);
  // The number printed is the item's position after it was added, the same one CancelarItem
  // expects.
  Imprimir(m, c, Zeros(static_cast<int64_t>(m.doc.itens.size()), 3) + " " + item.codigo + " " + item.descricao);
  Imprimir(m, c, Colunas(qtd + " " + item.unidade + " X " + unitario + " " + item.totalizador, Moeda(item.bruto)));
  if (item.desconto) Imprimir(m, c, Colunas("  desconto item", "-" + Moeda(item.desconto)));
  if (item.acrescimo) Imprimir(m, c, Colunas("  acrescimo item", "+" + Moeda(item.acrescimo)));
}

void CancelarItem(Memoria& m, Contexto& c, int numItem) {
  ExigirCupomEmVenda(m);
  // Items are numbered from 1 and cancelled ones keep their place, so later numbers never shift.
  if (numItem < 1 || numItem > static_cast<int>(m.doc.itens.size()))
    throw EECF("Item " + std::to_string(numItem) + " não existe no cupom");
  ItemV& item = m.doc.itens[static_cast<size_t>(numItem) - 1];
  if (item.cancelado) throw EECF("Item " + std::to_string(numItem) + " já cancelado");
  // The item is marked and not removed. AnexarDiario depends on this: it accepts old items that
  // differ by this flag alone.
  item.cancelado = true;
  // No subtotal adjustment has been shared out yet in this phase, so this is exactly what the sale
  // added. It moves from the rate to the cancellation totaliser, while VB, gt and the item's
  // discount total stay.
  int64_t liquido = item.bruto - item.desconto + item.acrescimo;
  m.doc.contribuicoes[item.totalizador] -= liquido;
  Somar(m, item.totalizador, -liquido);
  m.totais[Cancelamento(item.totalizador)] += liquido;
  Imprimir(m, c, Colunas("CANCELAMENTO ITEM " + Zeros(numItem, 3), "-" + Moeda(liquido)));
}

void SubtotalizarCupom(Memoria& m, Contexto& c, Dinheiro descontoAcrescimo) {
  ExigirCupomEmVenda(m);
  // Read before descAcr is set, so it is the plain sum of the items and the base for every share
  // below.
  int64_t subtotal = SubtotalDe(m.doc);
  if (subtotal <= 0) throw EECF("Nenhum item vendido no cupom");
  int64_t ajuste = Centavos(descontoAcrescimo, lim::kTotalCupomCentavos, "Desconto ou acréscimo do cupom");
  // A discount has to leave something to pay.
  if (ajuste < 0 && -ajuste >= subtotal) throw EECF("Desconto maior ou igual ao subtotal do cupom");
  if (ajuste != 0) {
    // The subtotal discount or surcharge is spread over the totalisers in
    // proportion to what each holds; the last one takes the rounding rest.
    std::vector<std::pair<std::string, int64_t>> partes;
    // The amounts are copied before the loop changes them. Totalisers emptied by item
    // cancellations are skipped, and the rest add up to the subtotal.
    for (const auto& [t, v] : m.doc.contribuicoes)
      if (v > 0) partes.emplace_back(t, v);
    int64_t distribuido = 0;
    for (size_t i = 0; i < partes.size(); ++i) {
      // With T01 = 1000, T02 = 2000 and a discount of 100, T01 takes -33 and T02 the remaining
      // -67, leaving 967 and 1933. The parts then add up to the adjustment to the cent.
      int64_t parte = i + 1 == partes.size() ? ajuste - distribuido : Proporcao(ajuste, partes[i].second, subtotal);
      distribuido += parte;
      m.doc.contribuicoes[partes[i].first] += parte;
      Somar(m, partes[i].first, parte);
      // Discount totals are kept as positive amounts, so the sign is dropped.
      m.totais[ajuste < 0 ? Desconto(partes[i].first) : Acrescimo(partes[i].first)] += parte < 0 ? -parte : parte;
    }
    m.doc.descAcr = ajuste;
  }
  // From here on items can be neither sold nor cancelled, and EstadoDe reports Pagamento.
  m.doc.fase = "PAGAMENTO";
  Imprimir(m, c, std::string(kColunas, '-'));
  if (ajuste != 0) {
    Imprimir(m, c, Colunas("SUBTOTAL R$", Moeda(subtotal)));
    Imprimir(m, c, Colunas(ajuste < 0 ? "DESCONTO R$" : "ACRESCIMO R$", Moeda(ajuste)));
  }
  Imprimir(m, c, Colunas("TOTAL R$", Moeda(SubtotalDe(m.doc))));
}

void CancelarCupom(Memoria& m, Contexto& c) {
  // An open coupon is closed as cancelled under its own COO. A finished one needs a new document
  // that refers to it, which is handled further down.
  if (m.doc.tipo == "CF") {
    DocV doc = m.doc;
    // Also gives back the payments already taken for this coupon.
    Estornar(m, doc);
    // Set before closing, so that the record sent to the MFD carries the mark.
    m.doc.cancelado = true;
    Imprimir(m, c, std::string(kColunas, '-'));
    Imprimir(m, c, Centro("CUPOM CANCELADO"));
    Rodape(m, c);
    FecharDocumento(m, c);
    m.ultimoDoc = DocV{};  // nothing left to cancel
    return;
  }
  // The last coupon may be cancelled while it is the last document issued
  // and its day has not been reduced.
  if (!m.doc.tipo.empty()) throw EECF("Há um documento aberto que não é um Cupom Fiscal");
  // A blocked day needs no test of its own: the Z cleared ultimoDoc, so the next check refuses it.
  if (EstadoDe(m, Hoje(c)) == EstadoECF::RequerZ)
    throw EECF("Redução Z pendente: o cupom de " + DiaBr(m.diaMovimento) + " não pode mais ser cancelado");
  // Each document opened since then has raised m.coo, so equal numbers mean that the coupon is
  // still the last one.
  if (m.ultimoDoc.tipo != "CF" || m.ultimoDoc.coo != m.coo)
    throw EECF("Último documento não é um Cupom Fiscal: não é possível cancelar");
  DocV alvo = m.ultimoDoc;
  Estornar(m, alvo);
  int ccf = alvo.ccf;
  AbrirDocumento(m, c, "CAN", true);
  m.gnf -= 1;  // a cancellation is numbered by COO and the coupon's CCF only
  m.doc.gnf = 0;
  m.doc.ccf = ccf;
  m.doc.cooReferencia = alvo.coo;
  m.doc.contribuicoes = alvo.contribuicoes;
  Cabecalho(m, c, "CUPOM FISCAL CANCELADO");
  Imprimir(m, c, Colunas("COO DO CUPOM CANCELADO:", Zeros(alvo.coo, 6)));
  Imprimir(m, c, Colunas("VALOR DA OPERACAO CANCELADA R$", Moeda(SubtotalDe(alvo))));
  Rodape(m, c);
  FecharDocumento(m, c);
  // FecharDocumento does not replace ultimoDoc for this type, so the coupon just cancelled has to
  // be dropped here.
  m.ultimoDoc = DocV{};
}

size_t PosicaoForma(const Memoria& m, const std::string& codFormaPagto) {
  std::string t = Aparar(codFormaPagto);
  char* fim = nullptr;
  long n = std::strtol(t.c_str(), &fim, 10);
  // The whole text must be a number from 1 to the size of the table: "1" and "01" give position 0,
  // "1x" is refused. A number too large for long comes back as its maximum and fails the range
  // test.
  if (t.empty() || (fim && *fim != '\0') || n < 1 || n > static_cast<long>(m.formas.size()))
    throw EECF("Forma de pagamento não programada no ECF: \"" + lim::TextoDeCampo(codFormaPagto, 20) + "\"");
  return static_cast<size_t>(n) - 1;
}

void Pagar(Memoria& m, Contexto& c, const std::string& codFormaPagto, Dinheiro valor, const std::string& observacao,
           bool saida) {
  size_t forma = PosicaoForma(m, codFormaPagto);
  int64_t centavos = Centavos(valor, lim::kTotalCupomCentavos, "Valor do pagamento");
  if (centavos <= 0) throw EECF("Valor do pagamento deve ser maior que zero");
  // A payment may go past the total, which makes change, but none is taken once the total is
  // covered.
  if (PagoDe(m.doc) >= SubtotalDe(m.doc)) throw EECF("Pagamento já concluído: feche o documento");
  std::string obs = lim::TextoDeLinha(observacao);
  // The form is stored as its number in the table, which Estornar turns back into a position.
  m.doc.pagamentos.push_back({Indice(forma), centavos, obs});
  // An outgoing receipt pays from the till, so it lowers the form's total.
  m.formas[forma].total += saida ? -centavos : centavos;
  Imprimir(m, c, Colunas(m.formas[forma].desc, Moeda(centavos)));
  if (!obs.empty()) Imprimir(m, c, "  " + obs);
}

void Encerrar(Memoria& m, Contexto& c, const std::string& observacao) {
  int64_t subtotal = SubtotalDe(m.doc), pago = PagoDe(m.doc);
  if (pago < subtotal)
    throw EECF("Pagamento insuficiente: falta " + Moeda(subtotal - pago) + " para fechar o documento");
  // For a total of 1850 paid with 2000 the change is 150. The form's total keeps the full 2000,
  // and the change is recorded both here and in TROCO so that a cancellation can undo it.
  m.doc.troco = pago - subtotal;
  m.totais["TROCO"] += m.doc.troco;
  if (m.doc.troco > 0) Imprimir(m, c, Colunas("TROCO R$", Moeda(m.doc.troco)));
  Imprimir(m, c, std::string(kColunas, '-'));
  // Each line is cut and cleaned separately, so an observation may take several lines on the tape;
  // empty ones are skipped.
  for (const auto& linha : DividirLinhas(observacao))
    if (!linha.empty()) Imprimir(m, c, lim::TextoDeLinha(linha));
  Rodape(m, c);
  FecharDocumento(m, c);
}

// --- non-fiscal receipts ------------------------------------------------------------

void RegistrarItemNaoFiscal(Memoria& m, Contexto& c, const std::string& codCNF, Dinheiro valor,
                            const std::string& observacao) {
  if (m.doc.tipo != "NF") throw EECF("Comprovante Não Fiscal não está aberto");
  if (m.doc.fase != "VENDA") throw EECF("Comprovante Não Fiscal em fase de pagamento");
  std::string t = Aparar(codCNF);
  char* fim = nullptr;
  long n = std::strtol(t.c_str(), &fim, 10);
  // Same rule as in PosicaoForma, applied to the cnfs table.
  if (t.empty() || (fim && *fim != '\0') || n < 1 || n > static_cast<long>(m.cnfs.size()))
    throw EECF("Comprovante não fiscal não programado no ECF: \"" + lim::TextoDeCampo(codCNF, 20) + "\"");
  int64_t centavos = Centavos(valor, lim::kValorItemCentavos, "Valor do item não fiscal");
  if (centavos <= 0) throw EECF("Valor do item não fiscal deve ser maior que zero");
  // A receipt moves money either into or out of the till, not both.
  for (const auto& i : m.doc.itens)
    if (m.cnfs[static_cast<size_t>(std::stoi(i.totalizador)) - 1].tipo != m.cnfs[static_cast<size_t>(n) - 1].tipo)
      throw EECF("Comprovante não fiscal mistura entradas e saídas");
  CnfV& cnf = m.cnfs[static_cast<size_t>(n) - 1];
  // The three day totals touched here are the ones Estornar reverses item by item. VB, gt and
  // contribuicoes take no part in receipts.
  cnf.total += centavos;
  cnf.contador += 1;
  m.totais["OPNF"] += centavos;
  ItemV item;
  item.descricao = cnf.desc;
  // Holds the position in cnfs as text, not a tax totaliser; Estornar and Saida parse it back.
  item.totalizador = Indice(static_cast<size_t>(n) - 1);
  item.bruto = centavos;
  m.doc.itens.push_back(item);
  Imprimir(m, c, Colunas(Zeros(static_cast<int64_t>(m.doc.itens.size()), 3) + " " + cnf.desc, Moeda(centavos)));
  std::string obs = lim::TextoDeLinha(observacao);
  if (!obs.empty()) Imprimir(m, c, "  " + obs);
}

void SubtotalizarNaoFiscal(Memoria& m, Contexto& c, int64_t ajuste) {
  if (m.doc.itens.empty()) throw EECF("Nenhum item registrado no comprovante");
  // As with coupons, the discount must leave an amount to pay.
  if (ajuste < 0 && -ajuste >= SubtotalDe(m.doc)) throw EECF("Desconto maior ou igual ao subtotal");
  // The adjustment stays in the document and changes what is to be paid. The cnfs totals and OPNF
  // keep the item amounts.
  m.doc.descAcr = ajuste;
  m.doc.fase = "PAGAMENTO";
  Imprimir(m, c, Colunas("TOTAL R$", Moeda(SubtotalDe(m.doc))));
}

bool Saida(const Memoria& m) {
  // The first item answers for the whole receipt, because RegistrarItemNaoFiscal refuses to mix
  // directions. Without items the answer is false.
  return !m.doc.itens.empty() && m.cnfs[static_cast<size_t>(std::stoi(m.doc.itens[0].totalizador)) - 1].tipo == "-";
}

void CancelarNaoFiscal(Memoria& m, Contexto& c) {
  // Follows the two paths of CancelarCupom: close the open receipt as cancelled, or issue a new
  // document for the last one finished.
  if (m.doc.tipo == "NF") {
    DocV doc = m.doc;
    Estornar(m, doc);
    m.doc.cancelado = true;
    Imprimir(m, c, Centro("COMPROVANTE NAO FISCAL CANCELADO"));
    Rodape(m, c);
    FecharDocumento(m, c);
    m.ultimoDoc = DocV{};
    return;
  }
  if (!m.doc.tipo.empty()) throw EECF("Há um documento aberto que não é um Comprovante Não Fiscal");
  if (m.ultimoDoc.tipo != "NF" || m.ultimoDoc.coo != m.coo)
    throw EECF("Último documento não é um Comprovante Não Fiscal: não é possível cancelar");
  DocV alvo = m.ultimoDoc;
  Estornar(m, alvo);
  // Keeps the GNF that AbrirDocumento assigns, unlike the cancellation of a coupon.
  AbrirDocumento(m, c, "CAN", true);
  m.doc.cooReferencia = alvo.coo;
  Cabecalho(m, c, "COMPROVANTE NAO FISCAL CANCELADO");
  Imprimir(m, c, Colunas("COO DO COMPROVANTE CANCELADO:", Zeros(alvo.coo, 6)));
  Rodape(m, c);
  FecharDocumento(m, c);
  m.ultimoDoc = DocV{};
}

// --- the day ------------------------------------------------------------------------

void EmitirReducaoZ(Memoria& m, Contexto& c) {
  EstadoECF estado = EstadoDe(m, Hoje(c));
  if (estado == EstadoECF::Bloqueada) throw EECF("Redução Z já emitida hoje");
  if (estado != EstadoECF::Livre && estado != EstadoECF::RequerZ)
    throw EECF("Há um documento aberto: conclua ou cancele antes da Redução Z");
  // Opened without movement, so a Z on an idle day leaves diaMovimento empty and prints "SEM
  // MOVIMENTO".
  AbrirDocumento(m, c, "RZ", false);
  m.gnf -= 1;  // the Z is counted by CRZ, not by GNF
  m.doc.gnf = 0;
  // Advanced before anything is printed, so the tape, the document and the fiscal-memory entry all
  // show the new number.
  m.crz += 1;
  m.doc.crz = m.crz;
  Cabecalho(m, c, "REDUCAO Z");
  Imprimir(m, c,
           "MOVIMENTO DO DIA: " + (m.diaMovimento.empty() ? std::string("SEM MOVIMENTO") : DiaBr(m.diaMovimento)));
  ImprimirTotaisDoDia(m, c);
  Rodape(m, c);
  // Must come before the totals are cleared and after the document is opened: the entry keeps the
  // day's amounts together with the COO of the Z itself.
  ReducaoV r = Retrato(m);
  r.emissao = ParaMs(c.agora);
  m.reducoes.push_back(r);
  m.diaUltimaZ = Hoje(c);
  m.diaMovimento.clear();
  // Amounts of the day restart, while gt and the document counters run on. The tables keep their
  // entries, and each cnfs entry restarts its own counter as well.
  m.totais.clear();
  for (auto& a : m.aliquotas) a.total = 0;
  for (auto& f : m.formas) f.total = 0;
  for (auto& n : m.cnfs) n = CnfV{n.desc, n.tipo, 0, 0};
  // A coupon or receipt of a reduced day can no longer be cancelled.
  m.ultimoDoc = DocV{};
  FecharDocumento(m, c);
}

// --- capacities -----------------------------------------------------------------------

int64_t Centavos(Dinheiro valor, int64_t maximo, const std::string& oQue) {
  // Limits both directions, because coupon adjustments arrive with a sign. The limit itself is
  // accepted.
  if (valor.Centavos() > maximo || valor.Centavos() < -maximo)
    throw EECF(oQue + " acima da capacidade do ECF (máximo " + TextoCentavos(maximo) + ")");
  return valor.Centavos();
}

// Compares the state after a command with the one before it. The changes are already in m when
// this throws, so the caller has to drop m and keep `antes`.
void VerificarCapacidades(const Memoria& antes, const Memoria& m) {
  auto totalizador = [](const std::string& nome, int64_t valor, int64_t maximo) {
    // Totals can be negative, as a payment form is after money leaves the till, so the magnitude
    // is tested.
    if (valor > maximo || valor < -maximo)
      throw EECF("Capacidade do totalizador " + nome + " do ECF excedida (máximo " + TextoCentavos(maximo) +
                 "): emita a Redução Z");
  };
  if (m.gt > lim::kGrandeTotalCentavos)
    throw EECF("Capacidade do Totalizador Geral do ECF esgotada (máximo " + TextoCentavos(lim::kGrandeTotalCentavos) +
               ")");
  // Sales add to gt and cancellations leave it alone, so a lower value means that a command broke
  // this rule.
  if (m.gt < antes.gt) throw EECF("O Totalizador Geral do ECF não pode diminuir");
  for (const auto& [nome, valor] : m.totais) totalizador(nome, valor, lim::kTotalizadorDiaCentavos);
  for (size_t i = 0; i < m.aliquotas.size(); ++i)
    totalizador(m.aliquotas[i].tipo + Indice(i), m.aliquotas[i].total, lim::kTotalizadorDiaCentavos);
  for (const auto& f : m.formas) totalizador(f.desc, f.total, lim::kTotalizadorDiaCentavos);
  for (const auto& n : m.cnfs) totalizador(n.desc, n.total, lim::kTotalizadorDiaCentavos);
  // Covers the document still open. One that was just closed is no longer in m.doc and is seen
  // here through the totals alone.
  if (!m.doc.tipo.empty()) {
    if (SubtotalDe(m.doc) > lim::kTotalCupomCentavos)
      throw EECF("Total do documento acima da capacidade do ECF (máximo " + TextoCentavos(lim::kTotalCupomCentavos) +
                 ")");
    if (PagoDe(m.doc) > lim::kTotalCupomCentavos)
      throw EECF("Total pago acima da capacidade do ECF (máximo " + TextoCentavos(lim::kTotalCupomCentavos) + ")");
  }
  // Each entry pairs a counter's value with the highest number its field can show; reaching that
  // number is still accepted.
  const std::pair<const char*, std::pair<int, int>> contadores[] = {
      {"COO", {m.coo, lim::kContador6}}, {"CCF", {m.ccf, lim::kContador6}}, {"GNF", {m.gnf, lim::kContador6}},
      {"GRG", {m.grg, lim::kContador6}}, {"CDC", {m.cdc, lim::kContador4}}, {"CRZ", {m.crz, lim::kContador4}},
      {"CRO", {m.cro, lim::kContador4}}};
  for (const auto& [nome, par] : contadores)
    if (par.first > par.second && par.first > 0)
      throw EECF(std::string("Capacidade do contador ") + nome + " do ECF esgotada (máximo " +
                 std::to_string(par.second) + ")");
}

// --- totals as the driver reports them ---------------------------------------------------

ReducaoV Retrato(const Memoria& m) {
  // Copies the tables whole, names and rates included, so an entry still reads correctly after
  // they are reprogrammed. emissao stays 0 until EmitirReducaoZ fills it in.
  ReducaoV r;
  r.crz = m.crz;
  r.coo = m.coo;
  r.cro = m.cro;
  r.ccf = m.ccf;
  r.gnf = m.gnf;
  r.grg = m.grg;
  r.cdc = m.cdc;
  r.cooInicial = m.cooInicial;
  r.diaMovimento = m.diaMovimento;
  r.gt = m.gt;
  r.totais = m.totais;
  r.aliquotas = m.aliquotas;
  r.formas = m.formas;
  r.cnfs = m.cnfs;
  return r;
}

DadosReducaoZECF Dados(const Memoria& m, const ReducaoV& r) {
  auto total = [&](const char* chave) {
    // A totaliser enters the map when something is first added to it, so a missing key counts as
    // zero.
    auto it = r.totais.find(chave);
    return Dinheiro::DeCentavos(it == r.totais.end() ? 0 : it->second);
  };
  DadosReducaoZECF d;
  // A day without movement gives the default time value instead of a parsed date.
  d.dataMovimento = r.diaMovimento.empty() ? DataHoraECF{} : DeDia(r.diaMovimento);
  d.dataHoraEmissao = DeMs(r.emissao);
  // Identification comes from the device and the figures from r, so r may be a stored reduction or
  // a fresh Retrato of the current day.
  d.numSerie = m.numSerie;
  d.numECF = m.numECF;
  d.coo = r.coo;
  d.crz = r.crz;
  d.cro = r.cro;
  d.ccf = r.ccf;
  d.gnf = r.gnf;
  d.grg = r.grg;
  d.cdc = r.cdc;
  d.vendaBruta = total("VB");
  d.grandeTotal = Dinheiro::DeCentavos(r.gt);
  d.cancelamentoICMS = total("Can-T");
  d.descontoICMS = total("DT");
  d.acrescimoICMS = total("AT");
  d.cancelamentoISSQN = total("Can-S");
  d.descontoISSQN = total("DS");
  d.acrescimoISSQN = total("AS");
  d.substituicaoTributariaICMS = total("F1");
  d.isentoICMS = total("I1");
  d.naoTributadoICMS = total("N1");
  d.substituicaoTributariaISSQN = total("FS1");
  d.isentoISSQN = total("IS1");
  d.naoTributadoISSQN = total("NS1");
  d.totalOperacaoNaoFiscal = total("OPNF");
  d.totalTroco = total("TROCO");
  for (size_t i = 0; i < r.aliquotas.size(); ++i) {
    const auto& a = r.aliquotas[i];
    // The position is given twice, as a number from 1 and as text: the entry at index 1 becomes 2
    // and "02", in step with a totaliser such as "T02". An empty type is reported as 'T'.
    d.aliquotas.push_back({static_cast<int>(i) + 1, Indice(i), a.aliq, a.tipo.empty() ? 'T' : a.tipo[0],
                           Dinheiro::DeCentavos(a.total)});
  }
  for (size_t i = 0; i < r.formas.size(); ++i)
    d.formasPagamento.push_back(
        {Indice(i), r.formas[i].desc, r.formas[i].vinc, Dinheiro::DeCentavos(r.formas[i].total)});
  for (size_t i = 0; i < r.cnfs.size(); ++i)
    d.comprovantesNaoFiscais.push_back(
        {Indice(i), r.cnfs[i].desc, "", Dinheiro::DeCentavos(r.cnfs[i].total), r.cnfs[i].contador});
  return d;
}

}  // namespace zandrino::ecf_virtual
