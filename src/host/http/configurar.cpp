#include "host/http/configurar.h"

#include "host/core/estado_processo.h"
#include "host/core/programa.h"
#include "host/http/middlewares.h"
#include "host/log/mascara_segredos.h"
#include "host/settings/settings.h"
#include "platform/base/arquivo_atomico.h"

namespace zandrino {

int LerPortaServidor() {
  const std::string texto = LerIni("Servidor", "porta", CaminhoIni(), "");
  try {
    size_t usados = 0;
    int porta = std::stoi(texto, &usados);
    if (usados == texto.size() && porta >= 0 && porta <= 65535) return porta;
  } catch (...) {
  }
  return 211;
}

std::shared_ptr<LogAcesso> Configurar(ServidorHttp& servidor) {
  auto& cadeia = servidor.Cadeia();
  cadeia.UsePortaria(PortariaCrossOrigin());
  cadeia.UsePortaria(PortariaAutenticacaoBasica());
  cadeia.Use(MiddlewareCrossOrigin());
  cadeia.Use(MiddlewareAutenticacaoBasica());
  EstadoProcesso::Instancia().DefinirPortaServidor(LerPortaServidor());
  const std::string pastaLog = PastaPrograma() + "log_" + NomePrograma() + "/";
  CriarPasta(pastaLog);
  // Field names the shop declares secret besides the built-in ones (for
  // example "signAc"), separated by commas or semicolons.
  std::vector<std::string> secretos;
  std::string nome;
  for (char c : LerIni("LOG", "CamposSecretos", CaminhoIni(), "") + ",") {
    if (c == ',' || c == ';') {
      secretos.push_back(nome);
      nome.clear();
    } else {
      nome += c;
    }
  }
  DefinirNomesSecretosAdicionais(secretos);
  auto log = std::make_shared<LogAcesso>(pastaLog);
  cadeia.Use(MiddlewareLogAcesso(log));
  cadeia.Use(MiddlewareErros());
  cadeia.Use(MiddlewareChavesConsulta());
  cadeia.Use(MiddlewareCompressao());
  cadeia.Use(MiddlewareJson("UTF-8"));
  cadeia.Use(MiddlewareGetCondicional());
  return log;
}

}  // namespace zandrino
