#pragma once
#include <chrono>
#include <functional>
#include <string>

#include "platform/sat/resposta_sat.h"

namespace zandrino {

// How to reach one SAT device.
struct ConfiguracaoSAT {
  std::string biblioteca;      // absolute path of the maker's library
  std::string codigoAtivacao;  // handed to every function that takes one
  // Longest wait for one device call (CFE/TimeOutSAT).
  std::chrono::milliseconds limite{std::chrono::seconds(30)};
  // File of the last session numbers (SessoesSAT).
  std::string arquivoSessoes;
  // Wait before asking for the answer of a session that came back empty.
  std::chrono::milliseconds esperaSemResposta{2000};
  // With an integrador input folder, the calls go as MF-e requests through
  // the integrador's folders instead of the library.
  std::string integradorEnvio;
  std::string integradorResposta;
  std::chrono::milliseconds limiteIntegrador{std::chrono::seconds(15)};
  // An answer that carries another session number is not ours: it counts as
  // no answer (MFE: CFE/VALIDA_RESPOSTA).
  bool validarSessao = false;
  // Times a lost sale or cancellation answer is asked for (MFE: CFE/TENTATIVA).
  int tentativas = 1;
};

// Our SAT component: the standard SAT functions of the maker's library, each
// with a new session number, serialised per device and bounded in time.
// Device answers are returned as read (see RespostaSAT); a missing library,
// a missing function and a time-out raise EZandrino.
class ComponenteSAT {
 public:
  explicit ComponenteSAT(ConfiguracaoSAT configuracao);

  // Session number of the last call made by this component (0 before any).
  int UltimaSessao() const { return ultimaSessao_; }
  // Answer of the last call (ConsultarSAT before a sale, see the CF-e controller).
  const RespostaSAT& UltimaResposta() const { return ultima_; }

  // Runs with a call's session number before the device gets the call, so
  // the caller can record what it is about to send (a crash during the call
  // then leaves the session to ask about). An exception stops the call.
  using AntesDaChamada = std::function<void(int sessao)>;

  RespostaSAT ConsultarSAT();
  // A sale or cancellation whose answer comes back without a return code is
  // asked for again by its session number after `esperaSemResposta`.
  RespostaSAT EnviarDadosVenda(const std::string& dadosVenda, const AntesDaChamada& antes = {});
  RespostaSAT CancelarUltimaVenda(const std::string& chave, const std::string& dadosCancelamento);
  RespostaSAT ConsultarStatusOperacional();
  RespostaSAT ExtrairLogs();
  RespostaSAT ConsultarNumeroSessao(int sessao);
  RespostaSAT ConsultarUltimaSessaoFiscal();
  RespostaSAT TesteFimAFim(const std::string& dadosVenda);
  RespostaSAT AtivarSAT(int subComando, const std::string& cnpj, int cUF);
  RespostaSAT ComunicarCertificadoICPBRASIL(const std::string& certificado);
  RespostaSAT ConfigurarInterfaceDeRede(const std::string& dadosConfiguracao);
  RespostaSAT AssociarAssinatura(const std::string& cnpjValue, const std::string& assinaturaCNPJs);
  RespostaSAT AtualizarSoftwareSAT();
  RespostaSAT BloquearSAT();
  RespostaSAT DesbloquearSAT();
  RespostaSAT TrocarCodigoDeAtivacao(int opcao, const std::string& novoCodigo);

 private:
  // `nomes` are the parameters' names after numeroSessao (the integrador's
  // requests carry them).
  template <class... A>
  RespostaSAT Chamar(FuncaoSAT funcao, const AntesDaChamada& antes, std::initializer_list<const char*> nomes,
                     A... argumentos);
  RespostaSAT ComRecuperacao(FuncaoSAT funcao, RespostaSAT resposta, int sessao);
  // The last answer, checked against the session it answers.
  RespostaSAT Conferida(FuncaoSAT funcao, int sessao);

  ConfiguracaoSAT configuracao_;
  int ultimaSessao_ = 0;
  RespostaSAT ultima_;
};

}  // namespace zandrino
