// GET / as support staff see it: after a sale, a card the manager declined
// and with an expired certificate in the store, the page in headless
// Chromium shows the version, where the service listens, the devices with
// when they last answered, the certificate in red, the coupon with its total
// and link, the declined card in red, and the errors.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "support/ci/ambiente_ci.h"
#include "platform/process/processos.h"
#include "servico_teste.h"
#include "caixa_simulado.h"

namespace zandrino::teste {
namespace {
namespace fs = std::filesystem;

constexpr const char* kChromium = "/usr/bin/chromium";
// The service's default login, as the authorization query value a browser can carry.
constexpr const char* kLogin = "authorization=Basic%20cXVlbG1hcjp0b2JydXZh";

// The row of the page's table that holds `texto` (from its "<tr" to the text).
std::string LinhaCom(const std::string& dom, const std::string& texto) {
  const auto fim = dom.find(texto);
  if (fim == std::string::npos) return "";
  const auto inicio = dom.rfind("<tr", fim);
  return inicio == std::string::npos ? "" : dom.substr(inicio, dom.find("</tr>", fim) - inicio);
}

class PainelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    caixa_ = std::make_unique<CaixaSimulado>(servico_);
    servico_.IniciarSimulador();
  }
  // A certificate store file whose validity ended in February 2024, made
  // with OpenSSL (its "ca" command is the one that takes both dates), with
  // its password in the settings.
  void InstalarCertificadoVencido() {
    const std::string pasta = servico_.Pasta() + "/gerar-certificado";
    fs::create_directories(pasta);
    std::ofstream(pasta + "/ca.cnf") << "[ca]\ndefault_ca = loja\n[loja]\ndatabase = " << pasta
                                     << "/index.txt\nnew_certs_dir = " << pasta << "\nserial = " << pasta
                                     << "/serial\ndefault_md = sha256\npolicy = livre\n[livre]\n"
                                        "countryName = optional\ncommonName = supplied\n";
    std::ofstream(pasta + "/index.txt");
    std::ofstream(pasta + "/serial") << "01\n";
    const std::string chave = pasta + "/chave.pem", pedido = pasta + "/pedido.csr", certificado = pasta + "/cert.pem";
    const std::vector<std::vector<std::string>> passos{
        {"req", "-new", "-newkey", "rsa:2048", "-nodes", "-keyout", chave, "-out", pedido, "-subj",
         "/C=BR/CN=LOJA VENCIDA LTDA:11222333000181"},
        {"ca", "-batch", "-config", pasta + "/ca.cnf", "-selfsign", "-keyfile", chave, "-in", pedido, "-out",
         certificado, "-startdate", "20240101000000Z", "-enddate", "20240201000000Z"},
        {"pkcs12", "-export", "-in", certificado, "-inkey", chave, "-out", pasta + "/vencido.pfx", "-passout",
         "pass:segredo"},
    };
    OpcoesProcesso opcoes;
    opcoes.arquivoSaida = pasta + "/openssl.out";
    for (const auto& passo : passos) {
      auto r = ExecutarPrograma("openssl", passo, opcoes);
      ASSERT_TRUE(r.iniciado && r.terminou && r.codigoSaida == 0)
          << ProgramaAusente("openssl", r.mensagem + LerTexto(opcoes.arquivoSaida));
    }
    fs::create_directories(servico_.Pasta() + "/certificados");
    fs::copy_file(pasta + "/vencido.pfx", servico_.Pasta() + "/certificados/vencido.pfx");
    servico_.GravarIni("CERTIFICADOS", "vencido.pfx", "segredo");
  }

