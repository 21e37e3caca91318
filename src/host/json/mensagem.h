#pragma once
#include <cstdint>
#include <string>

#include "host/json/mapeador.h"

namespace zandrino {

// The message envelope of the routes: {"codigo":..,"mensagem":..,"json":..}.
struct TMensagem {
  int32_t FCodigo = 0;
  std::string FMensagem;
  std::string FJson;

  // JSON text of a message with the three values; the HTTP status of a
  // message answer is the code.
  static std::string CarregaMensagem(int32_t codigo, const std::string& mensagem,
                                     const std::string& json);

  ZANDRINO_CAMPOS(TMensagem, FCodigo, FMensagem, FJson)
};

}  // namespace zandrino
