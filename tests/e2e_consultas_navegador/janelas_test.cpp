// With no companion installed, /serasa/consultaboavista and
// /serasa/consultasitenet open the service's own browser window: the request
// waits while the operator logs in and confirms, and the page lands in the
// entity's attachment folder. Connect, DossieTotal and the Boa Vista XML
// query have windows that ask their service on "Consultar". Run with the
// desktop window on an Xvfb screen started here, against portal-sim.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <future>
#include <nlohmann/json.hpp>

#include "servico_teste.h"
#include "support/ci/ambiente_ci.h"
#include "tela_virtual.h"

namespace zandrino::teste {
namespace {

namespace fs = std::filesystem;

// Places inside the window (see janela_consulta_navegador.h).
constexpr int kXConsultar = 340, kYTopo = 20;
// kDaBase is measured from the bottom edge and passed to ClicarAte as a negative y, so these
// buttons are found whatever the window's height.
constexpr int kXConfirmar = 58, kXDesistir = 170, kDaBase = 20;
// The service windows (see janela_consulta_servico.h): top bar 60 high.
constexpr int kYBotaoServico = 30, kYTipo = 37;
// The kXConsultar values go with kYBotaoServico, the row of the button; the other x positions
// select a query type and go with kYTipo.
constexpr int kXConsultarConnect = 750, kXCrednetPefin = 345;
constexpr int kXConsultarDossie = 270;
constexpr int kXConsultarBoaVistaXml = 420, kXEmpresarialGold = 183;
// Quotes, a backslash and a closing script tag would break a script or page that pasted the
// password in without escaping it. The portal must receive it unchanged.
constexpr const char* kSenhaPortal = "bv'\"\\</script>";

// Binding to port 0 makes the system choose a free port, which getsockname then reads back. The
// socket is closed before returning, so the caller can bind the port or use it as an address where
// nobody listens.
int PortaLivre() {
  int soquete = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in endereco{};
  // Zeroed, so sin_port is 0 and the system picks the number.
  endereco.sin_family = AF_INET;
  endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(soquete, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco);
  socklen_t tamanho = sizeof endereco;
  ::getsockname(soquete, reinterpret_cast<sockaddr*>(&endereco), &tamanho);
  ::close(soquete);
  // The port is held in network byte order: without the conversion, 8080 (0x1F90) would read as
  // 36895 (0x901F) on a little-endian machine.
  return ntohs(endereco.sin_port);
}

// Each test gets its own screen, portal and service process. Pedir sends the request on another
// thread, because the route answers only once the operator's window is closed; meanwhile the test
// clicks in that window and watches the portal's record or the request itself for the effect.
// After the final button, the reply and the files on disk are checked.
class JanelasConsultaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed assertion here skips the test body, but TearDown still runs, so it has to cope with
    // a setup that stopped halfway.
    ASSERT_TRUE(tela_.Iniciada()) << ProgramaAusente("Xvfb", tela_.Erro());
    portal_ = std::make_unique<PortalSim>(servico_.Pasta() + "/portal", "bv-user", kSenhaPortal, 0,
                                          std::string(DOSSIE_DADOS) + "/dossie_111.xml");
    ASSERT_TRUE(portal_->Iniciado());
    servico_.IniciarSimulador();
    // A copy with nothing beside it: no companion can be found.
    const std::string bin = servico_.Pasta() + "/bin";
    fs::create_directories(bin);
    fs::copy_file(ServicoTeste::BinarioPadrao(), bin + "/zandrino");
    // Chosen here and written to the settings before the start, since both the service and Cliente
    // need the same number.
    porta_ = PortaLivre();
    servico_.GravarIni("Servidor", "porta", std::to_string(porta_));
    fs::create_directories(servico_.Pasta() + "/erp");
    // The Boa Vista and Connect pages are expected under this folder; the SiteNet page is expected
    // directly under Pasta().
    servico_.GravarIni("Caminho", "path", servico_.Pasta() + "/erp");
    // Every portal and query service points at the same simulator; the tests tell them apart by
    // the path of the recorded calls.
    servico_.GravarIni("PORTAIS", "BOAVISTA", portal_->Endereco());
    servico_.GravarIni("PORTAIS", "SITENET", portal_->Endereco());
    servico_.GravarIni("INTEGRACAOBOAVISTA", "USUARIO", "bv-user");
    servico_.GravarIni("INTEGRACAOBOAVISTA", "SENHA", "bv'\"\\</script>");
    // A separate host from the portal's, so the Boa Vista test can tell that the page's references
    // were completed with this setting.
    servico_.GravarIni("PORTAIS", "BOAVISTA_DEFINICAO", "https://define.test");
    servico_.GravarIni("PORTAIS", "BOAVISTA_XML", portal_->Endereco());
    servico_.GravarIni("PORTAIS", "DOSSIETOTAL", portal_->Endereco());
    servico_.GravarIni("CONSULTACONNECT", "URL", portal_->Endereco() + "/connect");
    servico_.GravarIni("CONSULTACONNECT", "LOGIN", "bv-user");
    servico_.GravarIni("CONSULTACONNECT", "PASSWORD", kSenhaPortal);
    servico_.GravarIni("CONSULTACONNECT", "KEY_CRED_PEFIN", "chave-pefin");
    servico_.GravarIni("DOSSIETOTAL", "CREDENCIAL", kSenhaPortal);
    servico_.GravarIni("CONSULTA_BOAVISTA", "USUARIO", "bv-user");
    servico_.GravarIni("CONSULTA_BOAVISTA", "SENHA", kSenhaPortal);  // scrambled back on first use
    servico_.GravarIni("INTEGRACAOSITENET", "USUARIO", "sn-user");
    servico_.GravarIni("INTEGRACAOSITENET", "SENHA", "sn");
    SemVazamentosNavegador semVazamentos;  // this zandrino embeds the browser
    zandrino_ = ProcessoFilho::Iniciar(bin + "/zandrino", {"/service", "--home", servico_.Pasta()}, servico_.Pasta(),
                                       servico_.Pasta() + "/servico.out");
    // Any HTTP reply counts as ready, even an error status; only a failed connection keeps the
    // wait going.
    ASSERT_TRUE(Aguardar([&] { return static_cast<bool>(Cliente().Get("/")); }, 60000))
        << LerTexto(servico_.Pasta() + "/servico.out");
  }
  void TearDown() override {
    if (HasFailure()) {
      const std::string saida = LerTexto(servico_.Pasta() + "/servico.out");
      // Prints at most the last 4000 bytes: an output of 10000 starts at position 6000, a shorter
      // one is printed whole.
      std::printf("--- service output ---\n%s\n", saida.substr(saida.size() > 4000 ? saida.size() - 4000 : 0).c_str());
    }
    // Ends a window left open by a failed test, so its request returns.
    zandrino_.Encerrar(10000);
    // The request's thread uses this fixture, so it must finish before the members go away. After
    // get(), or if no request was made, the future is not valid and must not be waited on.
    if (pedido_.valid()) pedido_.wait();
    portal_.reset();
  }
  // A new client for each call, so the request's thread shares none with the test. The long limit
  // covers the time the window stays open.
  httplib::Client Cliente() const {
    httplib::Client cliente("127.0.0.1", porta_);
    cliente.set_basic_auth("quelmar", "tobruva");
    cliente.set_read_timeout(180, 0);
    return cliente;
  }
  // Starts the request and returns a reference to pedido_, which Pronto and TearDown also use, so
  // a test handles one request at a time. "numero" 42 names the attachment folder, and "S" in
  // parametro brings up the Boa Vista XML window instead of the portal's.
  std::future<httplib::Result>& Pedir(const std::string& rota, const std::string& parametro = "",
                                      const std::string& cnpj = "12345678000190") {
    const nlohmann::json corpo = {{"cnpj", cnpj}, {"numero", "42"}, {"parametro", parametro},
                                  {"empresaDao", {{"emp_pat", "7"}}}};
    // The async policy is required: a deferred call would not start until get(), and no window
    // would open. The route and body are copied because they end with this function.
    pedido_ = std::async(std::launch::async, [this, rota, corpo] {
      return Cliente().Post(rota, corpo.dump(), "application/json");
    });
    return pedido_;
  }
  // Clicks until `efeito` shows: a click that lands while Qt is replacing
  // the window's native window (the browser being embedded) is lost.
  bool ClicarAte(const std::string& janela, int x, int y, const std::function<bool()>& efeito) {
    // Up to four clicks with 15 seconds each, about a minute in all. As a click may be repeated,
    // efeito should test something that stays true, such as a recorded call.
    for (int tentativa = 0; tentativa < 4; ++tentativa) {
      int yReal = y;
      // A negative y counts from the bottom: -20 in a window 600 high becomes 580. The size is
      // read again on each attempt in case the window has changed.
      if (y < 0) {
        const auto [largura, altura] = tela_.Tamanho(janela);
        yReal = altura + y;
      }
      // A click that cannot be sent ends the attempts at once; only one without effect is
      // repeated.
      if (!tela_.Clicar(janela, x, yReal)) return false;
      if (AguardarCondicao(efeito, 15000)) return true;
    }
    return false;
  }
  // Picks a query type and asks, both again when a click was lost (the
  // window is disabled while its previous query ends).
  bool EscolherEConsultar(const std::string& janela, int xTipo, int xConsultar, const std::function<bool()>& efeito) {
    for (int tentativa = 0; tentativa < 4; ++tentativa) {
      // Both clicks are repeated together, since the lost one may have been the type, and asking
      // again alone would send the previous type.
      if (!tela_.Clicar(janela, xTipo, kYTipo) || !tela_.Clicar(janela, xConsultar, kYBotaoServico)) return false;
      if (AguardarCondicao(efeito, 15000)) return true;
    }
    return false;
  }
  // The recorded Connect query of this type, or null.
  nlohmann::json ChamadaConnect(const std::string& consulta) const {
    // value() supplies an empty text for calls without a "consulta" field, so they are passed
    // over.
    for (const auto& chamada : portal_->Chamadas())
      if (chamada["caminho"] == "/connect" && chamada["campos"].value("consulta", "") == consulta) return chamada;
    return nullptr;
  }
  // Looks without waiting, for use as a condition in ClicarAte. Valid only between Pedir and
  // get().
  bool Pronto() { return pedido_.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }

