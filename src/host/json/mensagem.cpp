/*
 * Serialises three values as one envelope; the json argument travels as an escaped string, not a
 * nested object.
 */
#include "host/json/mensagem.h"

namespace zandrino {

std::string TMensagem::CarregaMensagem(int32_t codigo, const std::string& mensagem,
                                       const std::string& json) {
  TMensagem m;
  m.FCodigo = codigo;
  m.FMensagem = mensagem;
  m.FJson = json;
  return ParaTextoJson(m);
}

}  // namespace zandrino
