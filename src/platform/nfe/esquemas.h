#pragma once
// Validation against the published schema packages (PL_009_V4, PL_010_...).
#include <libxml/tree.h>

#include <string>
#include <vector>

namespace zandrino::nfe {

// Where the program's own data lives (schemas, servicos-nfe.ini): beside the
// executable in share/zandrino/nfe, or in ../share/zandrino/nfe when installed.
std::string PastaDadosNfe();

// The schema packages found in `pastaEsquemas`, oldest to newest by name.
std::vector<std::string> PacotesEsquemas(const std::string& pastaEsquemas);

// The package folder for the setting `Schemas`: the named one, or the newest
// when empty. Raises EZandrino when the named package is not installed.
std::string PastaPacote(const std::string& pastaEsquemas, const std::string& pacote);

// Validates the document against `arquivoXsd` of the package folder (for
// example "nfe_v4.00.xsd"). Compiled schemas are kept for the process.
// Raises EZandrino "Falha na validação dos dados da nota: ..." listing the
// errors (element, line, reason).
void ValidarEsquema(xmlDoc* documento, const std::string& pastaPacote, const std::string& arquivoXsd);

}  // namespace zandrino::nfe