  // Members are destroyed from the last to the first, so the screen and the service's folder
  // outlast the process and the portal that use them.
  TelaVirtual tela_;
  ServicoTeste servico_;
  std::unique_ptr<PortalSim> portal_;
  ProcessoFilho zandrino_;
  std::future<httplib::Result> pedido_;
  int porta_ = 0;
};

TEST_F(JanelasConsultaTest, BoaVistaWindowFillsTheLogInAndKeepsTheConfirmedPage) {
  auto& pedido = Pedir("/serasa/consultaboavista");
  // Anchored at both ends, as the XML query's window has a caption that begins with the same
  // words.
  const std::string janela = "^Consulta Boa Vista$";
  ASSERT_FALSE(tela_.AguardarJanela(janela).empty()) << LerTexto(servico_.Pasta() + "/servico.out");
  // The log-in page sends itself once both fields hold a value.
  ASSERT_TRUE(ClicarAte(janela, kXConsultar, kYTopo, [&] { return portal_->AguardarPagina("resultado-transacional", 0); }))
      << portal_->Chamadas().dump(1);
  const auto login = portal_->Chamada("POST", "/transacional/entrar.php");
  // The fields come from the portal's record of the form, so this checks what was really sent,
  // including the password's special characters.
  EXPECT_EQ(login["campos"]["cd_usuario"], "bv-user");
  EXPECT_EQ(login["campos"]["cd_senha"], "bv'\"\\</script>");
  tela_.Fotografar("janela-boavista");
  ASSERT_TRUE(ClicarAte(janela, kXConfirmar, -kDaBase, [&] { return Pronto(); }));
  auto resposta = pedido.get();
  ASSERT_TRUE(resposta);
  EXPECT_EQ(resposta->status, 200) << resposta->body;
  // The portal's result is its second frame, kept with absolute references.
  const std::string salvo = LerTexto(servico_.Pasta() + "/erp/Anexos/Entidade_Serasa/42/Consulta_BoaVista.html");
  EXPECT_NE(salvo.find("Acesso liberado para bv-user"), std::string::npos) << salvo;
  EXPECT_NE(salvo.find("href=\"https://define.test/DefineWeb/resources/relatorio.css\""), std::string::npos) << salvo;
  EXPECT_EQ(salvo.find("frameset"), std::string::npos) << salvo;
}