  void TearDown() override {
    caixa_.reset();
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
  std::unique_ptr<CaixaSimulado> caixa_;
};

TEST_F(PainelTest, AfterASaleADeclinedCardAndWithAnExpiredCertificateThePageShowsEachInItsPlace) {
  ASSERT_NO_FATAL_FAILURE(InstalarCertificadoVencido());
  RegrasSimulador regras;
  regras.aprovarAte = 100;  // the 500,00 card below is declined
  caixa_->Tef().DefinirRegras(regras);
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
  // A card the manager declines.
  const nlohmann::json manual = {
      {"codVenda", 902},
      {"formaPagamento",
       {{{"descricaoMoeda", "CARTAO CREDITO"}, {"valor", 500}, {"codCondivenda", 4}, {"usaTEF", true}}}}};
  auto recusado = cliente.Post("/tef/vendamanualtef?EMPRESA=7", manual.dump(), "application/json");
  ASSERT_TRUE(recusado);
  EXPECT_EQ(recusado->status, 400) << recusado->body;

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
  // The coupon with its total; the manager and the printer with when they last answered.
  const std::string linhaCupom = LinhaCom(dom, "<td>emitido</td>");
  EXPECT_NE(linhaCupom.find(retorno["nrCupom"].get<std::string>()), std::string::npos) << dom;
  EXPECT_NE(linhaCupom.find("1.234,50"), std::string::npos) << linhaCupom;
  for (const std::string dispositivo : {"Gerenciador TEF", "Impressora fiscal (ECF)"}) {
    SCOPED_TRACE(dispositivo);
    const std::string linha = LinhaCom(dom, dispositivo);
    EXPECT_NE(linha.find("respondeu"), std::string::npos) << linha;
    EXPECT_EQ(linha.find("<td>—</td>"), std::string::npos) << "never seen: " << linha;
  }
  // The declined card, in red, with its value and the manager's message.
  const std::string linhaCartao = LinhaCom(dom, "recusada: TRANSACAO NEGADA");
  EXPECT_NE(linhaCartao.find("500,00"), std::string::npos) << dom;
  EXPECT_NE(linhaCartao.find("venda 902"), std::string::npos) << linhaCartao;
  EXPECT_NE(linhaCartao.find("class=\"alerta\""), std::string::npos) << linhaCartao;
  // The expired certificate, in red, with its date and negative days.
  const std::string linhaCertificado = LinhaCom(dom, "LOJA VENCIDA LTDA");
  EXPECT_EQ(linhaCertificado.rfind("<tr class=\"alerta\"", 0), 0u) << dom;
  EXPECT_NE(linhaCertificado.find("01/02/2024"), std::string::npos) << linhaCertificado;
  EXPECT_NE(linhaCertificado.find("vencido"), std::string::npos) << linhaCertificado;
  EXPECT_NE(linhaCertificado.find("vencido.pfx"), std::string::npos) << linhaCertificado;
  EXPECT_NE(dom.find("Ocorreu ao conveter para tef"), std::string::npos) << dom;
  EXPECT_NE(dom.find("http-equiv=\"refresh\""), std::string::npos) << dom;
  // No outside assets: nothing is fetched from another host.
  EXPECT_EQ(dom.find("src=\"http"), std::string::npos);
  EXPECT_EQ(dom.find("href=\"http"), std::string::npos);

  // The coupon's link serves the saved sale file, and only files of the
  // document folders are served.
  const auto inicio = linhaCupom.find("/painel/documento?PASTA=cupom&amp;ARQUIVO=");
  ASSERT_NE(inicio, std::string::npos) << linhaCupom;
  std::string link = linhaCupom.substr(inicio, linhaCupom.find('"', inicio) - inicio);
  link.replace(link.find("&amp;"), 5, "&");
  auto arquivo = cliente.Get(link);
  ASSERT_TRUE(arquivo);
  EXPECT_EQ(arquivo->status, 200);
  EXPECT_EQ(nlohmann::json::parse(arquivo->body)["codVenda"], 901);
  // Only plain names of files directly inside a known document folder.
  fs::create_symlink(servico_.Pasta() + "/zandrino.ini", servico_.Pasta() + "/ECF/INTEGRA/VENDA_link.json");
  for (const std::string consulta :
       {"ARQUIVO=..%2Fzandrino.ini", "ARQUIVO=zandrino.ini", "ARQUIVO=%2Fetc%2Fpasswd", "ARQUIVO=.",
        "ARQUIVO=VENDA_x%00.json", "ARQUIVO=VENDA_link.json", "PASTA=..&ARQUIVO=zandrino.ini",
        "PASTA=certificados&ARQUIVO=vencido.pfx", "PASTA=nfe-notas&ARQUIVO=..%2F..%2Fzandrino.ini"}) {
    SCOPED_TRACE(consulta);
    auto fora = cliente.Get("/painel/documento?" + consulta);
    ASSERT_TRUE(fora);
    EXPECT_EQ(fora->status, 404);
  }
}

}  // namespace
}  // namespace zandrino::teste
