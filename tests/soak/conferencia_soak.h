#pragma once
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "loja_soak.h"

namespace zandrino::teste {

// One sale of the soak and what the run saw of it.
struct VendaSoak {
  int codVenda = 0;
  std::string tipo;  // "dinheiro", "um cartao", "dois cartoes"
  int itens = 0;
  int64_t totalCentavos = 0;
  std::vector<int64_t> cartoes;            // card payments, in cents
  std::string plano;                       // the kill point chosen; empty when the sale runs to its end
  std::string morte;                       // what the sale was doing when the service died; empty: not killed
  std::optional<nlohmann::json> resposta;  // the service's answer, when it came
  int cooAntes = 0;                        // the ECF's COO before the sale began
  int cooFim = 0;                          // its COO when the next sale began (or at the end)
  std::set<std::string> nsus;              // CRT the manager approved while this was the current sale

  // "sale 17 (um cartao, 6 items, killed at confirmacao: CNF of NSU 123 in flight)"
  std::string Nome() const;
};

// Item codes carry the sale they belong to: "V<codVenda>-<n>".
std::string CodigoItem(int codVenda, int item);

struct ResultadoConferencia {
  std::vector<std::string> falhas;
  std::map<std::string, int> tipos;  // mismatches by kind (their text without numbers)
  std::map<std::string, int> contagens;
};

// Reconciles every sale with the printer (estado.json, mfd.jsonl, fita.txt),
// the TEF manager's book and the back office's record of calls, and the
// printer's counters with its tape.
ResultadoConferencia Conferir(const LojaSoak& loja, const std::vector<VendaSoak>& vendas,
                              const std::map<std::string, SimuladorTEF::Transacao>& livroTEF);

}  // namespace zandrino::teste