TEST_F(JanelasConsultaTest, SiteNetWindowAsksBeforeAttachingAndMakesReferencesAbsolute) {
  auto& pedido = Pedir("/serasa/consultasitenet?EMPRESA=7");
  const std::string janela = "^Consulta Serasa SiteNet$";
  ASSERT_FALSE(tela_.AguardarJanela(janela).empty()) << LerTexto(servico_.Pasta() + "/servico.out");
  ASSERT_TRUE(ClicarAte(janela, kXConsultar, kYTopo, [&] { return portal_->AguardarPagina("logon-sitenet", 0); }))
      << portal_->Chamadas().dump(1);
  const std::string aviso = "^Aviso$";
  // Confirming does not end the request here; it opens a question first, so the effect to wait for
  // is that second window.
  ASSERT_TRUE(ClicarAte(janela, kXConfirmar, -kDaBase, [&] { return !tela_.AguardarJanela(aviso, 0).empty(); }));
  tela_.Fotografar("janela-sitenet-aviso");
  ASSERT_TRUE(tela_.Tecla(aviso, "Return"));  // "Yes" is the default
  // The key is pressed only once. Waiting with a limit makes the test fail after a minute instead
  // of blocking in get().
  ASSERT_EQ(pedido.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  auto resposta = pedido.get();
  ASSERT_TRUE(resposta);
  EXPECT_EQ(resposta->status, 200) << resposta->body;
  const std::string salvo = LerTexto(servico_.Pasta() + "/Anexos/Entidade_Serasa/42/Consulta_Serasa.html");
  // The portal's port is known only at run time, so the expected reference is built from its
  // address.
  EXPECT_NE(salvo.find("href=\"" + portal_->Endereco() + "/experian-relato/css/relato.css\""), std::string::npos)
      << salvo;
  EXPECT_NE(salvo.find("src=\"" + portal_->Endereco() + "/experian-relato/images/logo.png\""), std::string::npos)
      << salvo;
}

// Giving up is not an error: the status is 200, as for a confirmed page, and what shows the
// difference is the empty body and the missing folder.
TEST_F(JanelasConsultaTest, GivingUpSavesNothingAndAnswersEmpty) {
  auto& pedido = Pedir("/serasa/consultaboavista");
  const std::string janela = "^Consulta Boa Vista$";
  ASSERT_FALSE(tela_.AguardarJanela(janela).empty());
  ASSERT_TRUE(ClicarAte(janela, kXDesistir, -kDaBase, [&] { return Pronto(); }));
  auto resposta = pedido.get();
  ASSERT_TRUE(resposta);
  EXPECT_EQ(resposta->status, 200);
  EXPECT_EQ(resposta->body, "");
  EXPECT_FALSE(fs::exists(servico_.Pasta() + "/erp/Anexos"));  // folders are made only for a confirmed page
}

TEST_F(JanelasConsultaTest, ConnectWindowPostsTheChosenQueryAndKeepsTheShownPage) {
  auto& pedido = Pedir("/serasa/consultaconnect");
  const std::string janela = "^Units - ConsultaConnect - Consulta de Serviços Connect$";
  ASSERT_FALSE(tela_.AguardarJanela(janela).empty()) << LerTexto(servico_.Pasta() + "/servico.out");
  // The first query (Relato, the default) also shows the window has settled:
  // a click that lands while the browser is being embedded is lost.
  ASSERT_TRUE(ClicarAte(janela, kXConsultarConnect, kYBotaoServico, [&] { return !ChamadaConnect("RELATO").is_null(); }));
  ASSERT_TRUE(EscolherEConsultar(janela, kXCrednetPefin, kXConsultarConnect,
                                [&] { return !ChamadaConnect("CREDNET_PEFIN").is_null(); }));
  // The key must be the one set as KEY_CRED_PEFIN, which shows that it follows the query type
  // chosen.
  const auto enviado = ChamadaConnect("CREDNET_PEFIN")["campos"];
  EXPECT_EQ(enviado["apikey"], "chave-pefin");
  EXPECT_EQ(enviado["tipodocumento"], "J");
  EXPECT_EQ(enviado["password"], kSenhaPortal);
  const std::string arquivo = servico_.Pasta() + "/erp/Anexos/Entidade_Serasa/42/Consulta_Connect.html";
  ASSERT_TRUE(ClicarAte(janela, kXConfirmar, -kDaBase, [&] { return Pronto(); }));
  tela_.Fotografar("janela-connect");
  auto resposta = pedido.get();
  ASSERT_TRUE(resposta);
  EXPECT_EQ(resposta->status, 200) << resposta->body;
  const std::string salvo = LerTexto(arquivo);
  // The first query was RELATO, so this text shows the file holds the page on display when the
  // operator confirmed.
  EXPECT_NE(salvo.find("CREDNET_PEFIN J 12345678000190"), std::string::npos) << salvo;
  EXPECT_NE(salvo.find("Informações disponíveis"), std::string::npos) << salvo;
}

TEST_F(JanelasConsultaTest, ConnectServiceDownIsShownInTheWindowAndNothingIsSaved) {
  // Changed while the service is running but before the window opens; the new address is used
  // without a restart.
  servico_.GravarIni("CONSULTACONNECT", "URL", "http://127.0.0.1:" + std::to_string(PortaLivre()) + "/connect");
  auto& pedido = Pedir("/serasa/consultaconnect");
  const std::string janela = "^Units - ConsultaConnect - Consulta de Serviços Connect$";
  ASSERT_FALSE(tela_.AguardarJanela(janela).empty());
  const std::string aviso = "^Atenção$";
  ASSERT_TRUE(ClicarAte(janela, kXConsultarConnect, kYBotaoServico, [&] { return !tela_.AguardarJanela(aviso, 0).empty(); }));
  tela_.Fotografar("janela-connect-fora");
  // The message is closed before the click on the window behind it, which then ends the request.
  ASSERT_TRUE(tela_.Tecla(aviso, "Return"));
  ASSERT_TRUE(ClicarAte(janela, kXDesistir, -kDaBase, [&] { return Pronto(); }));
  auto resposta = pedido.get();
  ASSERT_TRUE(resposta);
  EXPECT_EQ(resposta->status, 200);
  EXPECT_FALSE(fs::exists(servico_.Pasta() + "/erp/Anexos"));
}

// Here the report comes back inside the reply, not as an attachment.
TEST_F(JanelasConsultaTest, DossieTotalWindowAnswersTheConfirmedReport) {
  auto& pedido = Pedir("/serasa/consultadossietotal");
  const std::string janela = "^Units - ConsultaDossie - Consulta Dossiê Total$";
  ASSERT_FALSE(tela_.AguardarJanela(janela).empty()) << LerTexto(servico_.Pasta() + "/servico.out");
  ASSERT_TRUE(ClicarAte(janela, kXConsultarDossie, kYBotaoServico,
                        [&] { return !portal_->Chamada("GET", "/WebServices/ws.php").is_null(); }));
  EXPECT_EQ(portal_->Chamada("GET", "/WebServices/ws.php")["campos"]["CNPJ"], "12345678000190");
  // The report shows once the answer is back; "Confirmar" is enabled with it.
  ASSERT_TRUE(ClicarAte(janela, kXConfirmar, -kDaBase, [&] { return Pronto(); }));
  tela_.Fotografar("janela-dossie");
  auto resposta = pedido.get();
  ASSERT_TRUE(resposta);
  // Stops here on any other status, as the next step parses the body and would throw on text that
  // is not JSON.
  ASSERT_EQ(resposta->status, 200) << resposta->body;
  const auto mensagem = nlohmann::json::parse(resposta->body);
  EXPECT_EQ(mensagem["codigo"], 0);
  // The portal serves dossie_111.xml, given to it in SetUp; the reply must match the expected
  // report text in full.
  EXPECT_EQ(mensagem["mensagem"], LerTexto(std::string(DOSSIE_DADOS) + "/dossie_111.txt"));
}

TEST_F(JanelasConsultaTest, BoaVistaXmlWindowAsksTheServiceAndTheConfirmedAnswerIsHandedOver) {
  // The CNPJ is typed with punctuation to check below that the query carries 12345678000190.
  auto& pedido = Pedir("/serasa/consultaboavista", "S", "12.345.678/0001-90");
  const std::string janela = "^Consulta Boa Vista Serviços";
  ASSERT_FALSE(tela_.AguardarJanela(janela).empty()) << LerTexto(servico_.Pasta() + "/servico.out");
  // "Empresarial Completo" first (the default), then "Empresarial Gold".
  ASSERT_TRUE(ClicarAte(janela, kXConsultarBoaVistaXml, kYBotaoServico, [&] {
    return !portal_->Chamada("GET", "/EmpresarialXml/bvs/empresarial/completo/6.0").is_null();
  }));
  EXPECT_EQ(portal_->Chamada("GET", "/EmpresarialXml/bvs/empresarial/completo/6.0")["campos"]["faturamentoPresumido"],
            "S");
  const std::string caminho = "/EmpresarialXmlBv/empresarial/gold/4.0";
  ASSERT_TRUE(EscolherEConsultar(janela, kXEmpresarialGold, kXConsultarBoaVistaXml,
                                 [&] { return !portal_->Chamada("GET", caminho).is_null(); }));
  const auto enviado = portal_->Chamada("GET", caminho)["campos"];
  EXPECT_EQ(enviado["cnpj"], "12345678000190");
  EXPECT_EQ(enviado["senha"], kSenhaPortal);
  EXPECT_EQ(enviado["extraPendencias"], "N");
  // The password was scrambled back into the settings file.
  const std::string ini = LerTexto(servico_.CaminhoIni());
  const std::size_t secao = ini.find("[CONSULTA_BOAVISTA]");
  ASSERT_NE(secao, std::string::npos);
  // The search starts at the section because others have a SENHA of their own. Seven characters
  // are compared: the key, the equals sign and the ^ that begins the scrambled value.
  EXPECT_EQ(ini.compare(ini.find("SENHA=", secao), 7, "SENHA=^"), 0) << ini;
  ASSERT_TRUE(ClicarAte(janela, kXConfirmar, -kDaBase, [&] { return Pronto(); }));
  tela_.Fotografar("janela-boavista-xml");
  auto resposta = pedido.get();
  ASSERT_TRUE(resposta);
  EXPECT_EQ(resposta->status, 200) << resposta->body;
  EXPECT_EQ(resposta->body, "");
  // The reply's body is empty and no answer file may remain beside the program once the request is
  // over.
  EXPECT_FALSE(fs::exists(servico_.Pasta() + "/bin/xmlagora12142.xml"));
}

TEST_F(JanelasConsultaTest, BoaVistaXmlServiceErrorIsShownAndGivingUpLeavesNoFile) {
  // Replaces the password with one the portal does not accept, before the window is opened.
  servico_.GravarIni("CONSULTA_BOAVISTA", "SENHA", "errada");
  auto& pedido = Pedir("/serasa/consultaboavista", "S");
  const std::string janela = "^Consulta Boa Vista Serviços";
  ASSERT_FALSE(tela_.AguardarJanela(janela).empty());
  const std::string erro = "^Erro$";
  ASSERT_TRUE(ClicarAte(janela, kXConsultarBoaVistaXml, kYBotaoServico, [&] { return !tela_.AguardarJanela(erro, 0).empty(); }));
  tela_.Fotografar("janela-boavista-xml-erro");
  ASSERT_TRUE(tela_.Tecla(erro, "Return"));
  // The window stays usable after the error, and giving up must still end the request and leave no
  // file.
  ASSERT_TRUE(ClicarAte(janela, kXDesistir, -kDaBase, [&] { return Pronto(); }));
  auto resposta = pedido.get();
  ASSERT_TRUE(resposta);
  EXPECT_EQ(resposta->status, 200);
  EXPECT_FALSE(fs::exists(servico_.Pasta() + "/bin/xmlagora12142.xml"));
}

}  // namespace
}  // namespace zandrino::teste
