// The TEF manager and its exchange folders.
#include "app/verificacao/apoio_verificacao.h"
#include "app/verificacao/verificacoes.h"
#include "host/core/requisicao.h"
#include "host/settings/settings.h"
#include "platform/tef/componente_tef.h"
#include "tef/controller_tef.h"

namespace zandrino {
namespace {

// The manager reads requests from one folder and writes answers to the
// other; we do the opposite, so both must be readable and writable.
ItemVerificacao Pasta(const std::string& pasta, const std::string& chave) {
  if (auto problema = ProblemaPasta(pasta); !problema.empty())
    return Problema("TEF", problema + " (" + chave + ")",
                    "instale e inicie o gerenciador TEF, ou corrija " + chave +
                        "; a pasta deve ser gravável pelo usuário " + UsuarioAtual());
  return Ok("TEF", chave + " " + pasta);
}

}  // namespace

ItensVerificacao VerificarTEF() {
  const std::string gerenciador = LerIni("TEF", "TEF", CaminhoIni(), "");
  if (gerenciador.empty() || gerenciador == "Nenhum") return {Ok("TEF", "nenhum gerenciador configurado")};
  auto conhecido = GerenciadorPorNome("GP" + Maiusculas(gerenciador));
  if (!conhecido)
    return {Problema("TEF", "gerenciador \"" + gerenciador + "\" desconhecido (TEF/TEF)",
                     "escolha na aba TEF: Nenhum, TefDial ou PayGo")};
  return {Pasta(PastaRequisicaoTEF(), "TEF/TefReq"), Pasta(PastaRespostaTEF(), "TEF/TefResp")};
}

}  // namespace zandrino
