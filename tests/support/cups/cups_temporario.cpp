#include "support/cups/cups_temporario.h"

#include <arpa/inet.h>
#include <cups/cups.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace zandrino::teste {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCupsd = "/usr/sbin/cupsd";
constexpr const char* kFiltro = "/usr/lib/cups/filter/gziptoany";

// A driver that hands every document to the device unchanged: gziptoany only
// unpacks gzip input and copies anything else. A raw queue would be simpler,
// but cupsd writes nothing to a file: device when a job has no filter at all.
constexpr const char* kPpd = R"PPD(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "ZARQUIVO.PPD"
*Manufacturer: "Zandrino"
*Product: "(Arquivo)"
*ModelName: "Zandrino Arquivo"
*ShortNickName: "Zandrino Arquivo"
*NickName: "Zandrino Arquivo"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*cupsFilter: "application/vnd.cups-raw 0 gziptoany"
*cupsFilter: "application/octet-stream 0 gziptoany"
*cupsFilter: "text/plain 0 gziptoany"
*cupsFilter: "application/pdf 0 gziptoany"
*cupsFilter: "application/postscript 0 gziptoany"
*OpenUI *PageSize: PickOne
*DefaultPageSize: A4
*PageSize A4/A4: ""
*CloseUI: *PageSize
*DefaultImageableArea: A4
*ImageableArea A4/A4: "0 0 595 842"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
)PPD";

void Gravar(const std::string& caminho, const std::string& conteudo) {
  std::ofstream f(caminho, std::ios::binary | std::ios::trunc);
  f << conteudo;
  if (!f) throw std::runtime_error("CupsTemporario: não foi possível gravar " + caminho);
}

std::string Ler(const std::string& caminho) {
  std::ifstream f(caminho, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// A port nobody listens on right now; cupsd may still lose it to a race, which
// Iniciar answers by trying another.
int PortaLivre() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in endereco{};
  endereco.sin_family = AF_INET;
  endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  endereco.sin_port = 0;
  socklen_t tamanho = sizeof endereco;
  int porta = 0;
  if (s >= 0 && bind(s, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr*>(&endereco), &tamanho) == 0)
    porta = ntohs(endereco.sin_port);
  if (s >= 0) close(s);
  if (porta == 0) throw std::runtime_error("CupsTemporario: nenhuma porta livre em 127.0.0.1");
  return porta;
}

bool AceitaConexao(int porta) {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) return false;
  sockaddr_in endereco{};
  endereco.sin_family = AF_INET;
  endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  endereco.sin_port = htons(static_cast<uint16_t>(porta));
  bool ok = connect(s, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) == 0;
  close(s);
  return ok;
}

// libcups caches the client folder (lpoptions) per thread at first use, so
// every fixture of a process shares one folder that outlives them all.
const std::string& PastaCliente() {
  static std::string pasta = [] {
    std::string modelo = (fs::temp_directory_path() / "ztest-cups-cliente.XXXXXX").string();
    if (!mkdtemp(modelo.data())) throw std::runtime_error("CupsTemporario: mkdtemp falhou");
    static std::string copia = modelo;
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(copia, ec);
    });
    return modelo;
  }();
  return pasta;
}

}  // namespace

CupsTemporario::CupsTemporario() {
  if (access(kCupsd, X_OK) != 0)
    throw std::runtime_error(std::string("CupsTemporario: ") + kCupsd +
                             " não encontrado; instale o pacote Debian 'cups' (scripts/install-deps.sh)");
  if (access(kFiltro, X_OK) != 0)
    throw std::runtime_error(std::string("CupsTemporario: ") + kFiltro +
                             " não encontrado; instale o pacote Debian 'cups'");

  std::string modelo = (fs::temp_directory_path() / "ztest-cups.XXXXXX").string();
  if (!mkdtemp(modelo.data())) throw std::runtime_error("CupsTemporario: mkdtemp falhou");
  pasta_ = modelo;
  try {
    Iniciar();
  } catch (...) {
    cupsd_.Encerrar();
    RestaurarAmbiente();
    std::error_code ec;
    fs::remove_all(pasta_, ec);
    throw;
  }
}

CupsTemporario::~CupsTemporario() {
  cupsd_.Encerrar();
  RestaurarAmbiente();
  std::error_code ec;
  fs::remove_all(pasta_, ec);
}

