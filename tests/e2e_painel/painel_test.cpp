// GET / as support staff see it: after a sale and a failed card request, the
// page in headless Chromium shows the version, where the service listens,
// the configured devices, the coupon with its value and link, and the error.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>

#include "support/ci/ambiente_ci.h"
#include "platform/process/processos.h"
#include "servico_teste.h"
#include "simulador_tef.h"

namespace zandrino::teste {
namespace {
namespace fs = std::filesystem;

constexpr const char* kChromium = "/usr/bin/chromium";
// The service's default login, as the authorization query value a browser can carry.
constexpr const char* kLogin = "authorization=Basic%20cXVlbG1hcjp0b2JydXZh";

class PainelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string pasta = servico_.Pasta();
    fs::create_directories(pasta + "/tef/req");
    fs::create_directories(pasta + "/tef/resp");
    servico_.GravarIni("ECF", "Modelo", "ECFVirtual");
    servico_.GravarIni("ECF", "PortaCom", "ECFV");
    servico_.GravarIni("ECF", "PercICMS", "18");
    servico_.GravarIni("TEF", "TEF", "TefDial");
    servico_.GravarIni("TEF", "TefReq", pasta + "/tef/req/");
    servico_.GravarIni("TEF", "TefResp", pasta + "/tef/resp/");
    servico_.GravarIni("TEF", "TempoStsTEF", "2000");
    servico_.GravarIni("TEF", "TempoRespostaTEF", "15000");
    tef_ = std::make_unique<SimuladorTEF>(pasta + "/tef/req/", pasta + "/tef/resp/");
    threadTEF_ = std::thread([this] { tef_->Rodar(parar_, 5); });
    servico_.IniciarSimulador();
  }
  void TearDown() override {
    parar_ = true;
    if (threadTEF_.joinable()) threadTEF_.join();
  }

  // Chromium's view of a page of the service: the DOM after scripts, and a
  // screenshot kept under ARTEFATOS. Fails the test when Chromium cannot run.
  std::string Navegador(const std::string& caminho, const std::string& nomeImagem) {
    const std::string url = "http://127.0.0.1:" + std::to_string(servico_.PortaServico()) + caminho;
    const std::string perfil = servico_.Pasta() + "/chromium-" + nomeImagem;
    std::vector<std::string> comum{"--headless",     "--no-sandbox",           "--disable-gpu",
                                   "--disable-quic", "--no-first-run",         "--disable-background-networking",
                                   "--disable-component-update", "--disable-sync", "--user-data-dir=" + perfil};
    fs::create_directories(ARTEFATOS);
    auto imagem = comum;
    imagem.insert(imagem.end(), {"--window-size=1280,1600", std::string("--screenshot=") + ARTEFATOS + "/" + nomeImagem, url});
    OpcoesProcesso opcoes;
    opcoes.arquivoSaida = servico_.Pasta() + "/chromium-imagem.out";
    auto r = ExecutarPrograma(kChromium, imagem, opcoes);
    EXPECT_TRUE(r.iniciado && r.terminou && r.codigoSaida == 0)
        << ProgramaAusente("chromium", r.mensagem + LerTexto(opcoes.arquivoSaida));
    auto dom = comum;
    dom.insert(dom.end(), {"--dump-dom", url});
    const std::string saida = servico_.Pasta() + "/chromium-dom-" + nomeImagem + ".html";
    opcoes.arquivoSaida = saida;
    r = ExecutarPrograma(kChromium, dom, opcoes);
    EXPECT_TRUE(r.iniciado && r.terminou && r.codigoSaida == 0) << ProgramaAusente("chromium", r.mensagem);
    return LerTexto(saida);
  }

  ServicoTeste servico_;
  std::unique_ptr<SimuladorTEF> tef_;
  std::atomic<bool> parar_{false};
  std::thread threadTEF_;
};

