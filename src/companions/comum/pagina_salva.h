#pragma once
#include <string>

namespace zandrino {

// Pardelo's result: `pasta` + "/page.html", replaced atomically on every save.
// Returns the file's path; raises EZandrino when it cannot be written.
std::string GravarPaginaUnica(const std::string& pasta, const std::string& html);

// Orvalde2_0's result: `pasta` + "/consulta_N.html" with the first N (from 1)
// not taken, so earlier saves are kept. The name is claimed and filled in one
// step (a complete temporary file hard-linked under the name), so two saves
// never pick the same number and no reader sees half a page. Returns the path.
std::string GravarConsultaNumerada(const std::string& pasta, const std::string& html);

}  // namespace zandrino
