#pragma once
// The mall's answers as ishopp-sim gives them. Documents pick the case:
//
// Customer query ("00-00 = CLIENTE", document in 01-00):
//   00000000000000  not found: 00-01 "01", 00-02 "Cliente não encontrado"
//   ending in 9     credit data with 21-00 and a later 21-01 (blanks around)
//   anything else   credit data with 21-00 only
// Sale ("00-00 = VENDA", document in 04-00):
//   99999999999999  00-01 "ERRO", 00-02 "Cliente com restrição no shopping"
//   88888888888888  00-01 "erro", 00-02 "Mensagem que não vale"
//   77777777777777  accepted, integration number "A&B=1"
//   anything else   accepted, integration number "IS" + date + amount
// Sale removal ("00-00 = Venda"): no answer file.
#include <optional>
#include <string>

namespace zandrino::sim {

// The answer file's text (UTF-8, CR LF lines) for a request file's text
// (UTF-8); none when the request gets no answer.
std::optional<std::string> RespostaIshopp(const std::string& requisicao);

}  // namespace zandrino::sim