TEST_F(PainelTest, AfterASaleAndAFailedCardThePageShowsTheCouponTheDevicesAndTheError) {
  ASSERT_TRUE(servico_.IniciarServico()) << servico_.SaidaServico();
  auto cliente = servico_.Cliente();
  cliente.set_read_timeout(60, 0);
  ASSERT_EQ(cliente.Post("/cupom/conectaecf?IP_PORTA=127.0.0.1:" + std::to_string(servico_.PortaSimulador()), "",
                         "text/plain")->status, 200);
  const nlohmann::json cupom = {
      {"codVenda", 901},
      {"itens", {{{"codITVenda", 1}, {"codigo", "A1"}, {"descricao", "ARROZ"}, {"iCMS", "18"}, {"quantidade", 1},
                  {"valor", 1234.5}, {"unidade", "UN"}}}},
      {"formaPagamento", {{{"descricaoMoeda", "DINHEIRO"}, {"valor", 1234.5}, {"codCondivenda", 3}}}}};
  auto venda = cliente.Post("/cupom/imprimircupom?EMPRESA=7&USUARIO=ana", cupom.dump(), "application/json");
  ASSERT_TRUE(venda);
  auto retorno = nlohmann::json::parse(venda->body);
  ASSERT_FALSE(retorno["erroCupom"]) << venda->body;
  // A card sale the page sent wrong: refused, and in the error log.
  auto cartao = cliente.Post("/tef/vendamanualtef?EMPRESA=7", "{cartao", "application/json");
  ASSERT_TRUE(cartao);
  EXPECT_EQ(cartao->status, 400);

  auto pagina = cliente.Get("/");
  ASSERT_TRUE(pagina);
  EXPECT_EQ(pagina->status, 200);
  EXPECT_EQ(pagina->get_header_value("Content-Type").rfind("text/html", 0), 0u);
  // Behind the same login as every route.
  auto semLogin = servico_.Cliente(false).Get("/");
  ASSERT_TRUE(semLogin);
  EXPECT_EQ(semLogin->status, 401);

  const std::string dom = Navegador(std::string("/?") + kLogin, "painel-apos-venda.png");
  ASSERT_FALSE(dom.empty());
  EXPECT_NE(dom.find("Zandrino 3.261.13.1"), std::string::npos) << dom;
  EXPECT_NE(dom.find("127.0.0.1:" + std::to_string(servico_.PortaServico())), std::string::npos) << dom;
  EXPECT_NE(dom.find("ECFVirtual em ECFV"), std::string::npos) << dom;
  EXPECT_NE(dom.find("TefDial"), std::string::npos) << dom;
  EXPECT_NE(dom.find(retorno["nrCupom"].get<std::string>()), std::string::npos) << dom;
  EXPECT_NE(dom.find("<td>emitido</td>"), std::string::npos) << dom;
  EXPECT_NE(dom.find("Ocorreu ao conveter para tef"), std::string::npos) << dom;
  EXPECT_NE(dom.find("http-equiv=\"refresh\""), std::string::npos) << dom;
  // No outside assets: nothing is fetched from another host.
  EXPECT_EQ(dom.find("src=\"http"), std::string::npos);
  EXPECT_EQ(dom.find("href=\"http"), std::string::npos);

  // The coupon's link serves the saved sale file, and only files of the
  // document folders are served.
  const auto inicio = dom.find("/painel/documento?ARQUIVO=");
  ASSERT_NE(inicio, std::string::npos) << dom;
  const std::string link = dom.substr(inicio, dom.find('"', inicio) - inicio);
  auto arquivo = cliente.Get(link);
  ASSERT_TRUE(arquivo);
  EXPECT_EQ(arquivo->status, 200);
  EXPECT_EQ(nlohmann::json::parse(arquivo->body)["codVenda"], 901);
  for (const std::string nome : {"..%2Fzandrino.ini", "zandrino.ini", "%2Fetc%2Fpasswd", ".", "VENDA_x%00.json"}) {
    SCOPED_TRACE(nome);
    auto fora = cliente.Get("/painel/documento?ARQUIVO=" + nome);
    ASSERT_TRUE(fora);
    EXPECT_EQ(fora->status, 404);
  }
}

}  // namespace
}  // namespace zandrino::teste
