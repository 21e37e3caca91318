#pragma once
#include <cstdint>
#include <string>

#include "host/json/mapeador.h"

namespace zandrino {

// The CF-e settings of a company (CFE<code>.ini, else CFE.ini, in the
// program's folder), as the settings routes read and write them.
struct TConfigCFE {
  std::string FVersao;
  std::string FVersaoDadosEnt;
  std::string FVersaoSB;
  std::string FAmbiente;
  std::string FModelo;
  std::string FPastaEnvio;
  std::string FPastaVenda;         // CFE/PastaCFeVenda
  std::string FPastaCancelamento;  // CFE/PastaCFeCancelamento
  std::string FCodigoAtivacao;     // CFE/codigoDeAtivacao
  std::string FNatureza;
  std::string FSignAc;
  std::string FChaveValidador;
  std::string FControleAntiFraude;
  std::string FChaveRequisicao;
  std::string FEmitirNFCE;
  int32_t FTimeOut = 15;          // INTEGRADOR/TimeOut
  std::string FPastaEnvioMFE;     // INTEGRADOR/PastaEnvio
  std::string FPastaRespostaMFE;  // INTEGRADOR/PastaResposta
  std::string FICMS;              // CFE/IcmsPadrao, read only

  // Reads every key; missing keys give empty text and TimeOut 15.
  void CarregaConfigCFE(const std::string& arqIni);
  // Writes every key but IcmsPadrao. Raises EZandrino when a value cannot be
  // written (control characters, file not writable).
  void GravarConfigCFE(const std::string& arqIni) const;

  ZANDRINO_CAMPOS(TConfigCFE, FVersao, FVersaoDadosEnt, FVersaoSB, FAmbiente, FModelo, FPastaEnvio, FPastaVenda,
                  FPastaCancelamento, FCodigoAtivacao, FNatureza, FSignAc, FChaveValidador, FControleAntiFraude,
                  FChaveRequisicao, FEmitirNFCE, FTimeOut, FPastaEnvioMFE, FPastaRespostaMFE, FICMS)
};

// The CF-e settings file of a company code: CFE<empresa>.ini in the program's
// folder when it exists, else CFE.ini. Raises EZandrino when the code would
// name a file outside the program's folder.
std::string ArquivoConfigCFE(const std::string& empresa);

// A folder of the CF-e settings as a path of this system: backslashes become
// "/", a relative folder is taken from the program's folder, `padrao` (under
// the program's folder) when empty; always with a trailing "/".
std::string PastaCFe(const std::string& configurada, const std::string& padrao);

}  // namespace zandrino
