#pragma once
#include <string>

#include "host/json/mapeador.h"

namespace zandrino {

// The CDL web service's settings (section BOAVISTA_CDL).
struct TIniBoaVistaSCPC {
  std::string FbvcdlCodigoCdl;
  std::string FbvcdlCodigoAssociado;
  std::string FbvcdlCodigoFilial;
  std::string FbvcdlSenha;
  std::string FbvcdlUsuario;
  std::string FbvcdlWsdl;
  std::string FbvcdlUrl;
  std::string FbvcdlWsdlConsulta;
  std::string FbvcdlUrlConsulta;
  ZANDRINO_CAMPOS(TIniBoaVistaSCPC, FbvcdlCodigoCdl, FbvcdlCodigoAssociado, FbvcdlCodigoFilial, FbvcdlSenha,
                  FbvcdlUsuario, FbvcdlWsdl, FbvcdlUrl, FbvcdlWsdlConsulta, FbvcdlUrlConsulta)
};

// A new object filled from section BOAVISTA_CDL of the main settings file.
TIniBoaVistaSCPC RetornaIni();

// Raises "A(s) tag(s): ... não foram informadas no modulo BOAVISTA_CDL do
// arquivo Zandrino.ini" naming every empty key, in the file's key order.
void ValidaTagsIniBoaVistaSCPC(const TIniBoaVistaSCPC& ini);

}  // namespace zandrino
