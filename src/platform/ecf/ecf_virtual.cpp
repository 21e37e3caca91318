#include "platform/ecf/ecf_virtual.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/base/arquivo_atomico.h"

namespace zandrino {

// ---------------------------------------------------------------------------
// Persistent state. Money is kept in cents and rates in hundredths of a
// percent, so totals never drift the way doubles do.

namespace {

struct AliqV {
  int64_t aliq = 0;      // 1800 = 18 %
  std::string tipo = "T";
  int64_t total = 0;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(AliqV, aliq, tipo, total)

struct FormaV {
  std::string desc;
  bool vinc = true;
  int64_t total = 0;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(FormaV, desc, vinc, total)

struct CnfV {
  std::string desc;
  std::string tipo = "+";  // "-" for money leaving the till (sangria)
  int64_t total = 0;
  int contador = 0;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(CnfV, desc, tipo, total, contador)

struct RgV {
  std::string desc;
  int contador = 0;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(RgV, desc, contador)

struct ItemV {
  std::string codigo, descricao, unidade, totalizador;
  int64_t qtdMil = 0, unitMil = 0, bruto = 0, desconto = 0, acrescimo = 0;
  bool cancelado = false;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(ItemV, codigo, descricao, unidade, totalizador, qtdMil, unitMil,
                                                bruto, desconto, acrescimo, cancelado)

struct PagV {
  std::string forma;
  int64_t valor = 0;
  std::string obs;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(PagV, forma, valor, obs)

// One document: the one being printed, or one kept in the MFD.
// tipo: "CF" fiscal coupon, "NF" non-fiscal receipt, "RG" gerencial report,
// "CC" linked receipt, "LX" X reading, "RZ" Z reduction, "LMF" fiscal-memory
// reading, "CAN" cancellation of the previous document.
struct DocV {
  std::string tipo;
  std::string fase;  // "VENDA" or "PAGAMENTO" while a coupon or receipt is open
  int coo = 0, ccf = 0, gnf = 0, grg = 0, cdc = 0, crz = 0;
  int64_t dataHora = 0;  // ms since the epoch
  std::string cpf, nome, endereco;
  std::vector<ItemV> itens;
  std::vector<PagV> pagamentos;
  int64_t descAcr = 0;
  std::map<std::string, int64_t> contribuicoes;  // totaliser -> cents of this document
  bool cancelado = false;
  int64_t troco = 0;
  int cooReferencia = 0;  // the coupon a linked receipt or cancellation refers to
  std::vector<std::string> linhas;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(DocV, tipo, fase, coo, ccf, gnf, grg, cdc, crz, dataHora, cpf, nome,
                                                endereco, itens, pagamentos, descAcr, contribuicoes, cancelado,
                                                troco, cooReferencia, linhas)

// One entry of the fiscal memory (also the "last Z" data).
struct ReducaoV {
  int crz = 0, coo = 0, cro = 0, ccf = 0, gnf = 0, grg = 0, cdc = 0, cooInicial = 0;
  std::string diaMovimento;  // "YYYY-MM-DD", empty for a day without movement
  int64_t emissao = 0;
  int64_t gt = 0;
  std::map<std::string, int64_t> totais;
  std::vector<AliqV> aliquotas;
  std::vector<FormaV> formas;
  std::vector<CnfV> cnfs;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(ReducaoV, crz, coo, cro, ccf, gnf, grg, cdc, cooInicial,
                                                diaMovimento, emissao, gt, totais, aliquotas, formas, cnfs)

}  // namespace

struct ECFVirtual::Memoria {
  std::string numSerie, cnpj, ie, numECF = "001", numLoja = "0001", versaoSB = "01.00.01", mfAdicional;
  int64_t dataHoraSB = 0;
  int coo = 0, ccf = 0, cro = 1, crz = 0, gnf = 0, grg = 0, cdc = 0, cooInicial = 1;
  int64_t gt = 0;
  bool horarioVerao = false, arredonda = true;
  std::string diaMovimento;
  std::string diaUltimaZ;
  std::map<std::string, int64_t> totais;  // VB, DT, AT, DS, AS, Can-T, Can-S, F1, I1, N1, FS1, IS1, NS1, OPNF, TROCO
  std::vector<AliqV> aliquotas;
  std::vector<FormaV> formas;
  std::vector<CnfV> cnfs;
  std::vector<RgV> relatorios;
  DocV doc;        // tipo empty when no document is open
  DocV ultimoDoc;  // the last coupon or receipt finished, for cancellation and linked receipts
  std::vector<ReducaoV> reducoes;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(ECFVirtual::Memoria, numSerie, cnpj, ie, numECF, numLoja,
                                                versaoSB, mfAdicional, dataHoraSB, coo, ccf, cro, crz, gnf, grg,
                                                cdc, cooInicial, gt, horarioVerao, arredonda, diaMovimento,
                                                diaUltimaZ, totais, aliquotas, formas, cnfs, relatorios, doc,
                                                ultimoDoc, reducoes)

namespace {

using Memoria = ECFVirtual::Memoria;
constexpr int kColunas = 48;

// --- time -------------------------------------------------------------------

int64_t ParaMs(DataHoraECF t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}
DataHoraECF DeMs(int64_t ms) { return DataHoraECF(std::chrono::milliseconds(ms)); }

std::tm Local(DataHoraECF t) {
  std::time_t s = std::chrono::system_clock::to_time_t(t);
  std::tm tm{};
  localtime_r(&s, &tm);
  return tm;
}

std::string Formatar(DataHoraECF t, const char* formato) {
  std::tm tm = Local(t);
  char buf[64];
  std::strftime(buf, sizeof buf, formato, &tm);
  return buf;
}

std::string Dia(DataHoraECF t) { return Formatar(t, "%Y-%m-%d"); }

// "YYYY-MM-DD" at local midnight.
DataHoraECF DeDia(const std::string& dia) {
  std::tm tm{};
  if (std::sscanf(dia.c_str(), "%d-%d-%d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday) != 3) return DataHoraECF{};
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  tm.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

std::string DiaBr(const std::string& dia) {  // "YYYY-MM-DD" -> "DD/MM/YYYY"
  if (dia.size() != 10) return dia;
  return dia.substr(8, 2) + "/" + dia.substr(5, 2) + "/" + dia.substr(0, 4);
}

// --- numbers and text -------------------------------------------------------

int64_t Centavos(double valor) { return std::llround(valor * 100.0); }

std::string Moeda(int64_t centavos) {
  bool negativo = centavos < 0;
  uint64_t v = static_cast<uint64_t>(negativo ? -centavos : centavos);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%s%llu,%02llu", negativo ? "-" : "", static_cast<unsigned long long>(v / 100),
                static_cast<unsigned long long>(v % 100));
  return buf;
}

std::string Zeros(int64_t n, int largura) {
  std::string s = std::to_string(n < 0 ? -n : n);
  if (static_cast<int>(s.size()) < largura) s.insert(0, largura - s.size(), '0');
  return s;
}

std::string Indice(size_t posicao) { return Zeros(static_cast<int64_t>(posicao) + 1, 2); }

// Left text, right text, blanks between, within the tape width.
std::string Colunas(const std::string& esquerda, const std::string& direita) {
  int espaco = kColunas - static_cast<int>(esquerda.size()) - static_cast<int>(direita.size());
  if (espaco < 1) espaco = 1;
  return esquerda + std::string(espaco, ' ') + direita;
}

std::string Centro(const std::string& texto) {
  int margem = (kColunas - static_cast<int>(texto.size())) / 2;
  return (margem > 0 ? std::string(margem, ' ') : "") + texto;
}

std::string Aparar(const std::string& s) {
  auto a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return "";
  auto b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

std::string Maiusc(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::vector<std::string> DividirLinhas(const std::string& texto) {
  std::vector<std::string> linhas;
  std::string atual;
  for (size_t i = 0; i < texto.size(); ++i) {
    char c = texto[i];
    if (c == '\r') {
      if (i + 1 < texto.size() && texto[i + 1] == '\n') ++i;
      linhas.push_back(atual);
      atual.clear();
    } else if (c == '\n') {
      linhas.push_back(atual);
      atual.clear();
    } else {
      atual += c;
    }
  }
  if (!atual.empty() || linhas.empty()) linhas.push_back(atual);
  return linhas;
}

// Field of a fixed-width record: text left-aligned and cut, numbers zero-padded.
std::string Campo(const std::string& texto, size_t largura) {
  std::string s = texto.substr(0, largura);
  s.resize(largura, ' ');
  return s;
}
std::string CampoN(int64_t valor, int largura) { return Zeros(valor, largura).substr(0, largura); }

bool EhISSQN(const std::string& totalizador) {
  return (!totalizador.empty() && totalizador[0] == 'S') || totalizador == "FS1" || totalizador == "IS1" ||
         totalizador == "NS1";
}

std::string AleatorioDigitos(int n) {
  std::random_device rd;
  std::mt19937_64 gen(rd());
  std::uniform_int_distribution<int> d(0, 9);
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>('0' + d(gen));
  return s;
}

std::string CnpjAleatorio() {
  std::string base = AleatorioDigitos(8) + "0001";
  auto digito = [](const std::string& s, const std::vector<int>& pesos) {
    int soma = 0;
    for (size_t i = 0; i < pesos.size(); ++i) soma += (s[i] - '0') * pesos[i];
    int r = soma % 11;
    return static_cast<char>('0' + (r < 2 ? 0 : 11 - r));
  };
  base += digito(base, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2});
  base += digito(base, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2});
  return base;
}

// --- the state and its rules -------------------------------------------------

struct Contexto {
  std::string pasta;
  DataHoraECF agora;
  std::vector<std::string> fita;      // lines to append to the tape after the state is saved
  std::optional<DocV> documentoFinal;  // a finished document for the MFD
};

void Imprimir(Memoria& m, Contexto& c, const std::string& linha) {
  if (!m.doc.tipo.empty()) m.doc.linhas.push_back(linha);
  c.fita.push_back(linha);
}

void Somar(Memoria& m, const std::string& totalizador, int64_t valor) {
  if (totalizador.size() == 3 && (totalizador[0] == 'T' || totalizador[0] == 'S') && std::isdigit(totalizador[1])) {
    size_t i = static_cast<size_t>(std::stoi(totalizador.substr(1))) - 1;
    if (i < m.aliquotas.size()) m.aliquotas[i].total += valor;
    return;
  }
  m.totais[totalizador] += valor;
}

std::string Cancelamento(const std::string& totalizador) { return EhISSQN(totalizador) ? "Can-S" : "Can-T"; }
std::string Desconto(const std::string& totalizador) { return EhISSQN(totalizador) ? "DS" : "DT"; }
std::string Acrescimo(const std::string& totalizador) { return EhISSQN(totalizador) ? "AS" : "AT"; }

void Cabecalho(Memoria& m, Contexto& c, const std::string& titulo) {
  Imprimir(m, c, std::string(kColunas, '='));
  Imprimir(m, c, Centro("ECF VIRTUAL ZANDRINO"));
  Imprimir(m, c, "CNPJ:" + m.cnpj + "  IE:" + m.ie);
  Imprimir(m, c, std::string(kColunas, '-'));
  std::string contadores;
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

std::string Hoje(const Contexto& c) { return Dia(c.agora); }

EstadoECF EstadoDe(const Memoria& m, const std::string& hoje) {
  if (m.doc.tipo == "CF") return m.doc.fase == "PAGAMENTO" ? EstadoECF::Pagamento : EstadoECF::Venda;
  if (m.doc.tipo == "NF") return EstadoECF::NaoFiscal;
  if (m.doc.tipo == "RG" || m.doc.tipo == "CC") return EstadoECF::Relatorio;
  if (!m.diaMovimento.empty() && m.diaMovimento != hoje) return EstadoECF::RequerZ;
  if (m.diaUltimaZ == hoje) return EstadoECF::Bloqueada;
  return EstadoECF::Livre;
}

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

// Fiscal-memory readings are allowed whenever no document is open, also
// while the printer waits for or has done the day's Z.
void ExigirSemDocumento(const Memoria& m) {
  if (!m.doc.tipo.empty()) throw EECF("Há um documento aberto: conclua ou cancele antes da leitura");
}

// Opens a document, advancing COO and the document's own counters.
void AbrirDocumento(Memoria& m, Contexto& c, const std::string& tipo, bool movimento) {
  m.coo += 1;
  if (movimento && m.diaMovimento.empty()) {
    m.diaMovimento = Hoje(c);
    m.cooInicial = m.coo;
  }
  m.doc = DocV{};
  m.doc.tipo = tipo;
  m.doc.coo = m.coo;
  m.doc.dataHora = ParaMs(c.agora);
  m.doc.crz = m.crz + 1;
  if (tipo == "CF") {
    m.ccf += 1;
    m.doc.ccf = m.ccf;
  } else {
    m.gnf += 1;
    m.doc.gnf = m.gnf;
  }
  if (tipo == "RG") m.doc.grg = ++m.grg;
  if (tipo == "CC") m.doc.cdc = ++m.cdc;
}

void FecharDocumento(Memoria& m, Contexto& c) {
  m.doc.fase.clear();
  c.documentoFinal = m.doc;
  if (m.doc.tipo == "CF" || m.doc.tipo == "NF") m.ultimoDoc = m.doc;
  m.doc = DocV{};
}

int64_t SubtotalDe(const DocV& d) {
  int64_t s = 0;
  for (const auto& i : d.itens)
    if (!i.cancelado) s += i.bruto - i.desconto + i.acrescimo;
  return s + d.descAcr;
}

int64_t PagoDe(const DocV& d) {
  int64_t s = 0;
  for (const auto& p : d.pagamentos) s += p.valor;
  return s;
}

// Resolves the rate text an item is sold with to the totaliser it goes to.
std::string Totalizador(const Memoria& m, const std::string& texto) {
  std::string t = Maiusc(Aparar(texto));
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
  std::string numero = t;
  std::replace(numero.begin(), numero.end(), ',', '.');
  char* fim = nullptr;
  double valor = std::strtod(numero.c_str(), &fim);
  if (numero.empty() || (fim && *fim != '\0'))
    throw EECF("Alíquota inválida: \"" + texto + "\"");
  int64_t aliq = std::llround(valor * 100.0);
  for (size_t i = 0; i < m.aliquotas.size(); ++i)
    if (m.aliquotas[i].aliq == aliq && m.aliquotas[i].tipo == tipo) return tipo + Indice(i);
  throw EECF("Alíquota não programada no ECF: \"" + texto + "\"");
}

void VerificarPapel(const std::string& pasta) {
  std::string papel = Maiusc(Aparar(LerArquivo(pasta + "/papel.txt")));
  if (papel == "SEM") throw EECFSemPapel("ECF sem papel");
}

// Undoes a coupon's or receipt's effect on the day's totals (cancellation).
void Estornar(Memoria& m, const DocV& d) {
  for (const auto& [totalizador, valor] : d.contribuicoes) {
    Somar(m, totalizador, -valor);
    if (d.tipo == "CF") Somar(m, Cancelamento(totalizador), valor);
  }
  bool saida = false;
  if (d.tipo == "NF")
    for (const auto& i : d.itens) {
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
    if (idx < m.formas.size()) m.formas[idx].total -= saida ? -p.valor : p.valor;
  }
  m.totais["TROCO"] -= d.troco;
}

void ImprimirTotaisDoDia(Memoria& m, Contexto& c) {
  Imprimir(m, c, Colunas("VENDA BRUTA DIARIA:", Moeda(m.totais["VB"])));
  Imprimir(m, c, Colunas("TOTALIZADOR GERAL:", Moeda(m.gt)));
  Imprimir(m, c, Colunas("CANCELAMENTO ICMS:", Moeda(m.totais["Can-T"])));
  Imprimir(m, c, Colunas("DESCONTO ICMS:", Moeda(m.totais["DT"])));
  Imprimir(m, c, Colunas("ACRESCIMO ICMS:", Moeda(m.totais["AT"])));
  for (size_t i = 0; i < m.aliquotas.size(); ++i) {
    const auto& a = m.aliquotas[i];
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

ReducaoV Retrato(const Memoria& m) {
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
    auto it = r.totais.find(chave);
    return it == r.totais.end() ? 0.0 : static_cast<double>(it->second) / 100.0;
  };
  DadosReducaoZECF d;
  d.dataMovimento = r.diaMovimento.empty() ? DataHoraECF{} : DeDia(r.diaMovimento);
  d.dataHoraEmissao = DeMs(r.emissao);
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
  d.grandeTotal = static_cast<double>(r.gt) / 100.0;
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
    d.aliquotas.push_back({static_cast<int>(i) + 1, Indice(i), a.aliq / 100.0, a.tipo.empty() ? 'T' : a.tipo[0],
                           a.total / 100.0});
  }
  for (size_t i = 0; i < r.formas.size(); ++i)
    d.formasPagamento.push_back({Indice(i), r.formas[i].desc, r.formas[i].vinc, r.formas[i].total / 100.0});
  for (size_t i = 0; i < r.cnfs.size(); ++i)
    d.comprovantesNaoFiscais.push_back(
        {Indice(i), r.cnfs[i].desc, "", r.cnfs[i].total / 100.0, r.cnfs[i].contador});
  return d;
}

Memoria MemoriaNova(DataHoraECF agora) {
  Memoria m;
  m.numSerie = "ZV" + AleatorioDigitos(18);
  m.cnpj = CnpjAleatorio();
  m.ie = AleatorioDigitos(12);
  m.dataHoraSB = ParaMs(agora);
  for (int64_t aliq : {1800, 1200, 700, 2500}) m.aliquotas.push_back({aliq, "T", 0});
  m.formas = {{"DINHEIRO", false, 0}, {"CHEQUE", false, 0}, {"CARTAO CREDITO", true, 0}, {"CARTAO DEBITO", true, 0}};
  m.cnfs = {{"SANGRIA", "-", 0, 0}, {"SUPRIMENTO", "+", 0, 0}, {"RECEBIMENTO", "+", 0, 0}};
  m.relatorios = {{"RELATORIO GERAL", 0}};
  return m;
}

// Documents of the MFD, the last record of each COO winning: a crash between
// writing a document here and saving the state makes the COO be used again,
// and that later document is the one the fiscal memory knows.
std::vector<DocV> LerMFD(const std::string& pasta) {
  std::map<int, DocV> porCoo;
  std::istringstream entrada(LerArquivo(pasta + "/mfd.jsonl"));
  std::string linha;
  while (std::getline(entrada, linha)) {
    if (Aparar(linha).empty()) continue;
    try {
      DocV d = nlohmann::json::parse(linha).get<DocV>();
      porCoo[d.coo] = std::move(d);
    } catch (const std::exception&) {
      // A line cut by a power loss while it was written: that document never
      // reached the fiscal memory.
    }
  }
  std::vector<DocV> docs;
  for (auto& [coo, d] : porCoo) docs.push_back(std::move(d));
  return docs;
}

bool NoPeriodo(const PeriodoMFD& p, int coo, const std::string& dia) {
  if (p.porCOO) return coo >= p.cooInicial && coo <= p.cooFinal;
  return dia >= Dia(p.dataInicial) && dia <= Dia(p.dataFinal);
}

std::vector<std::string> LinhasMemoriaFiscal(const Memoria& m, const std::function<bool(const ReducaoV&)>& filtro,
                                             bool simplificada) {
  std::vector<std::string> l;
  l.push_back(Centro(simplificada ? "LEITURA DA MEMORIA FISCAL SIMPLIFICADA" : "LEITURA DA MEMORIA FISCAL"));
  l.push_back("FAB:" + m.numSerie + " CNPJ:" + m.cnpj);
  l.push_back(std::string(kColunas, '-'));
  int64_t vbTotal = 0;
  int n = 0;
  for (const auto& r : m.reducoes) {
    if (!filtro(r)) continue;
    ++n;
    int64_t vb = r.totais.count("VB") ? r.totais.at("VB") : 0;
    vbTotal += vb;
    l.push_back(Colunas("CRZ:" + Zeros(r.crz, 4) + " COO:" + Zeros(r.coo, 6) + " CRO:" + Zeros(r.cro, 4),
                        r.diaMovimento.empty() ? "SEM MOVIMENTO" : DiaBr(r.diaMovimento)));
    l.push_back(Colunas("  VENDA BRUTA:", Moeda(vb)));
    if (!simplificada) {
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

}  // namespace

// ---------------------------------------------------------------------------

ECFVirtual::ECFVirtual() = default;
ECFVirtual::~ECFVirtual() = default;

namespace {

DataHoraECF RelogioDe(const std::string& pasta) {
  auto agora = std::chrono::system_clock::now();
  std::string texto = Aparar(LerArquivo(pasta + "/relogio.txt"));
  if (texto.empty()) return agora;
  try {
    return agora + std::chrono::seconds(std::stoll(texto));
  } catch (const std::exception&) {
    return agora;
  }
}

}  // namespace

// Every command runs through here: it works on a copy of the state, saves the
// copy atomically, and only then takes it as the device's state and prints
// its lines, so a refused or interrupted command changes nothing.
#define ECF_ALTERAR(...)                                                            \
  do {                                                                                \
    std::lock_guard lock_(guarda_);                                                   \
    if (!memoria_) throw EECF("ECF Virtual não está ativo");                          \
    Contexto c;                                                                       \
    c.pasta = pasta_;                                                                 \
    c.agora = RelogioDe(pasta_);                                                      \
    Memoria m = *memoria_;                                                            \
    __VA_ARGS__;                                                                      \
    if (c.documentoFinal) AnexarLinha(pasta_ + "/mfd.jsonl", nlohmann::json(*c.documentoFinal).dump()); \
    GravarArquivoAtomico(pasta_ + "/estado.json", nlohmann::json(m).dump(1));        \
    *memoria_ = std::move(m);                                                         \
    for (const auto& linha_ : c.fita) AnexarLinha(pasta_ + "/fita.txt", linha_);      \
  } while (0)

#define ECF_LER(...)                                                                \
  do {                                                                                \
    std::lock_guard lock_(guarda_);                                                   \
    if (!memoria_) throw EECF("ECF Virtual não está ativo");                          \
    const Memoria& m = *memoria_;                                                     \
    DataHoraECF agora = RelogioDe(pasta_);                                            \
    (void)agora;                                                                      \
    (void)m;                                                                          \
    __VA_ARGS__;                                                                      \
  } while (0)

void ECFVirtual::Ativar(const ParametrosConexaoECF& parametros) {
  std::lock_guard lock(guarda_);
  namespace fs = std::filesystem;
  if (Aparar(parametros.porta).empty()) throw EECF("ECF Virtual: informe a pasta do ECF na porta");
  fs::path pasta(parametros.porta);
  if (pasta.is_relative()) pasta = fs::path(parametros.pastaBase.empty() ? "." : parametros.pastaBase) / pasta;
  std::string caminho = fs::absolute(pasta).lexically_normal().string();
  if (!caminho.empty() && caminho.back() == '/') caminho.pop_back();
  try {
    CriarPasta(caminho);
  } catch (const std::exception& e) {
    throw EECF(std::string("ECF Virtual: pasta do ECF inacessível: ") + e.what());
  }
  std::string arquivo = caminho + "/estado.json";
  std::unique_ptr<Memoria> memoria;
  if (fs::exists(arquivo)) {
    // An existing fiscal memory is never replaced, even when it cannot be read.
    try {
      memoria = std::make_unique<Memoria>(nlohmann::json::parse(LerArquivo(arquivo)).get<Memoria>());
    } catch (const std::exception& e) {
      throw EECF(std::string("ECF Virtual: memória fiscal ilegível em ") + arquivo + ": " + e.what());
    }
  } else {
    memoria = std::make_unique<Memoria>(MemoriaNova(RelogioDe(caminho)));
    GravarArquivoAtomico(arquivo, nlohmann::json(*memoria).dump(1));
  }
  pasta_ = caminho;
  memoria_ = std::move(memoria);
}

void ECFVirtual::Desativar() {
  std::lock_guard lock(guarda_);
  memoria_.reset();
}

std::string ECFVirtual::Pasta() const {
  std::lock_guard lock(guarda_);
  return pasta_;
}

IdentificacaoECF ECFVirtual::Identificacao() {
  IdentificacaoECF id;
  ECF_LER({
    id.dataHoraSB = DeMs(m.dataHoraSB);
    id.versaoSB = m.versaoSB;
    id.mfAdicional = m.mfAdicional;
    id.paramDescontoISSQN = false;
    id.subModelo = "ECFVirtual";
    id.cnpj = m.cnpj;
    id.ie = m.ie;
    id.numSerie = m.numSerie;
    id.numECF = m.numECF;
    id.numLoja = m.numLoja;
    id.colunas = kColunas;
  });
  return id;
}

EstadoECF ECFVirtual::Estado() {
  EstadoECF e = EstadoECF::Desconhecido;
  ECF_LER({ e = EstadoDe(m, Dia(agora)); });
  return e;
}

FlagsECF ECFVirtual::Flags() {
  FlagsECF f;
  ECF_LER({
    f.poucoPapel = Maiusc(Aparar(LerArquivo(pasta_ + "/papel.txt"))) == "POUCO";
    f.horarioVerao = m.horarioVerao;
    f.arredonda = m.arredonda;
  });
  return f;
}

DataHoraECF ECFVirtual::DataHora() {
  DataHoraECF t;
  ECF_LER({ t = agora; });
  return t;
}

DataHoraECF ECFVirtual::DataMovimento() {
  DataHoraECF t{};
  ECF_LER({
    if (!m.diaMovimento.empty()) t = DeDia(m.diaMovimento);
  });
  return t;
}

int ECFVirtual::Contador(const std::string& nome) {
  int v = 0;
  ECF_LER({
    std::string n = Maiusc(nome);
    if (n == "COO") v = m.coo;
    else if (n == "CCF") v = m.ccf;
    else if (n == "CRO") v = m.cro;
    else if (n == "CRZ") v = m.crz;
    else if (n == "GNF") v = m.gnf;
    else if (n == "GRG") v = m.grg;
    else if (n == "CDC") v = m.cdc;
    else if (n == "COOINICIAL") v = m.diaMovimento.empty() ? m.coo + 1 : m.cooInicial;
    else throw EECF("Contador desconhecido: " + nome);
  });
  return v;
}

DadosReducaoZECF ECFVirtual::DadosReducaoZ() {
  DadosReducaoZECF d;
  ECF_LER({ d = Dados(m, Retrato(m)); });
  return d;
}

DadosReducaoZECF ECFVirtual::DadosUltimaReducaoZ() {
  DadosReducaoZECF d;
  ECF_LER({
    if (m.reducoes.empty()) throw EECF("Nenhuma Redução Z emitida neste ECF");
    d = Dados(m, m.reducoes.back());
  });
  return d;
}

// --- fiscal coupon ------------------------------------------------------------

void ECFVirtual::AbreCupom(const std::string& cpfCnpj, const std::string& nome, const std::string& endereco) {
  ECF_ALTERAR({
    VerificarPapel(pasta_);
    ExigirLivre(m, c);
    AbrirDocumento(m, c, "CF", true);
    m.doc.fase = "VENDA";
    m.doc.cpf = cpfCnpj;
    m.doc.nome = nome;
    m.doc.endereco = endereco;
    Cabecalho(m, c, "CUPOM FISCAL");
    if (!cpfCnpj.empty()) Imprimir(m, c, "CPF/CNPJ consumidor: " + cpfCnpj);
    if (!nome.empty()) Imprimir(m, c, "Nome: " + nome);
    if (!endereco.empty()) Imprimir(m, c, "Endereco: " + endereco);
    Imprimir(m, c, "ITEM CODIGO DESCRICAO");
    Imprimir(m, c, Colunas("QTD.UN.VL UNIT(R$) ST", "VL ITEM(R$)"));
    Imprimir(m, c, std::string(kColunas, '-'));
  });
}

namespace {

void ExigirCupomEmVenda(const Memoria& m) {
  if (m.doc.tipo != "CF") throw EECF("Cupom Fiscal não está aberto");
  if (m.doc.fase != "VENDA") throw EECF("Cupom Fiscal em fase de pagamento: não é possível vender itens");
}

}  // namespace

void ECFVirtual::VendeItem(const std::string& codigo, const std::string& descricao, const std::string& aliquota,
                           double quantidade, double valorUnitario, double valorDescontoAcrescimo,
                           const std::string& unidade, const std::string& tipoDescontoAcrescimo,
                           const std::string& descontoAcrescimo) {
  ECF_ALTERAR({
    VerificarPapel(pasta_);
    ExigirCupomEmVenda(m);
    if (Aparar(descricao).empty()) throw EECF("Descrição do item não informada");
    if (!(quantidade > 0)) throw EECF("Quantidade do item deve ser maior que zero");
    if (!(valorUnitario > 0)) throw EECF("Valor unitário do item deve ser maior que zero");
    if (valorDescontoAcrescimo < 0) throw EECF("Valor de desconto ou acréscimo negativo");
    ItemV item;
    item.codigo = codigo;
    item.descricao = descricao;
    item.unidade = unidade;
    item.totalizador = Totalizador(m, aliquota);
    item.qtdMil = std::llround(quantidade * 1000.0);
    item.unitMil = std::llround(valorUnitario * 1000.0);
    // quantity (thousandths) x price (thousandths) -> cents
    long double bruto = static_cast<long double>(item.qtdMil) * item.unitMil / 10000.0L;
    item.bruto = static_cast<int64_t>(m.arredonda ? std::llround(bruto) : std::floor(bruto));
    int64_t ajuste = tipoDescontoAcrescimo == "%" ? std::llround(item.bruto * valorDescontoAcrescimo / 100.0)
                                                   : Centavos(valorDescontoAcrescimo);
    bool acrescimo = Maiusc(descontoAcrescimo) == "A";
    if (!acrescimo && ajuste >= item.bruto && ajuste > 0)
      throw EECF("Desconto maior ou igual ao valor do item");
    (acrescimo ? item.acrescimo : item.desconto) = ajuste;
    if (item.bruto <= 0) throw EECF("Valor total do item deve ser maior que zero");
    int64_t liquido = item.bruto - item.desconto + item.acrescimo;
    m.doc.itens.push_back(item);
    m.doc.contribuicoes[item.totalizador] += liquido;
    Somar(m, item.totalizador, liquido);
    m.totais["VB"] += item.bruto;
    m.gt += item.bruto;
    if (item.desconto) m.totais[Desconto(item.totalizador)] += item.desconto;
    if (item.acrescimo) m.totais[Acrescimo(item.totalizador)] += item.acrescimo;
    char qtd[32];
    std::snprintf(qtd, sizeof qtd, "%lld,%03lld", static_cast<long long>(item.qtdMil / 1000),
                  static_cast<long long>(item.qtdMil % 1000));
    Imprimir(m, c, Zeros(static_cast<int64_t>(m.doc.itens.size()), 3) + " " + codigo + " " + descricao);
    Imprimir(m, c, Colunas(std::string(qtd) + " " + unidade + " X " + Moeda(std::llround(item.unitMil / 10.0)) +
                               " " + item.totalizador,
                           Moeda(item.bruto)));
    if (item.desconto) Imprimir(m, c, Colunas("  desconto item", "-" + Moeda(item.desconto)));
    if (item.acrescimo) Imprimir(m, c, Colunas("  acrescimo item", "+" + Moeda(item.acrescimo)));
  });
}

void ECFVirtual::CancelaItemVendido(int numItem) {
  ECF_ALTERAR({
    VerificarPapel(pasta_);
    ExigirCupomEmVenda(m);
    if (numItem < 1 || numItem > static_cast<int>(m.doc.itens.size()))
      throw EECF("Item " + std::to_string(numItem) + " não existe no cupom");
    ItemV& item = m.doc.itens[static_cast<size_t>(numItem) - 1];
    if (item.cancelado) throw EECF("Item " + std::to_string(numItem) + " já cancelado");
    item.cancelado = true;
    int64_t liquido = item.bruto - item.desconto + item.acrescimo;
    m.doc.contribuicoes[item.totalizador] -= liquido;
    Somar(m, item.totalizador, -liquido);
    m.totais[Cancelamento(item.totalizador)] += liquido;
    Imprimir(m, c, Colunas("CANCELAMENTO ITEM " + Zeros(numItem, 3), "-" + Moeda(liquido)));
  });
}

void ECFVirtual::SubtotalizaCupom(double descontoAcrescimo, const std::string& mensagemRodape) {
  ECF_ALTERAR({
    VerificarPapel(pasta_);
    ExigirCupomEmVenda(m);
    int64_t subtotal = SubtotalDe(m.doc);
    if (subtotal <= 0) throw EECF("Nenhum item vendido no cupom");
    int64_t ajuste = Centavos(descontoAcrescimo);
    if (ajuste < 0 && -ajuste >= subtotal) throw EECF("Desconto maior ou igual ao subtotal do cupom");
    if (ajuste != 0) {
      // The subtotal discount or surcharge is spread over the totalisers in
      // proportion to what each holds; the last one takes the rounding rest.
      std::vector<std::pair<std::string, int64_t>> partes;
      for (const auto& [t, v] : m.doc.contribuicoes)
        if (v > 0) partes.emplace_back(t, v);
      int64_t distribuido = 0;
      for (size_t i = 0; i < partes.size(); ++i) {
        int64_t parte = i + 1 == partes.size()
                            ? ajuste - distribuido
                            : static_cast<int64_t>(std::llround(static_cast<long double>(ajuste) * partes[i].second /
                                                                subtotal));
        distribuido += parte;
        m.doc.contribuicoes[partes[i].first] += parte;
        Somar(m, partes[i].first, parte);
        m.totais[ajuste < 0 ? Desconto(partes[i].first) : Acrescimo(partes[i].first)] += parte < 0 ? -parte : parte;
      }
      m.doc.descAcr = ajuste;
    }
    m.doc.fase = "PAGAMENTO";
    Imprimir(m, c, std::string(kColunas, '-'));
    if (ajuste != 0) {
      Imprimir(m, c, Colunas("SUBTOTAL R$", Moeda(subtotal)));
      Imprimir(m, c, Colunas(ajuste < 0 ? "DESCONTO R$" : "ACRESCIMO R$", Moeda(ajuste)));
    }
    Imprimir(m, c, Colunas("TOTAL R$", Moeda(SubtotalDe(m.doc))));
    (void)mensagemRodape;
  });
}

namespace {

size_t PosicaoForma(const Memoria& m, const std::string& codFormaPagto) {
  std::string t = Aparar(codFormaPagto);
  char* fim = nullptr;
  long n = std::strtol(t.c_str(), &fim, 10);
  if (t.empty() || (fim && *fim != '\0') || n < 1 || n > static_cast<long>(m.formas.size()))
    throw EECF("Forma de pagamento não programada no ECF: \"" + codFormaPagto + "\"");
  return static_cast<size_t>(n) - 1;
}

// Registers one payment of the open coupon or receipt.
void Pagar(Memoria& m, Contexto& c, const std::string& codFormaPagto, double valor, const std::string& observacao,
           bool saida) {
  size_t forma = PosicaoForma(m, codFormaPagto);
  int64_t centavos = Centavos(valor);
  if (centavos <= 0) throw EECF("Valor do pagamento deve ser maior que zero");
  if (PagoDe(m.doc) >= SubtotalDe(m.doc)) throw EECF("Pagamento já concluído: feche o documento");
  m.doc.pagamentos.push_back({Indice(forma), centavos, observacao});
  m.formas[forma].total += saida ? -centavos : centavos;
  Imprimir(m, c, Colunas(m.formas[forma].desc, Moeda(centavos)));
  if (!observacao.empty()) Imprimir(m, c, "  " + observacao);
}

void Encerrar(Memoria& m, Contexto& c, const std::string& observacao) {
  int64_t subtotal = SubtotalDe(m.doc), pago = PagoDe(m.doc);
  if (pago < subtotal)
    throw EECF("Pagamento insuficiente: falta " + Moeda(subtotal - pago) + " para fechar o documento");
  m.doc.troco = pago - subtotal;
  m.totais["TROCO"] += m.doc.troco;
  if (m.doc.troco > 0) Imprimir(m, c, Colunas("TROCO R$", Moeda(m.doc.troco)));
  Imprimir(m, c, std::string(kColunas, '-'));
  for (const auto& linha : DividirLinhas(observacao))
    if (!linha.empty()) Imprimir(m, c, linha);
  Rodape(m, c);
  FecharDocumento(m, c);
}

}  // namespace

void ECFVirtual::EfetuaPagamento(const std::string& codFormaPagto, double valor, const std::string& observacao,
                                 bool imprimeVinculado) {
  ECF_ALTERAR({
    VerificarPapel(pasta_);
    if (m.doc.tipo != "CF") throw EECF("Cupom Fiscal não está aberto");
    if (m.doc.fase != "PAGAMENTO") throw EECF("Cupom Fiscal não foi subtotalizado");
    Pagar(m, c, codFormaPagto, valor, observacao, false);
  });
}

void ECFVirtual::FechaCupom(const std::string& observacao) {
  ECF_ALTERAR({
    VerificarPapel(pasta_);
    if (m.doc.tipo != "CF") throw EECF("Cupom Fiscal não está aberto");
    if (m.doc.fase != "PAGAMENTO") throw EECF("Cupom Fiscal não foi subtotalizado");
    Encerrar(m, c, observacao);
  });
}

void ECFVirtual::CancelaCupom() {
  ECF_ALTERAR({
    VerificarPapel(pasta_);
    if (m.doc.tipo == "CF") {
      DocV doc = m.doc;
      Estornar(m, doc);
      m.doc.cancelado = true;
      Imprimir(m, c, std::string(kColunas, '-'));
      Imprimir(m, c, Centro("CUPOM CANCELADO"));
      Rodape(m, c);
      FecharDocumento(m, c);
      m.ultimoDoc = DocV{};  // nothing left to cancel
    } else {
      // The last coupon may be cancelled while it is the last document issued
      // and its day has not been reduced.
      if (!m.doc.tipo.empty()) throw EECF("Há um documento aberto que não é um Cupom Fiscal");
      if (EstadoDe(m, Hoje(c)) == EstadoECF::RequerZ)
        throw EECF("Redução Z pendente: o cupom de " + DiaBr(m.diaMovimento) + " não pode mais ser cancelado");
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
      m.ultimoDoc = DocV{};
    }
  });
}

double ECFVirtual::Subtotal() {
  double v = 0;
  ECF_LER({
    if (m.doc.tipo == "CF" || m.doc.tipo == "NF") v = SubtotalDe(m.doc) / 100.0;
  });
  return v;
}

double ECFVirtual::TotalPago() {
  double v = 0;
  ECF_LER({
    if (m.doc.tipo == "CF" || m.doc.tipo == "NF") v = PagoDe(m.doc) / 100.0;
  });
  return v;
}

void ECFVirtual::IdentificaConsumidor(const std::string& cpfCnpj, const std::string& nome,
                                      const std::string& endereco) {
  ECF_ALTERAR({
    VerificarPapel(pasta_);
    if (m.doc.tipo != "CF") throw EECF("Cupom Fiscal não está aberto");
    m.doc.cpf = cpfCnpj;
    m.doc.nome = nome;
    m.doc.endereco = endereco;
    Imprimir(m, c, "CPF/CNPJ consumidor: " + cpfCnpj);
    if (!nome.empty()) Imprimir(m, c, "Nome: " + nome);
    if (!endereco.empty()) Imprimir(m, c, "Endereco: " + endereco);
  });
}

void ECFVirtual::TestaPodeAbrirCupom() {
  ECF_LER({
    VerificarPapel(pasta_);
    Contexto c;
    c.agora = agora;
    ExigirLivre(m, c);
  });
}

// --- non-fiscal receipts ------------------------------------------------------

void ECFVirtual::AbreNaoFiscal(const std::string& cpfCnpj) {
  ECF_ALTERAR({
    VerificarPapel(pasta_);
    ExigirLivre(m, c);
    AbrirDocumento(m, c, "NF", true);
    m.doc.fase = "VENDA";
    m.doc.cpf = cpfCnpj;
    Cabecalho(m, c, "COMPROVANTE NAO FISCAL");
    if (!cpfCnpj.empty()) Imprimir(m, c, "CPF/CNPJ: " + cpfCnpj);
  });
}

void ECFVirtual::RegistraItemNaoFiscal(const std::string& codCNF, double valor, const std::string& observacao) {
  ECF_ALTERAR({
    VerificarPapel(pasta_);
    if (m.doc.tipo != "NF") throw EECF("Comprovante Não Fiscal não está aberto");
    if (m.doc.fase != "VENDA") throw EECF("Comprovante Não Fiscal em fase de pagamento");
    std::string t = Aparar(codCNF);
    char* fim = nullptr;
    long n = std::strtol(t.c_str(), &fim, 10);
    if (t.empty() || (fim && *fim != '\0') || n < 1 || n > static_cast<long>(m.cnfs.size()))
      throw EECF("Comprovante não fiscal não programado no ECF: \"" + codCNF + "\"");
    int64_t centavos = Centavos(valor);
    if (centavos <= 0) throw EECF("Valor do item não fiscal deve ser maior que zero");
    // A receipt moves money either into or out of the till, not both.
    for (const auto& i : m.doc.itens)
      if (m.cnfs[static_cast<size_t>(std::stoi(i.totalizador)) - 1].tipo != m.cnfs[static_cast<size_t>(n) - 1].tipo)
        throw EECF("Comprovante não fiscal mistura entradas e saídas");
    CnfV& cnf = m.cnfs[static_cast<size_t>(n) - 1];
    cnf.total += centavos;
    cnf.contador += 1;
    m.totais["OPNF"] += centavos;
    ItemV item;
    item.descricao = cnf.desc;
    item.totalizador = Indice(static_cast<size_t>(n) - 1);
    item.bruto = centavos;
    m.doc.itens.push_back(item);
    Imprimir(m, c, Colunas(Zeros(static_cast<int64_t>(m.doc.itens.size()), 3) + " " + cnf.desc, Moeda(centavos)));
    if (!observacao.empty()) Imprimir(m, c, "  " + observacao);
  });
}

namespace {

void SubtotalizarNaoFiscal(Memoria& m, Contexto& c, int64_t ajuste) {
  if (m.doc.itens.empty()) throw EECF("Nenhum item registrado no comprovante");
  if (ajuste < 0 && -ajuste >= SubtotalDe(m.doc)) throw EECF("Desconto maior ou igual ao subtotal");
  m.doc.descAcr = ajuste;
  m.doc.fase = "PAGAMENTO";
  Imprimir(m, c, Colunas("TOTAL R$", Moeda(SubtotalDe(m.doc))));
}

bool Saida(const Memoria& m) {
  return !m.doc.itens.empty() && m.cnfs[static_cast<size_t>(std::stoi(m.doc.itens[0].totalizador)) - 1].tipo == "-";
}

}  // namespace

void ECFVirtual::SubtotalizaNaoFiscal(double descontoAcrescimo) {
  ECF_ALTERAR({
    VerificarPapel(pasta_);
    if (m.doc.tipo != "NF") throw EECF("Comprovante Não Fiscal não está aberto");
    if (m.doc.fase != "VENDA") throw EECF("Comprovante Não Fiscal já subtotalizado");
    SubtotalizarNaoFiscal(m, c, Centavos(descontoAcrescimo));
  });
}

void ECFVirtual::EfetuaPagamentoNaoFiscal(const std::string& codFormaPagto, double valor,
                                          const std::string& observacao, bool imprimeVinculado) {
  ECF_ALTERAR({
    VerificarPapel(pasta_);
    if (m.doc.tipo != "NF") throw EECF("Comprovante Não Fiscal não está aberto");
    if (m.doc.fase == "VENDA") SubtotalizarNaoFiscal(m, c, 0);
    Pagar(m, c, codFormaPagto, valor, observacao, Saida(m));
  });
}

void ECFVirtual::FechaNaoFiscal(const std::string& observacao) {
  ECF_ALTERAR({
    VerificarPapel(pasta_);
    if (m.doc.tipo != "NF") throw EECF("Comprovante Não Fiscal não está aberto");
    if (m.doc.fase == "VENDA") SubtotalizarNaoFiscal(m, c, 0);
    Encerrar(m, c, observacao);
  });
}

void ECFVirtual::CancelaNaoFiscal() {
  ECF_ALTERAR({
    VerificarPapel(pasta_);
    if (m.doc.tipo == "NF") {
      DocV doc = m.doc;
      Estornar(m, doc);
      m.doc.cancelado = true;
      Imprimir(m, c, Centro("COMPROVANTE NAO FISCAL CANCELADO"));
      Rodape(m, c);
      FecharDocumento(m, c);
      m.ultimoDoc = DocV{};
    } else {
      if (!m.doc.tipo.empty()) throw EECF("Há um documento aberto que não é um Comprovante Não Fiscal");
      if (m.ultimoDoc.tipo != "NF" || m.ultimoDoc.coo != m.coo)
        throw EECF("Último documento não é um Comprovante Não Fiscal: não é possível cancelar");
      DocV alvo = m.ultimoDoc;
      Estornar(m, alvo);
      AbrirDocumento(m, c, "CAN", true);
      m.doc.cooReferencia = alvo.coo;
      Cabecalho(m, c, "COMPROVANTE NAO FISCAL CANCELADO");
      Imprimir(m, c, Colunas("COO DO COMPROVANTE CANCELADO:", Zeros(alvo.coo, 6)));
      Rodape(m, c);
      FecharDocumento(m, c);
      m.ultimoDoc = DocV{};
    }
  });
}

// --- gerencial reports and linked receipts -----------------------------------

void ECFVirtual::AbreRelatorioGerencial(int indice) {
  ECF_ALTERAR({
    VerificarPapel(pasta_);
    ExigirLivre(m, c);
    // Index 0 is the printer's default report, the first of the table.
    int i = indice <= 0 ? 1 : indice;
    if (i > static_cast<int>(m.relatorios.size()))
      throw EECF("Relatório gerencial não programado no ECF: " + std::to_string(indice));
    AbrirDocumento(m, c, "RG", true);
    m.relatorios[static_cast<size_t>(i) - 1].contador += 1;
    Cabecalho(m, c, "RELATORIO GERENCIAL");
    Imprimir(m, c, Centro(m.relatorios[static_cast<size_t>(i) - 1].desc));
  });
}

void ECFVirtual::LinhaRelatorioGerencial(const std::string& linha) {
  ECF_ALTERAR({
    VerificarPapel(pasta_);
    if (m.doc.tipo != "RG" && m.doc.tipo != "CC") throw EECF("Relatório Gerencial não está aberto");
    for (const auto& l : DividirLinhas(linha)) Imprimir(m, c, l);
  });
}

void ECFVirtual::AbreCupomVinculado(const std::string& coo, const std::string& codFormaPagto, double valor) {
  ECF_ALTERAR({
    VerificarPapel(pasta_);
    ExigirLivre(m, c);
    // A linked receipt belongs to a payment of the coupon just issued.
    int cooCupom = 0;
    try {
      cooCupom = Aparar(coo).empty() ? m.ultimoDoc.coo : std::stoi(coo);
    } catch (const std::exception&) {
      throw EECF("COO inválido: \"" + coo + "\"");
    }
    if (m.ultimoDoc.tipo.empty() || m.ultimoDoc.coo != cooCupom || m.ultimoDoc.cancelado)
      throw EECF("Cupom " + coo + " não é o último documento emitido: comprovante vinculado não permitido");
    size_t forma = PosicaoForma(m, codFormaPagto);
    if (!m.formas[forma].vinc)
      throw EECF("Forma de pagamento " + m.formas[forma].desc + " não permite comprovante vinculado");
    int64_t pago = 0;
    for (const auto& p : m.ultimoDoc.pagamentos)
      if (p.forma == Indice(forma)) pago += p.valor;
    if (pago <= 0) throw EECF("Forma de pagamento " + m.formas[forma].desc + " não foi usada no cupom " + coo);
    if (Centavos(valor) > pago) throw EECF("Valor do comprovante vinculado maior que o pago na forma");
    AbrirDocumento(m, c, "CC", true);
    m.doc.cooReferencia = cooCupom;
    Cabecalho(m, c, "COMPROVANTE CREDITO OU DEBITO");
    Imprimir(m, c, Colunas("COO do documento vinculado:", Zeros(cooCupom, 6)));
    Imprimir(m, c, Colunas(m.formas[forma].desc, Moeda(Centavos(valor))));
  });
}

void ECFVirtual::LinhaCupomVinculado(const std::string& linha) {
  ECF_ALTERAR({
    VerificarPapel(pasta_);
    if (m.doc.tipo != "CC") throw EECF("Comprovante vinculado não está aberto");
    for (const auto& l : DividirLinhas(linha)) Imprimir(m, c, l);
  });
}

void ECFVirtual::FechaRelatorio() {
  ECF_ALTERAR({
    if (m.doc.tipo == "RG" || m.doc.tipo == "CC") {
      Rodape(m, c);
      FecharDocumento(m, c);
    }
  });
}

// --- tables -------------------------------------------------------------------

std::vector<AliquotaECF> ECFVirtual::LerAliquotas() {
  std::vector<AliquotaECF> v;
  ECF_LER({ v = Dados(m, Retrato(m)).aliquotas; });
  return v;
}

std::vector<FormaPagamentoECF> ECFVirtual::LerFormasPagamento() {
  std::vector<FormaPagamentoECF> v;
  ECF_LER({ v = Dados(m, Retrato(m)).formasPagamento; });
  return v;
}

std::vector<ComprovanteNaoFiscalECF> ECFVirtual::LerComprovantesNaoFiscais() {
  std::vector<ComprovanteNaoFiscalECF> v;
  ECF_LER({ v = Dados(m, Retrato(m)).comprovantesNaoFiscais; });
  return v;
}

std::vector<RelatorioGerencialECF> ECFVirtual::LerRelatoriosGerenciais() {
  std::vector<RelatorioGerencialECF> v;
  ECF_LER({
    for (size_t i = 0; i < m.relatorios.size(); ++i)
      v.push_back({Indice(i), m.relatorios[i].desc, m.relatorios[i].contador});
  });
  return v;
}

namespace {

// Tables change only between a Z and the first document of the next day,
// as on the devices: totals already accumulated must keep their meaning.
void ExigirSemMovimento(const Memoria& m, const Contexto& c) {
  if (!m.doc.tipo.empty()) throw EECF("Há um documento aberto");
  if (!m.diaMovimento.empty()) throw EECF("Programação permitida somente após a Redução Z");
}

}  // namespace

void ECFVirtual::ProgramaAliquota(double aliquota, char tipo) {
  ECF_ALTERAR({
    ExigirSemMovimento(m, c);
    char t = static_cast<char>(std::toupper(static_cast<unsigned char>(tipo)));
    if (t != 'T' && t != 'S') throw EECF("Tipo de alíquota inválido (use T ou S)");
    if (!(aliquota > 0) || aliquota >= 100) throw EECF("Alíquota inválida");
    if (m.aliquotas.size() >= 16) throw EECF("Tabela de alíquotas cheia");
    m.aliquotas.push_back({std::llround(aliquota * 100.0), std::string(1, t), 0});
  });
}

void ECFVirtual::ProgramaFormaPagamento(const std::string& descricao, bool permiteVinculado) {
  ECF_ALTERAR({
    if (!m.doc.tipo.empty()) throw EECF("Há um documento aberto");
    std::string d = Aparar(descricao).substr(0, 15);
    if (d.empty()) throw EECF("Descrição da forma de pagamento não informada");
    if (m.formas.size() >= 20) throw EECF("Tabela de formas de pagamento cheia");
    m.formas.push_back({d, permiteVinculado, 0});
  });
}

void ECFVirtual::ProgramaComprovanteNaoFiscal(const std::string& descricao, const std::string& tipo) {
  ECF_ALTERAR({
    if (!m.doc.tipo.empty()) throw EECF("Há um documento aberto");
    std::string d = Aparar(descricao).substr(0, 15);
    if (d.empty()) throw EECF("Descrição do comprovante não informada");
    if (m.cnfs.size() >= 30) throw EECF("Tabela de comprovantes não fiscais cheia");
    m.cnfs.push_back({d, tipo == "-" ? "-" : "+", 0, 0});
  });
}

void ECFVirtual::ProgramaRelatorioGerencial(const std::string& descricao) {
  ECF_ALTERAR({
    if (!m.doc.tipo.empty()) throw EECF("Há um documento aberto");
    std::string d = Aparar(descricao).substr(0, 15);
    if (d.empty()) throw EECF("Descrição do relatório não informada");
    if (m.relatorios.size() >= 30) throw EECF("Tabela de relatórios gerenciais cheia");
    m.relatorios.push_back({d, 0});
  });
}

// --- readings and the Z -------------------------------------------------------

void ECFVirtual::LeituraX() {
  ECF_ALTERAR({
    VerificarPapel(pasta_);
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
  ECF_ALTERAR({
    VerificarPapel(pasta_);
    EstadoECF estado = EstadoDe(m, Hoje(c));
    if (estado == EstadoECF::Bloqueada) throw EECF("Redução Z já emitida hoje");
    if (estado != EstadoECF::Livre && estado != EstadoECF::RequerZ)
      throw EECF("Há um documento aberto: conclua ou cancele antes da Redução Z");
    AbrirDocumento(m, c, "RZ", false);
    m.gnf -= 1;  // the Z is counted by CRZ, not by GNF
    m.doc.gnf = 0;
    m.crz += 1;
    m.doc.crz = m.crz;
    Cabecalho(m, c, "REDUCAO Z");
    Imprimir(m, c, "MOVIMENTO DO DIA: " + (m.diaMovimento.empty() ? std::string("SEM MOVIMENTO")
                                                                  : DiaBr(m.diaMovimento)));
    ImprimirTotaisDoDia(m, c);
    Rodape(m, c);
    ReducaoV r = Retrato(m);
    r.emissao = ParaMs(c.agora);
    m.reducoes.push_back(r);
    m.diaUltimaZ = Hoje(c);
    m.diaMovimento.clear();
    m.totais.clear();
    for (auto& a : m.aliquotas) a.total = 0;
    for (auto& f : m.formas) f.total = 0;
    for (auto& n : m.cnfs) n = CnfV{n.desc, n.tipo, 0, 0};
    m.ultimoDoc = DocV{};
    FecharDocumento(m, c);
  });
}

void ECFVirtual::LeituraMemoriaFiscal(int reducaoInicial, int reducaoFinal, bool simplificada) {
  ECF_ALTERAR({
    VerificarPapel(pasta_);
    ExigirSemDocumento(m);
    AbrirDocumento(m, c, "LMF", false);
    Cabecalho(m, c, "LEITURA DA MEMORIA FISCAL");
    for (const auto& l : LinhasMemoriaFiscal(
             m, [&](const ReducaoV& r) { return r.crz >= reducaoInicial && r.crz <= reducaoFinal; }, simplificada))
      Imprimir(m, c, l);
    Rodape(m, c);
    FecharDocumento(m, c);
  });
}

void ECFVirtual::LeituraMemoriaFiscal(DataHoraECF dataInicial, DataHoraECF dataFinal, bool simplificada) {
  ECF_ALTERAR({
    VerificarPapel(pasta_);
    ExigirSemDocumento(m);
    std::string de = Dia(dataInicial), ate = Dia(dataFinal);
    AbrirDocumento(m, c, "LMF", false);
    Cabecalho(m, c, "LEITURA DA MEMORIA FISCAL");
    for (const auto& l : LinhasMemoriaFiscal(
             m,
             [&](const ReducaoV& r) {
               std::string d = r.diaMovimento.empty() ? Dia(DeMs(r.emissao)) : r.diaMovimento;
               return d >= de && d <= ate;
             },
             simplificada))
      Imprimir(m, c, l);
    Rodape(m, c);
    FecharDocumento(m, c);
  });
}

std::vector<std::string> ECFVirtual::LeituraMemoriaFiscalSerial(int reducaoInicial, int reducaoFinal,
                                                                bool simplificada) {
  std::vector<std::string> linhas;
  ECF_LER({
    linhas = LinhasMemoriaFiscal(
        m, [&](const ReducaoV& r) { return r.crz >= reducaoInicial && r.crz <= reducaoFinal; }, simplificada);
  });
  return linhas;
}

std::vector<std::string> ECFVirtual::LeituraMemoriaFiscalSerial(DataHoraECF dataInicial, DataHoraECF dataFinal,
                                                                bool simplificada) {
  std::vector<std::string> linhas;
  std::string de = Dia(dataInicial), ate = Dia(dataFinal);
  ECF_LER({
    linhas = LinhasMemoriaFiscal(
        m,
        [&](const ReducaoV& r) {
          std::string d = r.diaMovimento.empty() ? Dia(DeMs(r.emissao)) : r.diaMovimento;
          return d >= de && d <= ate;
        },
        simplificada);
  });
  return linhas;
}

// --- MFD ----------------------------------------------------------------------

void ECFVirtual::ArquivoMFD(const PeriodoMFD& periodo, const std::string& arquivo) {
  std::string texto;
  ECF_LER({
    // Records of the Ato COTEP 17/04 layout, fixed width, CR LF ended.
    const std::string ident = Campo(m.numSerie, 20) + Campo(m.mfAdicional, 1) + Campo("ECFVirtual", 20);
    const std::string usuario = "01";
    auto fim = std::string("\r\n");
    std::vector<DocV> docs = LerMFD(pasta_);
    std::vector<const ReducaoV*> zs;
    for (const auto& r : m.reducoes)
      if (NoPeriodo(periodo, r.coo, r.diaMovimento.empty() ? Dia(DeMs(r.emissao)) : r.diaMovimento))
        zs.push_back(&r);
    std::string dataIni = periodo.porCOO ? "" : Formatar(periodo.dataInicial, "%Y%m%d");
    std::string dataFim = periodo.porCOO ? "" : Formatar(periodo.dataFinal, "%Y%m%d");
    texto += "E01" + Campo(m.numSerie, 20) + Campo(m.mfAdicional, 1) + Campo("ECF-IF", 7) +
             Campo("ECFVirtual", 20) + Campo("ECFVirtual", 20) + Campo(m.versaoSB, 10) +
             Formatar(DeMs(m.dataHoraSB), "%Y%m%d%H%M%S") + CampoN(std::stoi(m.numECF), 3) + Campo(m.cnpj, 14) +
             Campo(periodo.porCOO ? "COO" : "DAT", 3) +
             CampoN(periodo.porCOO ? periodo.cooInicial : 0, 6) + CampoN(periodo.porCOO ? periodo.cooFinal : 0, 6) +
             Campo(dataIni, 8) + Campo(dataFim, 8) + Campo("01.00.00", 8) + Campo("AC1704 01.00.00", 15) + fim;
    texto += "E02" + ident + Campo(m.cnpj, 14) + Campo(m.ie, 14) + Campo("ECF VIRTUAL ZANDRINO", 40) +
             Campo("", 120) + Formatar(DeMs(m.dataHoraSB), "%Y%m%d%H%M%S") + CampoN(m.cro, 6) +
             CampoN(m.gt, 18) + usuario + fim;
    for (const ReducaoV* r : zs) {
      int64_t vb = r->totais.count("VB") ? r->totais.at("VB") : 0;
      std::string mov = r->diaMovimento.empty() ? "00000000" : r->diaMovimento.substr(0, 4) +
                                                                   r->diaMovimento.substr(5, 2) +
                                                                   r->diaMovimento.substr(8, 2);
      texto += "E12" + ident + usuario + CampoN(r->crz, 6) + CampoN(r->coo, 9) + CampoN(r->cro, 6) + mov +
               Formatar(DeMs(r->emissao), "%Y%m%d%H%M%S") + CampoN(vb, 14) + "N" + fim;
    }
    for (const ReducaoV* r : zs) {
      for (size_t i = 0; i < r->aliquotas.size(); ++i)
        texto += "E13" + ident + usuario + CampoN(r->crz, 6) +
                 Campo(Indice(i) + r->aliquotas[i].tipo + CampoN(r->aliquotas[i].aliq, 4), 7) +
                 CampoN(r->aliquotas[i].total, 13) + fim;
      for (const auto& [t, v] : r->totais)
        if (t != "VB" && t != "TROCO") texto += "E13" + ident + usuario + CampoN(r->crz, 6) + Campo(t, 7) +
                                                CampoN(v, 13) + fim;
    }
    std::set<int> cancelados;
    for (const auto& d : docs)
      if (d.tipo == "CAN") cancelados.insert(d.cooReferencia);
    auto noPeriodo = [&](const DocV& d) { return NoPeriodo(periodo, d.coo, Dia(DeMs(d.dataHora))); };
    for (const auto& d : docs) {
      if (d.tipo != "CF" || !noPeriodo(d)) continue;
      int64_t bruto = 0;
      for (const auto& i : d.itens)
        if (!i.cancelado) bruto += i.bruto - i.desconto + i.acrescimo;
      bool cancelado = d.cancelado || cancelados.count(d.coo);
      texto += "E14" + ident + usuario + CampoN(d.ccf, 9) + CampoN(d.coo, 9) +
               Formatar(DeMs(d.dataHora), "%Y%m%d") + CampoN(bruto, 14) + CampoN(d.descAcr < 0 ? -d.descAcr : 0, 13) +
               "V" + CampoN(d.descAcr > 0 ? d.descAcr : 0, 13) + "V" + CampoN(SubtotalDe(d), 14) +
               (cancelado ? "S" : "N") + Campo(d.nome, 40) + Campo(d.cpf, 14) + fim;
    }
    for (const auto& d : docs) {
      if (d.tipo != "CF" || !noPeriodo(d)) continue;
      for (size_t n = 0; n < d.itens.size(); ++n) {
        const auto& i = d.itens[n];
        texto += "E15" + ident + usuario + CampoN(d.coo, 9) + CampoN(d.ccf, 9) + CampoN(static_cast<int64_t>(n) + 1, 3) +
                 Campo(i.codigo, 14) + Campo(i.descricao, 100) + CampoN(i.qtdMil, 7) + Campo(i.unidade, 3) +
                 CampoN(i.unitMil / 10, 8) + CampoN(i.desconto, 8) + CampoN(i.acrescimo, 8) + CampoN(i.bruto, 14) +
                 Campo(i.totalizador, 7) + (i.cancelado ? "S" : "N") + fim;
      }
    }
    for (const auto& d : docs) {
      if (d.tipo == "CF" || !noPeriodo(d)) continue;
      static const std::map<std::string, std::string> denominacao = {
          {"NF", "CN"}, {"RG", "RG"}, {"CC", "CC"}, {"LX", "LX"}, {"RZ", "RZ"}, {"LMF", "MF"}, {"CAN", "NC"}};
      auto it = denominacao.find(d.tipo);
      texto += "E16" + ident + usuario + CampoN(d.coo, 9) + CampoN(d.gnf, 6) + CampoN(d.grg, 6) + CampoN(d.cdc, 4) +
               CampoN(d.crz, 6) + Campo(it == denominacao.end() ? "" : it->second, 2) +
               Formatar(DeMs(d.dataHora), "%Y%m%d%H%M%S") + fim;
    }
    for (const auto& d : docs) {
      if ((d.tipo != "CF" && d.tipo != "NF") || !noPeriodo(d)) continue;
      for (const auto& p : d.pagamentos) {
        size_t idx = static_cast<size_t>(std::stoi(p.forma)) - 1;
        std::string nome = idx < m.formas.size() ? m.formas[idx].desc : p.forma;
        texto += "E21" + ident + usuario + CampoN(d.coo, 9) + CampoN(d.ccf, 9) + CampoN(d.gnf, 6) + Campo(nome, 15) +
                 CampoN(p.valor, 13) + (d.cancelado || cancelados.count(d.coo) ? "S" : "N") + CampoN(0, 13) + fim;
      }
    }
  });
  GravarArquivoAtomico(arquivo, texto);
}

void ECFVirtual::EspelhoMFD(const PeriodoMFD& periodo, const std::string& arquivo) {
  std::string texto;
  ECF_LER({
    for (const auto& d : LerMFD(pasta_)) {
      if (!NoPeriodo(periodo, d.coo, Dia(DeMs(d.dataHora)))) continue;
      for (const auto& l : d.linhas) texto += l + "\r\n";
    }
  });
  GravarArquivoAtomico(arquivo, texto);
}

void ECFVirtual::ArquivoMFBinario(const std::string& arquivo) {
  std::string conteudo;
  ECF_LER({ conteudo = "ZANDRINO-ECFVIRTUAL-MF\n" + nlohmann::json(m.reducoes).dump(); });
  GravarArquivoAtomico(arquivo, conteudo);
}

void ECFVirtual::ArquivoMFDBinario(const std::string& arquivo) {
  std::string conteudo;
  ECF_LER({ conteudo = "ZANDRINO-ECFVIRTUAL-MFD\n" + LerArquivo(pasta_ + "/mfd.jsonl"); });
  GravarArquivoAtomico(arquivo, conteudo);
}

// --- mechanics ----------------------------------------------------------------

void ECFVirtual::PulaLinhas(int linhas) {
  ECF_ALTERAR({
    VerificarPapel(pasta_);
    for (int i = 0; i < std::clamp(linhas, 0, 100); ++i) Imprimir(m, c, "");
  });
}

void ECFVirtual::CortaPapel(bool parcial) {
  ECF_ALTERAR({
    VerificarPapel(pasta_);
    Imprimir(m, c, parcial ? "- - - - - - - - - - - - - - - - - - - - - - - -" : "------------------------ corte ------------------------");
  });
}

void ECFVirtual::AbreGaveta() {
  ECF_LER({});  // no drawer behind the virtual printer; only refuses when inactive
}

void ECFVirtual::MudaHorarioVerao() {
  ECF_ALTERAR({
    if (!m.doc.tipo.empty()) throw EECF("Há um documento aberto");
    m.horarioVerao = !m.horarioVerao;
  });
}

void ECFVirtual::MudaArredondamento(bool arredondar) {
  ECF_ALTERAR({
    ExigirSemMovimento(m, c);
    m.arredonda = arredondar;
  });
}

void ECFVirtual::CorrigeEstadoErro(bool reducaoZ) {
  bool emitirZ = false;
  {
    std::lock_guard lock(guarda_);
    if (!memoria_) throw EECF("ECF Virtual não está ativo");
  }
  EstadoECF estado = Estado();
  if (estado == EstadoECF::Venda || estado == EstadoECF::Pagamento) CancelaCupom();
  else if (estado == EstadoECF::NaoFiscal) CancelaNaoFiscal();
  else if (estado == EstadoECF::Relatorio) FechaRelatorio();
  emitirZ = reducaoZ && Estado() == EstadoECF::RequerZ;
  if (emitirZ) ReducaoZ(DataHoraECF{});
}

std::string ECFVirtual::EnviaComando(const std::string& comando, int timeOutSegundos) {
  ECF_LER({});
  throw EECF("ECF Virtual não aceita comandos de protocolo: \"" + comando + "\"");
}

}  // namespace zandrino
