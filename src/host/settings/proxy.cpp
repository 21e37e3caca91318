#include "host/settings/proxy.h"

#include "host/settings/senha_circunflexo.h"
#include "host/settings/settings.h"

namespace zandrino {

ProxyConfig LerProxy(const std::string& arquivo) {
  ProxyConfig proxy;
  proxy.usuario = LerIni("Proxy", "usuario", arquivo, "");
  proxy.servidor = LerIni("Proxy", "servidor", arquivo, "");
  proxy.porta = LerIni("Proxy", "porta", arquivo, "");
  proxy.senha =
      LerSenhaCircunflexo("Proxy", "senha", "usuario", "servidor", arquivo, kEmbaralhadorProxy);
  return proxy;
}

ProxyConfig LerProxy() { return LerProxy(CaminhoQuelmarIni()); }

}  // namespace zandrino
