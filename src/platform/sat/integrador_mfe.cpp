#include "platform/sat/integrador_mfe.h"

#include <dirent.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include "platform/base/arquivo_atomico.h"
#include "platform/base/erro.h"
#include "platform/nfe/xml_seguro.h"
#include "platform/sat/xml_sat.h"

namespace zandrino {
namespace {

// The largest answer file read: ExtrairLogs carries the device's whole log,
// Base64, which stays far below this.
constexpr size_t kMaiorResposta = 32u * 1024 * 1024;

xmlNode* Filho(xmlNode* pai, const char* nome) {
  if (!pai) return nullptr;
  for (xmlNode* n = pai->children; n; n = n->next)
    if (n->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(n->name), nome) == 0) return n;
  return nullptr;
}

std::string Texto(xmlNode* n) {
  if (!n) return {};
  xmlChar* c = xmlNodeGetContent(n);
  std::string s = c ? reinterpret_cast<const char*>(c) : "";
  xmlFree(c);
  return s;
}

// A file of the integrador's folders, through the project's parser of
// outside XML: no network, no DTD, no entities, bounded in size. The
// integrador's answers begin with a UTF-8 BOM.
nfe::DocumentoXml Ler(std::string_view texto) {
  if (texto.substr(0, 3) == "\xEF\xBB\xBF") texto.remove_prefix(3);
  return nfe::LerXmlSeguro(texto, kMaiorResposta);
}

void Parametros(std::string& x, const std::vector<std::pair<std::string, std::string>>& lista) {
  x += "<Parametros>";
  for (const auto& [nome, valor] : lista)
    x += "<Parametro><Nome>" + EscaparXml(nome) + "</Nome><Valor>" + EscaparXml(valor) + "</Valor></Parametro>";
  x += "</Parametros>";
}

std::vector<std::pair<std::string, std::string>> LerParametros(xmlNode* parametros) {
  std::vector<std::pair<std::string, std::string>> lista;
  if (!parametros) return lista;
  for (xmlNode* p = parametros->children; p; p = p->next)
    if (p->type == XML_ELEMENT_NODE) lista.emplace_back(Texto(Filho(p, "Nome")), Texto(Filho(p, "Valor")));
  return lista;
}

std::string NovoIdentificador() {
  static std::atomic<unsigned> sequencia{0};
  static std::mt19937_64 gerador{std::random_device{}()};
  static std::mutex guarda;
  std::lock_guard trava(guarda);
  char texto[48];
  std::snprintf(texto, sizeof texto, "%d%06u%06u", static_cast<int>(getpid() % 100000),
                static_cast<unsigned>(gerador() % 1000000), ++sequencia % 1000000);
  return texto;
}

}  // namespace

std::string XmlPedidoIntegrador(const PedidoIntegrador& pedido, const std::string& identificador) {
  std::string x = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>";
  x += "<Integrador><Identificador><Valor>" + EscaparXml(identificador) + "</Valor></Identificador>";
  x += "<Componente Nome=\"" + EscaparXml(pedido.componente) + "\"><Metodo Nome=\"" + EscaparXml(pedido.metodo) + "\">";
  if (!pedido.construtor.empty()) {
    x += "<Construtor>";
    Parametros(x, pedido.construtor);
    x += "</Construtor>";
  }
  Parametros(x, pedido.parametros);
  x += "</Metodo></Componente></Integrador>";
  return x;
}

std::optional<RespostaIntegrador> LerRespostaIntegrador(const std::string& xml, std::string* motivo) {
  nfe::DocumentoXml doc;
  try {
    doc = Ler(xml);
  } catch (const EZandrino& e) {
    if (motivo) *motivo = e.what();
    return std::nullopt;
  }
  xmlNode* raiz = xmlDocGetRootElement(doc.get());
  xmlNode* id = Filho(Filho(raiz, "Identificador"), "Valor");
  xmlNode* situacao = Filho(raiz, "IntegradorResposta");
  if (!raiz || std::strcmp(reinterpret_cast<const char*>(raiz->name), "Integrador") != 0 || !id || !situacao)
    return std::nullopt;
  RespostaIntegrador r;
  r.identificador = Texto(id);
  r.codigo = Texto(Filho(situacao, "Codigo"));
  r.valor = Texto(Filho(situacao, "Valor"));
  if (xmlNode* resposta = Filho(raiz, "Resposta")) {
    r.retorno = Texto(Filho(resposta, "retorno"));
    for (xmlNode* n = resposta->children; n; n = n->next)
      if (n->type == XML_ELEMENT_NODE) r.campos[reinterpret_cast<const char*>(n->name)] = Texto(n);
  }
  return r;
}

