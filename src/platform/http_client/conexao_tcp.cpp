/*
 * Probes whether a TCP connection to a URL's host and port can be opened, directly or through an
 * HTTP proxy tunnel. The URL is first reduced to host and port, then libcurl connects and stops,
 * and the outcome comes back as text: empty for success, a message otherwise. The URL and curl
 * handles are owned by unique_ptr, so each early return releases them.
 */
#include "platform/http_client/conexao_tcp.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

#include "platform/http_client/parte_url.h"

namespace zandrino {
namespace {

struct LiberaCurl {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};

}  // namespace

std::string TentarConexao(const std::string& url, const ProxyTunel& proxy, long limiteMs) {
  static std::once_flag iniciado;
  // Concurrent first callers wait here until the global setup has finished, and later calls skip
  // it.
  std::call_once(iniciado, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  std::unique_ptr<CURLU, LiberaUrl> partes(curl_url());
  if (!partes || curl_url_set(partes.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
    return "endereço inválido: " + url;
  const std::string host = ParteUrl(partes.get(), CURLUPART_HOST);
  // The flag supplies the scheme's port when the URL names none: an https address without a port
  // gives 443.
  const std::string porta = ParteUrl(partes.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
  if (host.empty() || porta.empty()) return "endereço sem servidor ou porta: " + url;

  std::unique_ptr<CURL, LiberaCurl> curl(curl_easy_init());
  if (!curl) return "sem memória para a conexão";
  char erro[CURL_ERROR_SIZE] = {};
  // A plain http address with CONNECT_ONLY: curl stops once the TCP
  // connection (or the proxy's tunnel) is open, before any TLS or request.
  const std::string destino = "http://" + host + ":" + porta + "/";
  curl_easy_setopt(curl.get(), CURLOPT_URL, destino.c_str());
  curl_easy_setopt(curl.get(), CURLOPT_CONNECT_ONLY, 1L);
  // Keeps libcurl from using signals for its timeouts, which would be unsuitable in a process with
  // several threads.
  curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT_MS, limiteMs);
  curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT_MS, limiteMs);
  curl_easy_setopt(curl.get(), CURLOPT_ERRORBUFFER, erro);
  // Never the environment's proxy: only the one the settings name.
  const std::string enderecoProxy = proxy.servidor.empty() ? "" : "http://" + proxy.servidor + ":" + proxy.porta;
  curl_easy_setopt(curl.get(), CURLOPT_PROXY, enderecoProxy.c_str());
  if (!proxy.servidor.empty()) {
    curl_easy_setopt(curl.get(), CURLOPT_HTTPPROXYTUNNEL, 1L);
    if (!proxy.usuario.empty()) {
      curl_easy_setopt(curl.get(), CURLOPT_PROXYUSERNAME, proxy.usuario.c_str());
      curl_easy_setopt(curl.get(), CURLOPT_PROXYPASSWORD, proxy.senha.c_str());
    }
  }
  const CURLcode resultado = curl_easy_perform(curl.get());
  if (resultado == CURLE_OK) return {};
  // The buffer starts zeroed, so an empty first byte means curl wrote no detail and the generic
  // text of the code is used.
  return erro[0] ? std::string(erro) : std::string(curl_easy_strerror(resultado));
}

}  // namespace zandrino
