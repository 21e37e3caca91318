#pragma once
// zandrino --check: every configured part of the installation tried without
// changing anything, reported one line per finding.
#include <string>

#include "app/verificacao/item_verificacao.h"

namespace zandrino {

// Runs every check of verificacoes.h on the program folder (DefinirPrograma
// first), in a fixed order; the network ones run beside the others. A check
// that raises becomes a problem naming it.
ItensVerificacao VerificarInstalacao();

// One line per item ("OK    item: ..." or "ERRO  item: ... Como resolver: ...")
// and a last line with the count of problems.
std::string TextoVerificacao(const ItensVerificacao& itens);

// A JSON array of {item, ok, mensagem, correcao}.
std::string JsonVerificacao(const ItensVerificacao& itens);

// Prints the report on standard output; 0 when nothing is wrong, 1 otherwise.
int ExecutarVerificacao(bool json);

}  // namespace zandrino
