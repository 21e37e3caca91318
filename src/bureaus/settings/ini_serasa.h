#pragma once
#include <string>

namespace zandrino {

// Snapshot of every credit-bureau setting, built by each bureau controller
// when it is created. Values as stored (scrambled passwords stay scrambled).
class TIniSerasa {
 public:
  TIniSerasa(const std::string& arqIni, const std::string& emp_pat);
  void CarregaIni(const std::string& aArqIni, const std::string& emp_pat);

  std::string bvUsuario, bvSenha, bvaUsuario, bvaSenha, serasaEmail, serasaSenha, dossieCredencial,
      connetLogin, connectPassword, connectIdClient, connectUrl, connectKeyRelato, connectKeyCredPefin,
      connectKeyCredLight, connectConcentre, snetSenha, snetUsuario, sccUrl, sccUsuario, sccSenha,
      bvacpUsuario, bvacpSenha, bvcdlCodigoCdl, bvcdlCodigoAssociado, bvcdlCodigoFilial, bvcdlSenha,
      bvcdlUsuario, bvcdlWsdl, bvcdlUrl, bvcdlWsdlConsulta, bvcdlUrlConsulta;
};

}  // namespace zandrino
