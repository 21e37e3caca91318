#include "bureaus/navegador/controllers_navegador.h"

#include <filesystem>
#include <regex>

#include "bureaus/navegador/consulta_boavista_xml.h"
#include "bureaus/navegador/pagina_boavista.h"
#include "bureaus/navegador/pasta_anexos.h"
#include "bureaus/navegador/programas_consulta.h"
#include "bureaus/navegador/relatorio_dossie.h"
#include "bureaus/navegador/servicos_consulta.h"
#include "host/core/programa.h"
#include "host/operator/operador.h"
#include "host/settings/settings.h"
#include "platform/base/arquivo_atomico.h"

namespace zandrino {
namespace {

constexpr const char* kPortalACP = "https://www.acpnet.com.br";
constexpr const char* kPortalBoaVista = "https://www.boavistaservicos.com.br";
constexpr const char* kPortalSiteNet = "https://sitenet.serasa.com.br";
constexpr const char* kDefinicaoBoaVista = "https://www.bvsnet.com.br";
constexpr const char* kServicoBoaVistaXml = "https://consultas.bvsnet.com.br";
constexpr const char* kSitioReceita = "https://www.gov.br/receitafederal";
constexpr const char* kServicoDossieTotal = "https://www.dossietotal.com.br";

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

// The company XML query: the window asks the service on "Consultar"; a
// confirmed answer is handed over through the program folder and must be
// XML, and nothing of it is kept.
void ConsultaBoaVistaXmlNaJanela(const std::string& cnpj) {
  AmbienteBoaVistaXml ambiente;
  ambiente.servico = EnderecoPortal("BOAVISTA_XML", kServicoBoaVistaXml);
  ambiente.sitioTesteProxy = EnderecoPortal("RECEITA", kSitioReceita);
  ambiente.pastaTemporaria = std::filesystem::temp_directory_path().string();
  ambiente.pastaPrograma = PastaPrograma();
  auto consulta = std::make_shared<ConsultaBoaVistaXml>(cnpj, ambiente);
  PedidoJanelaConsulta pedido;
  pedido.janela = JanelaConsulta::BoaVistaXml;
  pedido.documento = cnpj;
  pedido.consultar = [consulta](const OpcoesConsulta& opcoes) { return consulta->Consultar(opcoes); };
  ResultadoJanelaConsulta resultado;
  try {
    resultado = Operador().AbrirJanelaConsulta(pedido);
  } catch (...) {
    consulta->Desistir();
    throw;
  }
  if (!resultado.confirmada) {
    consulta->Desistir();
    return;
  }
  consulta->Confirmar();
  ProcessarRespostaConfirmadaBoaVista(ambiente.pastaPrograma);
}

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
  ValidarDocumentoConsulta(consulta.FCnpj);
  const std::string usuario = Ler("BOAVISTA_ACP", "USUARIO");
  ValidarArgumentoConsulta(usuario, "O usuário do portal");
  const std::string pasta = MontarPastaAnexos(PastaPrograma(), consulta.FNumero);
  IniciarCompanheiro(pardelo, consulta.FCnpj, usuario, Ler("BOAVISTA_ACP", "SENHA"), pasta,
                     PortalConfigurado("BOAVISTA_ACP"));
}

void TControllerBoaVista::ConsultaBoaVista(const TBoaVista& consulta) {
  if (consulta.FParametro == "S") {
    ConsultaBoaVistaXmlNaJanela(consulta.FCnpj);
    return;
  }
  const std::string tarsilo = LocalizarProgramaConsulta(kTarsilo);
  if (!tarsilo.empty()) {
    // Tarsilo is an outside program whose command line carries the password;
    // it is started as it expects.
    ValidarDocumentoConsulta(consulta.FCnpj);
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
  GravarArquivoAtomico(pasta + "/Consulta_BoaVista.html",
                       PaginaSalvaBoaVista(resultado.texto, resultado.quadros,
                                           EnderecoPortal("BOAVISTA_DEFINICAO", kDefinicaoBoaVista),
                                           EnderecoPortal("BOAVISTA", kPortalBoaVista)));
}

void TControllerSiteNet::OrvaldeSitenet(const TSiteNet& consulta) {
  const std::string orvalde2 = LocalizarProgramaConsulta(kOrvalde2_0);
  if (!orvalde2.empty()) {
    ValidarDocumentoConsulta(consulta.FCnpj);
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
    ValidarDocumentoConsulta(consulta.FCnpj);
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
  PedidoConnect conta;
  conta.url = pedido.endereco;
  conta.login = Ler("CONSULTACONNECT", "LOGIN");
  conta.password = Ler("CONSULTACONNECT", "PASSWORD");
  conta.idClient = Ler("CONSULTACONNECT", "IDCLIENT");
  const std::string chaves[] = {Ler("CONSULTACONNECT", "KEY_RELATO"), Ler("CONSULTACONNECT", "KEY_CRED_PEFIN"),
                                Ler("CONSULTACONNECT", "KEY_CRED_LIGHT"), Ler("CONSULTACONNECT", "KEY_CONCENTRE")};
  conta.documento = consulta.FCnpj;
  pedido.consultar = [conta, chaves](const OpcoesConsulta& opcoes) {
    if (conta.documento.empty()) throw EAvisoConsulta("Atenção", "Documento não informado, impossível continuar.");
    PedidoConnect dados = conta;
    const int tipo = opcoes.tipo >= 0 && opcoes.tipo < 4 ? opcoes.tipo : 0;
    dados.tipo = static_cast<TipoConnect>(tipo);
    dados.apiKey = chaves[tipo];
    try {
      return ConsultarConnect(*CriarClienteHttp(), dados);
    } catch (const std::exception& erro) {
      throw EAvisoConsulta("Atenção", std::string("Erro ao executar consulta.\r\n") + erro.what());
    }
  };
  const ResultadoJanelaConsulta resultado = Operador().AbrirJanelaConsulta(pedido);
  if (!resultado.confirmada) return;
  const std::string pasta = MontarPastaAnexos(PastaCaminho(), consulta.FNumero);
  GravarArquivoAtomico(pasta + "/Consulta_Connect.html", resultado.texto);
}

std::string TControllerDossieTotal::ConsultaDossieTotal(const TDossieTotal& consulta) {
  PedidoJanelaConsulta pedido;
  pedido.janela = JanelaConsulta::DossieTotal;
  pedido.documento = consulta.FCnpj;
  const std::string credencial = Ler("DOSSIETOTAL", "CREDENCIAL");
  const std::string endereco = EnderecoPortal("DOSSIETOTAL", kServicoDossieTotal);
  const std::string cnpj = consulta.FCnpj;
  pedido.consultar = [credencial, endereco, cnpj](const OpcoesConsulta& opcoes) {
    try {
      return RelatorioDossieTotal(ConsultarDossieTotal(*CriarClienteHttp(), endereco, credencial, cnpj, opcoes.teste));
    } catch (const std::exception& erro) {
      throw EAvisoConsulta("Atenção", std::string("Erro ao executar consulta.\r\n") + erro.what());
    }
  };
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
