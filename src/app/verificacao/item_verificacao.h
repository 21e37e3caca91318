#pragma once
// One finding of the installation check (zandrino --check).
#include <string>
#include <vector>

namespace zandrino {

struct ItemVerificacao {
  std::string item;      // what was looked at ("Porta", "SAT (CFE.ini)")
  bool ok = true;
  std::string mensagem;  // what was found, or what is wrong; never a secret
  std::string correcao;  // how to fix it; empty when ok
};

using ItensVerificacao = std::vector<ItemVerificacao>;

inline ItemVerificacao Ok(std::string item, std::string mensagem) {
  return {std::move(item), true, std::move(mensagem), {}};
}

inline ItemVerificacao Problema(std::string item, std::string mensagem, std::string correcao) {
  return {std::move(item), false, std::move(mensagem), std::move(correcao)};
}

}  // namespace zandrino
