#include "platform/sat/componente_sat.h"

#include <algorithm>
#include <thread>
#include <tuple>
#include <type_traits>

#include "platform/sat/biblioteca_sat.h"
#include "platform/sat/integrador_mfe.h"
#include "platform/sat/sessoes_sat.h"

namespace zandrino {
namespace {

// The C type of an argument as the library takes it.
template <class A>
using TipoC = std::conditional_t<std::is_same_v<A, std::string>, const char*, int>;

template <class A>
TipoC<A> ParaC(const A& valor) {
  if constexpr (std::is_same_v<A, std::string>)
    return valor.c_str();
  else
    return valor;
}

template <class A>
std::string ComoTexto(const A& valor) {
  if constexpr (std::is_same_v<A, std::string>)
    return valor;
  else
    return std::to_string(valor);
}

}  // namespace

ComponenteSAT::ComponenteSAT(ConfiguracaoSAT configuracao) : configuracao_(std::move(configuracao)) {}

template <class... A>
RespostaSAT ComponenteSAT::Chamar(FuncaoSAT funcao, const AntesDaChamada& antes,
                                  std::initializer_list<const char*> nomes, A... argumentos) {
  const int sessao = SessoesSAT(configuracao_.arquivoSessoes).Nova();
  ultimaSessao_ = sessao;
  if (antes) antes(sessao);
  const char* nome = NomeFuncaoSAT(funcao);
  if (!configuracao_.integradorEnvio.empty()) {
    PedidoIntegrador pedido;
    pedido.componente = "MF-e";
    pedido.metodo = nome;
    pedido.parametros.emplace_back("numeroSessao", std::to_string(sessao));
    auto nome_ = nomes.begin();
    ((pedido.parametros.emplace_back(nome_ != nomes.end() ? *nome_++ : "", ComoTexto(argumentos))), ...);
    if (funcao == FuncaoSAT::EnviarDadosVenda) pedido.parametros.emplace_back("nrDocumento", std::to_string(sessao));
    IntegradorMFE integrador(configuracao_.integradorEnvio, configuracao_.integradorResposta,
                             configuracao_.limiteIntegrador);
    ultima_ = AnalisarRespostaSAT(integrador.Enviar(pedido).retorno, funcao);
    return Conferida(funcao, sessao);
  }
  // Everything the call uses is copied into it: it may outlive this frame.
  auto chamada = [nome, sessao, valores = std::make_tuple(argumentos...)](const BibliotecaSAT& b) {
    using Assinatura = const char* (*)(int, TipoC<A>...);
    auto f = reinterpret_cast<Assinatura>(b.Funcao(nome));
    const char* r = std::apply([&](const auto&... v) { return f(sessao, ParaC(v)...); }, valores);
    return r ? std::string(r) : std::string();
  };
  const std::string texto = DispositivoSAT::Do(configuracao_.biblioteca).Executar(nome, chamada, configuracao_.limite);
  ultima_ = AnalisarRespostaSAT(texto, funcao);
  return Conferida(funcao, sessao);
}

RespostaSAT ComponenteSAT::Conferida(FuncaoSAT funcao, int sessao) {
  // ConsultarNumeroSessao answers with the number of the session asked about.
  if (configuracao_.validarSessao && funcao != FuncaoSAT::ConsultarNumeroSessao && ultima_.TemRetorno() && ultima_.numeroSessao != sessao)
    ultima_.codigoRetorno = 0;
  return ultima_;
}

RespostaSAT ComponenteSAT::ComRecuperacao(FuncaoSAT funcao, RespostaSAT resposta, int sessao) {
  // ER SAT: an answer lost on the way is asked for by its session number.
  for (int i = 0; i < std::max(1, configuracao_.tentativas) && !resposta.TemRetorno(); ++i) {
    std::this_thread::sleep_for(configuracao_.esperaSemResposta);
    resposta = ConsultarNumeroSessao(sessao);
    // The answer of the session asked about carries that session's number.
    if (configuracao_.validarSessao && resposta.TemRetorno() && resposta.numeroSessao != sessao)
      resposta.codigoRetorno = 0;
  }
  ultimaSessao_ = sessao;
  ultima_ = resposta;
  return resposta;
}

RespostaSAT ComponenteSAT::ConsultarSAT() { return Chamar(FuncaoSAT::ConsultarSAT, {}, {}); }

RespostaSAT ComponenteSAT::EnviarDadosVenda(const std::string& dadosVenda, const AntesDaChamada& antes) {
  auto r = Chamar(FuncaoSAT::EnviarDadosVenda, antes, {"codigoDeAtivacao", "dadosVenda"}, configuracao_.codigoAtivacao,
                  dadosVenda);
  return ComRecuperacao(FuncaoSAT::EnviarDadosVenda, std::move(r), ultimaSessao_);
}

RespostaSAT ComponenteSAT::CancelarUltimaVenda(const std::string& chave, const std::string& dadosCancelamento) {
  auto r = Chamar(FuncaoSAT::CancelarUltimaVenda, {}, {"codigoDeAtivacao", "chave", "dadosCancelamento"},
                  configuracao_.codigoAtivacao, chave, dadosCancelamento);
  return ComRecuperacao(FuncaoSAT::CancelarUltimaVenda, std::move(r), ultimaSessao_);
}

RespostaSAT ComponenteSAT::ConsultarStatusOperacional() {
  return Chamar(FuncaoSAT::ConsultarStatusOperacional, {}, {"codigoDeAtivacao"}, configuracao_.codigoAtivacao);
}

RespostaSAT ComponenteSAT::ExtrairLogs() { return Chamar(FuncaoSAT::ExtrairLogs, {}, {"codigoDeAtivacao"}, configuracao_.codigoAtivacao); }

RespostaSAT ComponenteSAT::ConsultarNumeroSessao(int sessao) {
  return Chamar(FuncaoSAT::ConsultarNumeroSessao, {}, {"codigoDeAtivacao", "cNumeroDeSessao"}, configuracao_.codigoAtivacao,
                sessao);
}

RespostaSAT ComponenteSAT::ConsultarUltimaSessaoFiscal() {
  return Chamar(FuncaoSAT::ConsultarUltimaSessaoFiscal, {}, {"codigoDeAtivacao"}, configuracao_.codigoAtivacao);
}

RespostaSAT ComponenteSAT::TesteFimAFim(const std::string& dadosVenda) {
  return Chamar(FuncaoSAT::TesteFimAFim, {}, {"codigoDeAtivacao", "dadosVenda"}, configuracao_.codigoAtivacao, dadosVenda);
}

RespostaSAT ComponenteSAT::AtivarSAT(int subComando, const std::string& cnpj, int cUF) {
  return Chamar(FuncaoSAT::AtivarSAT, {}, {"subComando", "codigoDeAtivacao", "CNPJ", "cUF"}, subComando,
                configuracao_.codigoAtivacao, cnpj, cUF);
}

RespostaSAT ComponenteSAT::ComunicarCertificadoICPBRASIL(const std::string& certificado) {
  return Chamar(FuncaoSAT::ComunicarCertificadoICPBRASIL, {}, {"codigoDeAtivacao", "certificado"},
                configuracao_.codigoAtivacao, certificado);
}

RespostaSAT ComponenteSAT::ConfigurarInterfaceDeRede(const std::string& dadosConfiguracao) {
  return Chamar(FuncaoSAT::ConfigurarInterfaceDeRede, {}, {"codigoDeAtivacao", "dadosConfiguracao"},
                configuracao_.codigoAtivacao, dadosConfiguracao);
}

RespostaSAT ComponenteSAT::AssociarAssinatura(const std::string& cnpjValue, const std::string& assinaturaCNPJs) {
  return Chamar(FuncaoSAT::AssociarAssinatura, {}, {"codigoDeAtivacao", "CNPJvalue", "assinaturaCNPJs"},
                configuracao_.codigoAtivacao, cnpjValue, assinaturaCNPJs);
}

RespostaSAT ComponenteSAT::AtualizarSoftwareSAT() {
  return Chamar(FuncaoSAT::AtualizarSoftwareSAT, {}, {"codigoDeAtivacao"}, configuracao_.codigoAtivacao);
}

RespostaSAT ComponenteSAT::BloquearSAT() { return Chamar(FuncaoSAT::BloquearSAT, {}, {"codigoDeAtivacao"}, configuracao_.codigoAtivacao); }

RespostaSAT ComponenteSAT::DesbloquearSAT() {
  return Chamar(FuncaoSAT::DesbloquearSAT, {}, {"codigoDeAtivacao"}, configuracao_.codigoAtivacao);
}

RespostaSAT ComponenteSAT::TrocarCodigoDeAtivacao(int opcao, const std::string& novoCodigo) {
  return Chamar(FuncaoSAT::TrocarCodigoDeAtivacao, {}, {"codigoDeAtivacao", "opcao", "novoCodigo", "confNovoCodigo"},
                configuracao_.codigoAtivacao, opcao, novoCodigo, novoCodigo);
}

}  // namespace zandrino
