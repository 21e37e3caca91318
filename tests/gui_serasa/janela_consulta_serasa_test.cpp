// The Serasa integrator query window on a real X server (Xvfb, started here)
// against bureau-sim: each product's query and its result in the memo, the
// boxes of every failure, the question before paying twice, the password
// scrambled back at the first use, and a picture of every result.
#include "gui/janela_consulta_serasa.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <thread>

#include "ci/ambiente_ci.h"
#include "host/core/programa.h"
#include "host/operator/operador_roteirizado.h"
#include "host/settings/embaralhador.h"
#include "host/settings/settings.h"
#include "platform/process/processos.h"

namespace zandrino {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSenha = "segredo-serasa";

std::string LerArquivo(const std::string& caminho) {
  std::ifstream arquivo(caminho, std::ios::binary);
  std::ostringstream texto;
  texto << arquivo.rdbuf();
  return texto.str();
}

bool Esperar(const std::function<bool()>& condicao, int limiteMs) {
  const auto fim = std::chrono::steady_clock::now() + std::chrono::milliseconds(limiteMs);
  while (!condicao()) {
    if (std::chrono::steady_clock::now() > fim) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// Runs the Qt event loop until `condicao` holds (at most `limiteMs`).
bool EsperarQt(const std::function<bool()>& condicao, int limiteMs = 20000) {
  const auto fim = std::chrono::steady_clock::now() + std::chrono::milliseconds(limiteMs);
  while (!condicao()) {
    if (std::chrono::steady_clock::now() > fim) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// Xvfb on a free display, the application on it, bureau-sim, and the
// settings file of a program folder of our own.
class AmbienteJanela : public ::testing::Environment {
 public:
  void SetUp() override {
    pasta_ = fs::temp_directory_path() / ("zandrino-serasa-" + std::to_string(getpid()));
    fs::create_directories(pasta_);
    DefinirPrograma(pasta_.string() + "/", "zandrino");
    IniciarXvfb();
    if (!erro_.empty()) return;
    setenv("DISPLAY", (":" + std::to_string(tela_)).c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    static int argc = 1;
    static char nome[] = "test_gui_serasa";
    static char* argv[] = {nome, nullptr};
    aplicacao_ = new QApplication(argc, argv);
    aplicacao_->setQuitOnLastWindowClosed(false);
    IniciarSimulador();
  }
  void TearDown() override {
    delete aplicacao_;
    sim_.Encerrar(5000);
    xvfb_.Encerrar(5000);
    std::error_code ignorado;
    fs::remove_all(pasta_, ignorado);
  }

  static const std::string& Erro() { return erro_; }
  static int PortaSim() { return portaSim_; }
  static std::string Sim() { return "http://127.0.0.1:" + std::to_string(portaSim_); }

 private:
  void IniciarXvfb() {
    std::mt19937 sorteio(static_cast<unsigned>(getpid()));
    for (int tentativa = 0; tentativa < 8; ++tentativa) {
      const int tela = 200 + static_cast<int>(sorteio() % 600);
      const std::string soquete = "/tmp/.X11-unix/X" + std::to_string(tela);
      if (fs::exists("/tmp/.X" + std::to_string(tela) + "-lock") || fs::exists(soquete)) continue;
      try {
        xvfb_ = ProcessoFilho::Iniciar("Xvfb", {":" + std::to_string(tela), "-screen", "0", "1280x800x24",
                                                "-nolisten", "tcp"},
                                       {}, (pasta_ / "xvfb.log").string());
      } catch (const std::exception& erro) {
        erro_ = teste::ProgramaAusente("Xvfb", erro.what());
        return;
      }
      if (Esperar([&] { return fs::exists(soquete) || !xvfb_.Rodando(); }, 10000) && xvfb_.Rodando()) {
        tela_ = tela;
        return;
      }
      xvfb_.Encerrar(2000);
    }
    erro_ = teste::ProgramaAusente("Xvfb", "no display came up: " + LerArquivo((pasta_ / "xvfb.log").string()));
  }

  void IniciarSimulador() {
    const fs::path pastaSim = pasta_ / "bureau";
    fs::create_directories(pastaSim);
    sim_ = ProcessoFilho::Iniciar(BUREAU_SIM_BIN, {"--dir", pastaSim.string()}, pasta_.string(),
                                  (pasta_ / "bureau-sim.log").string());
    if (!Esperar([&] { return !LerArquivo((pastaSim / "porta").string()).empty(); }, 10000)) {
      erro_ = "bureau-sim did not start: " + LerArquivo((pasta_ / "bureau-sim.log").string());
      return;
    }
    portaSim_ = std::stoi(LerArquivo((pastaSim / "porta").string()));
  }

  fs::path pasta_;
  ProcessoFilho xvfb_;
  ProcessoFilho sim_;
  QApplication* aplicacao_ = nullptr;
  int tela_ = 0;
  static inline std::string erro_;
  static inline int portaSim_ = 0;
};

const auto* ambiente = ::testing::AddGlobalTestEnvironment(new AmbienteJanela);

void Serasa(const std::string& chave, const std::string& valor) {
  GravarIni("CONSULTA_SERASA", chave, valor, CaminhoIni());
}

// A loopback port nobody listens on: one the kernel gave and took back.
int PortaFechada() {
  const int soquete = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in endereco{};
  endereco.sin_family = AF_INET;
  endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t tamanho = sizeof(endereco);
  ::bind(soquete, reinterpret_cast<sockaddr*>(&endereco), sizeof(endereco));
  ::getsockname(soquete, reinterpret_cast<sockaddr*>(&endereco), &tamanho);
  ::close(soquete);
  return ntohs(endereco.sin_port);
}

struct Roteiro {
  int produto = 0;    // rgTipoConsulta item
  int variante = 0;   // rgTipoCDC or rgAdmin item
  std::string documento;
};

class JanelaSerasaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(AmbienteJanela::Erro().empty()) << AmbienteJanela::Erro();
    operador_ = std::make_shared<OperadorRoteirizado>();
    DefinirOperador(operador_);
    Serasa("EMAIL", "loja@example.com");
    Serasa("SENHA", kSenha);
    Serasa("URL", AmbienteJanela::Sim());
    Serasa("TIMEOUT", "2");
    Serasa("TESTECONEXAO", AmbienteJanela::Sim() + "/__sim/chamadas");
  }
  void TearDown() override { DefinirOperador(std::make_shared<OperadorSemJanela>()); }

  // Selects the product and its variant and runs the query; waits for its end.
  static void Consultar(TfmOrvalde& janela, const Roteiro& roteiro) {
    janela.findChild<QRadioButton*>(QString("rgTipoConsulta_%1").arg(roteiro.produto))->click();
    if (roteiro.produto == 0) janela.findChild<QRadioButton*>(QString("rgTipoCDC_%1").arg(roteiro.variante))->click();
    if (roteiro.produto == 3) janela.findChild<QRadioButton*>(QString("rgAdmin_%1").arg(roteiro.variante))->click();
    janela.findChild<QPushButton*>("btConsultar")->click();
    EXPECT_TRUE(EsperarQt([&] { return !janela.Consultando(); }));
  }

  static std::string Memo(TfmOrvalde& janela) {
    return janela.findChild<QPlainTextEdit*>("mmRetornoConsulta")->toPlainText().toStdString();
  }
  static bool ConfirmarHabilitado(TfmOrvalde& janela) {
    return janela.findChild<QPushButton*>("btConfirmar")->isEnabled();
  }
  static void Capturar(TfmOrvalde& janela, const std::string& nome) {
    fs::create_directories(PASTA_CAPTURAS);
    janela.grab().save(QString::fromStdString(std::string(PASTA_CAPTURAS) + "/" + nome + ".png"));
  }

  // Opens the window as the route does, runs `passos` inside it, and gives
  // what ExibirConsulta returned.
  static serasa::TRetornoConsulta Exibir(const std::string& documento, const std::string& estado,
                                         const std::function<void(TfmOrvalde&)>& passos) {
    TfmOrvalde janela;
    QTimer::singleShot(0, &janela, [&] {
      EXPECT_TRUE(EsperarQt([&] { return janela.isVisible(); }));
      passos(janela);
      if (janela.isVisible()) janela.findChild<QPushButton*>("btDesistir")->click();
    });
    return janela.ExibirConsulta(documento, estado);
  }

  std::shared_ptr<OperadorRoteirizado> operador_;
};

struct CasoProduto {
  const char* nome;
  Roteiro roteiro;
  std::string memo;  // the memo's text, lines apart with LF
};

// Each product's result in the memo, confirmed and handed back in CR LF lines.
TEST_F(JanelaSerasaTest, EachProductsResultInTheWindow) {
  const std::vector<CasoProduto> casos = {
      {"cdc-simplificada", {0, 0, "12345678909"}, "Confirmação de Dados Cadastrais\nNOME = [MARIA DA SILVA]\n"},
      {"cdc-pf-nfe", {0, 2, "12345678909"},
       "Confirmação de Dados Cadastrais\nNOME               = [MARIA DA SILVA]\nSITUACAO_RFB       = [REGULAR]\n"
       "DT_CONSULTA_RFB    = [10/12/2026]\nPROTOCOLO_RFB      = [PRT0099]\nDIGITO_VERIFICADOR = [00]\n"},
      {"pefin", {1, 0, "12345678909"},
       "Pendência Financeira\nNOME                   = [MARIA DA SILVA]\nSIT_DOCTO              = [REGULAR]\n"
       "NOME_MAE               = [ANA DA SILVA]\nTOTAL_OCORRENCIAS      = [2]\n"
       "MENSAGEM1              = [DOCUMENTO ROUBADO]\nFONE1_1                = [1133334444]\n"
       "DT_OCORRENCIA_1        = [15/03/2024]\nMODALIDADE_1           = [FINANCIAMENTO]\n"
       "AVALISTA_1             = [N]\nVALOR_1                = [R$1500.75]\nCONTRATO_1             = [CT123]\n"
       "ORIGEM_1               = [BANCO XYZ]\nSIGLA_1                = [BX]\nCHEQUE_SEM_FUNDO1      = [3]\n"
       "DT_OCORRENCIA_ANTIGA1  = [01/01/2023]\nDT_OCORRENCIA_RECENTE1 = [01/02/2024]\n"
       "COD_COMPENSACAO1       = [001]\nNR_AGENCIA1            = [1234]\nNOME_FANTASIA_BANCO1   = [BANCO DO BRASIL]\n"},
      {"saldo", {3, 0, "12345678909"}, "Administração do Serviço\nSALDO = [R$1234.56]\n"},
      {"extrato", {3, 1, "12345678909"},
       "Administração do Serviço\nPERIODO      = [12/2026]\nPRODUTO_1    = [CDC SIMPLIFICADA]\n"
       "CONSUMO_1    = [R$10.99]\nQUANTIDADE_1 = [4]\nPRODUTO_2    = [PEFIN]\nCONSUMO_2    = [R$7]\n"
       "QUANTIDADE_2 = [1]\nSALDO        = [R$10]\n"},
  };
  for (const CasoProduto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    std::string memo;
    bool confirmavel = false;
    const serasa::TRetornoConsulta retorno = Exibir(caso.roteiro.documento, "SP", [&](TfmOrvalde& janela) {
      Consultar(janela, caso.roteiro);
      memo = Memo(janela);
      confirmavel = ConfirmarHabilitado(janela);
      Capturar(janela, caso.nome);
      janela.findChild<QPushButton*>("btConfirmar")->click();
    });
    EXPECT_EQ(memo, caso.memo);
    EXPECT_TRUE(confirmavel);
    EXPECT_TRUE(retorno.rcOK);
    QString crlf = QString::fromStdString(caso.memo).replace("\n", "\r\n");
    EXPECT_EQ(retorno.rcMensagem, crlf.toStdString());
  }
  // Boxes of the PEFIN query: its pendencies warning, nothing else.
  int avisos = 0;
  for (const auto& caixa : operador_->Caixas()) {
    EXPECT_EQ(caixa.texto.find("Consulta inválida"), std::string::npos) << caixa.texto;
    if (caixa.texto == "2 pendência(s) financeira(s) encontrada(s) para:\r\nMARIA DA SILVA") ++avisos;
  }
  EXPECT_EQ(avisos, 1);
}

// The extended person and the legal entity: numbered addresses, CNAEs and CredNet.
TEST_F(JanelaSerasaTest, ExtendedPersonLegalEntityAndCredNet) {
  struct Caso {
    const char* nome;
    Roteiro roteiro;
    std::vector<std::string> linhas;
  };
  const std::vector<Caso> casos = {
      {"cdc-estendida", {0, 1, "12345678909"},
       {"NOME_MÃE         = [ANA DA SILVA]", "PROFISSISSÃO     = [ANALISTA]", "TIPO_ENDERECO_1  = [Residencial]",
        "TIPO_ENDERECO_2  = [Comercial]", "CODIGO_IBGE_2    = [3550308]\nTIPO_TELEFONE_1  = [Celular]",
        "DT_ATUALIZACAO_1 = [02/01/2024]", "E-MAIL_1         = [maria@example.com]"}},
      {"cdc-pj-nfe", {0, 3, "12345678000195"},
       {"RAZAO_SOCIAL", "CNAE_1", "CNAE_DESCRICAO2", "TIPO_ENDERECO_1", "DESC_NATUREZA_JURIDICA"}},
      {"crednet", {2, 0, "12345678909"},
       {"COD_COMPENSACAO_BANCO1", "NR_AGENCIA1", "= [5678]", "ORIGEM_OCORRENCIA1", "NR_LOJA_FILIAL1"}},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    std::string memo;
    Exibir(caso.roteiro.documento, "RS", [&](TfmOrvalde& janela) {
      Consultar(janela, caso.roteiro);
      memo = Memo(janela);
      Capturar(janela, caso.nome);
    });
    for (const std::string& linha : caso.linhas) EXPECT_NE(memo.find(linha), std::string::npos) << linha << "\n" << memo;
  }
  // The CredNet query sent the state shown in the window.
  httplib::Client cliente("127.0.0.1", AmbienteJanela::PortaSim());
  auto chamadas = cliente.Get("/__sim/chamadas");
  ASSERT_TRUE(chamadas);
  EXPECT_NE(chamadas->body.find("<Estado>RS</Estado>"), std::string::npos);
  EXPECT_NE(chamadas->body.find("action=\\\"SOAWebServices/CredNet\\\""), std::string::npos);
}

struct CasoFalha {
  const char* nome;
  std::string documento;
  std::vector<std::pair<std::string, std::string>> serasa;  // CONSULTA_SERASA keys for the case
  std::string titulo;
  std::string texto;  // the box starts with it
};

// A failed query shows its box and leaves the memo and Confirmar as they were.
TEST_F(JanelaSerasaTest, FailuresShowTheirBoxAndKeepTheWindow) {
  const std::string fechada = "http://127.0.0.1:" + std::to_string(PortaFechada());
  const std::vector<CasoFalha> casos = {
      {"wrong password", "12345678909", {{"SENHA", "errada"}}, "Atenção", "Consulta inválida!\r\nUsuário ou senha inválidos"},
      {"not found", "00000000000", {}, "Atenção", "Consulta inválida!\r\nDocumento não encontrado"},
      {"answer without its result", "55555555555", {}, "Atenção", "Consulta inválida!\r\n"},
      {"fault", "11111111111", {}, "Erro",
       "Houve uma problema ao tentar realizar a consulta.\r\nServiço do integrador indisponível"},
      {"slow", "22222222222", {}, "Erro", "Houve uma problema ao tentar realizar a consulta.\r\nFalha na comunicação"},
      {"not XML", "33333333333", {}, "Erro", "Houve uma problema ao tentar realizar a consulta.\r\nResposta SOAP inválida"},
      {"down, internet up", "12345678909", {{"URL", fechada}}, "Erro",
       "Houve uma problema ao tentar realizar a consulta.\r\nFalha na comunicação com o serviço (" + fechada},
      {"down, internet down", "12345678909", {{"URL", fechada}, {"TESTECONEXAO", fechada + "," + fechada}},
       "Atenção", "Impossível prosseguir, verifique sua conexão com a internet."},
  };
  for (const CasoFalha& caso : casos) {
    SCOPED_TRACE(caso.nome);
    SetUp();
    for (const auto& [chave, valor] : caso.serasa) Serasa(chave, valor);
    std::string memo;
    bool confirmavel = true;
    bool consultaOK = true;
    Exibir(caso.documento, "SP", [&](TfmOrvalde& janela) {
      Consultar(janela, {1, 0, caso.documento});
      memo = Memo(janela);
      confirmavel = ConfirmarHabilitado(janela);
      consultaOK = janela.ConsultaOK();
    });
    EXPECT_EQ(memo, "");
    EXPECT_FALSE(confirmavel);
    EXPECT_FALSE(consultaOK);
    const auto caixas = operador_->Caixas();
    ASSERT_FALSE(caixas.empty());
    EXPECT_EQ(caixas.front().titulo, caso.titulo);
    EXPECT_EQ(caixas.front().texto.rfind(caso.texto, 0), 0u) << caixas.front().texto;
  }
}

// A paid result not yet confirmed makes the next query ask; "No" changes nothing.
TEST_F(JanelaSerasaTest, AsksBeforePayingTwice) {
  httplib::Client cliente("127.0.0.1", AmbienteJanela::PortaSim());
  operador_->ResponderPergunta(false);
  std::string antes, depois;
  std::size_t chamadasAntes = 0, chamadasDepois = 0;
  Exibir("12345678909", "SP", [&](TfmOrvalde& janela) {
    Consultar(janela, {0, 0, "12345678909"});
    antes = Memo(janela);
    chamadasAntes = cliente.Get("/__sim/chamadas")->body.size();
    Consultar(janela, {0, 0, "12345678909"});
    depois = Memo(janela);
    chamadasDepois = cliente.Get("/__sim/chamadas")->body.size();
    EXPECT_TRUE(ConfirmarHabilitado(janela));
    // Editing the document disables Confirmar.
    janela.findChild<QLineEdit*>("edDocto")->setText("98765432100");
    EXPECT_FALSE(ConfirmarHabilitado(janela));
    EXPECT_FALSE(janela.ConsultaOK());
  });
  EXPECT_EQ(depois, antes);
  EXPECT_EQ(chamadasDepois, chamadasAntes);
  const auto caixas = operador_->Caixas();
  ASSERT_EQ(caixas.size(), 1u);
  EXPECT_EQ(caixas[0].tipo, "perguntar");
  EXPECT_EQ(caixas[0].texto, "Consulta anterior não foi gravada, deseja fazer nova Consulta?\nAtenção: toda consulta é cobrada!");
}

// The password typed in clear is scrambled back into the file at the first
// query; the service receives the clear password both times.
TEST_F(JanelaSerasaTest, PasswordScrambledBackAtFirstUse) {
  const std::string embaralhada = "^" + Embaralhar(kSenha, kEmbaralhadorBureau);
  for (int vez = 0; vez < 2; ++vez) {
    SCOPED_TRACE(vez);
    std::string memo;
    Exibir("12345678909", "SP", [&](TfmOrvalde& janela) {
      Consultar(janela, {0, 0, "12345678909"});
      memo = Memo(janela);
    });
    EXPECT_NE(memo.find("MARIA DA SILVA"), std::string::npos);
    EXPECT_EQ(LerIni("CONSULTA_SERASA", "SENHA", CaminhoIni(), ""), embaralhada);
    EXPECT_EQ(LerArquivo(CaminhoIni()).find(kSenha), std::string::npos);
  }
  // An empty password becomes the marker alone and is sent empty.
  Serasa("SENHA", "");
  Exibir("12345678909", "SP", [&](TfmOrvalde& janela) { Consultar(janela, {0, 0, "12345678909"}); });
  EXPECT_EQ(LerIni("CONSULTA_SERASA", "SENHA", CaminhoIni(), ""), "^");
  httplib::Client cliente("127.0.0.1", AmbienteJanela::PortaSim());
  EXPECT_NE(cliente.Get("/__sim/chamadas")->body.find("<Senha></Senha>"), std::string::npos);
}

// The window as the route reaches it: opened through the window's thread and
// on top, the request thread waiting until it closes.
TEST_F(JanelaSerasaTest, RouteWindowOpensOnTopAndReturnsWhenClosed) {
  auto despacho = std::make_shared<DespachoJanela>();
  JanelaConsultaSerasaQt rota(despacho);
  std::atomic<bool> terminou{false};
  serasa::TRetornoConsulta retorno;
  std::thread pedido([&] {
    retorno = rota.ExibirConsulta("123.456.789-09", "MG");
    terminou = true;
  });
  // The window runs its own modal loop inside the dispatched call: a timer
  // of this thread looks at it from within that loop.
  bool vista = false, sobreTudo = false, modal = false, aindaEsperando = false;
  std::string documento, estado;
  QTimer vigia;
  vigia.setInterval(20);
  QObject::connect(&vigia, &QTimer::timeout, [&] {
    if (vista) return;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->objectName() != "fmOrvalde" || !w->isVisible()) continue;
      auto* janela = static_cast<TfmOrvalde*>(w);
      vista = true;
      sobreTudo = janela->windowFlags() & Qt::WindowStaysOnTopHint;
      modal = janela->isModal();
      documento = janela->findChild<QLineEdit*>("edDocto")->text().toStdString();
      estado = janela->findChild<QLabel*>("lblUF")->text().toStdString();
      aindaEsperando = !terminou;
      Capturar(*janela, "janela-aberta");
      janela->findChild<QPushButton*>("btDesistir")->click();
      return;
    }
  });
  vigia.start();
  EXPECT_TRUE(EsperarQt([&] { return terminou.load(); }));
  vigia.stop();
  EXPECT_TRUE(vista);
  EXPECT_TRUE(sobreTudo);
  EXPECT_TRUE(modal);
  EXPECT_TRUE(aindaEsperando);
  EXPECT_EQ(documento, "123.456.789-09");
  EXPECT_EQ(estado, "MG");
  pedido.join();
  EXPECT_FALSE(retorno.rcOK);
}

}  // namespace
}  // namespace zandrino