std::optional<std::pair<std::string, PedidoIntegrador>> LerPedidoIntegrador(const std::string& xml) {
  nfe::DocumentoXml doc;
  try {
    doc = Ler(xml);
  } catch (const EZandrino&) {
    return std::nullopt;
  }
  xmlNode* raiz = xmlDocGetRootElement(doc.get());
  xmlNode* componente = Filho(raiz, "Componente");
  xmlNode* metodo = Filho(componente, "Metodo");
  if (!metodo) return std::nullopt;
  std::pair<std::string, PedidoIntegrador> r;
  r.first = Texto(Filho(Filho(raiz, "Identificador"), "Valor"));
  r.second.componente = nfe::Atributo(componente, "Nome");
  r.second.metodo = nfe::Atributo(metodo, "Nome");
  r.second.construtor = LerParametros(Filho(Filho(metodo, "Construtor"), "Parametros"));
  r.second.parametros = LerParametros(Filho(metodo, "Parametros"));
  return r;
}

std::string XmlRespostaIntegrador(const RespostaIntegrador& r) {
  // The integrador's answers begin with a UTF-8 BOM.
  std::string x = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?><Integrador>";
  x += "<Identificador><Valor>" + EscaparXml(r.identificador) + "</Valor></Identificador>";
  x += "<IntegradorResposta><Codigo>" + EscaparXml(r.codigo) + "</Codigo><Valor>" + EscaparXml(r.valor) +
       "</Valor></IntegradorResposta><Resposta>";
  if (!r.retorno.empty()) x += "<retorno>" + EscaparXml(r.retorno) + "</retorno>";
  for (const auto& [nome, valor] : r.campos)
    if (nome != "retorno") x += "<" + nome + ">" + EscaparXml(valor) + "</" + nome + ">";
  x += "</Resposta></Integrador>";
  return x;
}

IntegradorMFE::IntegradorMFE(std::string pastaEnvio, std::string pastaResposta, std::chrono::milliseconds limite)
    : pastaEnvio_(std::move(pastaEnvio)), pastaResposta_(std::move(pastaResposta)), limite_(limite) {
  if (!pastaEnvio_.empty() && pastaEnvio_.back() != '/') pastaEnvio_ += '/';
  if (!pastaResposta_.empty() && pastaResposta_.back() != '/') pastaResposta_ += '/';
}

namespace {

// Watches the answer folder for files written or moved in (inotify), so the
// wait sleeps until something arrives instead of re-reading the folder. When
// the watch cannot be set (no inotify, a folder where it does not work), the
// waits are plain pauses and the folder is read after each.
class VigiaPasta {
 public:
  explicit VigiaPasta(const std::string& pasta) {
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ >= 0 && inotify_add_watch(fd_, pasta.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO) < 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~VigiaPasta() {
    if (fd_ >= 0) close(fd_);
  }
  VigiaPasta(const VigiaPasta&) = delete;
  VigiaPasta& operator=(const VigiaPasta&) = delete;

  // Waits up to `limite` for a change; the names that changed (empty after a
  // pause without a watch, or when the watch lost events: read all again).
  std::set<std::string> Esperar(std::chrono::milliseconds limite, bool& lerTudo) {
    std::set<std::string> nomes;
    lerTudo = fd_ < 0;
    if (fd_ < 0) {
      std::this_thread::sleep_for(std::min(limite, std::chrono::milliseconds(50)));
      return nomes;
    }
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(limite.count())) <= 0) return nomes;
    alignas(inotify_event) char buffer[16384];
    while (true) {
      const ssize_t n = read(fd_, buffer, sizeof buffer);
      if (n <= 0) break;
      for (ssize_t i = 0; i < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buffer + i);
        if (e->mask & IN_Q_OVERFLOW) lerTudo = true;
        if (e->len > 0) nomes.insert(e->name);
        i += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      }
    }
    return nomes;
  }

 private:
  int fd_ = -1;
};

