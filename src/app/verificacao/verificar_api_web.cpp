// The web API answers its health check, as every listen requires.
#include "app/verificacao/verificacoes.h"
#include "host/core/estado_processo.h"
#include "host/core/requisicao.h"
#include "host/settings/endereco_servidor.h"
#include "host/settings/settings.h"
#include "host/web_api/conexao_rest.h"

namespace zandrino {
namespace {

constexpr int kLimiteMs = 4000;

}  // namespace

ItensVerificacao VerificarAPIWeb() {
  const std::string ini = CaminhoIni();
  const std::string servidor = LerIni("API_WEB", "servidor", ini, "127.0.0.1:10443");
  if (!EnderecoHostPortaValido(servidor))
    return {Problema("API web", MensagemEnderecoAPIWebInvalido(servidor),
                     "informe em API_WEB/servidor só servidor:porta (por exemplo 127.0.0.1:10443)")};
  auto& estado = EstadoProcesso::Instancia();
  estado.DefinirServidorAPIWeb(servidor);
  estado.DefinirUsaHttps(Maiusculas(LerIni("API_WEB", "USA_HTTPS", ini, "N")) == "S");
  TConexaoREST conexao;
  const std::string endereco = EnderecoAPIWeb("/healthcheckdatabase");
  conexao.ConectaAPI(endereco, "", {}, {}, TTipoRequisicao::Get, kLimiteMs);
  if (conexao.status() == 200) return {Ok("API web", endereco + " respondeu 200")};
  const std::string correcao =
      "confira se a retaguarda está no ar e se API_WEB/servidor e API_WEB/USA_HTTPS apontam para ela; "
      "sem resposta 200 a escuta não começa";
  if (conexao.status() == 0) return {Problema("API web", endereco + " não responde: " + conexao.erro(), correcao)};
  return {Problema("API web", endereco + " respondeu " + std::to_string(conexao.status()), correcao)};
}

}  // namespace zandrino
