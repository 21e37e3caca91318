#include "bureaus/serasa/consultas_serasa.h"

#include <charconv>
#include <ctime>
#include <optional>

#include "host/settings/settings.h"
#include "platform/base/erro.h"
#include "platform/http_client/cliente_http.h"
#include "platform/soap/cliente_soap.h"

namespace zandrino::serasa {

namespace {

// The integrator's production host; CONSULTA_SERASA/URL names another.
constexpr const char* kBasePadrao = "https://www.soawebservices.com.br";
constexpr long kTimeoutPadraoSegundos = 20;
// Each site of the connectivity check gets this long to answer.
constexpr long kTimeoutConexaoMs = 3000;
constexpr const char* kSitesPadrao = "https://www.google.com,https://www.microsoft.com,https://www.cloudflare.com";

std::string LerSerasa(const char* chave) { return LerIni("CONSULTA_SERASA", chave, CaminhoIni(), ""); }

std::vector<std::string> Separar(const std::string& texto) {
  std::vector<std::string> partes;
  std::size_t inicio = 0;
  while (inicio <= texto.size()) {
    std::size_t fim = texto.find(',', inicio);
    if (fim == std::string::npos) fim = texto.size();
    std::string parte = texto.substr(inicio, fim - inicio);
    const std::size_t a = parte.find_first_not_of(' '), b = parte.find_last_not_of(' ');
    if (a != std::string::npos) partes.push_back(parte.substr(a, b - a + 1));
    inicio = fim + 1;
  }
  return partes;
}

// Whether the internet answers: the sites in turn, stopping at the first
// that answers at all (any HTTP status).
bool InternetAlcancavel(IClienteHttp& cliente, const std::vector<std::string>& sites) {
  for (const std::string& site : sites) {
    PedidoHttp pedido;
    pedido.metodo = "HEAD";
    pedido.url = site;
    pedido.timeoutMs = kTimeoutConexaoMs;
    if (cliente.Executar(pedido).status != 0) return true;
  }
  return false;
}

// The common frame of every product: one call, its result, and on an error
// the connectivity check.
template <class Pedido, class Resposta>
ResultadoConsulta Executar(const char* caminho, const std::string& operacao, const Pedido& pedido) {
  const IntegradorSerasa integrador = LerIntegrador();
  auto cliente = CriarClienteHttp();
  try {
    soap::ServicoSoap servico;
    servico.endereco = integrador.base + caminho;
    servico.espacoNomes = kNamespaceSerasa;
    servico.prefixoAcao = std::string(kNamespaceSerasa) + "/";
    servico.versao = soap::VersaoSoap::Soap12;
    servico.timeoutMs = integrador.timeoutMs;
    const std::string envelope = soap::EnvelopePedido(servico.versao, servico.espacoNomes, operacao, pedido);
    const std::string texto = soap::Postar(*cliente, servico, operacao, envelope);
    soap::DocumentoXml documento = soap::LerXmlSeguro(texto);
    xmlNode* corpo = soap::ConteudoCorpo(documento.get());
    if (!corpo || std::string_view(reinterpret_cast<const char*>(corpo->name)) != operacao + "Response")
      throw EZandrino("Resposta SOAP inválida: o corpo não traz " + operacao + "Response");
    xmlNode* no = soap::Filho(corpo, operacao + "Result");
    if (!no || soap::detalhe::Nulo(no)) return ResultadoSemResposta();
    Resposta resposta{};
    soap::LerObjeto(no, resposta);
    return Resultado(resposta);
  } catch (const std::exception& erro) {
    return ResultadoFalha(erro.what(), InternetAlcancavel(*cliente, integrador.sitesConexao));
  }
}

std::optional<Credenciais> Conta(const std::string& login, const std::string& senha) {
  return Credenciais{login, senha};
}

}  // namespace

IntegradorSerasa LerIntegrador() {
  IntegradorSerasa integrador;
  integrador.base = LerSerasa("URL");
  if (integrador.base.empty()) integrador.base = kBasePadrao;
  while (!integrador.base.empty() && integrador.base.back() == '/') integrador.base.pop_back();
  const std::string timeout = LerSerasa("TIMEOUT");
  long segundos = 0;
  auto [fim, erro] = std::from_chars(timeout.data(), timeout.data() + timeout.size(), segundos);
  if (erro != std::errc() || fim != timeout.data() + timeout.size() || segundos <= 0 || segundos > 600)
    segundos = kTimeoutPadraoSegundos;
  integrador.timeoutMs = segundos * 1000;
  const std::string sites = LerSerasa("TESTECONEXAO");
  integrador.sitesConexao = Separar(sites.empty() ? kSitesPadrao : sites);
  return integrador;
}

ResultadoConsulta ResultadoFalha(const std::string& mensagem, bool internetAlcancavel) {
  ResultadoConsulta resultado;
  resultado.interrompida = true;
  if (internetAlcancavel)
    resultado.avisos.push_back(
        {AvisoOperador::Tipo::Erro, "Erro", "Houve uma problema ao tentar realizar a consulta.\r\n" + mensagem});
  else
    resultado.avisos.push_back(
        {AvisoOperador::Tipo::Atencao, "Atenção", "Impossível prosseguir, verifique sua conexão com a internet."});
  return resultado;
}

ResultadoConsulta TCDC::Consultar(TTipoCDC pTipoCons, const std::string& pLogin, const std::string& pSenha,
                                  const std::string& pDocto) {
  PedidoDocumento pedido;
  pedido.FCredenciais = Conta(pLogin, pSenha);
  pedido.FDocumento = pDocto;
  switch (pTipoCons) {
    case TTipoCDC::tcdcPF_Simplificada:
      return Executar<PedidoDocumento, PessoaFisicaSimplificada>(kCaminhoCDC, "PessoaFisicaSimplificada", pedido);
    case TTipoCDC::tcdcPF_Estendida:
      return Executar<PedidoDocumento, PessoaFisicaEstendida>(kCaminhoCDC, "PessoaFisicaEstendida", pedido);
    case TTipoCDC::tcdcPF_NFe:
      return Executar<PedidoDocumento, PessoaFisicaNFe>(kCaminhoCDC, "PessoaFisicaNFe", pedido);
    case TTipoCDC::tcdcPJ_NFE:
      return Executar<PedidoDocumento, PessoaJuridicaNFe>(kCaminhoCDC, "PessoaJuridicaNFe", pedido);
  }
  throw EZandrino("Tipo de consulta CDC desconhecido");
}

ResultadoConsulta TPefin::Consultar(const std::string& pLogin, const std::string& pSenha, const std::string& pDocto) {
  PedidoDocumento pedido;
  pedido.FCredenciais = Conta(pLogin, pSenha);
  pedido.FDocumento = pDocto;
  return Executar<PedidoDocumento, Pefin>(kCaminhoPefin, "Pefin", pedido);
}

ResultadoConsulta TCredNet::Consultar(const std::string& pLogin, const std::string& pSenha, const std::string& pDocto,
                                      const std::string& pEstado) {
  PedidoCredNet pedido;
  pedido.FCredenciais = Conta(pLogin, pSenha);
  pedido.FDocumento = pDocto;
  pedido.FEstado = pEstado;
  return Executar<PedidoCredNet, CredNet>(kCaminhoCredNet, "CredNet", pedido);
}

ResultadoConsulta TAdministracao::Consultar(TTipoAdm pTipoCons, const std::string& pLogin, const std::string& pSenha) {
  if (pTipoCons == TTipoAdm::taSaldo) {
    PedidoSaldo pedido;
    pedido.FCredenciais = Conta(pLogin, pSenha);
    return Executar<PedidoSaldo, Saldo>(kCaminhoAdministracao, "Saldo", pedido);
  }
  // This month's statement: month and year as plain decimals ("1" for January).
  const std::time_t agora = std::time(nullptr);
  std::tm local{};
  localtime_r(&agora, &local);
  PedidoExtrato pedido;
  pedido.FCredenciais = Conta(pLogin, pSenha);
  pedido.FMes = std::to_string(local.tm_mon + 1);
  pedido.FAno = std::to_string(local.tm_year + 1900);
  return Executar<PedidoExtrato, Extrato>(kCaminhoAdministracao, "Extrato", pedido);
}

}  // namespace zandrino::serasa
