#include "cfe/config_cfe.h"

#include <sys/stat.h>

#include "host/core/programa.h"
#include "host/integration/funcao_class.h"
#include "host/settings/settings.h"
#include "platform/base/erro.h"
#include "platform/base/texto.h"

namespace zandrino {
namespace {

struct Chave {
  const char* secao;
  const char* chave;
  std::string TConfigCFE::*campo;
};

// Every text key with its field; TimeOut and IcmsPadrao apart.
constexpr Chave kChaves[] = {
    {"CFE", "Versao", &TConfigCFE::FVersao},
    {"CFE", "VersaoDadosEnt", &TConfigCFE::FVersaoDadosEnt},
    {"CFE", "VersaoSB", &TConfigCFE::FVersaoSB},
    {"CFE", "Ambiente", &TConfigCFE::FAmbiente},
    {"CFE", "Modelo", &TConfigCFE::FModelo},
    {"CFE", "PastaEnvio", &TConfigCFE::FPastaEnvio},
    {"CFE", "PastaCFeVenda", &TConfigCFE::FPastaVenda},
    {"CFE", "PastaCFeCancelamento", &TConfigCFE::FPastaCancelamento},
    {"CFE", "codigoDeAtivacao", &TConfigCFE::FCodigoAtivacao},
    {"CFE", "Natureza", &TConfigCFE::FNatureza},
    {"CFE", "SignAc", &TConfigCFE::FSignAc},
    {"MFE", "ChaveValidador", &TConfigCFE::FChaveValidador},
    {"MFE", "ControleAntiFraude", &TConfigCFE::FControleAntiFraude},
    {"MFE", "ChaveRequisicao", &TConfigCFE::FChaveRequisicao},
    {"MFE", "EmitirNFCE", &TConfigCFE::FEmitirNFCE},
    {"INTEGRADOR", "PastaEnvio", &TConfigCFE::FPastaEnvioMFE},
    {"INTEGRADOR", "PastaResposta", &TConfigCFE::FPastaRespostaMFE},
};

bool ExisteArquivo(const std::string& caminho) {
  struct stat st;
  return stat(caminho.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

void TConfigCFE::CarregaConfigCFE(const std::string& arqIni) {
  for (const auto& c : kChaves) this->*c.campo = LerIni(c.secao, c.chave, arqIni, "");
  FICMS = LerIni("CFE", "IcmsPadrao", arqIni, "");
  FTimeOut = InteiroOu(LerIni("INTEGRADOR", "TimeOut", arqIni, "15"), 15);
}

void TConfigCFE::GravarConfigCFE(const std::string& arqIni) const {
  for (const auto& c : kChaves) GravarIni(c.secao, c.chave, this->*c.campo, arqIni);
  GravarIni("INTEGRADOR", "TimeOut", std::to_string(FTimeOut), arqIni);
}

std::string ArquivoConfigCFE(const std::string& empresa) {
  if (!empresa.empty() && !NomeArquivoSeguro("CFE" + empresa + ".ini"))
    throw EZandrino("Código de empresa inválido: " + empresa);
  const std::string proprio = PastaPrograma() + "CFE" + empresa + ".ini";
  if (!empresa.empty() && ExisteArquivo(proprio)) return proprio;
  return PastaPrograma() + "CFE.ini";
}

std::string PastaCFe(const std::string& configurada, const std::string& padrao) {
  std::string pasta = Aparar(configurada);
  for (char& c : pasta)
    if (c == '\\') c = '/';
  if (pasta.empty()) pasta = padrao;
  if (pasta.empty() || pasta.front() != '/') pasta = PastaPrograma() + pasta;
  if (pasta.back() != '/') pasta += '/';
  return pasta;
}

}  // namespace zandrino
