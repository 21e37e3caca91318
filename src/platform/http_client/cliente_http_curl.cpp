#include <curl/curl.h>

#include <cctype>
#include <mutex>
#include <string>

#include "platform/http_client/cliente_http.h"

namespace zandrino {

namespace {

// curl_global_init is not thread-safe and must run before any handle exists; the
// first client of the process does it, whichever thread that is.
void IniciarCurlUmaVez() {
  static std::once_flag feito;
  std::call_once(feito, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t AcumularCorpo(char* dados, size_t tamanho, size_t quantidade, void* destino) {
  auto* texto = static_cast<std::string*>(destino);
  try {
    texto->append(dados, tamanho * quantidade);
  } catch (...) {
    return 0;  // out of memory: curl ends the call with a write error
  }
  return tamanho * quantidade;
}

std::string Aparado(const std::string& texto) {
  size_t inicio = 0;
  size_t fim = texto.size();
  while (inicio < fim && std::isspace(static_cast<unsigned char>(texto[inicio]))) ++inicio;
  while (fim > inicio && std::isspace(static_cast<unsigned char>(texto[fim - 1]))) --fim;
  return texto.substr(inicio, fim - inicio);
}

size_t AcumularCabecalho(char* dados, size_t tamanho, size_t quantidade, void* destino) {
  auto* lista = static_cast<std::vector<std::pair<std::string, std::string>>*>(destino);
  const std::string linha(dados, tamanho * quantidade);
  try {
    // A new status line starts the headers of the next answer (after 100 Continue or a
    // redirect): only the last answer's headers are kept.
    if (linha.rfind("HTTP/", 0) == 0) {
      lista->clear();
    } else if (auto doisPontos = linha.find(':'); doisPontos != std::string::npos) {
      lista->emplace_back(Aparado(linha.substr(0, doisPontos)), Aparado(linha.substr(doisPontos + 1)));
    }
  } catch (...) {
    return 0;
  }
  return tamanho * quantidade;
}

// A line break inside a header would start a header (or a body) of the caller's text.
std::string SemQuebras(std::string texto) {
  for (char& ch : texto) {
    if (ch == '\r' || ch == '\n') ch = ' ';
  }
  return texto;
}

// Owns the header list handed to curl for one call.
struct ListaCabecalhos {
  curl_slist* inicio = nullptr;
  ListaCabecalhos() = default;
  ListaCabecalhos(const ListaCabecalhos&) = delete;
  ListaCabecalhos& operator=(const ListaCabecalhos&) = delete;
  ~ListaCabecalhos() { curl_slist_free_all(inicio); }
  void Acrescentar(const std::string& linha) {
    curl_slist* nova = curl_slist_append(inicio, linha.c_str());
    if (nova == nullptr) throw std::bad_alloc();
    inicio = nova;
  }
};

class ClienteHttpCurl : public IClienteHttp {
 public:
  ClienteHttpCurl() { IniciarCurlUmaVez(); }

  RespostaHttp Executar(const PedidoHttp& pedido) override {
    RespostaHttp resposta;
    try {
      Realizar(pedido, resposta);
    } catch (const std::exception& e) {
      resposta = RespostaHttp{};
      resposta.erro = e.what();
    } catch (...) {
      resposta = RespostaHttp{};
      resposta.erro = "falha desconhecida na chamada HTTP";
    }
    return resposta;
  }

 private:
  // Each call gets its own easy handle: nothing (credentials, cookies, custom method)
  // can leak from one call into the next.
  static void Realizar(const PedidoHttp& pedido, RespostaHttp& resposta) {
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) {
      resposta.erro = "curl_easy_init falhou";
      return;
    }
    CURL* c = curl.get();
    char textoErro[CURL_ERROR_SIZE] = {0};
    const std::string endereco = EnderecoTransmissivel(pedido.url);
    const long timeout = pedido.timeoutMs > 0 ? pedido.timeoutMs : 30000;

    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, textoErro);
    curl_easy_setopt(c, CURLOPT_URL, endereco.c_str());
    // Request threads must never get SIGALRM from the resolver's time-out.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, timeout);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, timeout);
    curl_easy_setopt(c, CURLOPT_USERAGENT, "zandrino");
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &AcumularCorpo);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &resposta.corpo);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &AcumularCabecalho);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &resposta.cabecalhos);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, pedido.verificarCertificado ? 1L : 0L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, pedido.verificarCertificado ? 2L : 0L);
    // Replaces the bundle file only: the system's hashed CA folder (CURLOPT_CAPATH) is
    // still searched, so public peers keep working.
    if (!pedido.arquivoCA.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, pedido.arquivoCA.c_str());

    if (!pedido.proxy.empty()) {
      curl_easy_setopt(c, CURLOPT_PROXY, pedido.proxy.c_str());
      if (!pedido.proxyUsuario.empty()) {
        curl_easy_setopt(c, CURLOPT_PROXYUSERNAME, pedido.proxyUsuario.c_str());
        curl_easy_setopt(c, CURLOPT_PROXYPASSWORD, pedido.proxySenha.c_str());
      }
    } else if (!pedido.proxyDoAmbiente) {
      // A proxy set for the desktop session must not capture calls to the shop's own
      // back office or to loopback services.
      curl_easy_setopt(c, CURLOPT_NOPROXY, "*");
    }

    if (!pedido.usuarioBasic.empty()) {
      curl_easy_setopt(c, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
      curl_easy_setopt(c, CURLOPT_USERNAME, pedido.usuarioBasic.c_str());
      curl_easy_setopt(c, CURLOPT_PASSWORD, pedido.senhaBasic.c_str());
    }

    const std::string metodo = pedido.metodo.empty() ? std::string("GET") : pedido.metodo;
    const bool levaCorpo = !pedido.corpo.empty() || metodo == "POST" || metodo == "PUT";
    if (metodo == "HEAD") {
      curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    } else if (levaCorpo) {
      curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(pedido.corpo.size()));
      curl_easy_setopt(c, CURLOPT_POSTFIELDS, pedido.corpo.data());
      if (metodo != "POST") curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, metodo.c_str());
    } else if (metodo != "GET") {
      curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, metodo.c_str());
    }

    ListaCabecalhos lista;
    // Peers such as the back office answer slowly to "Expect: 100-continue"; the body is
    // always small enough to send at once.
    lista.Acrescentar("Expect:");
    std::string codificacao;
    for (const auto& [nome, valor] : pedido.cabecalhos) {
      if (nome.empty()) continue;
      if (curl_strequal(nome.c_str(), "Accept-Encoding")) {
        // Through curl's own option, so a compressed answer arrives decoded.
        codificacao = valor;
        continue;
      }
      lista.Acrescentar(valor.empty() ? SemQuebras(nome) + ";" : SemQuebras(nome) + ": " + SemQuebras(valor));
    }
    if (!codificacao.empty()) curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, codificacao.c_str());
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, lista.inicio);

    const CURLcode rc = curl_easy_perform(c);
    if (rc != CURLE_OK) {
      resposta.status = 0;
      resposta.corpo.clear();
      resposta.cabecalhos.clear();
      resposta.erro = curl_easy_strerror(rc);
      if (textoErro[0] != '\0') resposta.erro += std::string(": ") + textoErro;
      return;
    }
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    resposta.status = status;
    if (status == 0) resposta.erro = "nenhuma resposta HTTP";
  }
};

}  // namespace

std::string EnderecoTransmissivel(const std::string& url) {
  static const char* kHex = "0123456789ABCDEF";
  std::string saida;
  saida.reserve(url.size());
  for (unsigned char ch : url) {
    if (ch <= 0x20 || ch == 0x7F || ch == '#') {
      saida += '%';
      saida += kHex[ch >> 4];
      saida += kHex[ch & 0x0F];
    } else {
      saida += static_cast<char>(ch);
    }
  }
  return saida;
}

std::unique_ptr<IClienteHttp> CriarClienteHttp() { return std::make_unique<ClienteHttpCurl>(); }

}  // namespace zandrino
