#pragma once
#include <cstdint>
#include <string>

#include "host/json/mapeador.h"
#include "host/json/mensagem.h"

namespace zandrino {

// The result envelope: {"resultado":<T>,"mensagem":{TMensagem},"isTarray":bool}.
// T is text or a model. The envelope holds its result by value; the isTarray
// flag only travels in the JSON, as the web front end reads it.
template <class T>
struct TResultado {
  T FResultado{};
  TMensagem FMensagem;
  bool FisTarray = false;

  TResultado() = default;
  explicit TResultado(bool isTArray) : FisTarray(isTArray) {}

  T& Resultado() { return FResultado; }
  const T& Resultado() const { return FResultado; }
  TMensagem& Mensagem() { return FMensagem; }
  const TMensagem& Mensagem() const { return FMensagem; }

  // Sets the code and text of the envelope's message (its json stays).
  void CarregaMensagem(int32_t codigo, const std::string& mensagem) {
    FMensagem.FCodigo = codigo;
    FMensagem.FMensagem = mensagem;
  }

  // JSON text of the given envelope.
  static std::string RetornaJson(const TResultado& resultado) { return ParaTextoJson(resultado); }
  std::string RetornaJson() const { return ParaTextoJson(*this); }

  // The same as a JSON object, for answers handed over as an object.
  static JsonSaida RetornaJsonObject(const TResultado& resultado) { return ParaJson(resultado); }
  JsonSaida RetornaJsonObject() const { return ParaJson(*this); }

  ZANDRINO_CAMPOS(TResultado, FResultado, FMensagem, FisTarray)
};

}  // namespace zandrino
