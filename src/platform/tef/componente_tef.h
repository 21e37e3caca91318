#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/tef/protocolo_tef.h"

namespace zandrino {

// The TEF managers the component can talk to. The numbers are the manager
// numbers the settings and the service's manager list refer to.
enum class GerenciadorTEF { Nenhum = 0, TefDial = 1, PayGo = 17 };

// The manager whose name, upper-cased with the prefix "GP", equals
// `nomeComPrefixo` ("GPTEFDIAL", "GPPAYGO", "GPNENHUM"); none otherwise.
std::optional<GerenciadorTEF> GerenciadorPorNome(const std::string& nomeComPrefixo);
// "TefDial", "PayGo", "Nenhum".
std::string NomeGerenciador(GerenciadorTEF gerenciador);

// What the manager asks the automation to show (numbers as the service's
// message handler knows them).
enum class MensagemTEF {
  OK = 0,                    // information the operator must acknowledge
  PerguntaSimNao = 1,        // question; the answer goes back to the manager
  ExibirOperador = 2,        // operator message that stays until removed
  RemoverOperador = 3,
  ExibirCliente = 4,
  RemoverCliente = 5,
  DestacarComprovante = 6,   // "tear off the receipt"
};

// Printer commands the component needs around a receipt it prints itself
// (administrative functions and cancellations).
enum class ComandoECFTEF {
  AbreRelatorio = 0,
  FechaCupom = 1,
  PulaLinhas = 2,
  SubTotaliza = 3,
  FechaRelatorio = 5,
  CancelaCupom = 6,
};

enum class TipoRelatorioTEF { Gerencial = 0, Vinculado = 1 };

// The automation's hooks. Printing hooks raise on failure.
struct EventosTEF {
  // Shows a message; the return value is the answer to a question.
  std::function<bool(MensagemTEF, const std::string&)> exibirMensagem;
  std::function<void(ComandoECFTEF)> comandarECF;
  // Prints one copy of a receipt; `resposta` is the answer it belongs to.
  std::function<void(TipoRelatorioTEF, const std::vector<std::string>& linhas,
                     const RespostaGerenciador& resposta)>
      imprimirVia;
};

struct ConfiguracaoTEF {
  GerenciadorTEF gerenciador = GerenciadorTEF::Nenhum;
  std::string pastaRequisicao;  // where intpos.001 is written for the manager
  std::string pastaResposta;    // where the manager writes intpos.sts and intpos.001
  // Folder of the component's own files: the pending-transaction list that
  // lets a run interrupted between approval and confirmation be resolved.
  std::string pastaEstado;
  std::string arquivoLog;  // every exchange is appended here; empty: no log
  // TEF Dial: a manager that does not acknowledge within 7 s is not active.
  int tempoStsMs = 7000;
  // How long an acknowledged request may wait for its answer.
  int tempoRespostaMs = 10 * 60 * 1000;
  int esperaMs = 60;  // polling pause
  int maxCartoes = 5;
  int numeroVias = 2;
  bool viasDiferenciadas = true;  // PayGo: different customer and shop copies
  IdentificacaoAutomacao automacao;
  // Asked at start for each card an interrupted run approved and never
  // settled: true when its sale (the key given to CRT) did finish, so the
  // card is confirmed; false or no answer undoes it.
  std::function<bool(const std::string& venda)> vendaConcluida;
};

// A TEF manager reached through exchange files.
class ITEF {
 public:
  virtual ~ITEF() = default;
  // Resolves what an interrupted run left behind (answers not read, approved
  // transactions never confirmed). Never raises for a manager that is down:
  // what cannot be resolved now is retried before the next operation.
  virtual void Inicializar() = 0;
  virtual void Desinicializar() = 0;
  virtual bool Inicializado() const = 0;
  virtual GerenciadorTEF Gerenciador() const = 0;
  virtual void DefinirEventos(EventosTEF eventos) = 0;

