#pragma once
#include <string>
#include <vector>

namespace zandrino {

// The text kept from a confirmed Boa Vista page. The portal shows its result
// inside frames: the second frame is kept when it is the Boa Vista result
// (its text holds "<title>Boa Vista"), else the first; in the kept frame
// every "resources/" (any case) points at `definicao` + "/DefineWeb/resources/",
// and in the first frame also every "app/templates/" at `portal` +
// "/app/templates/". A page without frames, or whose frames cannot be
// read (empty texts), is kept as it is.
std::string PaginaSalvaBoaVista(const std::string& html, const std::vector<std::string>& quadros,
                                 const std::string& definicao, const std::string& portal);

}  // namespace zandrino
