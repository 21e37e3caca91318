#pragma once
#include <string>
#include <vector>

namespace zandrino::sim {

// The answer the back office gives to one web-API call when no script says otherwise.
struct RespostaPadrao {
  std::string metodo;       // "GET", "POST", "PUT", "DELETE"
  std::string caminho;      // path without the query
  int status = 200;
  std::string tipo;         // Content-Type of the answer
  std::string corpo;
  // When not empty: the call whose query names this key gets `corpoVariante` instead
  // (the same path serves two print jobs that read different shapes).
  std::string chaveVariante;
  std::string corpoVariante;
};

// Every web-API path the program calls, with a plausible answer for each. The version
// answered by "buscaversaoapiweb" is `versaoExigida`.
std::vector<RespostaPadrao> TabelaRespostas(const std::string& versaoExigida);

// A message record {"codigo","mensagem","json"} as the web API answers success and errors.
std::string MensagemJson(int codigo, const std::string& mensagem, const std::string& json = "");

}  // namespace zandrino::sim
