#pragma once
#include <string>

#include "host/http/resposta.h"

namespace zandrino {

// How the answer goes back on its connection.
struct ModoResposta {
  bool http10 = false;   // the request came as HTTP/1.0
  bool manter = true;    // keep the connection open afterwards
  bool semCorpo = false; // HEAD: headers only, Content-Length of the body
};

// The answer as bytes on the wire: status line, the chain's headers, its
// content type, Content-Length and Connection. The body goes as the chain
// left it (the transport never compresses). Headers whose name or value
// would break the framing (CR, LF, NUL) are left out.
std::string SerializarResposta(const Resposta& resposta, const ModoResposta& modo);

}  // namespace zandrino
