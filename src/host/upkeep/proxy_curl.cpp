#include "host/upkeep/proxy_curl.h"

#include <mutex>

#include "host/integration/recupera_curl.h"
#include "host/settings/proxy.h"

namespace zandrino {
namespace {
std::mutex guarda;
ProxyProcesso proxy;
}  // namespace

ProxyProcesso ProxyAtual() {
  std::lock_guard lock(guarda);
  return proxy;
}

void ConfigurarProxyCurl() {
  ProxyConfig lido = LerProxy();
  {
    std::lock_guard lock(guarda);
    proxy = {lido.usuario, lido.servidor, lido.senha, lido.porta};
  }
  RecuperarCurl();
}

}  // namespace zandrino