  // Card sale. True when approved; the transaction is then pending, under
  // the sale key `venda`, until confirmed or cancelled. Raises when the
  // manager does not answer.
  virtual bool CRT(Dinheiro valor, const std::string& indiceFormaPagamento,
                   const std::string& documentoVinculado, int moeda,
                   const std::string& venda = {}) = 0;
  // The manager's administrative menu; true when the manager approved it.
  virtual bool ADM() = 0;
  // Whether the manager acknowledges within the status time-out.
  virtual bool ATV() = 0;
  // Cancels an approved transaction; true when the manager accepted.
  virtual bool CNC(const std::string& rede, const std::string& nsu,
                   std::chrono::system_clock::time_point dataHora, Dinheiro valor) = 0;
  // Tells the manager a transaction was not confirmed (it undoes it).
  virtual void NCN(const std::string& rede, const std::string& nsu,
                   const std::string& finalizacao, Dinheiro valor,
                   const std::string& documentoVinculado) = 0;
  // Confirms / cancels the pending transactions of one sale, never another's.
  virtual void ConfirmarPendentes(const std::string& venda = {}) = 0;
  virtual void CancelarPendentes(const std::string& venda = {}) = 0;
  // Approved transactions of one sale, in approval order.
  virtual std::vector<RespostaGerenciador> Pendentes(const std::string& venda = {}) const = 0;
  // The last answer read, or loaded with CarregarResposta.
  virtual RespostaGerenciador RespostaAtual() const = 0;
  // Loads an answer file saved earlier (receipt files) as the current answer;
  // a file of plain receipt lines becomes an answer holding those lines.
  virtual void CarregarResposta(const std::string& caminho) = 0;
};

// The file-exchange component of TEF Dial and PayGo.
class ComponenteTEFArquivos : public ITEF {
 public:
  explicit ComponenteTEFArquivos(ConfiguracaoTEF configuracao);
  ~ComponenteTEFArquivos() override;

  void Inicializar() override;
  void Desinicializar() override;
  bool Inicializado() const override;
  GerenciadorTEF Gerenciador() const override { return configuracao_.gerenciador; }
  void DefinirEventos(EventosTEF eventos) override;
  bool CRT(Dinheiro valor, const std::string& indiceFormaPagamento,
           const std::string& documentoVinculado, int moeda,
           const std::string& venda = {}) override;
  bool ADM() override;
  bool ATV() override;
  bool CNC(const std::string& rede, const std::string& nsu,
           std::chrono::system_clock::time_point dataHora, Dinheiro valor) override;
  void NCN(const std::string& rede, const std::string& nsu, const std::string& finalizacao,
           Dinheiro valor, const std::string& documentoVinculado) override;
  void ConfirmarPendentes(const std::string& venda = {}) override;
  void CancelarPendentes(const std::string& venda = {}) override;
  std::vector<RespostaGerenciador> Pendentes(const std::string& venda = {}) const override;
  RespostaGerenciador RespostaAtual() const override;
  void CarregarResposta(const std::string& caminho) override;

  // Paths of the exchange files.
  std::string ArquivoRequisicao() const;
  std::string ArquivoTemporario() const;
  std::string ArquivoResposta() const;
  std::string ArquivoStatus() const;
  std::string ArquivoEstado() const;

 private:
  struct Transacao {
    std::string decisao;  // "" pending in its sale; "CNF" / "NCN" decided, not yet delivered
    RespostaGerenciador resposta;
    std::string venda;  // the sale key given to CRT
  };
  struct EmCurso {
    int64_t id = 0;
    std::string operacao;
  };

  void ExigirInicializado() const;
  void CarregarEstado();
  void SalvarEstado();
  int64_t NovoId();
  void Registrar(const std::string& texto);
  bool Mostrar(MensagemTEF tipo, const std::string& texto);
  void RemoverArquivosTroca();
  // Writes the request and waits for the acknowledgement; then, when
  // `esperarResposta`, for the answer. Raises on time-outs.
  std::optional<RespostaGerenciador> Trocar(const ArquivoTEF& pedido, bool esperarResposta);
  bool EnviarDecisao(OperacaoTEF operacao, const RespostaGerenciador& resposta);
  void ResolverEmCurso();
  // An answer in the exchange folder to a request of an earlier run (or one
  // given up on) that the manager took: an approved card there is undone.
  // True when the file was such an answer (it is then removed). In the
  // middle of an exchange (`noMeioDeTroca`) the undo is only queued: it goes
  // out before the next operation.
  bool ResolverTardia(const ArquivoTEF& arquivo, bool noMeioDeTroca = false);
  void ResolverDecididos();
  void Decidir(const std::string& decisao, const std::string& venda);
  // Prints the receipt of an administrative answer and confirms it.
  bool ImprimirEConfirmar(const RespostaGerenciador& resposta);

  ConfiguracaoTEF configuracao_;
  EventosTEF eventos_;
  mutable std::recursive_mutex guarda_;
  bool inicializado_ = false;
  int64_t ultimoId_ = 0;
  std::optional<EmCurso> emCurso_;
  // Requests the manager took and never answered in time (ids, newest last):
  // their answers may still come, even after a restart.
  std::vector<int64_t> aguardadas_;
  std::vector<Transacao> transacoes_;
  RespostaGerenciador respostaAtual_;
};

}  // namespace zandrino
