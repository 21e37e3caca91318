#include "bureaus/serasa/conta_serasa.h"

#include "bureaus/settings/senha_bureau.h"
#include "host/settings/settings.h"

namespace zandrino::serasa {

ContaSerasa LerContaSerasa() {
  ContaSerasa conta;
  conta.email = LerIni("CONSULTA_SERASA", "EMAIL", CaminhoIni(), "");
  conta.senha = LerSenhaBureau("CONSULTA_SERASA");
  return conta;
}

}  // namespace zandrino::serasa
