#pragma once
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/tef/protocolo_tef.h"

namespace zandrino {

// One scripted rule: the first rule whose operation and value match decides
// what the simulated manager does with a request.
struct RegraSimulador {
  std::string operacao = "CRT";       // CRT, ADM, CNC, ATV, CNF, NCN or "*"
  std::optional<double> valor;        // exact value (to the cent)
  std::optional<double> valorMinimo;  // inclusive range
  std::optional<double> valorMaximo;
  // "aprovar", "recusar", "silencio" (no acknowledgement, no answer),
  // "sem-resposta" (acknowledges, never answers), "atrasar" (answers after atrasoMs)
  std::string acao = "aprovar";
  std::string mensagem;  // 030-000 of the answer
  int atrasoMs = 0;
  int parcelas = 0;       // 018-000 (0: the default)
};

// How the simulated manager behaves. The JSON rules file uses these names.
struct RegrasSimulador {
  double aprovarAte = 1e12;  // CRT above this value are declined
  bool silencioso = false;   // ignores every request
  bool semResposta = false;  // acknowledges and never answers
  int atrasoStsMs = 0;
  int atrasoRespostaMs = 0;
  std::string rede = "REDECARD";
  std::string bandeira = "MASTERCARD";
  int parcelas = 1;
  std::string mensagemAprovada = "TRANSACAO APROVADA";
  std::string mensagemRecusa = "TRANSACAO NEGADA";
  // 030-000 of a CNC that matches no approved transaction of this manager.
  std::string mensagemCancelamentoRecusado = "TRANSACAO NAO ENCONTRADA";
  bool admAprovado = true;
  // false: every CNC is declined. A CNC is otherwise approved only for a
  // transaction this manager approved, that was neither undone nor cancelled,
  // whose network, NSU, date (022-000) and value all match, as a real
  // manager checks them against its own records.
  bool cncAprovado = true;
  bool viasDiferenciadas = true;  // 712/713 and 714/715 besides 029
  std::vector<RegraSimulador> regras;
};

// Parses a rules JSON text; raises EZandrino when it is not valid.
RegrasSimulador LerRegrasSimulador(const std::string& json);

// A TEF manager for tests and demonstrations: watches the request folder and
// answers in the answer folder, the way TEF Dial and PayGo do.
class SimuladorTEF {
 public:
  struct Recebido {
    std::string operacao;
    ArquivoTEF arquivo;
  };

  // What the manager remembers of a transaction it approved.
  struct Transacao {
    std::string operacao;  // CRT or CNC
    std::string rede;
    std::string data;  // DDMMYYYY, as 022-000
    int64_t centavos = 0;
    bool desfeita = false;    // NCN: never charged
    bool confirmada = false;  // CNF: the automation settled it
    bool cancelada = false;   // an approved CNC points at it
    std::string nsuOriginal;  // CNC: the transaction it cancels
  };

  SimuladorTEF(std::string pastaRequisicao, std::string pastaResposta, RegrasSimulador regras = {});

  // A rules file re-read before every request (the command line's --regras).
  void DefinirArquivoRegras(const std::string& caminho) { arquivoRegras_ = caminho; }
  // Every request received is appended to this file as one JSON line.
  void DefinirDiario(const std::string& caminho) { diario_ = caminho; }
  // Called with each request as soon as it is read, before it is acknowledged
  // or answered (a test stops the automation at an exact exchange this way).
  void DefinirAoReceber(std::function<void(const Recebido&)> aoReceber);
  void DefinirRegras(RegrasSimulador regras);

  // Handles the request waiting in the folder, if any; true when one was handled.
  bool ProcessarUmaVez();
  // Polls until `parar` is set.
  void Rodar(const std::atomic<bool>& parar, int esperaMs = 10);

  // Requests received so far, in order.
  std::vector<Recebido> Recebidos() const;
  std::vector<Recebido> Recebidos(const std::string& operacao) const;
  // The transactions approved so far, by NSU, with what became of them.
  std::map<std::string, Transacao> Transacoes() const;

 private:

  // Why a CNC cannot be approved; empty when it can.
  std::string ConferirCancelamento(const ArquivoTEF& pedido, const RegrasSimulador& regras);
  // Books an approved answer, and undoes what an NCN names.
  void Registrar(const ArquivoTEF& pedido, const ArquivoTEF& resposta);
  void Desfazer(const ArquivoTEF& pedido);
  void Confirmar(const ArquivoTEF& pedido);

  RegrasSimulador RegrasAtuais();
  ArquivoTEF Responder(const ArquivoTEF& pedido, const RegrasSimulador& regras,
                       const RegraSimulador* regra, bool aprovar);

  std::string pastaRequisicao_;
  std::string pastaResposta_;
  std::string arquivoRegras_;
  std::string diario_;
  std::function<void(const Recebido&)> aoReceber_;
  mutable std::mutex guarda_;
  RegrasSimulador regras_;
  std::vector<Recebido> recebidos_;
  std::map<std::string, Transacao> transacoes_;  // by NSU
  int64_t proximoNsu_;
};

}  // namespace zandrino
