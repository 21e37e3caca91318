#include "platform/ecf/ecf_virtual_estado.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <tuple>
#include <ctime>
#include <random>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/base/arquivo_atomico.h"
#include "platform/base/data_local.h"
#include "platform/base/erro.h"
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
                                                ultimoRegistroMFD, geracao)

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

std::string ArquivoDiario(const std::string& pasta) { return pasta + "/cupom_aberto.jsonl"; }

// The parts of the state a journal line does not carry.
auto ForaDoDiario(const Memoria& m) {
  return std::tie(m.numSerie, m.cnpj, m.ie, m.numECF, m.numLoja, m.versaoSB, m.mfAdicional, m.dataHoraSB, m.coo, m.ccf,
                  m.cro, m.crz, m.gnf, m.grg, m.cdc, m.cooInicial, m.horarioVerao, m.arredonda, m.diaMovimento,
                  m.diaUltimaZ, m.relatorios, m.ultimoDoc, m.reducoes, m.ultimoRegistroMFD, m.geracao);
}

auto ItemSemCancelado(const ItemV& i) {
  return std::tie(i.codigo, i.descricao, i.unidade, i.totalizador, i.qtdMil, i.unitMil, i.bruto, i.desconto,
                  i.acrescimo);
}

// The same coupon stays open; its items and lines only grew, and old items
// changed at most by being cancelled.
bool SoOCupomMudou(const Memoria& a, const Memoria& b) {
  if (a.doc.tipo != "CF" || b.doc.tipo != "CF" || a.doc.coo != b.doc.coo) return false;
  if (ForaDoDiario(a) != ForaDoDiario(b)) return false;
  if (b.doc.itens.size() < a.doc.itens.size() || b.doc.linhas.size() < a.doc.linhas.size()) return false;
  for (size_t i = 0; i < a.doc.itens.size(); ++i) {
    const ItemV& x = a.doc.itens[i];
    const ItemV& y = b.doc.itens[i];
    if (ItemSemCancelado(x) != ItemSemCancelado(y) || (x.cancelado && !y.cancelado)) return false;
  }
  for (size_t i = 0; i < a.doc.linhas.size(); ++i)
    if (a.doc.linhas[i] != b.doc.linhas[i]) return false;
  return true;
}

DocV SemListas(const DocV& d) {
  DocV s;
  s.tipo = d.tipo;
  s.fase = d.fase;
  s.coo = d.coo;
  s.ccf = d.ccf;
  s.gnf = d.gnf;
  s.grg = d.grg;
  s.cdc = d.cdc;
  s.crz = d.crz;
  s.dataHora = d.dataHora;
  s.cpf = d.cpf;
  s.nome = d.nome;
  s.endereco = d.endereco;
  s.pagamentos = d.pagamentos;
  s.descAcr = d.descAcr;
  s.contribuicoes = d.contribuicoes;
  s.cancelado = d.cancelado;
  s.troco = d.troco;
  s.cooReferencia = d.cooReferencia;
  return s;
}

// Applies one journal line of the state's generation; false when it does not
// follow the state (then it and the rest are left out).
bool AplicarEntrada(Memoria& m, const nlohmann::json& e) {
  try {
    if (m.doc.tipo != "CF" || e.at("n").get<int>() != m.entradasDiario + 1 || e.at("coo").get<int>() != m.doc.coo ||
        e.at("desde").get<size_t>() != m.doc.itens.size() || e.at("desdeLinhas").get<size_t>() != m.doc.linhas.size())
      return false;
    auto itens = e.at("itens").get<std::vector<ItemV>>();
    auto linhas = e.at("linhas").get<std::vector<std::string>>();
    auto cancelados = e.at("cancelados").get<std::vector<size_t>>();
    DocV doc = e.at("doc").get<DocV>();
    auto totais = e.at("totais").get<std::map<std::string, int64_t>>();
    auto gt = e.at("gt").get<int64_t>();
    auto aliquotas = e.at("aliquotas").get<std::vector<AliqV>>();
    auto formas = e.at("formas").get<std::vector<FormaV>>();
    auto cnfs = e.at("cnfs").get<std::vector<CnfV>>();
    for (size_t i : cancelados)
      if (i >= m.doc.itens.size()) return false;
    for (size_t i : cancelados) m.doc.itens[i].cancelado = true;
    doc.itens = std::move(m.doc.itens);
    doc.linhas = std::move(m.doc.linhas);
    for (auto& i : itens) doc.itens.push_back(std::move(i));
    for (auto& l : linhas) doc.linhas.push_back(std::move(l));
    m.doc = std::move(doc);
    m.totais = std::move(totais);
    m.gt = gt;
    m.aliquotas = std::move(aliquotas);
    m.formas = std::move(formas);
    m.cnfs = std::move(cnfs);
    ++m.entradasDiario;
    return true;
  } catch (const nlohmann::json::exception&) {
    return false;
  }
}

