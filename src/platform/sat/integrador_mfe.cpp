#include "platform/sat/integrador_mfe.h"

#include <dirent.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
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
#include "platform/sat/xml_sat.h"

namespace zandrino {
namespace {

const xmlChar* X(const char* s) { return reinterpret_cast<const xmlChar*>(s); }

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

std::string Atributo(xmlNode* n, const char* nome) {
  if (!n) return {};
  xmlChar* c = xmlGetProp(n, X(nome));
  std::string s = c ? reinterpret_cast<const char*>(c) : "";
  xmlFree(c);
  return s;
}

xmlDoc* Ler(const std::string& texto) {
  // libxml2 sets up its globals once, before any thread parses.
  static std::once_flag iniciado;
  std::call_once(iniciado, [] { xmlInitParser(); });
  std::string xml = texto;
  if (xml.rfind("\xEF\xBB\xBF", 0) == 0) xml.erase(0, 3);
  return xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "integrador.xml", "UTF-8",
                       XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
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

std::optional<RespostaIntegrador> LerRespostaIntegrador(const std::string& xml) {
  xmlDoc* doc = Ler(xml);
  if (!doc) return std::nullopt;
  xmlNode* raiz = xmlDocGetRootElement(doc);
  std::optional<RespostaIntegrador> r;
  xmlNode* id = Filho(Filho(raiz, "Identificador"), "Valor");
  xmlNode* situacao = Filho(raiz, "IntegradorResposta");
  if (raiz && std::strcmp(reinterpret_cast<const char*>(raiz->name), "Integrador") == 0 && id && situacao) {
    r.emplace();
    r->identificador = Texto(id);
    r->codigo = Texto(Filho(situacao, "Codigo"));
    r->valor = Texto(Filho(situacao, "Valor"));
    if (xmlNode* resposta = Filho(raiz, "Resposta")) {
      r->retorno = Texto(Filho(resposta, "retorno"));
      for (xmlNode* n = resposta->children; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE) r->campos[reinterpret_cast<const char*>(n->name)] = Texto(n);
    }
  }
  xmlFreeDoc(doc);
  return r;
}

std::optional<std::pair<std::string, PedidoIntegrador>> LerPedidoIntegrador(const std::string& xml) {
  xmlDoc* doc = Ler(xml);
  if (!doc) return std::nullopt;
  xmlNode* raiz = xmlDocGetRootElement(doc);
  std::optional<std::pair<std::string, PedidoIntegrador>> r;
  xmlNode* componente = Filho(raiz, "Componente");
  xmlNode* metodo = Filho(componente, "Metodo");
  if (metodo) {
    r.emplace();
    r->first = Texto(Filho(Filho(raiz, "Identificador"), "Valor"));
    r->second.componente = Atributo(componente, "Nome");
    r->second.metodo = Atributo(metodo, "Nome");
    r->second.construtor = LerParametros(Filho(Filho(metodo, "Construtor"), "Parametros"));
    r->second.parametros = LerParametros(Filho(metodo, "Parametros"));
  }
  xmlFreeDoc(doc);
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

RespostaIntegrador IntegradorMFE::Enviar(const PedidoIntegrador& pedido) {
  // One request at a time per input folder: the integrador serves one.
  static std::mutex guarda;
  std::lock_guard trava(guarda);
  const std::string id = NovoIdentificador();
  CriarPasta(pastaEnvio_);
  CriarPasta(pastaResposta_);
  // Written under a name the integrador does not take, then renamed in.
  const std::string temporario = pastaEnvio_ + "." + id + ".tmp";
  GravarArquivoAtomico(temporario, XmlPedidoIntegrador(pedido, id));
  if (std::rename(temporario.c_str(), (pastaEnvio_ + id + ".xml").c_str()) != 0) {
    std::remove(temporario.c_str());
    throw EZandrino("Não foi possível gravar o pedido ao Integrador em " + pastaEnvio_);
  }
  const auto fim = std::chrono::steady_clock::now() + limite_;
  while (true) {
    if (DIR* pasta = opendir(pastaResposta_.c_str())) {
      std::vector<std::string> nomes;
      while (dirent* e = readdir(pasta)) {
        std::string nome = e->d_name;
        if (nome.size() > 4 && nome.compare(nome.size() - 4, 4, ".xml") == 0 && nome[0] != '.') nomes.push_back(nome);
      }
      closedir(pasta);
      for (const auto& nome : nomes) {
        const std::string caminho = pastaResposta_ + nome;
        auto resposta = LerRespostaIntegrador(LerArquivo(caminho));
        if (resposta && resposta->identificador == id) {
          std::remove(caminho.c_str());
          return *resposta;
        }
      }
    }
    if (std::chrono::steady_clock::now() >= fim) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // The request not yet taken is withdrawn, so it is not processed late.
  std::remove((pastaEnvio_ + id + ".xml").c_str());
  throw EZandrino("O Integrador não respondeu em " +
                  std::to_string(std::chrono::duration_cast<std::chrono::seconds>(limite_).count()) + " s (" +
                  pedido.metodo + ")");
}

}  // namespace zandrino
