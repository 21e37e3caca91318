#include "peripherals/report_pdf/impressao_relatorio.h"

#include "host/ultimo_contato/ultimo_contato.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "host/core/programa.h"
#include "host/integration/criacao_exclusiva.h"
#include "host/integration/texto.h"
#include "host/settings/settings.h"
#include "platform/base/erro.h"
#include "host/http/leitor_requisicao.h"
#include "platform/printing/impressoras.h"
#include "platform/process/processos.h"

namespace zandrino {
namespace {

constexpr auto kEsperaLeitor = std::chrono::seconds(60);
// Copies a killed run left behind are bounded: at most this many files and
// bytes in PDF/ (the new copy included), the oldest removed first.
constexpr size_t kMaximoCopias = 16;
constexpr std::uintmax_t kMaximoBytesCopias = 32u * 1024 * 1024;
constexpr const char* kPrefixoCopia = "ArquivoPDF";

// The copies of requests in flight: never removed by another request's bound.
std::mutex& GuardaCopias() {
  static auto* guarda = new std::mutex;
  return *guarda;
}
std::set<std::string>& CopiasEmUso() {
  static auto* copias = new std::set<std::string>;
  return *copias;
}

// Removes the oldest copies (by modification time) not in use until `novos`
// more bytes in one more file fit within the bounds. Only our own copies
// ("ArquivoPDF*.pdf") are counted and removed.
void LimitarCopias(const std::string& pasta, std::uintmax_t novos) {
  namespace fs = std::filesystem;
  struct Copia {
    fs::file_time_type quando;
    std::uintmax_t bytes;
    std::string caminho;
  };
  std::vector<Copia> copias;
  std::uintmax_t total = 0;
  std::error_code erro;
  for (fs::directory_iterator it(pasta, erro), fim; !erro && it != fim; it.increment(erro)) {
    const std::string nome = it->path().filename().string();
    std::error_code e;
    if (nome.rfind(kPrefixoCopia, 0) != 0 || it->path().extension() != ".pdf" || !it->is_regular_file(e)) continue;
    Copia copia{it->last_write_time(e), it->file_size(e), it->path().string()};
    if (e) continue;
    total += copia.bytes;
    copias.push_back(std::move(copia));
  }
  std::sort(copias.begin(), copias.end(), [](const Copia& a, const Copia& b) { return a.quando < b.quando; });
  size_t quantas = copias.size();
  for (const auto& copia : copias) {
    if (quantas + 1 <= kMaximoCopias && total + novos <= kMaximoBytesCopias) break;
    if (CopiasEmUso().count(copia.caminho)) continue;
    std::error_code e;
    if (!fs::remove(copia.caminho, e)) continue;
    --quantas;
    total -= copia.bytes;
  }
}

// The request's copy: written under the bound, kept while the job needs it,
// removed when this goes out of scope (printed, refused or failed alike).
class CopiaTemporaria {
 public:
  CopiaTemporaria(const std::string& pasta, const std::string& relatorio, const std::string& pdf);
  ~CopiaTemporaria() {
    std::lock_guard trava(GuardaCopias());
    std::error_code erro;
    std::filesystem::remove(caminho_, erro);
    CopiasEmUso().erase(caminho_);
  }
  CopiaTemporaria(const CopiaTemporaria&) = delete;
  CopiaTemporaria& operator=(const CopiaTemporaria&) = delete;
  const std::string& Caminho() const { return caminho_; }

