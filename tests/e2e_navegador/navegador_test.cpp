// A real browser: a page from another origin calls the service with fetch and
// Basic credentials (the Authorization header makes Chromium send a preflight).
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <thread>

#include "servico_teste.h"
#include "support/ci/ambiente_ci.h"

namespace zandrino::teste {
namespace {

std::string Pagina(int portaServico) {
  const std::string base = "http://127.0.0.1:" + std::to_string(portaServico);
  return R"(<!doctype html><html><body><pre id="r">esperando</pre><script>
const credenciais = {'Authorization': 'Basic ' + btoa('quelmar:tobruva')};
async function chamar() {
  const saida = [];
  const get = await fetch(')" + base + R"(/conexao/conexao', {headers: credenciais});
  saida.push('GET ' + get.status + ' ' + await get.text());
  const post = await fetch(')" + base + R"(/atualizador/salvaemplogada?empresa_logada=33',
      {method: 'POST', headers: Object.assign({'Content-Type': 'application/json'}, credenciais), body: '{}'});
  saida.push('POST ' + post.status + ' ' + await post.text());
  const semSenha = await fetch(')" + base + R"(/conexao/conexao');
  saida.push('ANON ' + semSenha.status + ' ' + await semSenha.text());
  return saida.join('|');
}
chamar().then(t => document.getElementById('r').textContent = 'fim:' + t)
        .catch(e => document.getElementById('r').textContent = 'erro:' + e);
</script></body></html>)";
}

TEST(NavegadorTest, PageFromAnotherOriginCallsTheServiceWithBasicCredentials) {
  if (!std::filesystem::exists("/usr/bin/chromium")) {
    FAIL() << ProgramaAusente("/usr/bin/chromium", "not installed");
  }
  ServicoTeste servico;
  servico.IniciarSimulador();
  ASSERT_TRUE(servico.IniciarServico()) << servico.SaidaServico();

  httplib::Server origem;
  const std::string html = Pagina(servico.PortaServico());
  origem.Get("/", [&](const httplib::Request&, httplib::Response& resposta) {
    resposta.set_content(html, "text/html; charset=UTF-8");
  });
  int portaOrigem = origem.bind_to_any_port("127.0.0.1");
  // The page's origin is not the web API's: it must be allowed by name.
  servico.GravarIni("Servidor", "OrigensPermitidas", "http://127.0.0.1:" + std::to_string(portaOrigem));
  std::thread escuta([&] { origem.listen_after_bind(); });
  while (!origem.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

  // One headless run of the page; the DOM it ended with.
  auto Abrir = [&](const std::string& nome) {
    const std::string perfil = servico.Pasta() + "/chromium-perfil-" + nome;
    const std::string saida = servico.Pasta() + "/chromium-" + nome + ".out";
    auto navegador = ProcessoFilho::Iniciar(
        "/usr/bin/chromium",
        {"--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
         "--disable-background-networking", "--disable-component-update", "--disable-sync",
         "--disable-dev-shm-usage", "--user-data-dir=" + perfil, "--virtual-time-budget=10000",
         "--dump-dom", "http://127.0.0.1:" + std::to_string(portaOrigem) + "/"},
        servico.Pasta(), saida);
    EXPECT_TRUE(Aguardar([&] { return !navegador.Rodando(); }, 90000)) << "chromium did not finish";
    return LerTexto(saida);
  };

  const std::string permitida = Abrir("permitida");
  EXPECT_NE(permitida.find("fim:GET 200 ok|POST 200 ok|ANON 401 Authorization not found"), std::string::npos)
      << permitida;
  EXPECT_NE(LerTexto(servico.CaminhoIni()).find("EMP_UTILIZADA=33"), std::string::npos);

  // The same page once its origin is no longer allowed: the browser's
  // preflight is refused, so the page neither reads nor changes anything.
  servico.GravarIni("ATUALIZADOR", "EMP_UTILIZADA", "1");
  servico.GravarIni("Servidor", "OrigensPermitidas", "https://outra.exemplo");
  const std::string recusada = Abrir("recusada");
  EXPECT_NE(recusada.find("erro:TypeError"), std::string::npos) << recusada;
  EXPECT_NE(LerTexto(servico.CaminhoIni()).find("EMP_UTILIZADA=1\n"), std::string::npos);

  origem.stop();
  escuta.join();
}

}  // namespace
}  // namespace zandrino::teste