// Appends to a file and waits until the bytes (and, for a new file, its name
// in the folder) are on the disk.
void AnexarDuravel(const std::string& caminho, const std::string& texto) {
  bool novo = ::access(caminho.c_str(), F_OK) != 0;
  int fd = ::open(caminho.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) throw EZandrino("Erro ao abrir o arquivo \"" + caminho + "\": " + std::strerror(errno));
  const off_t inicio = ::lseek(fd, 0, SEEK_END);
  auto falhar = [&] {
    std::string erro = std::strerror(errno);
    // A line left half written would join the next one: cut it off.
    if (inicio >= 0 && ::ftruncate(fd, inicio) == 0) ::fdatasync(fd);
    ::close(fd);
    throw EZandrino("Erro ao gravar o arquivo \"" + caminho + "\": " + erro);
  };
  const char* dados = texto.data();
  size_t restante = texto.size();
  while (restante > 0) {
    ssize_t escrito = ::write(fd, dados, restante);
    if (escrito < 0 && errno == EINTR) continue;
    if (escrito < 0) falhar();
    dados += escrito;
    restante -= static_cast<size_t>(escrito);
  }
  if (::fdatasync(fd) != 0) falhar();
  ::close(fd);
  if (novo) {
    std::string pasta = caminho.substr(0, caminho.find_last_of('/'));
    int dir = ::open(pasta.empty() ? "." : pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      ::fsync(dir);
      ::close(dir);
    }
  }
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
  Memoria m = nlohmann::json::parse(LerArquivo(pasta + "/estado.json")).get<Memoria>();
  std::istringstream diario(LerArquivo(ArquivoDiario(pasta)));
  std::string linha;
  while (std::getline(diario, linha)) {
    nlohmann::json e;
    try {
      e = nlohmann::json::parse(linha);
    } catch (const std::exception&) {
      break;  // the line a crash cut short: its command never took effect
    }
    // Lines of an older generation are already in the saved state.
    if (!e.is_object()) break;
    if (e.value("g", -1) != m.geracao) continue;
    if (!AplicarEntrada(m, e)) break;
  }
  return m;
}

void GravarMemoria(const std::string& pasta, const Memoria& m) {
  GravarArquivoAtomico(pasta + "/estado.json", nlohmann::json(m).dump(1, ' ', false, kTrocarUtf8Invalido));
  // The saved state has a new generation: journal lines left by a crash
  // before this (or a failed removal) are skipped when the state is read.
  ::unlink(ArquivoDiario(pasta).c_str());
}

bool TemDiario(const std::string& pasta) { return ::access(ArquivoDiario(pasta).c_str(), F_OK) == 0; }

bool AnexarDiario(const std::string& pasta, const Memoria& a, const Memoria& b) {
  if (!SoOCupomMudou(a, b)) return false;
  const size_t n = a.doc.itens.size();
  nlohmann::json e = {{"g", a.geracao},
                      {"n", a.entradasDiario + 1},
                      {"coo", b.doc.coo},
                      {"desde", n},
                      {"desdeLinhas", a.doc.linhas.size()},
                      {"itens", std::vector<ItemV>(b.doc.itens.begin() + static_cast<std::ptrdiff_t>(n), b.doc.itens.end())},
                      {"linhas", std::vector<std::string>(b.doc.linhas.begin() + static_cast<std::ptrdiff_t>(a.doc.linhas.size()),
                                                          b.doc.linhas.end())},
                      {"doc", SemListas(b.doc)},
                      {"totais", b.totais},
                      {"gt", b.gt},
                      {"aliquotas", b.aliquotas},
                      {"formas", b.formas},
                      {"cnfs", b.cnfs}};
  std::vector<size_t> cancelados;
  for (size_t i = 0; i < n; ++i)
    if (!a.doc.itens[i].cancelado && b.doc.itens[i].cancelado) cancelados.push_back(i);
  e["cancelados"] = cancelados;
  AnexarDuravel(ArquivoDiario(pasta), e.dump(-1, ' ', false, kTrocarUtf8Invalido) + "\n");
  return true;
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
