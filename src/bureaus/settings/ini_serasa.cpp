#include "bureaus/settings/ini_serasa.h"

#include "host/settings/settings.h"

namespace zandrino {

TIniSerasa::TIniSerasa(const std::string& arqIni, const std::string& emp_pat) { CarregaIni(arqIni, emp_pat); }

void TIniSerasa::CarregaIni(const std::string& aArqIni, const std::string& emp_pat) {
  auto ler = [&](const std::string& secao, const std::string& chave) { return LerIni(secao, chave, aArqIni, ""); };
  bvUsuario = ler("INTEGRACAOBOAVISTA", "USUARIO");
  bvSenha = ler("INTEGRACAOBOAVISTA", "SENHA");
  bvaUsuario = ler("CONSULTA_BOAVISTA", "USUARIO");
  bvaSenha = ler("CONSULTA_BOAVISTA", "SENHA");
  serasaEmail = ler("CONSULTA_SERASA", "EMAIL");
  serasaSenha = ler("CONSULTA_SERASA", "SENHA");
  dossieCredencial = ler("DOSSIETOTAL", "CREDENCIAL");
  connetLogin = ler("CONSULTACONNECT", "LOGIN");
  connectPassword = ler("CONSULTACONNECT", "PASSWORD");
  connectIdClient = ler("CONSULTACONNECT", "IDCLIENT");
  connectUrl = ler("CONSULTACONNECT", "URL");
  connectKeyRelato = ler("CONSULTACONNECT", "KEY_RELATO");
  connectKeyCredPefin = ler("CONSULTACONNECT", "KEY_CRED_PEFIN");
  connectKeyCredLight = ler("CONSULTACONNECT", "KEY_CRED_LIGHT");
  connectConcentre = ler("CONSULTACONNECT", "KEY_CONCENTRE");
  snetUsuario = ler("INTEGRACAOSITENET", "USUARIO");
  snetSenha = ler("INTEGRACAOSITENET", "SENHA");
  // A shop serving several companies keeps one SiteNet login per company.
  if (snetUsuario.empty()) {
    snetUsuario = ler("INTEGRACAOSITENET" + emp_pat, "USUARIO");
    snetSenha = ler("INTEGRACAOSITENET" + emp_pat, "SENHA");
  }
  sccUrl = ler("SERASA_SCC", "URL");
  sccUsuario = ler("SERASA_SCC", "USUARIO");
  sccSenha = ler("SERASA_SCC", "SENHA");
  bvacpUsuario = ler("BOAVISTA_ACP", "USUARIO");
  bvacpSenha = ler("BOAVISTA_ACP", "SENHA");
  bvcdlCodigoCdl = ler("BOAVISTA_CDL", "CODIGOCDL");
  bvcdlCodigoAssociado = ler("BOAVISTA_CDL", "CODIGOASSOCIADO");
  bvcdlCodigoFilial = ler("BOAVISTA_CDL", "CODIGOFILIAL");
  bvcdlSenha = ler("BOAVISTA_CDL", "SENHA");
  bvcdlUsuario = ler("BOAVISTA_CDL", "USUARIO");
  bvcdlWsdl = ler("BOAVISTA_CDL", "WSDL");
  bvcdlUrl = ler("BOAVISTA_CDL", "URL");
  bvcdlWsdlConsulta = ler("BOAVISTA_CDL", "WSDLCONSULTA");
  bvcdlUrlConsulta = ler("BOAVISTA_CDL", "URLCONSULTA");
}

}  // namespace zandrino
