#include "platform/nfe/diario_nfe.h"

#include <algorithm>
#include <condition_variable>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <set>

#include "platform/base/arquivo_atomico.h"
#include "platform/base/erro.h"
#include "platform/base/numeros.h"
#include "platform/nfe/chave_nfe.h"
#include "platform/nfe/xml_seguro.h"

namespace zandrino::nfe {

namespace fs = std::filesystem;

namespace {

struct NomeDeSituacao {
  SituacaoNota situacao;
  const char* nome;
};
constexpr NomeDeSituacao kSituacoes[] = {{SituacaoNota::Enviada, "enviada"},
                                        {SituacaoNota::Autorizada, "autorizada"},
                                        {SituacaoNota::Denegada, "denegada"},
                                        {SituacaoNota::Rejeitada, "rejeitada"},
                                        {SituacaoNota::Cancelada, "cancelada"},
                                        {SituacaoNota::Retida, "retida"}};

// A record holds a note (up to the XML limit) and its protocol.
constexpr std::size_t kTamanhoMaximoRegistro = 2 * kTamanhoMaximoXml;

std::string ChaveConferida(const std::string& chave) {
  if (!ChaveBemFormada(chave)) throw EZandrino("Chave de acesso inválida para o diário de NF-e: \"" + chave + "\"");
  return chave;
}

std::string Elemento(const char* nome, const std::string& texto) {
  return std::string("<") + nome + ">" + EscaparXml(texto) + "</" + nome + ">";
}

std::string Texto(const RegistroNota& r) {
  std::string texto = "<registroNFe versao=\"" + std::to_string(r.versao) + "\">";
  texto += Elemento("chave", r.chave) + Elemento("situacao", NomeSituacao(r.situacao)) + Elemento("lote", r.lote) +
           Elemento("nRec", r.nRec) + Elemento("enviadaEm", std::to_string(static_cast<long long>(r.enviadaEm))) +
           Elemento("cStat", std::to_string(r.cStat)) + Elemento("xMotivo", r.xMotivo) + Elemento("nProt", r.nProt) +
           Elemento("dhRecbto", r.dhRecbto) + Elemento("tpEmis", std::to_string(r.tpEmis)) + Elemento("arquivoProc", r.arquivoProc) + "<contexto>";
  for (const auto& [nome, valor] : r.contexto)
    texto += "<item nome=\"" + EscaparXml(nome) + "\">" + EscaparXml(valor) + "</item>";
  // The note and its protocol are XML of their own, kept as they are.
  texto += "</contexto><nota>" + r.xmlNota + "</nota><protocolo>" + r.protNFe + "</protocolo></registroNFe>\n";
  return texto;
}

xmlNode* PrimeiroFilho(xmlNode* no) {
  for (no = no ? no->children : nullptr; no; no = no->next)
    if (no->type == XML_ELEMENT_NODE) return no;
  return nullptr;
}

std::optional<RegistroNota> LerArquivoRegistro(const std::string& caminho, const std::string& chave) {
  std::error_code erro;
  if (!fs::exists(caminho, erro)) return std::nullopt;
  const std::string conteudo = LerArquivo(caminho);
  DocumentoXml documento;
  try {
    documento = LerXmlSeguro(conteudo, kTamanhoMaximoRegistro);
  } catch (const EZandrino& falha) {
    throw EZandrino("Registro do diário de NF-e ilegível (" + caminho + "): " + falha.what());
  }
  xmlNode* raiz = xmlDocGetRootElement(documento.get());
  RegistroNota r;
  r.chave = TextoElemento(raiz, "chave");
  if (r.chave != chave) throw EZandrino("Registro do diário de NF-e de outra chave: " + caminho);
  const std::string situacao = TextoElemento(raiz, "situacao");
  auto it = std::find_if(std::begin(kSituacoes), std::end(kSituacoes),
                         [&](const NomeDeSituacao& s) { return situacao == s.nome; });
  if (it == std::end(kSituacoes)) throw EZandrino("Registro do diário de NF-e com situação desconhecida: " + caminho);
  r.situacao = it->situacao;
  r.lote = TextoElemento(raiz, "lote");
  r.nRec = TextoElemento(raiz, "nRec");
  r.enviadaEm = static_cast<std::time_t>(LerInteiro(TextoElemento(raiz, "enviadaEm")).value_or(0));
  r.cStat = static_cast<int>(LerInteiro(TextoElemento(raiz, "cStat")).value_or(0));
  r.xMotivo = TextoElemento(raiz, "xMotivo");
  r.nProt = TextoElemento(raiz, "nProt");
  r.dhRecbto = TextoElemento(raiz, "dhRecbto");
  r.tpEmis = static_cast<int>(LerInteiro(TextoElemento(raiz, "tpEmis")).value_or(1));
  r.arquivoProc = TextoElemento(raiz, "arquivoProc");
  for (xmlNode* item = PrimeiroFilho(ProcurarElemento(raiz, "contexto")); item; item = item->next)
    if (item->type == XML_ELEMENT_NODE) {
      xmlChar* valor = xmlNodeGetContent(item);
      r.contexto[Atributo(item, "nome")] = valor ? reinterpret_cast<const char*>(valor) : "";
      xmlFree(valor);
    }
  if (xmlNode* nota = PrimeiroFilho(ProcurarElemento(raiz, "nota"))) r.xmlNota = TextoNo(nota);
  if (xmlNode* protocolo = PrimeiroFilho(ProcurarElemento(raiz, "protocolo"))) r.protNFe = TextoNo(protocolo);
  r.versao = static_cast<long>(LerInteiro(Atributo(raiz, "versao")).value_or(0));
  return r;
}

}  // namespace

const char* NomeSituacao(SituacaoNota situacao) {
  for (const auto& s : kSituacoes)
    if (s.situacao == situacao) return s.nome;
  return "?";
}

DiarioNfe::DiarioNfe(std::string pasta) : pasta_(std::move(pasta)) {}

std::string DiarioNfe::ArquivoPendente(const std::string& chave) const {
  return (fs::path(pasta_) / "pendentes" / (chave + ".xml")).string();
}

std::string DiarioNfe::ArquivoAssentado(const std::string& chave) const {
  return (fs::path(pasta_) / "notas" / (chave + ".xml")).string();
}

std::optional<RegistroNota> DiarioNfe::Ler(const std::string& chave) const {
  ChaveConferida(chave);
  auto aberto = LerArquivoRegistro(ArquivoPendente(chave), chave);
  std::optional<RegistroNota> fechado;
  try {
    fechado = LerArquivoRegistro(ArquivoAssentado(chave), chave);
  } catch (const EZandrino&) {
    // An outcome not yet synced when the power went: the pending record,
    // synced before the note left, still holds.
    if (!aberto) throw;
  }
  if (aberto && fechado && fechado->versao > aberto->versao) aberto.reset();
  return aberto ? aberto : fechado;
}

void DiarioNfe::Gravar(RegistroNota& registro) const {
  ChaveConferida(registro.chave);
  ++registro.versao;
  const bool pendente = registro.situacao == SituacaoNota::Enviada || registro.situacao == SituacaoNota::Retida;
  const std::string arquivo = pendente ? ArquivoPendente(registro.chave) : ArquivoAssentado(registro.chave);
  CriarPasta(fs::path(arquivo).parent_path().string());
  // The outcome of a pending note may wait for Assentar: the pending record
  // stays until then. A settled record rewritten (a cancellation) has no
  // pending record behind it and is synced at once.
  std::error_code erro;
  const bool adiar = !pendente && fs::exists(ArquivoPendente(registro.chave), erro);
  if (!adiar && !registro.arquivoProc.empty()) SincronizarArquivo(registro.arquivoProc);
  GravarArquivoAtomico(arquivo, Texto(registro), AcessoArquivo::Comum,
                       adiar ? Sincronia::Adiada : Sincronia::Imediata);
}

std::vector<std::string> DiarioNfe::Pendentes() const {
  std::vector<std::pair<fs::file_time_type, std::string>> achados;
  std::error_code erro;
  for (fs::directory_iterator it(fs::path(pasta_) / "pendentes", erro), fim; !erro && it != fim; it.increment(erro)) {
    const fs::path& caminho = it->path();
    const std::string chave = caminho.stem().string();
    if (caminho.extension() != ".xml" || !ChaveBemFormada(chave)) continue;
    std::error_code semData;
    achados.emplace_back(fs::last_write_time(caminho, semData), chave);
  }
  std::sort(achados.begin(), achados.end());
  std::vector<std::string> chaves;
  for (auto& [quando, chave] : achados) chaves.push_back(std::move(chave));
  return chaves;
}

int DiarioNfe::Assentar() const {
  int assentados = 0;
  for (const auto& chave : Pendentes()) {
    auto reserva = ReservaChave::Tomar(chave);
    if (!reserva) continue;  // a request is writing it: the next pass
    try {
      auto aberto = LerArquivoRegistro(ArquivoPendente(chave), chave);
      auto fechado = LerArquivoRegistro(ArquivoAssentado(chave), chave);
      if (!aberto || !fechado || fechado->versao <= aberto->versao) continue;
      if (!fechado->arquivoProc.empty()) SincronizarArquivo(fechado->arquivoProc);
      SincronizarArquivo(ArquivoAssentado(chave));
      std::error_code erro;
      if (fs::remove(ArquivoPendente(chave), erro)) SincronizarPasta(ArquivoPendente(chave));
      ++assentados;
    } catch (const EZandrino&) {
      // An unreadable outcome stays behind its pending record: the note is
      // asked about again.
    }
  }
  return assentados;
}

int DiarioNfe::Podar(std::time_t limite) const {
  const auto corte = fs::file_time_type::clock::now() -
                     std::chrono::seconds(std::max<std::time_t>(0, std::time(nullptr) - limite));
  int removidos = 0;
  std::error_code erro;
  for (fs::directory_iterator it(fs::path(pasta_) / "notas", erro), fim; !erro && it != fim; it.increment(erro)) {
    const fs::path caminho = it->path();
    if (caminho.extension() != ".xml" || !ChaveBemFormada(caminho.stem().string())) continue;
    std::error_code semData;
    const auto escrito = fs::last_write_time(caminho, semData);
    if (semData || escrito >= corte) continue;
    // Under the key's reservation: a request may be rewriting it right now.
    auto reserva = ReservaChave::Tomar(caminho.stem().string());
    if (reserva && fs::remove(caminho, semData)) ++removidos;
  }
  return removidos;
}

namespace {
std::mutex& GuardaReservas() {
  // Never destroyed: request threads may still finish while the process ends.
  static auto* guarda = new std::mutex;
  return *guarda;
}
std::set<std::string>& Reservadas() {
  static auto* reservadas = new std::set<std::string>;
  return *reservadas;
}
std::condition_variable& ReservaLiberada() {
  static auto* sinal = new std::condition_variable;
  return *sinal;
}
}  // namespace

std::optional<ReservaChave> ReservaChave::Tomar(const std::string& chave) {
  return Tomar(chave, std::chrono::milliseconds(0));
}

std::optional<ReservaChave> ReservaChave::Tomar(const std::string& chave, std::chrono::milliseconds espera) {
  std::unique_lock trava(GuardaReservas());
  if (!ReservaLiberada().wait_for(trava, espera, [&] { return !Reservadas().count(chave); })) return std::nullopt;
  Reservadas().insert(chave);
  return ReservaChave(chave);
}

ReservaChave::ReservaChave(ReservaChave&& outra) noexcept : chave_(std::move(outra.chave_)) { outra.chave_.clear(); }

ReservaChave& ReservaChave::operator=(ReservaChave&& outra) noexcept {
  if (this != &outra) {
    Liberar();
    chave_ = std::move(outra.chave_);
    outra.chave_.clear();
  }
  return *this;
}

ReservaChave::~ReservaChave() { Liberar(); }

void ReservaChave::Liberar() noexcept {
  if (chave_.empty()) return;
  {
    std::lock_guard trava(GuardaReservas());
    Reservadas().erase(chave_);
    chave_.clear();
  }
  ReservaLiberada().notify_all();
}

}  // namespace zandrino::nfe
