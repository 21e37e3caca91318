#include "platform/nfe/cliente_soap.h"

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <map>
#include <mutex>

#include "platform/base/arquivo_atomico.h"
#include "platform/base/erro.h"

namespace zandrino::nfe {

namespace {

constexpr const char* kWsdl = "http://www.portalfiscal.inf.br/nfe/wsdl/";

struct Recebido {
  std::string corpo;
  bool excedeu = false;
};

size_t Receber(char* dados, size_t tamanho, size_t quantos, void* destino) {
  auto* recebido = static_cast<Recebido*>(destino);
  size_t total = tamanho * quantos;
  if (recebido->corpo.size() + total > kTamanhoMaximoXml) {
    recebido->excedeu = true;
    return 0;
  }
  recebido->corpo.append(dados, total);
  return total;
}

struct LiberaCurl {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

void CurlIniciado() {
  static const bool iniciado = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  (void)iniciado;
}

// The trusted roots (system store plus the extra chain), read once and kept
// while the extra chain's file stays the same: parsing a system bundle costs
// more than the whole call.
struct Confianca {
  std::string chave;
  X509_STORE* loja = nullptr;
};

X509_STORE* LojaConfianca(const std::string& extra) {
  // Never destroyed: calls may be in flight while the process ends.
  static auto* guarda = new std::mutex;
  static auto* atual = new Confianca;
  std::lock_guard trava(*guarda);
  if (!atual->loja || atual->chave != extra) {
    X509_STORE* loja = X509_STORE_new();
    X509_STORE_set_default_paths(loja);
    if (!extra.empty()) {
      BIO* bio = BIO_new_mem_buf(extra.data(), static_cast<int>(extra.size()));
      while (X509* certificado = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
        X509_STORE_add_cert(loja, certificado);
        X509_free(certificado);
      }
      BIO_free(bio);
      ERR_clear_error();
    }
    if (atual->loja) X509_STORE_free(atual->loja);
    *atual = {extra, loja};
  }
  X509_STORE_up_ref(atual->loja);
  return atual->loja;
}

CURLcode UsarConfianca(CURL*, void* contextoSsl, void* loja) {
  X509_STORE* x = static_cast<X509_STORE*>(loja);
  X509_STORE_up_ref(x);
  SSL_CTX_set_cert_store(static_cast<SSL_CTX*>(contextoSsl), x);
  return CURLE_OK;
}

// TLS sessions are resumed across calls (a full handshake per call costs more
// than the call).
CURLSH* Compartilhado() {
  static auto* travas = new std::mutex[CURL_LOCK_DATA_LAST];
  static CURLSH* compartilhado = [] {
    CURLSH* s = curl_share_init();
    curl_share_setopt(s, CURLSHOPT_LOCKFUNC, +[](CURL*, curl_lock_data dado, curl_lock_access, void*) {
      travas[dado].lock();
    });
    curl_share_setopt(s, CURLSHOPT_UNLOCKFUNC, +[](CURL*, curl_lock_data dado, void*) { travas[dado].unlock(); });
    curl_share_setopt(s, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    curl_share_setopt(s, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    return s;
  }();
  return compartilhado;
}

// Connections to SEFAZ stay open between calls. A handle keeps its
// connection, so an idle handle is kept for the next call with the same
// certificate, trust and proxy: such a call skips the TCP and TLS set-up,
// whose key loading and handshake cost more than the rest of the call. A
// handle whose call failed is closed, never kept.
class HandlesOcios {
 public:
  static constexpr size_t Maximo = 8;

  std::unique_ptr<CURL, LiberaCurl> Tomar(const std::string& chave) {
    {
      std::lock_guard trava(guarda_);
      auto it = livres_.find(chave);
      if (it != livres_.end()) {
        std::unique_ptr<CURL, LiberaCurl> handle(it->second);
        livres_.erase(it);
        curl_easy_reset(handle.get());  // options go, the open connection stays
        return handle;
      }
    }
    return std::unique_ptr<CURL, LiberaCurl>(curl_easy_init());
  }

  void Devolver(const std::string& chave, std::unique_ptr<CURL, LiberaCurl> handle) {
    std::unique_ptr<CURL, LiberaCurl> sobra;
    std::lock_guard trava(guarda_);
    if (livres_.size() >= Maximo) {
      sobra.reset(livres_.begin()->second);
      livres_.erase(livres_.begin());
    }
    livres_.emplace(chave, handle.release());
  }

 private:
  std::mutex guarda_;
  std::multimap<std::string, CURL*> livres_;
};

HandlesOcios& Ocios() {
  // Never destroyed: calls may be in flight while the process ends.
  static auto* ocios = new HandlesOcios;
  return *ocios;
}

// What a kept connection was opened with, as a digest (the key stays out of
// the table's keys).
std::string ChaveConexao(const ConexaoSefaz& conexao, const std::string& cadeiaExtra) {
  const std::string texto = conexao.certificadoPem + '\0' + conexao.chavePem + '\0' + cadeiaExtra + '\0' +
                            conexao.proxyServidor + '\0' + conexao.proxyPorta + '\0' + conexao.proxyUsuario +
                            '\0' + conexao.proxySenha;
  unsigned char resumo[EVP_MAX_MD_SIZE];
  unsigned int tamanho = 0;
  EVP_Digest(texto.data(), texto.size(), resumo, &tamanho, EVP_sha256(), nullptr);
  return std::string(reinterpret_cast<char*>(resumo), tamanho);
}

xmlNode* PrimeiroElemento(xmlNode* no) {
  for (no = no ? no->children : nullptr; no; no = no->next)
    if (no->type == XML_ELEMENT_NODE) return no;
  return nullptr;
}

}  // namespace

std::string EnvelopeSoap(const std::string& servico, const std::string& conteudoXml, const char* elemento) {
  return std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                     "<soap12:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                     "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                     "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Body><") +
         elemento + " xmlns=\"" + kWsdl + servico + "\">" + conteudoXml + "</" + elemento +
         "></soap12:Body></soap12:Envelope>";
}

DocumentoXml ConteudoSoap(xmlDoc* envelope) {
  xmlNode* corpo = ProcurarElemento(xmlDocGetRootElement(envelope), "Body");
  xmlNode* mensagem = PrimeiroElemento(corpo);
  if (mensagem && xmlStrEqual(mensagem->name, reinterpret_cast<const xmlChar*>("Fault"))) {
    std::string motivo = TextoElemento(mensagem, "Text");
    if (motivo.empty()) motivo = TextoElemento(mensagem, "faultstring");
    throw EZandrino("SEFAZ respondeu com falha SOAP: " + motivo);
  }
  xmlNode* conteudo = PrimeiroElemento(mensagem);
  if (!conteudo) throw EZandrino("Resposta SOAP sem conteúdo");
  xmlDoc* novo = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
  xmlNode* copia = xmlDocCopyNode(conteudo, novo, 1);
  xmlDocSetRootElement(novo, copia);
  return DocumentoXml(novo);
}

void ExigirHttps(const std::string& url) {
  // The note, the certificate's client authentication and the outcome all
  // travel here: only TLS will do, whatever the address table says.
  const std::string esquema = "https://";
  bool https = url.size() > esquema.size();
  for (std::size_t i = 0; https && i < esquema.size(); ++i)
    https = (url[i] >= 'A' && url[i] <= 'Z' ? url[i] - 'A' + 'a' : url[i]) == esquema[i];
  if (!https) throw FalhaSemEnvio("Endereço da SEFAZ recusado: só https é aceito (" + url + ")");
}

DocumentoXml ChamarServicoSefaz(const ConexaoSefaz& conexao, const std::string& url, const std::string& servico,
                                const std::string& operacao, const std::string& dadosXml) {
  ExigirHttps(url);
  CurlIniciado();
  const std::string cadeiaExtra = conexao.cadeiaExtra.empty() ? "" : LerArquivo(conexao.cadeiaExtra);
  const std::string chaveConexao = ChaveConexao(conexao, cadeiaExtra);
  std::unique_ptr<CURL, LiberaCurl> curl = Ocios().Tomar(chaveConexao);
  if (!curl) throw EZandrino("Falha ao iniciar o cliente HTTP");
  CURL* c = curl.get();
  const std::string envelope = EnvelopeSoap(servico, dadosXml);
  const std::string tipo = "Content-Type: application/soap+xml; charset=utf-8; action=\"" + std::string(kWsdl) +
                           servico + "/" + operacao + "\"";
  curl_slist* cabecalhos = curl_slist_append(nullptr, tipo.c_str());
  // The system's trust store plus the ICP-Brasil chain the shop installs.
  std::unique_ptr<X509_STORE, decltype(&X509_STORE_free)> loja(LojaConfianca(cadeiaExtra), X509_STORE_free);
  curl_blob blobCert{const_cast<char*>(conexao.certificadoPem.data()), conexao.certificadoPem.size(), CURL_BLOB_COPY};
  curl_blob blobChave{const_cast<char*>(conexao.chavePem.data()), conexao.chavePem.size(), CURL_BLOB_COPY};
  Recebido recebido;
  char erroCurl[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(c, CURLOPT_POST, 1L);
  curl_easy_setopt(c, CURLOPT_POSTFIELDS, envelope.c_str());
  curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, static_cast<long>(envelope.size()));
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, cabecalhos);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Receber);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &recebido);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, erroCurl);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, std::max(conexao.timeoutMs, 1L));
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, std::clamp(conexao.timeoutMs, 1L, 15000L));
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(c, CURLOPT_CAINFO, nullptr);
  curl_easy_setopt(c, CURLOPT_CAPATH, nullptr);
  curl_easy_setopt(c, CURLOPT_SSL_CTX_FUNCTION, UsarConfianca);
  curl_easy_setopt(c, CURLOPT_SSL_CTX_DATA, loja.get());
  curl_easy_setopt(c, CURLOPT_SHARE, Compartilhado());
  curl_easy_setopt(c, CURLOPT_SSLCERTTYPE, "PEM");
  curl_easy_setopt(c, CURLOPT_SSLCERT_BLOB, &blobCert);
  curl_easy_setopt(c, CURLOPT_SSLKEYTYPE, "PEM");
  curl_easy_setopt(c, CURLOPT_SSLKEY_BLOB, &blobChave);
  if (!conexao.proxyServidor.empty()) {
    std::string proxy = conexao.proxyServidor + (conexao.proxyPorta.empty() ? "" : ":" + conexao.proxyPorta);
    curl_easy_setopt(c, CURLOPT_PROXY, proxy.c_str());
    if (!conexao.proxyUsuario.empty()) {
      curl_easy_setopt(c, CURLOPT_PROXYUSERNAME, conexao.proxyUsuario.c_str());
      curl_easy_setopt(c, CURLOPT_PROXYPASSWORD, conexao.proxySenha.c_str());
    }
  } else {
    curl_easy_setopt(c, CURLOPT_PROXY, "");
  }
  CURLcode resultado = curl_easy_perform(c);
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  curl_slist_free_all(cabecalhos);
  if (recebido.excedeu) throw EZandrino("Falha na comunicação com a SEFAZ (" + url + "): resposta grande demais");
  if (resultado != CURLE_OK) {
    std::string motivo = *erroCurl ? erroCurl : curl_easy_strerror(resultado);
    const std::string mensagem = "Falha na comunicação com a SEFAZ (" + url + "): " + motivo;
    // No byte of the request left (refused connection, TLS handshake): the
    // caller knows SEFAZ has nothing.
    long enviados = 0;
    curl_easy_getinfo(c, CURLINFO_REQUEST_SIZE, &enviados);
    if (enviados == 0) throw FalhaSemEnvio(mensagem);
    throw EZandrino(mensagem);
  }
  Ocios().Devolver(chaveConexao, std::move(curl));
  DocumentoXml resposta;
  try {
    resposta = LerXmlSeguro(recebido.corpo);
  } catch (const EZandrino& erro) {
    throw EZandrino("Falha na comunicação com a SEFAZ (" + url + "): HTTP " + std::to_string(status) + ", " +
                    erro.what());
  }
  return ConteudoSoap(resposta.get());
}

}  // namespace zandrino::nfe
