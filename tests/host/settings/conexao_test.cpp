#include "host/settings/conexao.h"

#include <filesystem>

#include "host/settings/data_file.h"
#include "host/settings/embaralhador.h"
#include "host/settings/settings.h"
#include "pasta_programa.h"
#include "platform/base/arquivo_atomico.h"
#include "platform/base/erro.h"

namespace zandrino {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A lock held by someone else is given up on after a few quick tries.
const ParametrosTrava kTravaCurta{1ms, 3, std::chrono::minutes(5)};

class ConexaoTest : public PastaProgramaTest {
 protected:
  std::string SenhaGuardada() { return LerIni("Banco", "senha", CaminhoIni(), ""); }
};

TEST_F(ConexaoTest, ReadsTheKeyTable) {
  struct Caso {
    const char* nome;
    std::string banco;
    TTipoBanco tipo;
    std::string ip;
    int32_t porta;
    bool enviarVersao, criarTriggers, emailLaudo, remoteMonitor;
    std::string vendorLib;
    int64_t tempoConexao;
  };
  const Caso casos[] = {
      {"empty section", "", TTipoBanco::ttbFirebird, "", 0, true, true, false, false,
       "fbClient.dll", 60},
      {"every key set",
       "Banco=MSSQL\nservidor=srv:db:\nPorta=1433\nBase=C:\\dados\\loja.fdb\nUsuario=sa\n"
       "trace=REMOTE\nVendorLib=sqlncli.dll\nTempoConexao=15\nEnviarVersao=N\n"
       "EmailLaudoInspecao=S\ncriarTriggers=n\n",
       TTipoBanco::ttbSQLServer, "srvdb", 1433, false, false, true, true, "sqlncli.dll", 15},
      {"numbers that are not numbers", "Porta=12a\nTempoConexao=x\n", TTipoBanco::ttbFirebird, "",
       0, true, true, false, false, "fbClient.dll", 60},
      {"switches in lower case", "EnviarVersao=n\nEmailLaudoInspecao=s\ntrace=remote\n",
       TTipoBanco::ttbFirebird, "", 0, false, true, true, true, "fbClient.dll", 60},
      {"other switch values", "EnviarVersao=S\nEmailLaudoInspecao=N\ncriarTriggers=S\ntrace=x\n",
       TTipoBanco::ttbFirebird, "", 0, true, true, false, false, "fbClient.dll", 60},
      {"oracle", "Banco=Oracle\n", TTipoBanco::ttbOracle, "", 0, true, true, false, false,
       "fbClient.dll", 60},
      {"sqlite", "Banco=SQLITE\n", TTipoBanco::ttbSQlite, "", 0, true, true, false, false,
       "fbClient.dll", 60},
      {"postgres", "Banco=postgres\n", TTipoBanco::ttbPostgres, "", 0, true, true, false, false,
       "fbClient.dll", 60},
      {"unknown kind", "Banco=mysql\n", TTipoBanco::ttbFirebird, "", 0, true, true, false, false,
       "fbClient.dll", 60},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    EscreverIni("[Banco]\n" + caso.banco + "[Fotos]\ncaminho=/fotos\n");
    TConexao conexao(kTravaCurta);
    EXPECT_EQ(conexao.NomeIni(), CaminhoIni());
    EXPECT_EQ(conexao.Sessao(), "Banco");
    EXPECT_EQ(conexao.TipoBanco(), caso.tipo);
    EXPECT_EQ(conexao.IP(), caso.ip);
    EXPECT_EQ(conexao.Porta(), caso.porta);
    EXPECT_EQ(conexao.EnviarVersao(), caso.enviarVersao);
    EXPECT_EQ(conexao.CriarTriggers(), caso.criarTriggers);
    EXPECT_EQ(conexao.EmailLaudoInspecao(), caso.emailLaudo);
    EXPECT_EQ(conexao.RemoteMonitor(), caso.remoteMonitor);
    EXPECT_EQ(conexao.VendorLib(), caso.vendorLib);
    EXPECT_EQ(conexao.TempoConexao(), caso.tempoConexao);
    EXPECT_EQ(conexao.PastaFotos(), "/fotos");
  }
}

TEST_F(ConexaoTest, NamedSectionLeavesTempoConexaoAtZero) {
  EscreverIni("[Banco]\nBase=principal\n[Retaguarda]\nBase=outra\nTempoConexao=15\n");
  TConexao conexao("Retaguarda", kTravaCurta);
  EXPECT_EQ(conexao.Sessao(), "Retaguarda");
  EXPECT_EQ(conexao.CaminhoBase(), "outra");
  EXPECT_EQ(conexao.TempoConexao(), 0);
}

TEST_F(ConexaoTest, EncriptarSenhaSimScramblesAPlainPasswordBackIntoTheFile) {
  EscreverIni("[Banco]\nUsuario=SYSDBA\nsenha=masterkey\nencriptarsenha=SIM\n");
  EXPECT_EQ(TConexao(kTravaCurta).Senha(), "masterkey");
  std::string guardada = SenhaGuardada();
  ASSERT_EQ(guardada.substr(0, 2), "%&");
  EXPECT_EQ(Desembaralhar(guardada.substr(2), kEmbaralhadorArquivoDados), "masterkey");

  EXPECT_EQ(TConexao(kTravaCurta).Senha(), "masterkey");
  EXPECT_EQ(SenhaGuardada(), guardada);
  EXPECT_FALSE(fs::exists(CaminhoTravaSenha()));
}

TEST_F(ConexaoTest, LerSenhaBancoLeavesThePasswordAloneUnlessAsked) {
  struct Caso {
    const char* nome;
    std::string secao;
    std::string esperada;
  };
  const Caso casos[] = {
      {"no switch", "senha=%&masterkey\n", "%&masterkey"},
      {"switch not sim", "senha=abc\nencriptarsenha=nao\n", "abc"},
      {"blank with switch", "senha=\nencriptarsenha=sim\n", ""},
      {"prefix only", "senha=%&\nencriptarsenha=sim\n", ""},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    std::string arquivo = EscreverIni("[Banco]\n" + caso.secao);
    std::string antes = LerArquivo(arquivo);
    EXPECT_EQ(LerSenhaBanco(arquivo, "Banco"), caso.esperada);
    EXPECT_EQ(LerArquivo(arquivo), antes);
  }
}

TEST_F(ConexaoTest, LockFileLeftByACrashedProgramIsTakenAtOnce) {
  EscreverIni("[Banco]\nsenha=masterkey\nencriptarsenha=sim\n");
  std::string trava = Escrever("__MUTEX__.lock", "01/01/2024 10:00:00");
  fs::last_write_time(trava, fs::file_time_type::clock::now() - std::chrono::minutes(6));
  // No retries at all: only removing the stale file lets the password through.
  TConexao conexao(ParametrosTrava{1ms, 0, std::chrono::minutes(5)});
  EXPECT_EQ(conexao.Senha(), "masterkey");
  EXPECT_EQ(SenhaGuardada().substr(0, 2), "%&");
  EXPECT_FALSE(fs::exists(trava));
}

TEST_F(ConexaoTest, LockHeldElsewhereSkipsThePasswordHandling) {
  std::string guardada = "%&" + Embaralhar("masterkey", kEmbaralhadorArquivoDados);
  EscreverIni("[Banco]\nsenha=" + guardada + "\nencriptarsenha=sim\n");
  std::string trava = Escrever("__MUTEX__.lock", "agora");
  TConexao conexao(kTravaCurta);
  EXPECT_EQ(conexao.Senha(), guardada);
  EXPECT_EQ(LerArquivo(trava), "agora");
  EXPECT_FALSE(fs::exists(CaminhoArquivoUsuario(CaminhoIni())));
}

TEST_F(ConexaoTest, UserFileGoesOnlyWhenItMatches) {
  struct Caso {
    const char* nome;
    bool existe;
    std::string usuario, senha;
    bool fica;
  };
  const Caso casos[] = {
      {"same user and password", true, "SYSDBA", "masterkey", false},
      {"other password", true, "SYSDBA", "outra", true},
      {"other user", true, "sa", "masterkey", true},
      {"no user file", false, "", "", true},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    EscreverIni("[Banco]\nBanco=firebird\nservidor=192.168.0.10\nUsuario=SYSDBA\n"
                "senha=masterkey\n");
    std::string usuario = CaminhoArquivoUsuario(CaminhoIni());
    EXPECT_EQ(usuario, Caminho("zandrino.user"));
    fs::remove(usuario);
    std::string antes;
    if (caso.existe) {
      {
        TDataFile arquivo(usuario);
        arquivo.GravarTexto("firebird192.168.0.10", "ususario", caso.usuario);
        arquivo.GravarTexto("firebird192.168.0.10", "senha", caso.senha);
      }
      antes = TDataFile(usuario).Texto();
    }
    TConexao conexao(kTravaCurta);
    EXPECT_EQ(conexao.Senha(), "masterkey");
    ASSERT_EQ(fs::exists(usuario), caso.fica);
    if (caso.fica) {
      EXPECT_EQ(TDataFile(usuario).Texto(), antes);
    }
  }
}

TEST_F(ConexaoTest, PasswordThatCannotBeDecodedRaisesTheOperatorsMessage) {
  EscreverIni("[Banco]\nsenha=%&ZZ\nencriptarsenha=sim\n");
  std::string usuario = CaminhoArquivoUsuario(CaminhoIni());
  { TDataFile arquivo(usuario); arquivo.GravarTexto("firebird", "ususario", "SYSDBA"); }
  size_t antes = EntradasLog();
  try {
    TConexao conexao(kTravaCurta);
    ADD_FAILURE() << "no error";
  } catch (const EZandrino& erro) {
    EXPECT_EQ(std::string(erro.what()),
              "Falha ao encriptar a senha para o acesso ao banco de dados!\n"
              "Configure novamente o arquivo \"quelmar.ini\" e apague o arquivo \"quelmar.user\" "
              "se existir na pasta do Quelmar.\n"
              "Erro:'$ZZ' não é um valor hexadecimal válido");
  }
  EXPECT_EQ(EntradasLog(), antes + 1);
  EXPECT_FALSE(fs::exists(usuario));
  EXPECT_FALSE(fs::exists(CaminhoTravaSenha()));
}

}  // namespace
}  // namespace zandrino
