/*
 * Asks the system whether a URL's host can be routed to, without contacting that host. The host
 * name is resolved to a list of addresses, and each is tried with a connected datagram socket
 * until one is accepted. Failures to parse, resolve or open a socket all count as no route.
 */
#include "platform/http_client/rota_rede.h"

#include <curl/curl.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

#include "platform/http_client/parte_url.h"

namespace zandrino {
namespace {

struct LiberaEnderecos {
  void operator()(addrinfo* lista) const { freeaddrinfo(lista); }
};

// A datagram socket "connected" to the address asks the kernel for a route
// and sends nothing.
bool Roteavel(const addrinfo& endereco) {
  const int soquete = ::socket(endereco.ai_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (soquete < 0) return false;
  const bool ok = ::connect(soquete, endereco.ai_addr, endereco.ai_addrlen) == 0;
  ::close(soquete);
  return ok;
}

}  // namespace

bool HaRotaPara(const std::string& url) {
  std::unique_ptr<CURLU, LiberaUrl> partes(curl_url());
  if (!partes || curl_url_set(partes.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return false;
  std::string host = ParteUrl(partes.get(), CURLUPART_HOST);
  const std::string porta = ParteUrl(partes.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
  // The URL parser keeps the brackets of an IPv6 literal, but getaddrinfo wants it bare: "[::1]"
  // has 5 characters, so substr(1, 3) gives "::1".
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  if (host.empty()) return false;
  addrinfo dica{};
  // The family stays unspecified, so IPv4 and IPv6 are both looked up; fixing the socket type
  // avoids repeated entries for one address.
  dica.ai_socktype = SOCK_DGRAM;
  addrinfo* lista = nullptr;
  if (::getaddrinfo(host.c_str(), porta.empty() ? nullptr : porta.c_str(), &dica, &lista) != 0) return false;
  std::unique_ptr<addrinfo, LiberaEnderecos> enderecos(lista);
  for (const addrinfo* atual = lista; atual; atual = atual->ai_next)
    if (Roteavel(*atual)) return true;
  return false;
}

}  // namespace zandrino