bool NomeDeResposta(const std::string& nome) {
  return nome.size() > 4 && nome[0] != '.' && nome.compare(nome.size() - 4, 4, ".xml") == 0;
}

}  // namespace

RespostaIntegrador IntegradorMFE::Enviar(const PedidoIntegrador& pedido) {
  // One request at a time per input folder: the integrador serves one.
  static std::mutex guarda;
  std::lock_guard trava(guarda);
  const std::string id = NovoIdentificador();
  CriarPasta(pastaEnvio_);
  CriarPasta(pastaResposta_);
  // Watched before the request goes, so no answer can slip by unseen.
  VigiaPasta vigia(pastaResposta_);
  // Written under a name the integrador does not take, then renamed in.
  const std::string temporario = pastaEnvio_ + "." + id + ".tmp";
  GravarArquivoAtomico(temporario, XmlPedidoIntegrador(pedido, id));
  if (std::rename(temporario.c_str(), (pastaEnvio_ + id + ".xml").c_str()) != 0) {
    std::remove(temporario.c_str());
    throw EZandrino("Não foi possível gravar o pedido ao Integrador em " + pastaEnvio_);
  }
  // Answers to other requests, read once; a file that did not parse is read
  // again when it changes (it may have been caught half written).
  std::set<std::string> deOutros;
  std::string recusada;  // why the last unreadable answer file was refused
  auto procurar = [&](const std::set<std::string>* so) -> std::optional<RespostaIntegrador> {
    std::vector<std::string> nomes;
    if (so) {
      nomes.assign(so->begin(), so->end());
    } else if (DIR* pasta = opendir(pastaResposta_.c_str())) {
      while (dirent* e = readdir(pasta)) nomes.emplace_back(e->d_name);
      closedir(pasta);
    }
    for (const auto& nome : nomes) {
      if (!NomeDeResposta(nome) || deOutros.count(nome)) continue;
      const std::string caminho = pastaResposta_ + nome;
      struct stat st;
      if (stat(caminho.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
      if (static_cast<size_t>(st.st_size) > kMaiorResposta) {
        recusada = nome + ": maior que " + std::to_string(kMaiorResposta) + " bytes";
        deOutros.insert(nome);
        continue;
      }
      std::string motivo;
      const std::optional<RespostaIntegrador> resposta = LerRespostaIntegrador(LerArquivo(caminho), &motivo);
      if (!motivo.empty()) recusada = nome + ": " + motivo;
      if (resposta && resposta->identificador == id) {
        std::remove(caminho.c_str());
        return resposta;
      }
      if (resposta) deOutros.insert(nome);
    }
    return std::nullopt;
  };
  const auto fim = std::chrono::steady_clock::now() + limite_;
  // Read the whole folder now and then even with the watch, in case a
  // change went unseen (a folder on another machine).
  auto proximaLeitura = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  std::optional<RespostaIntegrador> achada = procurar(nullptr);
  while (!achada) {
    const auto agora = std::chrono::steady_clock::now();
    if (agora >= fim) break;
    const auto espera = std::chrono::duration_cast<std::chrono::milliseconds>(std::min(fim, proximaLeitura) - agora);
    bool lerTudo = false;
    const std::set<std::string> mudaram = vigia.Esperar(std::max(espera, std::chrono::milliseconds(1)), lerTudo);
    for (const auto& nome : mudaram) deOutros.erase(nome);
    if (lerTudo || std::chrono::steady_clock::now() >= proximaLeitura) {
      achada = procurar(nullptr);
      proximaLeitura = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    } else if (!mudaram.empty()) {
      achada = procurar(&mudaram);
    }
  }
  if (achada) return *achada;
  // The request not yet taken is withdrawn, so it is not processed late.
  std::remove((pastaEnvio_ + id + ".xml").c_str());
  throw EZandrino("O Integrador não respondeu em " +
                  std::to_string(std::chrono::duration_cast<std::chrono::seconds>(limite_).count()) + " s (" +
                  pedido.metodo + ")" + (recusada.empty() ? "" : "; resposta recusada: " + recusada));
}

}  // namespace zandrino
