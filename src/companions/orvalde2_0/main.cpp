// Orvalde2_0 DOCUMENT USER PASSWORD FOLDER [--portal=ADDRESS]
// PASSWORD "-" reads it from the first line of standard input.
#include <QApplication>
#include <QStyle>

#include "companions/comum/argumentos_companheiro.h"
#include "companions/comum/pagina_salva.h"
#include "companions/janela/janela_companheiro.h"
#include "platform/portal/scripts_portal.h"

namespace {

// The Serasa SiteNet portal.
constexpr const char* kPortalSiteNet = "https://sitenet.serasa.com.br";

}  // namespace

int main(int argc, char** argv) {
  using namespace zandrino;
  return ExecutarCompanheiro(argc, argv, [](const ArgumentosCompanheiro& argumentos) {
    std::string portal = argumentos.portal.empty() ? kPortalSiteNet : argumentos.portal;
    while (!portal.empty() && portal.back() == '/') portal.pop_back();
    ConfiguracaoCompanheiro configuracao;
    configuracao.titulo = "Serasa";
    configuracao.icone = QApplication::style()->standardIcon(QStyle::SP_FileDialogInfoView);
    configuracao.inicio = QUrl(QString::fromStdString(portal + "/Logon/"));
    configuracao.scriptsLogin = ScriptsLoginSiteNet(argumentos.usuario, argumentos.senha);
    const std::string pasta = argumentos.pasta;
    configuracao.salvar = [pasta](const std::string& html) { return GravarConsultaNumerada(pasta, html); };
    return configuracao;
  });
}
