#pragma once
// The last contact with each device and peer, noted by the controller that
// talks to it when the device answers (or fails to). Reading it never waits
// for a device or for the checkout: the status page shows these records
// instead of asking a device that a sale may hold.
#include <ctime>
#include <exception>
#include <map>
#include <type_traits>
#include <string>
#include <vector>

#include "platform/base/numeros.h"

namespace zandrino {

enum class Alerta { Nao, Sim };

struct UltimoContato {
  std::string estado;   // "respondeu", "sem resposta: ...", "status 6000"
  std::string detalhe;  // model, COO, open document, address
  Alerta alerta = Alerta::Nao;
  std::time_t quando = 0;  // when it was noted
};

// Notes that `dispositivo` ("ECF", "SAT", "TEF", "SEFAZ 7", ...) answered
// (or not) just now. An empty `detalhe` keeps the detail noted before.
void AnotarContato(const std::string& dispositivo, std::string estado, std::string detalhe = {},
                   Alerta alerta = Alerta::Nao);

// Runs `operacao` (a call that reaches the device) and notes how it went:
// "respondeu" with `detalhe`, or the failure in red; the failure goes on.
template <class Operacao>
auto ComContato(const std::string& dispositivo, Operacao&& operacao, const std::string& detalhe = {}) {
  try {
    if constexpr (std::is_void_v<decltype(operacao())>) {
      operacao();
      AnotarContato(dispositivo, "respondeu", detalhe);
    } else {
      auto resultado = operacao();
      AnotarContato(dispositivo, "respondeu", detalhe);
      return resultado;
    }
  } catch (const std::exception& erro) {
    AnotarContato(dispositivo, std::string("falhou: ") + erro.what(), {}, Alerta::Sim);
    throw;
  }
}

// A copy of every record, by device.
std::map<std::string, UltimoContato> ContatosAnotados();

// Forgets every record (a test starting over).
void EsquecerContatos();

// One card transaction as the TEF controller saw it end.
struct CartaoRecente {
  std::time_t quando = 0;
  std::string operacao;  // "Venda", "Confirmação", "Desfeita", "Cancelamento"
  std::string documento;  // the coupon or sale it belongs to
  std::string nsu;
  std::string rede;
  Dinheiro valor;
  std::string desfecho;  // "aprovada", "recusada: TRANSACAO NEGADA"
  Alerta alerta = Alerta::Nao;
};

// Keeps the transaction (the newest 50, in memory: the page shows what this
// run saw; the manager keeps the full record).
void AnotarCartao(CartaoRecente cartao);
// Newest first.
std::vector<CartaoRecente> CartoesRecentes();

}  // namespace zandrino
