#pragma once
#include <string>
#include <utility>
#include <vector>

namespace zandrino {

// Query parameters in the order they arrived (keys upper-cased by the chain).
using ParametrosConsulta = std::vector<std::pair<std::string, std::string>>;

// One HTTP request as route handlers and the error log see it.
struct Requisicao {
  std::string metodo;        // "GET", "POST", ...
  std::string caminho;       // path without host and query
  std::string versao;        // "HTTP/1.1"
  std::string ipCliente;
  std::vector<std::pair<std::string, std::string>> cabecalhos;
  ParametrosConsulta consulta;
  std::string consultaTexto; // the query string as received (after "?")
  std::string corpo;         // raw body text
  // The front door already accepted its credentials (set by the server,
  // never from the wire): the chain need not check them again.
  bool credenciaisConferidas = false;

  // Header value by name, compared without regard to case; empty when absent.
  std::string Cabecalho(const std::string& nome) const;
  bool TemCabecalho(const std::string& nome) const;

  // Query value by key, compared without regard to case; empty when absent.
  std::string Parametro(const std::string& nome) const;
  bool TemParametro(const std::string& nome) const;
};

// ASCII upper and lower case of a text (UTF-8 bytes above 127 are kept).
std::string Maiusculas(std::string texto);
std::string Minusculas(std::string texto);
bool IguaisSemCaixa(const std::string& a, const std::string& b);

}  // namespace zandrino
