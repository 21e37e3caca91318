#include "host/integration/recupera_curl.h"

#include <unistd.h>

#include "host/core/programa.h"
#include "host/integration/arquivos.h"
#include "host/log/log.h"
#include "host/settings/settings.h"

namespace zandrino {

int RecuperarCurl() {
  try {
    std::string pasta = PastaPrograma();
    if (access((pasta + "curl").c_str(), F_OK) == 0 || access((pasta + "recupera_curl").c_str(), F_OK) != 0)
      return -1;
    // The archive's password is a setting, not a constant of the program; the
    // default keeps the archives already shipped working.
    std::string senha = LerIni("ATUALIZADOR", "SENHA_ARQUIVO", CaminhoIni(), "kelduro");
    return ExecutaProcesso(pasta + "recupera_curl", {"-p" + senha, "-y"}, EsperaProcesso::Aguardar);
  } catch (const std::exception& erro) {
    TLog::SalvarLog(erro);
    return -1;
  }
}

}  // namespace zandrino
