#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/erro.h"

namespace zandrino {

// The service's own bureau query windows (a browser or a service's answer
// shown to the operator), used when no companion program is installed.
enum class JanelaConsulta { BoaVista, BoaVistaXml, SiteNet, Connect, DossieTotal };

// What the operator chose in a query window before "Consultar".
struct OpcoesConsulta {
  int tipo = 0;                       // index of the query type, 0 = the first
  bool faturamentoPresumido = true;   // Boa Vista "Empresarial Completo"
  bool extraPendencias = false;       // Boa Vista "Empresarial Gold"
  bool extraProtesto = false;
  bool teste = false;                 // DossieTotal's test flag
};

// A query that ends in a message box inside the window; `fecharJanela`
// also closes the window as cancelled.
class EAvisoConsulta : public EZandrino {
 public:
  EAvisoConsulta(std::string titulo, const std::string& texto, bool fecharJanela = false)
      : EZandrino(texto), titulo_(std::move(titulo)), fecharJanela_(fecharJanela) {}
  const std::string& Titulo() const { return titulo_; }
  bool FecharJanela() const { return fecharJanela_; }

 private:
  std::string titulo_;
  bool fecharJanela_;
};

struct PedidoJanelaConsulta {
  JanelaConsulta janela = JanelaConsulta::BoaVista;
  std::string documento;      // shown read-only
  std::string usuario;        // typed into the portal's log-in form
  std::string senha;
  std::string endereco;       // the portal's or the service's address
  // The service query behind "Consultar" in the windows that ask a service
  // (Connect, DossieTotal, the Boa Vista XML query). It runs away from the
  // window's thread and gives what the window shows: Connect's page,
  // DossieTotal's report, the path of the Boa Vista answer file. It raises
  // EAvisoConsulta for a message box.
  std::function<std::string(const OpcoesConsulta&)> consultar;
};

struct ResultadoJanelaConsulta {
  bool confirmada = false;  // closed with "Confirmar"
  std::string texto;        // what the window hands back: the page's HTML, DossieTotal's report
  std::vector<std::string> quadros;  // the HTML of each frame of the page, in order (empty when unreadable)
};

// The answer of a query window asked for where no one can see it.
inline constexpr const char* kSemTelaConsulta =
    "Não há tela neste computador para abrir a janela de consulta; instale o programa de consulta ou inicie o "
    "Zandrino com a janela.";

// The shop's operator, as request threads and the close sequence reach them:
// message boxes, yes/no questions and input boxes. The window supplies the
// desktop implementation; without a window the headless one answers.
class IOperador {
 public:
  virtual ~IOperador() = default;
  // An information box; returns when the operator has seen it.
  virtual void Informar(const std::string& titulo, const std::string& texto) = 0;
  // A yes/no question; `padrao` is the default button.
  virtual bool Perguntar(const std::string& titulo, const std::string& texto, bool padrao) = 0;
  // An input box; nullopt when the operator cancels it.
  virtual std::optional<std::string> PedirTexto(const std::string& titulo, const std::string& rotulo,
                                                const std::string& padrao) = 0;
  // A bureau query window, modal; returns when the operator closes it.
  // Without a screen it raises EZandrino(kSemTelaConsulta) at once.
  virtual ResultadoJanelaConsulta AbrirJanelaConsulta(const PedidoJanelaConsulta& pedido);
};

// The operator in use by the process (headless until something else is set).
IOperador& Operador();
void DefinirOperador(std::shared_ptr<IOperador> operador);

// No one at the screen: information goes to the error log, a question gets
// the configured answer, an input box is cancelled.
class OperadorSemJanela : public IOperador {
 public:
  explicit OperadorSemJanela(bool respostaPerguntas = false) : resposta_(respostaPerguntas) {}
  void Informar(const std::string& titulo, const std::string& texto) override;
  bool Perguntar(const std::string& titulo, const std::string& texto, bool padrao) override;
  std::optional<std::string> PedirTexto(const std::string& titulo, const std::string& rotulo,
                                        const std::string& padrao) override;

 private:
  bool resposta_;
};

}  // namespace zandrino
