#include "host/integration/recupera_curl.h"

#include <unistd.h>

#include "host/core/programa.h"
#include "host/integration/arquivos.h"
#include "host/log/log.h"
#include "host/settings/settings.h"
#include "platform/process/processos.h"

namespace zandrino {

int RecuperarCurl() {
  try {
    std::string pasta = PastaPrograma();
    if (access((pasta + "curl").c_str(), F_OK) == 0 || access((pasta + "recupera_curl").c_str(), F_OK) != 0)
      return -1;
    // The archive's password is a setting, not a constant of the program; the
    // default keeps the archives already shipped working.
    std::string senha = LerIni("ATUALIZADOR", "SENHA_ARQUIVO", CaminhoIni(), "kelduro");
    // The archive is a 7-Zip self-extractor: without "-p<password>" it asks
    // for the password and, having no terminal, reads it from its standard
    // input. The password so never shows in its command line, which every
    // local user can read.
    OpcoesProcesso opcoes;
    opcoes.pastaTrabalho = pasta;
    opcoes.espera = EsperaProcesso::Aguardar;
    opcoes.entrada = senha + "\n";
    if (ExecutarPrograma(pasta + "recupera_curl", {"-y"}, opcoes).iniciado) return 1;
    AbrirDocumento(pasta + "recupera_curl");
    return 0;
  } catch (const std::exception& erro) {
    TLog::SalvarLog(erro);
    return -1;
  }
}

}  // namespace zandrino
