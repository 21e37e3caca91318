#include "host/operator/operador.h"

#include <mutex>

#include "host/log/log.h"
#include "platform/base/erro.h"
#include "host/operator/operador_roteirizado.h"

namespace zandrino {
namespace {
std::mutex guarda;
std::shared_ptr<IOperador>& Atual() {
  static std::shared_ptr<IOperador> operador = std::make_shared<OperadorSemJanela>();
  return operador;
}
}  // namespace

IOperador& Operador() {
  std::lock_guard lock(guarda);
  // The shared_ptr keeps the old operator alive only while being swapped;
  // operators are set once at start, before any request.
  return *Atual();
}

void DefinirOperador(std::shared_ptr<IOperador> operador) {
  std::lock_guard lock(guarda);
  Atual() = std::move(operador);
}

ResultadoJanelaConsulta IOperador::AbrirJanelaConsulta(const PedidoJanelaConsulta&) {
  throw EZandrino(kSemTelaConsulta);
}

void OperadorSemJanela::Informar(const std::string& titulo, const std::string& texto) {
  TLog::SalvarLogTexto(titulo.empty() ? texto : titulo + ": " + texto);
}

bool OperadorSemJanela::Perguntar(const std::string&, const std::string&, bool) { return resposta_; }

std::optional<std::string> OperadorSemJanela::PedirTexto(const std::string&, const std::string&,
                                                         const std::string&) {
  return std::nullopt;
}

void OperadorRoteirizado::ResponderPergunta(bool resposta) {
  std::lock_guard lock(guarda_);
  perguntas_.push_back(resposta);
}

void OperadorRoteirizado::ResponderTexto(std::optional<std::string> texto) {
  std::lock_guard lock(guarda_);
  textos_.push_back(std::move(texto));
}

void OperadorRoteirizado::Informar(const std::string& titulo, const std::string& texto) {
  std::lock_guard lock(guarda_);
  caixas_.push_back({"informar", titulo, texto});
}

bool OperadorRoteirizado::Perguntar(const std::string& titulo, const std::string& texto, bool padrao) {
  std::lock_guard lock(guarda_);
  caixas_.push_back({"perguntar", titulo, texto});
  if (perguntas_.empty()) return padrao;
  bool resposta = perguntas_.front();
  perguntas_.pop_front();
  return resposta;
}

std::optional<std::string> OperadorRoteirizado::PedirTexto(const std::string& titulo,
                                                           const std::string& rotulo,
                                                           const std::string&) {
  std::lock_guard lock(guarda_);
  caixas_.push_back({"pedir", titulo, rotulo});
  if (textos_.empty()) return std::nullopt;
  auto texto = textos_.front();
  textos_.pop_front();
  return texto;
}

std::vector<OperadorRoteirizado::Caixa> OperadorRoteirizado::Caixas() const {
  std::lock_guard lock(guarda_);
  return caixas_;
}

}  // namespace zandrino