void CupsTemporario::Iniciar() {
  for (const char* sub : {"spool", "cache", "state", "log", "tmp", "ppd", "ssl"}) fs::create_directories(pasta_ + "/" + sub);
  Gravar(pasta_ + "/arquivo.ppd", kPpd);

  std::string arquivos;
  arquivos += "FileDevice Yes\n";
  arquivos += "ServerRoot " + pasta_ + "\n";
  arquivos += "RequestRoot " + pasta_ + "/spool\n";
  arquivos += "CacheDir " + pasta_ + "/cache\n";
  arquivos += "StateDir " + pasta_ + "/state\n";
  arquivos += "TempDir " + pasta_ + "/tmp\n";
  arquivos += "AccessLog " + pasta_ + "/log/access_log\n";
  arquivos += "ErrorLog " + pasta_ + "/log/error_log\n";
  arquivos += "PageLog " + pasta_ + "/log/page_log\n";
  arquivos += "Printcap " + pasta_ + "/printcap\n";
  arquivos += "ServerBin /usr/lib/cups\n";
  arquivos += "DataDir /usr/share/cups\n";
  arquivos += "DocumentRoot /usr/share/cups/doc-root\n";
  if (getuid() != 0) {
    // Without root cupsd cannot switch users: filters run as us.
    passwd* usuario = getpwuid(getuid());
    group* grupo = getgrgid(getgid());
    if (usuario) arquivos += std::string("User ") + usuario->pw_name + "\n";
    if (grupo) {
      arquivos += std::string("Group ") + grupo->gr_name + "\n";
      arquivos += std::string("SystemGroup ") + grupo->gr_name + "\n";
    }
  }
  Gravar(pasta_ + "/cups-files.conf", arquivos);

  for (int tentativa = 0; tentativa < 3; ++tentativa) {
    porta_ = PortaLivre();
    std::string conf;
    conf += "Listen 127.0.0.1:" + std::to_string(porta_) + "\n";
    conf +=
        "Browsing No\nBrowseLocalProtocols none\nWebInterface No\nDefaultAuthType None\n"
        "DefaultEncryption Never\nLogLevel info\nMaxLogSize 0\nPreserveJobFiles Yes\n"
        "PreserveJobHistory Yes\nMaxJobs 0\nErrorPolicy abort-job\n"
        "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
        "<Policy default>\n  <Limit All>\n    Order allow,deny\n    Allow all\n  </Limit>\n</Policy>\n";
    Gravar(pasta_ + "/cupsd.conf", conf);

    cupsd_ = ProcessoFilho::Iniciar(kCupsd, {"-f", "-c", pasta_ + "/cupsd.conf", "-s", pasta_ + "/cups-files.conf"},
                                    pasta_, pasta_ + "/log/cupsd.out");
    auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool pronto = false;
    while (std::chrono::steady_clock::now() < limite && cupsd_.Rodando()) {
      if (AceitaConexao(porta_)) {
        pronto = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    if (pronto) break;
    bool morreu = !cupsd_.Rodando();
    cupsd_.Encerrar();
    if (!morreu || tentativa == 2)
      throw std::runtime_error("CupsTemporario: cupsd não aceitou conexões em 127.0.0.1:" + std::to_string(porta_) +
                               "\n" + Ler(pasta_ + "/log/cupsd.out") + LogServidor());
  }

  for (const char* nome : {"CUPS_SERVER", "CUPS_SERVERROOT", "HOME", "LPDEST", "PRINTER"}) {
    const char* valor = getenv(nome);
    ambienteAnterior_[nome] = {valor != nullptr, valor ? valor : ""};
  }
  setenv("CUPS_SERVER", Servidor().c_str(), 1);
  // The client folder holds the lpoptions file: a default printer chosen in a
  // test stays out of the machine's /etc/cups and the user's home.
  std::string cliente = PastaCliente();
  fs::remove(cliente + "/lpoptions");
  fs::remove_all(cliente + "/.cups");
  setenv("CUPS_SERVERROOT", cliente.c_str(), 1);
  setenv("HOME", cliente.c_str(), 1);
  unsetenv("LPDEST");
  unsetenv("PRINTER");
  cupsSetServer(nullptr);  // drops this thread's cached server and connection
}

void CupsTemporario::RestaurarAmbiente() {
  for (const auto& [nome, valor] : ambienteAnterior_) {
    if (valor.first)
      setenv(nome.c_str(), valor.second.c_str(), 1);
    else
      unsetenv(nome.c_str());
  }
  ambienteAnterior_.clear();
  cupsSetServer(nullptr);
}

std::string CupsTemporario::Servidor() const { return "127.0.0.1:" + std::to_string(porta_); }

std::string CupsTemporario::ArquivoSaida(const std::string& nome) const { return pasta_ + "/out-" + nome + ".prn"; }

void CupsTemporario::AdicionarImpressora(const std::string& nome) {
  char uri[1024];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s", nome.c_str());
  ipp_t* pedido = ippNewRequest(IPP_OP_CUPS_ADD_MODIFY_PRINTER);
  ippAddString(pedido, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  ippAddString(pedido, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  std::string dispositivo = "file://" + ArquivoSaida(nome);
  ippAddString(pedido, IPP_TAG_PRINTER, IPP_TAG_URI, "device-uri", nullptr, dispositivo.c_str());
  ippAddBoolean(pedido, IPP_TAG_PRINTER, "printer-is-accepting-jobs", 1);
  ippAddInteger(pedido, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-state", IPP_PSTATE_IDLE);
  std::string ppd = pasta_ + "/arquivo.ppd";
  ippDelete(cupsDoFileRequest(CUPS_HTTP_DEFAULT, pedido, "/admin/", ppd.c_str()));
  if (cupsLastError() > IPP_STATUS_OK_CONFLICTING)
    throw std::runtime_error("CupsTemporario: não foi possível adicionar a impressora " + nome + ": " +
                             cupsLastErrorString() + "\n" + LogServidor());
}

std::vector<CupsTemporario::Trabalho> CupsTemporario::Trabalhos(const std::string& impressora) {
  cups_job_t* lista = nullptr;
  int quantidade = cupsGetJobs2(CUPS_HTTP_DEFAULT, &lista, impressora.empty() ? nullptr : impressora.c_str(), 0,
                                CUPS_WHICHJOBS_ALL);
  std::vector<Trabalho> trabalhos;
  for (int i = 0; i < quantidade; ++i) {
    Trabalho t;
    t.id = lista[i].id;
    t.impressora = lista[i].dest ? lista[i].dest : "";
    t.titulo = lista[i].title ? lista[i].title : "";
    t.concluido = lista[i].state == IPP_JSTATE_COMPLETED;
    trabalhos.push_back(t);
  }
  cupsFreeJobs(quantidade, lista);
  std::sort(trabalhos.begin(), trabalhos.end(), [](const Trabalho& a, const Trabalho& b) { return a.id < b.id; });
  return trabalhos;
}

CupsTemporario::Trabalho CupsTemporario::AguardarTrabalho(int id, std::chrono::milliseconds limite) {
  auto fim = std::chrono::steady_clock::now() + limite;
  for (;;) {
    cups_job_t* lista = nullptr;
    int quantidade = cupsGetJobs2(CUPS_HTTP_DEFAULT, &lista, nullptr, 0, CUPS_WHICHJOBS_ALL);
    for (int i = 0; i < quantidade; ++i) {
      // Pending, held, processing and stopped jobs may still print.
      if (lista[i].id != id || lista[i].state < IPP_JSTATE_CANCELED) continue;
      Trabalho t{lista[i].id, lista[i].dest ? lista[i].dest : "", lista[i].title ? lista[i].title : "",
                 lista[i].state == IPP_JSTATE_COMPLETED};
      cupsFreeJobs(quantidade, lista);
      return t;
    }
    cupsFreeJobs(quantidade, lista);
    if (std::chrono::steady_clock::now() > fim)
      throw std::runtime_error("CupsTemporario: o trabalho " + std::to_string(id) + " não terminou\n" + LogServidor());
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
}

std::string CupsTemporario::AguardarSaida(const std::string& impressora, int id, std::chrono::milliseconds limite) {
  Trabalho t = AguardarTrabalho(id, limite);
  if (!t.concluido)
    throw std::runtime_error("CupsTemporario: o trabalho " + std::to_string(id) + " não foi concluído\n" +
                             LogServidor());
  return Ler(ArquivoSaida(impressora));
}

std::string CupsTemporario::DocumentoTrabalho(int id) const {
  char nome[64];
  snprintf(nome, sizeof nome, "/spool/d%05d-001", id);
  return Ler(pasta_ + nome);
}

std::string CupsTemporario::LogServidor() const { return Ler(pasta_ + "/log/error_log"); }

}  // namespace zandrino::teste
