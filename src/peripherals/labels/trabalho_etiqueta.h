#pragma once
#include <string>

#include "peripherals/labels/modelo_etiqueta.h"

namespace zandrino {

// Whether each label carries its format (a reprint) or only a change of size does.
enum class Reimpressao { Nao, Sim };

// The garment maker named in the fixed lines of every label.
struct DadosConfeccao {
  std::string cnpj;
  std::string cidade;
};

// The label printer's job for a request, as text (UTF-8, lines ending CR LF).
// Request values reach the printer only as field data: "~" and control
// characters in them become blanks.
std::string MontarTrabalhoEtiquetas(const TControleEtiquetaComposicao& pedido, Reimpressao reimpressao,
                                    const DadosConfeccao& confeccao);

// The text in Windows-1252, the printer's code page; characters it lacks become "?".
std::string ParaWindows1252(const std::string& utf8);

}  // namespace zandrino
