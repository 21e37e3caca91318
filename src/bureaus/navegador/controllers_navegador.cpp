#include "bureaus/navegador/controllers_navegador.h"

#include <regex>

#include "bureaus/navegador/pasta_anexos.h"
#include "bureaus/navegador/programas_consulta.h"
#include "host/operator/operador.h"
#include "host/settings/settings.h"
#include "platform/base/arquivo_atomico.h"

namespace zandrino {
namespace {

constexpr const char* kPortalACP = "https://www.acpnet.com.br";
constexpr const char* kPortalBoaVista = "https://www.boavistaservicos.com.br";
constexpr const char* kPortalSiteNet = "https://sitenet.serasa.com.br";

std::string Ler(const std::string& secao, const std::string& chave) { return LerIni(secao, chave, CaminhoIni(), ""); }

// The shop's base for attachment folders, with a trailing separator.
std::string PastaCaminho() {
  std::string pasta = Ler("Caminho", "path");
  if (!pasta.empty() && pasta.back() != '/' && pasta.back() != '\\') pasta += '/';
  return pasta;
}

std::string SemBarraFinal(std::string endereco) {
  while (!endereco.empty() && endereco.back() == '/') endereco.pop_back();
  return endereco;
}

// A setting the shop left empty gives no --portal, so the companion keeps its own default.
std::string PortalConfigurado(const std::string& chave) { return SemBarraFinal(Ler("PORTAIS", chave)); }

}  // namespace

std::string EnderecoPortal(const std::string& chave, const std::string& padrao) {
  const std::string configurado = PortalConfigurado(chave);
  return configurado.empty() ? padrao : configurado;
}

void TControllerBoaVistaACP::ConsultaBoaVistaACP(const TBoaVistaACP& consulta) {
  const std::string pardelo = LocalizarProgramaConsulta(kPardelo);
  if (pardelo.empty()) {
    Operador().Informar("Atenção", "Consulta não configurada.");
    return;
  }
  ValidarArgumentoConsulta(consulta.FCnpj, "O documento");
  const std::string usuario = Ler("BOAVISTA_ACP", "USUARIO");
  ValidarArgumentoConsulta(usuario, "O usuário do portal");
  const std::string pasta = MontarPastaAnexos(PastaPrograma(), consulta.FNumero);
  IniciarCompanheiro(pardelo, consulta.FCnpj, usuario, Ler("BOAVISTA_ACP", "SENHA"), pasta,
                     PortalConfigurado("BOAVISTA_ACP"));
}

void TControllerBoaVista::ConsultaBoaVista(const TBoaVista& consulta) {
  if (consulta.FParametro == "S") {
    PedidoJanelaConsulta pedido;
    pedido.janela = JanelaConsulta::BoaVistaXml;
    pedido.documento = consulta.FCnpj;
    Operador().AbrirJanelaConsulta(pedido);
    return;
  }
  const std::string tarsilo = LocalizarProgramaConsulta(kTarsilo);
  if (!tarsilo.empty()) {
    // Tarsilo is an outside program whose command line carries the password;
    // it is started as it expects.
    ValidarArgumentoConsulta(consulta.FCnpj, "O documento");
    const std::string usuario = Ler("INTEGRACAOBOAVISTA", "USUARIO");
    const std::string senha = Ler("INTEGRACAOBOAVISTA", "SENHA");
    ValidarArgumentoConsulta(usuario, "O usuário do portal");
    ValidarArgumentoConsulta(senha, "A senha do portal");
    const std::string pasta = MontarPastaAnexos(PastaCaminho(), consulta.FNumero);
    IniciarProgramaExterno(tarsilo, {consulta.FCnpj, usuario, senha, pasta},
                           {"O documento", "O usuário do portal", "A senha do portal", "A pasta de anexos"});
    return;
  }
  PedidoJanelaConsulta pedido;
  pedido.janela = JanelaConsulta::BoaVista;
  pedido.documento = consulta.FCnpj;
  pedido.usuario = Ler("INTEGRACAOBOAVISTA", "USUARIO");
  pedido.senha = Ler("INTEGRACAOBOAVISTA", "SENHA");
  pedido.endereco = EnderecoPortal("BOAVISTA", kPortalBoaVista) + "/transacional/login.php";
  const ResultadoJanelaConsulta resultado = Operador().AbrirJanelaConsulta(pedido);
  if (!resultado.confirmada) return;
  const std::string pasta = MontarPastaAnexos(PastaCaminho(), consulta.FNumero);
  GravarArquivoAtomico(pasta + "/Consulta_BoaVista.html", resultado.texto);
}

void TControllerSiteNet::OrvaldeSitenet(const TSiteNet& consulta) {
  const std::string orvalde2 = LocalizarProgramaConsulta(kOrvalde2_0);
  if (!orvalde2.empty()) {
    ValidarArgumentoConsulta(consulta.FCnpj, "O documento");
    std::string usuario = Ler("INTEGRACAOSITENET" + FEmpresa, "USUARIO");
    std::string senha = Ler("INTEGRACAOSITENET" + FEmpresa, "SENHA");
    if (usuario.empty()) {
      usuario = Ler("INTEGRACAOSITENET", "USUARIO");
      senha = Ler("INTEGRACAOSITENET", "SENHA");
    }
    ValidarArgumentoConsulta(usuario, "O usuário do portal");
    const std::string pasta = MontarPastaAnexos(PastaPrograma(), consulta.FNumero);
    IniciarCompanheiro(orvalde2, consulta.FCnpj, usuario, senha, pasta, PortalConfigurado("SITENET"));
    return;
  }
  const std::string orvalde = LocalizarProgramaConsulta(kOrvalde);
  if (!orvalde.empty()) {
    const std::string empresa = consulta.FEmpresaDao.Femp_pat.empty() ? FEmpresa : consulta.FEmpresaDao.Femp_pat;
    IniciarProgramaExterno(orvalde, {consulta.FCnpj, empresa, consulta.FNumero},
                           {"O documento", "O código da empresa", "O número da entidade"});
    return;
  }
  PedidoJanelaConsulta pedido;
  pedido.janela = JanelaConsulta::SiteNet;
  pedido.documento = consulta.FCnpj;
  // The window's own settings section, named literally as the shops have it.
  pedido.usuario = Ler("INTEGRACAOSITENETEMP_PAT_PARAMETRO", "USUARIO");
  pedido.senha = Ler("INTEGRACAOSITENETEMP_PAT_PARAMETRO", "SENHA");
  if (pedido.usuario.empty()) {
    pedido.usuario = Ler("INTEGRACAOSITENET", "USUARIO");
    pedido.senha = Ler("INTEGRACAOSITENET", "SENHA");
  }
  const std::string portal = EnderecoPortal("SITENET", kPortalSiteNet);
  pedido.endereco = portal + "/Logon/";
  const ResultadoJanelaConsulta resultado = Operador().AbrirJanelaConsulta(pedido);
  if (!resultado.confirmada) return;
  const std::string pasta = MontarPastaAnexos(PastaPrograma(), consulta.FNumero);
  GravarArquivoAtomico(pasta + "/Consulta_Serasa.html", AbsolutizarReferenciasSiteNet(resultado.texto, portal));
}

void TControllerConnect::ConsultaConnect(const TConnect& consulta) {
  PedidoJanelaConsulta pedido;
  pedido.janela = JanelaConsulta::Connect;
  pedido.documento = consulta.FCnpj;
  pedido.endereco = Ler("CONSULTACONNECT", "URL");
  const ResultadoJanelaConsulta resultado = Operador().AbrirJanelaConsulta(pedido);
  if (!resultado.confirmada) return;
  const std::string pasta = MontarPastaAnexos(PastaCaminho(), consulta.FNumero);
  GravarArquivoAtomico(pasta + "/Consulta_Connect.html", resultado.texto);
}

std::string TControllerDossieTotal::ConsultaDossieTotal(const TDossieTotal& consulta) {
  PedidoJanelaConsulta pedido;
  pedido.janela = JanelaConsulta::DossieTotal;
  pedido.documento = consulta.FCnpj;
  pedido.senha = Ler("DOSSIETOTAL", "CREDENCIAL");
  const ResultadoJanelaConsulta resultado = Operador().AbrirJanelaConsulta(pedido);
  return resultado.confirmada ? resultado.texto : std::string();
}

std::string AbsolutizarReferenciasSiteNet(const std::string& html, const std::string& portal) {
  static const std::regex kCss("(href=\")css/", std::regex::icase);
  static const std::regex kImagens("(src=\")images/", std::regex::icase);
  std::string texto = std::regex_replace(html, kCss, "$1" + portal + "/experian-relato/css/");
  return std::regex_replace(texto, kImagens, "$1" + portal + "/experian-relato/images/");
}

}  // namespace zandrino
