#include "host/ultimo_contato/ultimo_contato.h"

#include <deque>
#include <mutex>

namespace zandrino {
namespace {

std::mutex guarda;

std::map<std::string, UltimoContato>& Contatos() {
  static std::map<std::string, UltimoContato> contatos;
  return contatos;
}

std::deque<CartaoRecente>& Cartoes() {
  static std::deque<CartaoRecente> cartoes;
  return cartoes;
}

constexpr size_t kCartoesGuardados = 50;

}  // namespace

void AnotarContato(const std::string& dispositivo, std::string estado, std::string detalhe, Alerta alerta) {
  std::lock_guard trava(guarda);
  auto& contato = Contatos()[dispositivo];
  contato.estado = std::move(estado);
  if (!detalhe.empty()) contato.detalhe = std::move(detalhe);
  contato.alerta = alerta;
  contato.quando = std::time(nullptr);
}

std::map<std::string, UltimoContato> ContatosAnotados() {
  std::lock_guard trava(guarda);
  return Contatos();
}

void EsquecerContatos() {
  std::lock_guard trava(guarda);
  Contatos().clear();
  Cartoes().clear();
}

void AnotarCartao(CartaoRecente cartao) {
  if (cartao.quando == 0) cartao.quando = std::time(nullptr);
  std::lock_guard trava(guarda);
  Cartoes().push_front(std::move(cartao));
  while (Cartoes().size() > kCartoesGuardados) Cartoes().pop_back();
}

std::vector<CartaoRecente> CartoesRecentes() {
  std::lock_guard trava(guarda);
  return {Cartoes().begin(), Cartoes().end()};
}

}  // namespace zandrino
