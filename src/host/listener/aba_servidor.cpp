/*
 * Moves the server settings between the ini file and DadosServidor and keeps the process-wide
 * state in step with them. Loading also sets the web-API address and scheme in EstadoProcesso.
 * Saving checks the input, writes the ini and then loads again, so the state is set from what was
 * stored.
 */
#include "host/listener/aba_servidor.h"

#include "host/core/estado_processo.h"
#include "host/core/requisicao.h"
#include "host/listener/interfaces_escuta.h"
#include "host/log/log.h"
#include "host/settings/endereco_servidor.h"
#include "host/settings/settings.h"
#include "platform/base/erro.h"

namespace zandrino {
namespace {
// Default that tells a missing key from one present but empty; an empty default would make both
// look alike.
const std::string Ausente = "\x01";

void GarantirChave(const std::string& secao, const std::string& chave, const std::string& padrao) {
  const std::string ini = CaminhoIni();
  std::string atual = LerIni(secao, chave, ini, Ausente);
  GravarIni(secao, chave, atual == Ausente ? padrao : atual, ini);
}
}  // namespace

DadosServidor CarregarServidor() {
  const std::string ini = CaminhoIni();
  DadosServidor dados;
  dados.porta = LerIni("Servidor", "porta", ini, "10004");
  dados.interfaces = LerIni("Servidor", "Interfaces", ini, "");
  dados.servidorAPIWeb = LerIni("API_WEB", "servidor", ini, "127.0.0.1:10443");
  // "s" counts as "S"; any other text, such as "1", means off.
  dados.usaHttps = Maiusculas(LerIni("API_WEB", "USA_HTTPS", ini, "N")) == "S";
  auto& estado = EstadoProcesso::Instancia();
  estado.DefinirServidorAPIWeb(dados.servidorAPIWeb);
  estado.DefinirUsaHttps(dados.usaHttps);
  return dados;
}

void SalvarServidor(const DadosServidor& dados) {
  const std::string ini = CaminhoIni();
  const std::string https = dados.usaHttps ? "S" : "N";
  // Every web-API call is this address followed by its path: anything beyond
  // host:port would send the calls, token included, somewhere else.
  if (!EnderecoHostPortaValido(dados.servidorAPIWeb))
    throw EZandrino(MensagemEnderecoAPIWebInvalido(dados.servidorAPIWeb));
  // Checked before the first write, so a refused entry leaves the ini as it was.
  const auto invalidas = EntradasInvalidas(dados.interfaces);
  if (!invalidas.empty())
    throw EZandrino("Servidor/Interfaces: \"" + invalidas.front() + "\" não é um endereço IP.");
  // Must come before the writes below, which replace the old value it compares with.
  if (Maiusculas(LerIni("API_WEB", "USA_HTTPS", ini, "N")) != https)
    TLog::SalvarLogInformacao("Alterado USA_HTTPS das configurações da ZANDRINO");
  GravarIni("SERVIDOR", "PORTA", dados.porta, ini);
  GravarIni("SERVIDOR", "INTERFACES", dados.interfaces, ini);
  GravarIni("API_WEB", "SERVIDOR", dados.servidorAPIWeb, ini);
  GravarIni("API_WEB", "USA_HTTPS", https, ini);
  GarantirChave("CFE", "GERAR_TERMINAL", "N");
  GarantirChave("CFE", "IP_TERMINAL", "");
  GarantirChave("CFE", "PORTA_TERMINAL", "");
  CarregarServidor();
}

bool DeveIniciarAutomaticamente() {
  const std::string ini = CaminhoIni();
  const std::string modelo = LerIni("ECF", "Modelo", ini, "");
  const std::string porta = LerIni("ECF", "PortaCom", ini, "");
  // Without a Modelo key the answer is false; "Nenhum" with no PortaCom gives true.
  return !modelo.empty() && porta != "Procurar";
}

}  // namespace zandrino