 private:
  std::string caminho_;
};

bool CaractereBase64(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// A report name as part of a file name: anything but letters, digits, "-"
// and "_" becomes "_", so a name like "../x" cannot leave the PDF folder.
std::string NomeSeguro(const std::string& relatorio) {
  std::string nome;
  for (char c : relatorio) {
    const bool permitido = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    nome.push_back(permitido ? c : '_');
  }
  return nome.substr(0, 80);
}

std::string GravarCopiaUnica(const std::string& pasta, const std::string& relatorio, const std::string& pdf) {
  static std::atomic<unsigned> sequencia{0};
  const std::string base = pasta + "/ArquivoPDF" + NomeSeguro(relatorio) + "_" + std::to_string(getpid()) + "_";
  for (int tentativa = 0; tentativa < 1000; ++tentativa) {
    const std::string caminho = base + std::to_string(sequencia.fetch_add(1)) + ".pdf";
    if (integracao_detalhe::GravarNovoArquivo(caminho, pdf)) return caminho;
  }
  throw EZandrino("Não foi possível criar a cópia temporária do PDF em " + pasta);
}

CopiaTemporaria::CopiaTemporaria(const std::string& pasta, const std::string& relatorio, const std::string& pdf) {
  std::lock_guard trava(GuardaCopias());
  LimitarCopias(pasta, pdf.size());
  caminho_ = GravarCopiaUnica(pasta, relatorio, pdf);
  CopiasEmUso().insert(caminho_);
}

void ImprimirComLeitor(const std::string& leitor, const std::string& copia, const std::string& impressora) {
  // Adobe Reader's "/t file printer" prints on a named printer without a dialog.
  auto processo = ProcessoFilho::Iniciar(leitor, {"/t", copia, impressora}, PastaPrograma());
  const auto limite = std::chrono::steady_clock::now() + kEsperaLeitor;
  while (processo.Rodando() && std::chrono::steady_clock::now() < limite)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  if (processo.Rodando()) processo.Encerrar(2000);
}

}  // namespace

std::string ImpressoraRelatorio(const std::string& relatorio) {
  return LerIni(kSecaoRelatorios, relatorio, CaminhoIni(), "");
}

std::string PdfDoCorpo(const std::string& corpo) {
  // "%XX" only: a Base64 "+" sent without escaping must stay "+".
  const std::string texto = DecodificarUrl(corpo, false);
  std::string limpo;
  limpo.reserve(texto.size());
  for (char c : texto)
    if (c != '\r' && c != '\n' && c != ' ' && c != '\t') limpo.push_back(c);
  size_t preenchimento = 0;
  while (preenchimento < limpo.size() && preenchimento < 2 && limpo[limpo.size() - 1 - preenchimento] == '=')
    ++preenchimento;
  const size_t dados = limpo.size() - preenchimento;
  bool base64 = !limpo.empty() && limpo.size() % 4 == 0;
  for (size_t i = 0; base64 && i < dados; ++i) base64 = CaractereBase64(limpo[i]);
  if (!base64) throw EZandrino("O conteúdo enviado não é um texto Base64");
  std::string pdf = DecodificaBase64(limpo);
  // A PDF starts with its "%PDF-" header and ends with "%%EOF" (trailing line
  // breaks allowed); anything else, a cut-off upload among them, is refused.
  const bool cabecalho = pdf.compare(0, 5, "%PDF-") == 0;
  const size_t fim = pdf.rfind("%%EOF");
  const bool completo = fim != std::string::npos && pdf.size() - fim <= 5 + 16;
  if (!cabecalho || !completo) throw EZandrino("O conteúdo enviado não é um documento PDF");
  return pdf;
}

ResultadoImpressaoRelatorio ImprimirRelatorioPDF(const std::string& relatorio, const std::string& pdf) {
  const std::string ini = CaminhoIni();
  const std::string leitor = LerIni(kSecaoLeitorPDF, "path", ini, "");
  const bool conferencia = LerIni(kSecaoLeitorPDF, "parangole", ini, "") == "ALOK";
  const bool manterLeitor = LerIni(kSecaoLeitorPDF, "adobe_killer", ini, "") == "S";

  const std::string pasta = PastaPrograma() + "PDF";
  std::error_code erro;
  std::filesystem::create_directories(pasta, erro);
  if (erro) throw EZandrino("Não foi possível criar a pasta " + pasta + ": " + erro.message());

  ResultadoImpressaoRelatorio resultado;
  // Without a printer nothing prints, so no copy is made.
  const std::string impressora = ImpressoraRelatorio(relatorio);
  if (impressora.empty()) return resultado;

  {
    // CUPS holds its own spooled copy once the job is accepted, and the
    // reader program is awaited (or ended): after either, the copy is no
    // longer needed, whatever the outcome.
    CopiaTemporaria copia(pasta, relatorio, pdf);
    resultado.copia = copia.Caminho();
    // A reader path from a Windows settings file names nothing here: CUPS prints.
    // The status page shows each report printer with its last job.
    ComContato(
        "Impressora " + impressora + " (CUPS)",
        [&] {
          if (!leitor.empty() && ProgramaExecutavel(leitor))
            ImprimirComLeitor(leitor, copia.Caminho(), impressora);
          else
            ImprimirArquivo(impressora, copia.Caminho(), std::filesystem::path(copia.Caminho()).filename().string());
        },
        "último relatório " + relatorio);
  }

  if (conferencia)
    resultado.desfecho = DesfechoImpressao::ConferenciaLigada;
  else if (manterLeitor && relatorio == "NFCE")
    resultado.desfecho = DesfechoImpressao::LeitorMantido;
  else
    resultado.desfecho = DesfechoImpressao::Impresso;
  return resultado;
}

}  // namespace zandrino
