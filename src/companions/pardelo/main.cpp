// Pardelo DOCUMENT USER PASSWORD FOLDER [--portal=ADDRESS]
// PASSWORD "-" reads it from the first line of standard input.
#include <QStyle>

#include "companions/comum/argumentos_companheiro.h"
#include "companions/comum/pagina_salva.h"
#include "companions/janela/janela_companheiro.h"
#include "platform/portal/scripts_portal.h"

namespace {

// The SCPC associates' portal of the Boa Vista ACP.
constexpr const char* kPortalACP = "https://www.acpnet.com.br";

}  // namespace

int main(int argc, char** argv) {
  using namespace zandrino;
  return ExecutarCompanheiro(argc, argv, [](const ArgumentosCompanheiro& argumentos) {
    std::string portal = argumentos.portal.empty() ? kPortalACP : argumentos.portal;
    while (!portal.empty() && portal.back() == '/') portal.pop_back();
    const std::string raiz = portal + "/";
    ConfiguracaoCompanheiro configuracao;
    configuracao.titulo = "Boa Vista ACP";
    configuracao.inicio = QUrl(QString::fromStdString(raiz));
    configuracao.scriptsPrimeiraPagina = ScriptsPrimeiraPaginaACP(raiz);
    configuracao.scriptsLogin = ScriptsLoginACP(argumentos.usuario, argumentos.senha);
    const std::string pasta = argumentos.pasta;
    configuracao.salvar = [pasta](const std::string& html) { return GravarPaginaUnica(pasta, html); };
    return configuracao;
  });
}
