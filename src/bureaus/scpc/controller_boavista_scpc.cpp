#include "bureaus/scpc/controller_boavista_scpc.h"

#include <charconv>
#include <cstdio>
#include <filesystem>

#include "bureaus/scpc/relatorio_scpc.h"
#include "host/core/programa.h"
#include "host/log/log.h"
#include "host/settings/settings.h"
#include "platform/base/arquivo_atomico.h"
#include "platform/base/data_local.h"
#include "platform/base/erro.h"
#include "platform/soap/cliente_soap.h"

namespace zandrino::scpc {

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

// The system's short date (DD/MM/YYYY) of a date read from the page as UTC.
std::string DataCurta(const TDataHora& data) {
  const TPartesDataHora p = data.Partes();
  char texto[16];
  std::snprintf(texto, sizeof texto, "%02d/%02d/%04d", p.Dia % 100, p.Mes % 100, p.Ano % 10000);
  return texto;
}

// Month first (MM/DD/YYYY): the form the maintenance service takes for
// DataCadastro of a legal-entity record.
std::string DataMesPrimeiro(const TDataHora& data) {
  const TPartesDataHora p = data.Partes();
  char texto[16];
  std::snprintf(texto, sizeof texto, "%02d/%02d/%04d", p.Mes % 100, p.Dia % 100, p.Ano % 10000);
  return texto;
}

void PreencherManutencao(ParametrosManutencao& p, const TBoaVistaSCPC& dados, const TIniBoaVistaSCPC& ini) {
  p.FcodigoCDL = ini.FbvcdlCodigoCdl;
  p.FcodigoAssociado = CodigoOuZero(ini.FbvcdlCodigoAssociado);
  p.FcodigoFilial = CodigoOuZero(ini.FbvcdlCodigoFilial);
  p.Fsenha = ini.FbvcdlSenha;
  p.Fusuario = ini.FbvcdlUsuario;
  p.Foperacao = 3;
  p.Fdocumento = DocumentoCDL(dados.Fcnpj);
}

std::string NumeroDuplicata(const TBoaVistaSCPC& dados) {
  return dados.Fnum_docto.empty() ? dados.Fnumero : dados.Fnum_docto;
}

// One message file under LogsSerasa/<pasta>; a failure to write is logged
// and never stops the removal.
void GravarMensagem(const char* pasta, const char* prefixo, const std::string& mensagem) {
  try {
    const std::string destino = PastaPrograma() + "LogsSerasa/" + pasta + "/";
    std::filesystem::create_directories(destino);
    AnexarLinha(destino + prefixo + AgoraFormatado("%d-%m-%Y %H.%M.%S") + ".txt", mensagem);
  } catch (const std::exception& erro) {
    TLog::SalvarLog(erro);
  }
}

}  // namespace

std::string SemSenha(std::string mensagem) {
  const std::string abre = "<senha>", fecha = "</senha>";
  for (std::size_t inicio = mensagem.find(abre); inicio != std::string::npos;
       inicio = mensagem.find(abre, inicio + abre.size())) {
    const std::size_t fim = mensagem.find(fecha, inicio);
    if (fim == std::string::npos) break;
    mensagem.replace(inicio + abre.size(), fim - inicio - abre.size(), "******");
  }
  return mensagem;
}

ManutencaoRegistroCreditoSCPC PedidoRemocaoCredito(const TBoaVistaSCPC& dados, const TIniBoaVistaSCPC& ini,
                                                   const std::string& hoje) {
  ManutencaoRegistroCreditoSCPC pedido;
  PreencherManutencao(pedido, dados, ini);
  pedido.Focorrencia = 2;
  pedido.FtipoDocumento = 1;
  RegistroCredito& r = pedido.FregistroCredito.emplace();
  r.FFlagCompradorFiador = "C";
  r.FDataInclusao = hoje;
  r.FNumeroDocumento = NumeroDuplicata(dados);
  r.FDataCadastro = DataCurta(dados.Fdt_emissao);
  r.FDataAtraso = DataCurta(dados.Fdt_vencto_ajustada);
  r.FValorDivida.texto = dados.Fvalor_duplicata;
  r.FDataCompra = DataCurta(dados.Fdt_emissao);
  return pedido;
}

ManutencaoRegistroJuridicoSCPC PedidoRemocaoJuridico(const TBoaVistaSCPC& dados, const TIniBoaVistaSCPC& ini,
                                                     const std::string& hoje) {
  ManutencaoRegistroJuridicoSCPC pedido;
  PreencherManutencao(pedido, dados, ini);
  pedido.Focorrencia = 9;
  pedido.FtipoDocumento = 2;
  RegistroJuridico& r = pedido.FregistroJuridico.emplace();
  r.FTipoDocumento = CodigoNome{15, ""};
  r.FDataCadastro = DataMesPrimeiro(dados.Fdt_emissao_ajustada);
  r.FDataInclusao = hoje;
  r.FDataCompra = DataCurta(dados.Fdt_emissao);
  r.FDataVencimento = DataCurta(dados.Fdt_vencto_ajustada);
  r.FValorDivida.texto = dados.Fvalor_duplicata;
  r.FNumeroDocumento = NumeroDuplicata(dados);
  r.FPossuiProtesto = SimNaoEnum::Nao;
  return pedido;
}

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

std::string TControllerBoaVistaSCPC::RemoveClienteSPC(const TBoaVistaSCPC& BoaVistaSCPC,
                                                      const TIniBoaVistaSCPC& pIniBoaVistaSCPC) {
  auto cliente = CriarClienteHttp();
  soap::ServicoSoap servico =
      Servico(pIniBoaVistaSCPC.FbvcdlWsdl, pIniBoaVistaSCPC.FbvcdlUrl, soap::VersaoSoap::Soap12, *cliente);
  servico.aoEnviar = [](const std::string& m) { GravarMensagem("Envio", "Arquivo Envio ", SemSenha(m)); };
  servico.aoReceber = [](const std::string& m) { GravarMensagem("Retorno", "Arquivo Retorno ", m); };
  const std::string hoje = AgoraFormatado("%d/%m/%Y");
  Resposta2 resposta;
  if (BoaVistaSCPC.Ftipo == "1") {
    resposta = soap::Chamar<ManutencaoRegistroCreditoSCPC, Resposta2>(
        *cliente, servico, "ManutencaoRegistroCreditoSCPC", PedidoRemocaoCredito(BoaVistaSCPC, pIniBoaVistaSCPC, hoje));
  } else {
    resposta = soap::Chamar<ManutencaoRegistroJuridicoSCPC, Resposta2>(
        *cliente, servico, "ManutencaoRegistroJuridicoSCPC", PedidoRemocaoJuridico(BoaVistaSCPC, pIniBoaVistaSCPC, hoje));
  }
  if (resposta.FMensagens.empty())
    throw EZandrino("O serviço de manutenção do SCPC não confirmou a remoção (resposta sem mensagens)");
  const std::string& descricao = resposta.FMensagens.front().FDescricaoMensagem;
  if (descricao != "MANUTENCAO REALIZADA COM SUCESSO") throw EZandrino(descricao);
  TCliente clienteSpc;
  clienteSpc.Fregistro_spc = "N";
  clienteSpc.Fcolocado_spc = "N";
  clienteSpc.Fdt_saida_spc = hoje;
  clienteSpc.Fcodcli = BoaVistaSCPC.Fcodcli;
  return ParaTextoJson(clienteSpc);
}

}  // namespace zandrino::scpc
