// The Serasa integrator as bureau-sim plays it. Account: any e-mail with the
// password "segredo-serasa". Documents: 00000000000 not found (Status false),
// 11111111111 a SOAP Fault, 22222222222 slow (5 s), 33333333333 an answer that
// is not XML, 44444444444 the usual answer with unknown extra elements,
// 55555555555 an answer without its result; any other: records found.
#include <chrono>
#include <string>
#include <thread>

#include "bureaus/serasa/consultas_serasa.h"
#include "bureaus/serasa/tipos_serasa.h"
#include "platform/soap/cliente_soap.h"
#include "simuladores.h"

namespace bureau_sim {
namespace {

using namespace zandrino;
using namespace zandrino::serasa;

constexpr const char* kSenha = "segredo-serasa";
constexpr const char* kTipo = "application/soap+xml; charset=utf-8";

Endereco2 UmEndereco(int n) {
  Endereco2 e;
  e.FTipo = n == 1 ? TiposEnderecos2::Residencial : TiposEnderecos2::Comercial;
  e.FLogradouro = n == 1 ? "RUA DAS FLORES" : "AV PAULISTA";
  e.FNumero = n == 1 ? "120" : "1000";
  e.FBairro = n == 1 ? "CENTRO" : "BELA VISTA";
  e.FCidade = n == 1 ? "CAMPINAS" : "SAO PAULO";
  e.FEstado = "SP";
  e.FCEP = n == 1 ? "13010000" : "01310100";
  e.FDataAtualizacao = n == 1 ? "2023-05-10T14:30:00" : "0001-01-01T00:00:00";
  e.FCodigoIBGE = n == 1 ? 3509502 : 3550308;
  return e;
}

Pefin UmPefin(const std::string& documento) {
  Pefin r;
  r.FDocumento = documento;
  r.FNome = "MARIA DA SILVA";
  r.FSituacaoDocumento = "REGULAR";
  r.FNomeMae = "ANA DA SILVA";
  r.FDataNascimento = "00/00/0000";
  r.FTotalOcorrencias = "2";
  AlertaDocumentos a;
  a.FMensagem = "DOCUMENTO ROUBADO";
  a.FDDD1 = "11";
  a.FFone1 = "33334444";
  r.FAlertaDocumentos.push_back(a);
  PendenciasFinanceiras p;
  p.FDataOcorrencia = "15/03/2024";
  p.FModalidade = "FINANCIAMENTO";
  p.FAvalista = "N";
  p.FValor = "1500.75";
  p.FContrato = "CT123";
  p.FOrigem = "BANCO XYZ";
  p.FSigla = "BX";
  r.FPendenciasFinanceiras.push_back(p);
  PendenciasBacen b;
  b.FTotalChequesSemFundo = 3;
  b.FDataOcorrenciaAntiga = "01/01/2023";
  b.FDataOcorrenciaRecente = "01/02/2024";
  b.FCodigoCompensacao = "001";
  b.FNumeroAgencia = "1234";
  b.FNomeFantasiaBanco = "BANCO DO BRASIL";
  r.FPendenciasBacen.push_back(b);
  r.FStatus = true;
  return r;
}

template <class R>
std::string Envelope(const std::string& operacao, const R& resultado) {
  return soap::EnvelopeResposta(soap::VersaoSoap::Soap12, kNamespaceSerasa, operacao, resultado);
}

// The usual (records found) answer of each operation.
std::string Encontrado(const std::string& operacao, const std::string& documento) {
  if (operacao == "PessoaFisicaSimplificada") {
    PessoaFisicaSimplificada r{documento, "MARIA DA SILVA", "", true};
    return Envelope(operacao, r);
  }
  if (operacao == "PessoaFisicaEstendida") {
    PessoaFisicaEstendida r;
    r.FDocumento = documento;
    r.FNome = "MARIA DA SILVA";
    r.FNomeMae = "ANA DA SILVA";
    r.FDataNascimento = "12/08/1980";
    r.FEscolaridade = "SUPERIOR";
    r.FSexo = "F";
    r.FEnderecos = {UmEndereco(1), UmEndereco(2)};
    r.FTelefones = {Telefone{TiposTelefones::Celular, "11999998888", "", "2024-01-02T00:00:00"}};
    r.FEmails = {Email{"maria@example.com"}};
    r.FAtividadeProfissional = "ANALISTA";
    r.FRendaPresumida = "5000";
    r.FStatus = true;
    return Envelope(operacao, r);
  }
  if (operacao == "PessoaFisicaNFe") {
    PessoaFisicaNFe r{documento, "MARIA DA SILVA", "REGULAR", "10/12/2026", "PRT0099", "00", "", true};
    return Envelope(operacao, r);
  }
  if (operacao == "PessoaJuridicaNFe") {
    PessoaJuridicaNFe r;
    r.FDocumento = documento;
    r.FRazaoSocial = "LOJAS EXEMPLO LTDA";
    r.FNomeFantasia = "LOJAS EXEMPLO";
    r.FDataFundacao = "01/02/2001";
    r.FCodigoAtividadeEconomica = "4781400";
    r.FCodigoAtividadeEconomicaDescricao = "COMERCIO VAREJISTA DE ARTIGOS DO VESTUARIO";
    r.FCodigoNaturezaJuridica = "2062";
    r.FCodigoNaturezaJuridicaDescricao = "SOCIEDADE EMPRESARIA LIMITADA";
    r.FSituacaoRFB = "ATIVA";
    r.FDataSituacaoRFB = "03/11/2005";
    r.FDataConsultaRFB = "10/12/2026";
    r.FCNAES = {CNAE{"4781400", "VESTUARIO"}, CNAE{"4782201", "CALCADOS"}};
    r.FEnderecos = {UmEndereco(2)};
    r.FStatus = true;
    return Envelope(operacao, r);
  }
  if (operacao == "Saldo") {
    Saldo r{soap::Decimal{"1234.5678"}, "", true};
    return Envelope(operacao, r);
  }
  if (operacao == "Extrato") {
    Extrato r;
    r.FProdutos = {Produto{"CDC SIMPLIFICADA", "12", "2026", 4, soap::Decimal{"10.999"}},
                   Produto{"PEFIN", "12", "2026", 1, soap::Decimal{"7"}}};
    r.FSaldo.texto = "10";
    r.FStatus = true;
    return Envelope(operacao, r);
  }
  if (operacao == "Pefin") return Envelope(operacao, UmPefin(documento));
  CredNet r;
  static_cast<Pefin&>(r) = UmPefin(documento);
  PendenciasVarejo v;
  v.FCodigoCompensacaoBanco = "237";
  v.FNumeroAgencia = "5678";
  v.FOrigemOcorrencia = "LOJA ABC";
  v.FSigla = "LA";
  v.FNumeroLojaFilial = "12";
  r.FPendenciasVarejo.push_back(v);
  r.FPendenciasProtestos.push_back(Protestos{"05/05/2024", "300.00", "2", "CAMPINAS", "SP", "N"});
  r.FProtestosResumo = Resumo{"1", "05/05/2024", "05/05/2024", "300.00"};
  return Envelope(operacao, r);
}

// A refusal: the operation's answer with Status false and a message.
std::string Recusa(const std::string& operacao, const std::string& mensagem) {
  return std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>") +
         "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><" + operacao +
         "Response xmlns=\"" + kNamespaceSerasa + "\"><" + operacao + "Result><Mensagem>" + mensagem +
         "</Mensagem><Status>false</Status></" + operacao + "Result></" + operacao +
         "Response></soap:Body></soap:Envelope>";
}

std::string ComExtras(std::string texto, const std::string& operacao) {
  const std::string abre = "<" + operacao + "Result>";
  const std::size_t pos = texto.find(abre);
  if (pos != std::string::npos)
    texto.insert(pos + abre.size(), "<Novidade versao=\"3\"><Item>1</Item></Novidade><ScoreNovo>900</ScoreNovo>");
  return texto;
}

void Atender(const httplib::Request& pedido, httplib::Response& resposta) {
  std::string operacao;
  std::string senha;
  std::string documento;
  try {
    soap::DocumentoXml xml = soap::LerXmlSeguro(pedido.body);
    xmlNode* elemento = soap::ConteudoCorpo(xml.get());
    if (!elemento) throw std::runtime_error("corpo vazio");
    operacao = reinterpret_cast<const char*>(elemento->name);
    if (xmlNode* credenciais = soap::Filho(elemento, "Credenciais"))
      if (xmlNode* no = soap::Filho(credenciais, "Senha")) senha = soap::detalhe::Conteudo(no);
    if (xmlNode* no = soap::Filho(elemento, "Documento")) documento = soap::detalhe::Conteudo(no);
  } catch (const std::exception& erro) {
    resposta.status = 400;
    resposta.set_content(soap::EnvelopeFalha(soap::VersaoSoap::Soap12, erro.what()), kTipo);
    return;
  }
  if (senha != kSenha) {
    resposta.set_content(Recusa(operacao, "Usuário ou senha inválidos"), kTipo);
    return;
  }
  if (documento == "11111111111") {
    resposta.status = 500;
    resposta.set_content(soap::EnvelopeFalha(soap::VersaoSoap::Soap12, "Serviço do integrador indisponível"), kTipo);
    return;
  }
  if (documento == "22222222222") std::this_thread::sleep_for(std::chrono::seconds(5));
  if (documento == "33333333333") {
    resposta.set_content("<html><body>Erro interno do servidor</body>", "text/html");
    return;
  }
  if (documento == "00000000000") {
    resposta.set_content(Recusa(operacao, "Documento não encontrado"), kTipo);
    return;
  }
  if (documento == "55555555555") {
    resposta.set_content(soap::MontarEnvelope(soap::VersaoSoap::Soap12, kNamespaceSerasa, operacao + "Response",
                                              [](xmlNode*, xmlNs*) {}),
                         kTipo);
    return;
  }
  std::string texto = Encontrado(operacao, documento);
  if (documento == "44444444444") texto = ComExtras(texto, operacao);
  resposta.set_content(texto, kTipo);
}

}  // namespace

void RegistrarSerasa(httplib::Server& servidor, const Registro& registrar) {
  for (const char* caminho : {kCaminhoCDC, kCaminhoAdministracao, kCaminhoCredNet, kCaminhoPefin})
    servidor.Post(caminho, [registrar](const httplib::Request& pedido, httplib::Response& resposta) {
      registrar(pedido);
      Atender(pedido, resposta);
    });
}

}  // namespace bureau_sim
