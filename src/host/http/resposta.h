#pragma once
#include <string>
#include <utility>
#include <vector>

namespace zandrino {

// The answer a route and the middleware chain build together.
struct Resposta {
  int status = 200;
  std::string corpo;        // the body as it goes on the wire
  std::string textoOriginal;  // the body before compression, for the access log
  bool objetoJson = false;  // the content is a JSON object (compressed, JSON content type)
  std::string tipoConteudo = "text/plain; charset=UTF-8";
  std::vector<std::pair<std::string, std::string>> cabecalhos;

  // Plain text answer.
  void Enviar(const std::string& texto, int codigo = 200);
  // JSON object answer (text of a JSON object).
  void EnviarJson(const std::string& textoJson, int codigo = 200);
  void DefinirCabecalho(const std::string& nome, const std::string& valor);
};

}  // namespace zandrino
