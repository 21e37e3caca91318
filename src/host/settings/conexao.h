#pragma once
#include <cstdint>
#include <string>

#include "host/settings/trava_arquivo.h"

namespace zandrino {

enum class TTipoBanco { ttbFirebird, ttbSQLServer, ttbOracle, ttbSQlite, ttbPostgres };

// The database connection parameters that the maker's programs share in a
// section of the main settings file. This program only reads them (for the
// EnviarVersao switch); no connection is opened.
class TConexao {
 public:
  // Section "Banco", TempoConexao included.
  explicit TConexao(const ParametrosTrava& trava = {});
  // The given section; TempoConexao stays 0.
  explicit TConexao(const std::string& sessao, const ParametrosTrava& trava = {});

  const std::string& NomeIni() const { return FNomeIni; }
  TTipoBanco TipoBanco() const { return FTipoBanco; }
  const std::string& IP() const { return FIP; }
  int32_t Porta() const { return FPorta; }
  const std::string& CaminhoBase() const { return FCaminhoBase; }
  const std::string& Usuario() const { return FUsuario; }
  const std::string& Senha() const { return FSenha; }
  bool RemoteMonitor() const { return FRemoteMonitor; }
  const std::string& PastaFotos() const { return FPastaFotos; }
  const std::string& Sessao() const { return FSessao; }
  const std::string& VendorLib() const { return FVendorLib; }
  bool CriarTriggers() const { return FCriarTriggers; }
  int64_t TempoConexao() const { return FTempoConexao; }
  bool EnviarVersao() const { return FEnviarVersao; }
  bool EmailLaudoInspecao() const { return FEmailLaudoInspecao; }

  // Takes the password through the lock file: the stored password is read
  // (scrambled back into the file when asked for), and a user file that
  // holds exactly this user and password is removed. Raises EZandrino with
  // the operator's instructions when the password or the user file cannot
  // be handled.
  void SetSenha(const std::string& valor);

 private:
  void Ler(bool comTempoConexao);
  void ConferirArquivoUsuario();

  std::string FNomeIni;
  TTipoBanco FTipoBanco = TTipoBanco::ttbFirebird;
  std::string FIP;
  int32_t FPorta = 0;
  std::string FCaminhoBase;
  std::string FUsuario;
  std::string FSenha;
  bool FRemoteMonitor = false;
  std::string FPastaFotos;
  std::string FSessao;
  std::string FVendorLib;
  bool FCriarTriggers = true;
  int64_t FTempoConexao = 0;
  bool FEnviarVersao = true;
  bool FEmailLaudoInspecao = false;
  ParametrosTrava trava_;
};

// The database password of `arquivo`/`secao`. With encriptarsenha "sim" the
// password is kept scrambled behind "%&": a plain one is scrambled back into
// the file and returned as it was. Raises EZandrino when the scrambled text
// is not hexadecimal.
std::string LerSenhaBanco(const std::string& arquivo, const std::string& secao);

// The user file beside the settings file `nomeIni` (extension ".user").
std::string CaminhoArquivoUsuario(const std::string& nomeIni);

// The lock file that serialises the password handling of the programs of
// this folder.
std::string CaminhoTravaSenha();

}  // namespace zandrino
