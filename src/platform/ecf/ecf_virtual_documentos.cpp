// The virtual ECF's documents other than the fiscal coupon: non-fiscal
// receipts, gerencial reports and linked receipts, the tables, the readings
// and the Z, the fiscal files and the printer's mechanics.
#include <algorithm>
#include <cmath>

#include "platform/base/arquivo_atomico.h"
#include "platform/base/texto.h"
#include "platform/ecf/ecf_virtual.h"
#include "platform/ecf/ecf_virtual_escritas.h"
#include "platform/ecf/ecf_virtual_estado.h"
#include "platform/ecf/ecf_virtual_regras.h"
#include "platform/ecf/limites_ecf.h"

namespace zandrino {

using namespace ecf_virtual;
namespace lim = limites_ecf;

namespace {

// The lines of a text sent to a report: its line breaks start new lines, any
// other control character becomes a blank; an empty text is one empty line.
void ImprimirTexto(Memoria& m, Contexto& c, const std::string& texto) {
  auto linhas = DividirLinhas(texto);
  if (linhas.empty()) linhas.emplace_back();
  for (const auto& l : linhas) Imprimir(m, c, lim::TextoDeLinha(l));
}

// A description programmed in a table: 15 characters, no control characters.
std::string DescricaoDeTabela(const std::string& descricao) {
  // Trimming comes first so that leading blanks do not use up the 15 characters, and again at the
  // end because the cut may fall just after a word and leave a trailing blank.
  return Aparar(lim::TextoDeCampo(Aparar(descricao), 15));
}

// A fiscal-memory reading asks for an existing, ordered range.
void ExigirIntervalo(int inicial, int final) {
  // Both ends are inclusive and a single reduction is a valid range: 5 to 5 passes, 0 to 5 and 5
  // to 4 do not. The upper end is not compared with the reductions in memory, so 1 to 9999 lists
  // whatever there is.
  if (inicial < 1 || final < inicial)
    throw EECF("Intervalo de Reduções Z inválido: " + std::to_string(inicial) + " a " + std::to_string(final));
}
// Whole days are compared, so two times on the same day are accepted in either order. The
// "YYYY-MM-DD" text sorts chronologically, which is what makes the string comparison valid.
void ExigirIntervalo(DataHoraECF inicial, DataHoraECF final) {
  if (Dia(final) < Dia(inicial))
    throw EECF("Intervalo de datas inválido: " + DiaBr(Dia(inicial)) + " a " + DiaBr(Dia(final)));
}

// Shared by both printed readings, which differ only in the filter. The document opens before the
// first line because Imprimir keeps lines in a document only while one is open and Cabecalho reads
// its counters; for the same reason Rodape precedes FecharDocumento.
void ImprimirLeituraMemoriaFiscal(Memoria& m, Contexto& c, const std::function<bool(const ReducaoV&)>& filtro,
                                  bool simplificada) {
  ExigirSemDocumento(m);
  AbrirDocumento(m, c, "LMF", false);
  Cabecalho(m, c, "LEITURA DA MEMORIA FISCAL");
  for (const auto& l : LinhasMemoriaFiscal(m, filtro, simplificada)) Imprimir(m, c, l);
  Rodape(m, c);
  FecharDocumento(m, c);
}

// The bounds are captured by value because the returned function is used after these parameters
// have gone out of scope.
std::function<bool(const ReducaoV&)> PorReducao(int inicial, int final) {
  return [=](const ReducaoV& r) { return r.crz >= inicial && r.crz <= final; };
}

// The two days are computed once, when the filter is built, and both are inclusive. DiaDaReducao
// supplies the day, so a reduction without movement is still found, by the day it was issued.
std::function<bool(const ReducaoV&)> PorData(DataHoraECF inicial, DataHoraECF final) {
  return [de = Dia(inicial), ate = Dia(final)](const ReducaoV& r) {
    std::string d = DiaDaReducao(r);
    return d >= de && d <= ate;
  };
}

}  // namespace

// --- non-fiscal receipts -------------------------------------------------------------

void ECFVirtual::AbreNaoFiscal(const std::string& cpfCnpj) {
  AlterarComPapel([&](Memoria& m, Contexto& c) {
    ExigirLivre(m, c);
    AbrirDocumento(m, c, "NF", true);
    // The phase drives the rest of the receipt: while it is "VENDA" the subtotal is still pending,
    // and SubtotalizaNaoFiscal accepts no other phase.
    m.doc.fase = "VENDA";
    m.doc.cpf = lim::TextoDeCampo(cpfCnpj, lim::kDocumentoConsumidor);
    Cabecalho(m, c, "COMPROVANTE NAO FISCAL");
    // The consumer's document is optional; without one the receipt carries no CPF/CNPJ line.
    if (!m.doc.cpf.empty()) Imprimir(m, c, "CPF/CNPJ: " + m.doc.cpf);
  });
}

void ECFVirtual::RegistraItemNaoFiscal(const std::string& codCNF, Dinheiro valor, const std::string& observacao) {
  AlterarComPapel([&](Memoria& m, Contexto& c) { RegistrarItemNaoFiscal(m, c, codCNF, valor, observacao); });
}

// One signed amount serves for both adjustments: below zero it is a discount, above zero an
// increase. Centavos turns it into whole cents and is given the coupon total limit. A second
// subtotal on the same receipt is refused.
void ECFVirtual::SubtotalizaNaoFiscal(Dinheiro descontoAcrescimo) {
  AlterarComPapel([&](Memoria& m, Contexto& c) {
    if (m.doc.tipo != "NF") throw EECF("Comprovante Não Fiscal não está aberto");
    if (m.doc.fase != "VENDA") throw EECF("Comprovante Não Fiscal já subtotalizado");
    SubtotalizarNaoFiscal(m, c, Centavos(descontoAcrescimo, lim::kTotalCupomCentavos, "Desconto ou acréscimo"));
  });
}

void ECFVirtual::EfetuaPagamentoNaoFiscal(const std::string& codFormaPagto, Dinheiro valor,
                                          const std::string& observacao, bool imprimeVinculado) {
  (void)imprimeVinculado;
  AlterarComPapel([&](Memoria& m, Contexto& c) {
    if (m.doc.tipo != "NF") throw EECF("Comprovante Não Fiscal não está aberto");
    // A caller may pay without subtotalling first; the step is then done here with no discount or
    // increase. Later payments find the phase already changed and skip it.
    if (m.doc.fase == "VENDA") SubtotalizarNaoFiscal(m, c, 0);
    Pagar(m, c, codFormaPagto, valor, observacao, Saida(m));
  });
}

void ECFVirtual::FechaNaoFiscal(const std::string& observacao) {
  AlterarComPapel([&](Memoria& m, Contexto& c) {
    if (m.doc.tipo != "NF") throw EECF("Comprovante Não Fiscal não está aberto");
    // Closing straight after the items also passes through the subtotal, so Encerrar does not meet
    // a receipt still in the "VENDA" phase.
    if (m.doc.fase == "VENDA") SubtotalizarNaoFiscal(m, c, 0);
    Encerrar(m, c, observacao);
  });
}

void ECFVirtual::CancelaNaoFiscal() {
  AlterarComPapel([&](Memoria& m, Contexto& c) { CancelarNaoFiscal(m, c); });
}

// --- gerencial reports and linked receipts -----------------------------------------

void ECFVirtual::AbreRelatorioGerencial(int indice) {
  AlterarComPapel([&](Memoria& m, Contexto& c) {
    ExigirLivre(m, c);
    // Index 0 is the printer's default report, the first of the table.
    int i = indice <= 0 ? 1 : indice;
    // The number is 1-based while the vector starts at 0: report 3 is m.relatorios[2]. An empty
    // table refuses even the default, since 1 > 0. The message quotes the number the caller gave,
    // not the adjusted one.
    if (i > static_cast<int>(m.relatorios.size()))
      throw EECF("Relatório gerencial não programado no ECF: " + std::to_string(indice));
    AbrirDocumento(m, c, "RG", true);
    // The report's own usage counter goes up only after the checks and the opening have succeeded,
    // so a refused call does not count as a use.
    m.relatorios[static_cast<size_t>(i) - 1].contador += 1;
    Cabecalho(m, c, "RELATORIO GERENCIAL");
    Imprimir(m, c, Centro(m.relatorios[static_cast<size_t>(i) - 1].desc));
  });
}

void ECFVirtual::LinhaRelatorioGerencial(const std::string& linha) {
  AlterarComPapel([&](Memoria& m, Contexto& c) {
    // An open linked receipt is accepted too, so a caller can send its lines through this method
    // or LinhaCupomVinculado with the same result.
    if (m.doc.tipo != "RG" && m.doc.tipo != "CC") throw EECF("Relatório Gerencial não está aberto");
    ImprimirTexto(m, c, linha);
  });
}

void ECFVirtual::AbreCupomVinculado(const std::string& coo, const std::string& codFormaPagto, Dinheiro valor) {
  AlterarComPapel([&](Memoria& m, Contexto& c) {
    ExigirLivre(m, c);
    // A linked receipt belongs to a payment of the coupon just issued.
    int cooCupom = 0;
    // A blank COO stands for the last document. Leading zeros are harmless ("000123" gives 123),
    // and both failures of std::stoi, no digits or a number too large, become the printer's own
    // exception type.
    try {
      cooCupom = Aparar(coo).empty() ? m.ultimoDoc.coo : std::stoi(coo);
    } catch (const std::exception&) {
      throw EECF("COO inválido: \"" + lim::TextoDeCampo(coo, 20) + "\"");
    }
    // Only the last document qualifies. It is refused when there is none yet, when its COO differs
    // from the one asked for, or when it was cancelled. These checks and those below come before
    // AbrirDocumento, so a refusal opens nothing.
    if (m.ultimoDoc.tipo.empty() || m.ultimoDoc.coo != cooCupom || m.ultimoDoc.cancelado)
      throw EECF("Cupom " + lim::TextoDeCampo(coo, 20) +
                 " não é o último documento emitido: comprovante vinculado não permitido");
    size_t forma = PosicaoForma(m, codFormaPagto);
    if (!m.formas[forma].vinc)
      throw EECF("Forma de pagamento " + m.formas[forma].desc + " não permite comprovante vinculado");
    // The same form may appear in several payments of one coupon, so they are summed. Payments
    // name their form by its two-digit index, hence the comparison with Indice(forma): for
    // position 0, payments "01" of 3000 and "01" of 2000 allow a receipt of up to 5000 cents.
    int64_t pago = 0;
    for (const auto& p : m.ultimoDoc.pagamentos)
      if (p.forma == Indice(forma)) pago += p.valor;
    if (pago <= 0)
      throw EECF("Forma de pagamento " + m.formas[forma].desc + " não foi usada no cupom " + std::to_string(cooCupom));
    int64_t centavos = Centavos(valor, lim::kTotalCupomCentavos, "Valor do comprovante vinculado");
    if (centavos > pago) throw EECF("Valor do comprovante vinculado maior que o pago na forma");
    AbrirDocumento(m, c, "CC", true);
    // Keeps the link to the coupon in the document itself, apart from the line printed below.
    m.doc.cooReferencia = cooCupom;
    Cabecalho(m, c, "COMPROVANTE CREDITO OU DEBITO");
    Imprimir(m, c, Colunas("COO do documento vinculado:", Zeros(cooCupom, 6)));
    Imprimir(m, c, Colunas(m.formas[forma].desc, Moeda(centavos)));
  });
}

void ECFVirtual::LinhaCupomVinculado(const std::string& linha) {
  AlterarComPapel([&](Memoria& m, Contexto& c) {
    if (m.doc.tipo != "CC") throw EECF("Comprovante vinculado não está aberto");
    ImprimirTexto(m, c, linha);
  });
}

void ECFVirtual::FechaRelatorio() {
  Alterar([&](Memoria& m, Contexto& c) {
    // With no report open this does nothing instead of raising, so it can be called without
    // checking the state first. An open coupon or non-fiscal receipt is left alone.
    if (m.doc.tipo == "RG" || m.doc.tipo == "CC") {
      Rodape(m, c);
      FecharDocumento(m, c);
    }
  });
}

// --- tables -------------------------------------------------------------------------

std::vector<AliquotaECF> ECFVirtual::LerAliquotas() {
  std::vector<AliquotaECF> v;
  Ler([&](const Memoria& m, DataHoraECF) { v = Dados(m, Retrato(m)).aliquotas; });
  return v;
}

std::vector<FormaPagamentoECF> ECFVirtual::LerFormasPagamento() {
  std::vector<FormaPagamentoECF> v;
  Ler([&](const Memoria& m, DataHoraECF) { v = Dados(m, Retrato(m)).formasPagamento; });
  return v;
}

std::vector<ComprovanteNaoFiscalECF> ECFVirtual::LerComprovantesNaoFiscais() {
  std::vector<ComprovanteNaoFiscalECF> v;
  Ler([&](const Memoria& m, DataHoraECF) { v = Dados(m, Retrato(m)).comprovantesNaoFiscais; });
  return v;
}

std::vector<RelatorioGerencialECF> ECFVirtual::LerRelatoriosGerenciais() {
  std::vector<RelatorioGerencialECF> v;
  // The index is the position as two-digit text, "01" for the first, and matches the number
  // AbreRelatorioGerencial takes. The counter tells how often that report was opened.
  Ler([&](const Memoria& m, DataHoraECF) {
    for (size_t i = 0; i < m.relatorios.size(); ++i)
      v.push_back({Indice(i), m.relatorios[i].desc, m.relatorios[i].contador});
  });
  return v;
}

// The rate is in hundredths of a percent: 1800 is 18,00%, and the accepted range is 1 to 9999. New
// rates go to the end of the table, so the existing ones keep their index. A rate already there is
// not looked for; programming it again adds another entry.
void ECFVirtual::ProgramaAliquota(int64_t aliquotaCentesimos, char tipo) {
  Alterar([&](Memoria& m, Contexto&) {
    ExigirSemMovimento(m);
    // std::toupper is undefined for negative values other than EOF, and a plain char above 127 may
    // be negative, hence the cast to unsigned char first.
    char t = static_cast<char>(std::toupper(static_cast<unsigned char>(tipo)));
    if (t != 'T' && t != 'S') throw EECF("Tipo de alíquota inválido (use T ou S)");
    if (aliquotaCentesimos <= 0 || aliquotaCentesimos >= 10000) throw EECF("Alíquota inválida");
    if (m.aliquotas.size() >= 16) throw EECF("Tabela de alíquotas cheia");
    m.aliquotas.push_back({aliquotaCentesimos, std::string(1, t), 0});
  });
}

// Payments store the form by its position, so entries are only appended: inserting one in the
// middle would give recorded payments another form's name. The flag decides whether
// AbreCupomVinculado accepts the form.
void ECFVirtual::ProgramaFormaPagamento(const std::string& descricao, bool permiteVinculado) {
  Alterar([&](Memoria& m, Contexto&) {
    if (!m.doc.tipo.empty()) throw EECF("Há um documento aberto");
    std::string d = DescricaoDeTabela(descricao);
    if (d.empty()) throw EECF("Descrição da forma de pagamento não informada");
    if (m.formas.size() >= 20) throw EECF("Tabela de formas de pagamento cheia");
    m.formas.push_back({d, permiteVinculado, 0});
  });
}

void ECFVirtual::ProgramaComprovanteNaoFiscal(const std::string& descricao, const std::string& tipo) {
  Alterar([&](Memoria& m, Contexto&) {
    if (!m.doc.tipo.empty()) throw EECF("Há um documento aberto");
    std::string d = DescricaoDeTabela(descricao);
    if (d.empty()) throw EECF("Descrição do comprovante não informada");
    if (m.cnfs.size() >= 30) throw EECF("Tabela de comprovantes não fiscais cheia");
    // Only an exact "-" is stored as such; any other text, including an empty one, becomes "+".
    // Both accumulated numbers start at zero.
    m.cnfs.push_back({d, tipo == "-" ? "-" : "+", 0, 0});
  });
}

void ECFVirtual::ProgramaRelatorioGerencial(const std::string& descricao) {
  Alterar([&](Memoria& m, Contexto&) {
    // The table may not change while a document is open; the same test guards payment forms and
    // non-fiscal receipts. Tax rates ask for more, as ProgramaAliquota calls ExigirSemMovimento.
    if (!m.doc.tipo.empty()) throw EECF("Há um documento aberto");
    std::string d = DescricaoDeTabela(descricao);
    if (d.empty()) throw EECF("Descrição do relatório não informada");
    if (m.relatorios.size() >= 30) throw EECF("Tabela de relatórios gerenciais cheia");
    m.relatorios.push_back({d, 0});
  });
}

// --- readings and the Z -----------------------------------------------------------

void ECFVirtual::LeituraX() {
  AlterarComPapel([&](Memoria& m, Contexto& c) {
    ExigirLivre(m, c);
    AbrirDocumento(m, c, "LX", false);
    Cabecalho(m, c, "LEITURA X");
    ImprimirTotaisDoDia(m, c);
    Rodape(m, c);
    FecharDocumento(m, c);
  });
}

void ECFVirtual::ReducaoZ(DataHoraECF dataHora) {
  (void)dataHora;  // the virtual printer's clock is the system's (plus relogio.txt)
  AlterarComPapel([&](Memoria& m, Contexto& c) { EmitirReducaoZ(m, c); });
}

void ECFVirtual::LeituraMemoriaFiscal(int reducaoInicial, int reducaoFinal, bool simplificada) {
  // The range is checked before the change begins, so an invalid one raises without touching the
  // printer's memory or the tape.
  ExigirIntervalo(reducaoInicial, reducaoFinal);
  AlterarComPapel([&](Memoria& m, Contexto& c) {
    ImprimirLeituraMemoriaFiscal(m, c, PorReducao(reducaoInicial, reducaoFinal), simplificada);
  });
}

void ECFVirtual::LeituraMemoriaFiscal(DataHoraECF dataInicial, DataHoraECF dataFinal, bool simplificada) {
  ExigirIntervalo(dataInicial, dataFinal);
  AlterarComPapel([&](Memoria& m, Contexto& c) {
    ImprimirLeituraMemoriaFiscal(m, c, PorData(dataInicial, dataFinal), simplificada);
  });
}

// Returns the same lines the printed reading puts between its header and footer, but through Ler:
// no document is opened and nothing goes to the tape.
std::vector<std::string> ECFVirtual::LeituraMemoriaFiscalSerial(int reducaoInicial, int reducaoFinal,
                                                                bool simplificada) {
  ExigirIntervalo(reducaoInicial, reducaoFinal);
  std::vector<std::string> linhas;
  Ler([&](const Memoria& m, DataHoraECF) {
    linhas = LinhasMemoriaFiscal(m, PorReducao(reducaoInicial, reducaoFinal), simplificada);
  });
  return linhas;
}

std::vector<std::string> ECFVirtual::LeituraMemoriaFiscalSerial(DataHoraECF dataInicial, DataHoraECF dataFinal,
                                                                bool simplificada) {
  ExigirIntervalo(dataInicial, dataFinal);
  std::vector<std::string> linhas;
  Ler([&](const Memoria& m, DataHoraECF) {
    linhas = LinhasMemoriaFiscal(m, PorData(dataInicial, dataFinal), simplificada);
  });
  return linhas;
}

// --- MFD ----------------------------------------------------------------------------

void ECFVirtual::ArquivoMFD(const PeriodoMFD& periodo, const std::string& arquivo) {
  std::string texto;
  Ler([&](const Memoria& m, DataHoraECF) { texto = TextoArquivoMFD(m, LerMFD(pasta_), periodo); });
  GravarArquivoAtomico(arquivo, texto);
}

void ECFVirtual::EspelhoMFD(const PeriodoMFD& periodo, const std::string& arquivo) {
  std::string texto;
  Ler([&](const Memoria&, DataHoraECF) { texto = TextoEspelhoMFD(LerMFD(pasta_), periodo); });
  GravarArquivoAtomico(arquivo, texto);
}

void ECFVirtual::ArquivoMFBinario(const std::string& arquivo) {
  std::string conteudo;
  Ler([&](const Memoria& m, DataHoraECF) { conteudo = ImagemMemoriaFiscal(m); });
  GravarArquivoAtomico(arquivo, conteudo);
}

void ECFVirtual::ArquivoMFDBinario(const std::string& arquivo) {
  std::string conteudo;
  // The content is one identifying line followed by mfd.jsonl exactly as stored, with no period
  // filter.
  Ler([&](const Memoria&, DataHoraECF) { conteudo = "ZANDRINO-ECFVIRTUAL-MFD\n" + LerArquivo(pasta_ + "/mfd.jsonl"); });
  GravarArquivoAtomico(arquivo, conteudo);
}

// --- mechanics ------------------------------------------------------------------------

void ECFVirtual::PulaLinhas(int linhas) {
  AlterarComPapel([&](Memoria& m, Contexto& c) {
    // The count is held between 0 and 100: -3 prints nothing and 500 prints 100 lines. With a
    // document open, the blank lines become part of it.
    for (int i = 0; i < std::clamp(linhas, 0, 100); ++i) Imprimir(m, c, "");
  });
}

// The cut is only a marker line on the tape. It goes through Imprimir, so a cut made with a
// document open is also stored among that document's lines.
void ECFVirtual::CortaPapel(bool parcial) {
  AlterarComPapel([&](Memoria& m, Contexto& c) {
    Imprimir(m, c,
             parcial ? "- - - - - - - - - - - - - - - - - - - - - - - -"
                     : "------------------------ corte ------------------------");
  });
}

void ECFVirtual::AbreGaveta() {
  Ler([](const Memoria&, DataHoraECF) {});  // no drawer behind the virtual printer; only refuses when inactive
}

// This is a toggle, not a setting: calling it twice restores the first state, so a caller should
// know the current one.
void ECFVirtual::MudaHorarioVerao() {
  Alterar([&](Memoria& m, Contexto&) {
    if (!m.doc.tipo.empty()) throw EECF("Há um documento aberto");
    m.horarioVerao = !m.horarioVerao;
  });
}

void ECFVirtual::MudaArredondamento(bool arredondar) {
  Alterar([&](Memoria& m, Contexto&) {
    ExigirSemMovimento(m);
    m.arredonda = arredondar;
  });
}

// Leaves no document open, choosing the way out by its kind: sales and non-fiscal receipts are
// cancelled, reports are closed normally. Other states go straight to the Z test.
void ECFVirtual::CorrigeEstadoErro(bool reducaoZ) {
  EstadoECF estado = Estado();  // raises when inactive
  if (estado == EstadoECF::Venda || estado == EstadoECF::Pagamento) CancelaCupom();
  else if (estado == EstadoECF::NaoFiscal) CancelaNaoFiscal();
  else if (estado == EstadoECF::Relatorio) FechaRelatorio();
  // The state is read again because the one above is stale once a document has been cancelled or
  // closed, and a pending Z may show only then. The empty date is harmless, as ReducaoZ ignores
  // its argument.
  if (reducaoZ && Estado() == EstadoECF::RequerZ) ReducaoZ(DataHoraECF{});
}

std::string ECFVirtual::EnviaComando(const std::string& comando, int timeOutSegundos) {
  (void)timeOutSegundos;
  // Runs first so that an inactive printer raises its own error; an active one reaches the refusal
  // below, which quotes at most 40 characters of the command.
  Ler([](const Memoria&, DataHoraECF) {});
  throw EECF("ECF Virtual não aceita comandos de protocolo: \"" + lim::TextoDeCampo(comando, 40) + "\"");
}

}  // namespace zandrino
