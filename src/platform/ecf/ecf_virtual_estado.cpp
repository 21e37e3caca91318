#include "platform/ecf/ecf_virtual_estado.h"

#include <cstdio>
#include <ctime>
#include <random>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/base/arquivo_atomico.h"
#include "platform/base/data_local.h"
#include "platform/base/texto.h"

namespace zandrino::ecf_virtual {

// The state file and the MFD are JSON; every field has a default, so a state
// written by an older version still reads.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(AliqV, aliq, tipo, total)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(FormaV, desc, vinc, total)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(CnfV, desc, tipo, total, contador)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(RgV, desc, contador)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(ItemV, codigo, descricao, unidade, totalizador, qtdMil, unitMil,
                                                bruto, desconto, acrescimo, cancelado)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(PagV, forma, valor, obs)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(DocV, tipo, fase, coo, ccf, gnf, grg, cdc, crz, dataHora, cpf, nome,
                                                endereco, itens, pagamentos, descAcr, contribuicoes, cancelado,
                                                troco, cooReferencia, linhas)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(ReducaoV, crz, coo, cro, ccf, gnf, grg, cdc, cooInicial,
                                                diaMovimento, emissao, gt, totais, aliquotas, formas, cnfs)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Memoria, numSerie, cnpj, ie, numECF, numLoja, versaoSB, mfAdicional,
                                                dataHoraSB, coo, ccf, cro, crz, gnf, grg, cdc, cooInicial, gt,
                                                horarioVerao, arredonda, diaMovimento, diaUltimaZ, totais, aliquotas,
                                                formas, cnfs, relatorios, doc, ultimoDoc, reducoes,
                                                ultimoRegistroMFD)

namespace {

// Texts come from requests and may hold bytes that are not UTF-8: they are
// kept as U+FFFD instead of making the device refuse to save its state.
constexpr auto kTrocarUtf8Invalido = nlohmann::json::error_handler_t::replace;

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

}  // namespace

// --- time -----------------------------------------------------------------------

int64_t ParaMs(DataHoraECF t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}
DataHoraECF DeMs(int64_t ms) { return DataHoraECF(std::chrono::milliseconds(ms)); }

std::string Formatar(DataHoraECF t, const char* formato) { return FormatarDataHora(t, formato); }

std::string Dia(DataHoraECF t) { return Formatar(t, "%Y-%m-%d"); }

DataHoraECF DeDia(const std::string& dia) {
  std::tm tm{};
  if (std::sscanf(dia.c_str(), "%d-%d-%d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday) != 3) return DataHoraECF{};
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  tm.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

std::string DiaBr(const std::string& dia) {
  if (dia.size() != 10) return dia;
  return dia.substr(8, 2) + "/" + dia.substr(5, 2) + "/" + dia.substr(0, 4);
}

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

// --- files ------------------------------------------------------------------------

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

Memoria LerMemoria(const std::string& pasta) {
  return nlohmann::json::parse(LerArquivo(pasta + "/estado.json")).get<Memoria>();
}

void GravarMemoria(const std::string& pasta, const Memoria& m) {
  GravarArquivoAtomico(pasta + "/estado.json", nlohmann::json(m).dump(1, ' ', false, kTrocarUtf8Invalido));
}

std::vector<DocV> LerMFD(const std::string& pasta) {
  std::map<int, DocV> porCoo;
  std::istringstream entrada(LerArquivo(pasta + "/mfd.jsonl"));
  std::string linha;
  while (std::getline(entrada, linha)) {
    if (Aparar(linha).empty()) continue;
    try {
      DocV d = nlohmann::json::parse(linha).get<DocV>();
      // The state is saved before its document reaches the MFD, so a COO is
      // written once; should a line ever repeat one, the later one stands.
      porCoo[d.coo] = std::move(d);
    } catch (const std::exception&) {
      // A line cut by a power loss while it was written: CompletarMFD writes
      // that document again at the next activation.
    }
  }
  std::vector<DocV> docs;
  for (auto& [coo, d] : porCoo) docs.push_back(std::move(d));
  return docs;
}

void AnexarMFD(const std::string& pasta, const DocV& documento) {
  AnexarLinha(pasta + "/mfd.jsonl", nlohmann::json(documento).dump(-1, ' ', false, kTrocarUtf8Invalido));
}

void CompletarMFD(const std::string& pasta, const Memoria& m) {
  if (m.ultimoRegistroMFD.tipo.empty()) return;
  for (const auto& d : LerMFD(pasta))
    if (d.coo == m.ultimoRegistroMFD.coo) return;
  AnexarMFD(pasta, m.ultimoRegistroMFD);
}

namespace {

std::vector<std::string> LinhasDaFita(const std::string& pasta) {
  std::vector<std::string> linhas;
  std::istringstream entrada(LerArquivo(pasta + "/fita.txt"));
  std::string linha;
  while (std::getline(entrada, linha)) {
    if (!linha.empty() && linha.back() == '\r') linha.pop_back();
    linhas.push_back(std::move(linha));
  }
  return linhas;
}

// Appends the lines of one document the tape lacks: all of them when its COO
// line is missing, else those after the last one that reached the tape.
void CompletarDocumentoNaFita(const std::string& pasta, const DocV& doc) {
  if (doc.tipo.empty() || doc.linhas.empty() || doc.coo <= 0) return;
  char marca[16];
  std::snprintf(marca, sizeof marca, "COO:%06d", doc.coo);
  size_t k = 0;
  while (k < doc.linhas.size() && doc.linhas[k].find(marca) == std::string::npos) ++k;
  if (k == doc.linhas.size()) return;  // a document without a COO line is not ours to judge
  auto fita = LinhasDaFita(pasta);
  size_t inicio = 0;  // first line of doc.linhas to append; all when the COO line is missing
  for (size_t j = fita.size(); j-- > 0;) {
    if (fita[j] != doc.linhas[k]) continue;  // the COO line carries its time: one per document
    size_t feitas = 0;
    while (k + feitas < doc.linhas.size() && j + feitas < fita.size() && fita[j + feitas] == doc.linhas[k + feitas])
      ++feitas;
    inicio = k + feitas;
    break;
  }
  if (inicio == doc.linhas.size()) return;
  std::string texto;
  for (size_t i = inicio; i < doc.linhas.size(); ++i) texto += (i > inicio ? "\n" : "") + doc.linhas[i];
  AnexarLinha(pasta + "/fita.txt", texto);
}

}  // namespace

void CompletarFita(const std::string& pasta, const Memoria& m) {
  // The state is saved before the tape lines of a step: a run killed in
  // between left the last document (and the open one) short on the tape.
  CompletarDocumentoNaFita(pasta, m.ultimoRegistroMFD);
  if (!m.doc.tipo.empty()) CompletarDocumentoNaFita(pasta, m.doc);
}

std::string ImagemMemoriaFiscal(const Memoria& m) {
  return "ZANDRINO-ECFVIRTUAL-MF\n" + nlohmann::json(m.reducoes).dump(-1, ' ', false, kTrocarUtf8Invalido);
}

}  // namespace zandrino::ecf_virtual
