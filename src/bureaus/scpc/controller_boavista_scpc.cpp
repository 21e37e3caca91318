#include "bureaus/scpc/controller_boavista_scpc.h"

#include <charconv>

#include "bureaus/scpc/relatorio_scpc.h"
#include "host/settings/settings.h"
#include "platform/base/erro.h"
#include "platform/soap/cliente_soap.h"

namespace zandrino {

namespace {

// The provider's namespace: the services are ASMX services published under
// the default namespace; BOAVISTA_CDL/NAMESPACE names another when a
// provider's description says so.
constexpr const char* kNamespacePadrao = "http://tempuri.org/";
// Whole-call limit of every bureau call, seconds, when BOAVISTA_CDL/TIMEOUT
// does not give one: a bureau that is down must answer the page in seconds.
constexpr long kTimeoutPadraoSegundos = 20;

int32_t CodigoOuZero(const std::string& texto) {
  int32_t valor = 0;
  auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), valor);
  return erro == std::errc() && fim == texto.data() + texto.size() ? valor : 0;
}

std::string LerCdl(const char* chave) { return LerIni("BOAVISTA_CDL", chave, CaminhoIni(), ""); }

long TimeoutMs() {
  const int32_t segundos = CodigoOuZero(LerCdl("TIMEOUT"));
  return (segundos > 0 && segundos <= 600 ? segundos : kTimeoutPadraoSegundos) * 1000L;
}

// Where the call goes: the address given, else the one in the service description.
soap::ServicoSoap Servico(const std::string& wsdl, const std::string& url, soap::VersaoSoap versao,
                          IClienteHttp& cliente) {
  soap::ServicoSoap servico;
  servico.versao = versao;
  servico.timeoutMs = TimeoutMs();
  const std::string ns = LerCdl("NAMESPACE");
  servico.espacoNomes = ns.empty() ? kNamespacePadrao : ns;
  servico.endereco = url;
  if (servico.endereco.empty() && !wsdl.empty()) {
    const soap::DescricaoServico descricao = soap::LerDescricaoServico(cliente, wsdl, servico.timeoutMs);
    servico.endereco = descricao.endereco;
    if (ns.empty() && !descricao.espacoNomes.empty()) servico.espacoNomes = descricao.espacoNomes;
  }
  return servico;
}

}  // namespace

int64_t DocumentoCDL(const std::string& texto) {
  std::string digitos;
  for (char c : texto)
    if (c != '/' && c != '.' && c != '-') digitos += c;
  int64_t valor = 0;
  auto [fim, erro] = std::from_chars(digitos.data(), digitos.data() + digitos.size(), valor);
  if (digitos.empty() || erro != std::errc() || fim != digitos.data() + digitos.size() || valor < 0)
    throw EZandrino("CPF/CNPJ inválido: " + texto);
  return valor;
}

ConsultarSCPC PedidoConsultaSCPC(const std::string& codigoCdl, const std::string& codigoAssociado,
                                 const std::string& codigoFilial, const std::string& senha,
                                 const std::string& usuario, int64_t documento) {
  ConsultarSCPC pedido;
  pedido.FCodigoCDL = codigoCdl;
  pedido.FCodigoAssociado = CodigoOuZero(codigoAssociado);
  pedido.FCodigoFilial = CodigoOuZero(codigoFilial);
  pedido.FSenha = senha;
  pedido.FUsuario = usuario;
  pedido.FOcorrencia = 3;
  pedido.FOperacao = 2;
  pedido.FDocumento = documento;
  pedido.FTipoDocumento = 1;  // the service takes 1 for a CPF and for a CNPJ alike
  pedido.FFlagConsultaCreditoNacional = true;
  pedido.FFlagConsultaChequeNacional = true;
  pedido.FFlagConsultaBanrisul = true;
  return pedido;
}

std::string TControllerBoaVistaSCPC::ConsultaBoaVistaSCPC(const std::string& pCNPJ) {
  const std::string senha = LerCdl("SENHA");
  const std::string usuario = LerCdl("USUARIO");
  const std::string codigoCdl = LerCdl("CODIGOCDL");
  const std::string filial = LerCdl("CODIGOFILIAL");
  const std::string associado = LerCdl("CODIGOASSOCIADO");
  const std::string wsdl = LerCdl("WSDLCONSULTA");
  const std::string url = LerCdl("URLCONSULTA");
  auto cliente = CriarClienteHttp();
  const soap::ServicoSoap servico = Servico(wsdl, url, soap::VersaoSoap::Soap11, *cliente);
  const ConsultarSCPC pedido = PedidoConsultaSCPC(codigoCdl, associado, filial, senha, usuario, DocumentoCDL(pCNPJ));
  const Resposta2 resposta = soap::Chamar<ConsultarSCPC, Resposta2>(*cliente, servico, "ConsultarSCPC", pedido);
  return RelatorioSCPC(resposta);
}

}  // namespace zandrino
