// The OpenAPI document against the real service: every registered route is
// described, the document passes the checker, and each route's example
// answers what it documents.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/process/processos.h"
#include "servico_teste.h"
#include "caixa_simulado.h"

namespace zandrino::teste {
namespace {
namespace fs = std::filesystem;

const std::string kValidador = std::string(ZANDRINO_FONTES) + "/scripts/validar_openapi.py";

// Runs the checker; its exit code, and its lines in `saida`.
int Validar(const std::vector<std::string>& argumentos, const std::string& pasta, std::string& saida) {
  const std::string arquivo = pasta + "/validador.out";
  std::vector<std::string> todos{kValidador};
  todos.insert(todos.end(), argumentos.begin(), argumentos.end());
  OpcoesProcesso opcoes;
  opcoes.arquivoSaida = arquivo;
  auto resultado = ExecutarPrograma("python3", todos, opcoes);
  saida = LerTexto(arquivo);
  return resultado.terminou ? resultado.codigoSaida : -1;
}

class ExemplosTest : public ::testing::Test {
 protected:
  void SetUp() override {
    caixa_ = std::make_unique<CaixaSimulado>(servico_);
    servico_.IniciarSimulador();
  }
  void TearDown() override {
    caixa_.reset();
  }

  ServicoTeste servico_;
  std::unique_ptr<CaixaSimulado> caixa_;
};

TEST_F(ExemplosTest, TheWrittenDocumentDescribesEveryRouteAndPassesTheChecker) {
  const std::string arquivo = servico_.Pasta() + "/openapi.json";
  OpcoesProcesso opcoes;
  opcoes.arquivoSaida = servico_.Pasta() + "/openapi.out";
  auto resultado = ExecutarPrograma(ZANDRINO_BIN, {"--openapi", arquivo}, opcoes);
  // A route registered without a description fails here, by name.
  ASSERT_EQ(resultado.codigoSaida, 0) << LerTexto(servico_.Pasta() + "/openapi.out");
  std::string saida;
  EXPECT_EQ(Validar({arquivo}, servico_.Pasta(), saida), 0) << saida;

  // A document the checker must refuse: it is not a checker that passes anything.
  auto documento = nlohmann::json::parse(LerTexto(arquivo));
  documento["paths"]["/conexao/conexao"]["get"]["x-exemplo"]["status"] = 201;
  documento["paths"]["/cupom/estado"]["get"]["responses"]["200"]["content"]["text/plain"]["schema"]["type"] = "texto";
  documento["info"].erase("version");
  std::ofstream(servico_.Pasta() + "/ruim.json") << documento.dump();
  EXPECT_EQ(Validar({servico_.Pasta() + "/ruim.json"}, servico_.Pasta(), saida), 1);
  EXPECT_NE(saida.find("GET /conexao/conexao: o exemplo responde 201"), std::string::npos) << saida;
  EXPECT_NE(saida.find("GET /cupom/estado, resposta 200 text/plain"), std::string::npos) << saida;
  EXPECT_NE(saida.find("'version' is a required property"), std::string::npos) << saida;
}

TEST_F(ExemplosTest, EveryExampleGetsItsDocumentedAnswerFromTheRealService) {
  ASSERT_TRUE(servico_.IniciarServico()) << servico_.SaidaServico();
  auto cliente = servico_.Cliente();
  cliente.set_read_timeout(60, 0);
  auto resposta = cliente.Get("/openapi.json");
  ASSERT_TRUE(resposta);
  ASSERT_EQ(resposta->status, 200) << resposta->body;
  EXPECT_EQ(resposta->get_header_value("Content-Type").rfind("application/json", 0), 0u);
  const auto documento = nlohmann::json::parse(resposta->body);
  // The served document and the written one are the same description.
  const std::string arquivo = servico_.Pasta() + "/openapi.json";
  ASSERT_EQ(ExecutarPrograma(ZANDRINO_BIN, {"--openapi", arquivo}).codigoSaida, 0);
  EXPECT_EQ(documento, nlohmann::json::parse(LerTexto(arquivo)));

  // As the shop's page does when it opens: the printer is connected first,
  // with the back office's address.
  auto conexao = cliente.Post("/cupom/conectaecf?IP_PORTA=127.0.0.1:" + std::to_string(servico_.PortaSimulador()),
                              "", "text/plain");
  ASSERT_TRUE(conexao);
  ASSERT_EQ(conexao->status, 200) << conexao->body;

  nlohmann::json respostas = nlohmann::json::array();
  for (const auto& [caminho, item] : documento["paths"].items()) {
    for (const auto& [verbo, operacao] : item.items()) {
      SCOPED_TRACE(verbo + " " + caminho);
      ASSERT_TRUE(operacao.contains("x-exemplo"));
      const auto& exemplo = operacao["x-exemplo"];
      const std::string consulta = exemplo["consulta"];
      const std::string corpo = exemplo["corpo"];
      std::string tipo = "text/plain";
      if (operacao.contains("requestBody")) tipo = operacao["requestBody"]["content"].begin().key();
      httplib::Request pedido;
      pedido.method = verbo;
      for (char& c : pedido.method) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      pedido.path = caminho + (consulta.empty() ? "" : "?" + consulta);
      pedido.body = corpo;
      if (!corpo.empty()) pedido.set_header("Content-Type", tipo);
      auto r = cliente.send(pedido);
      ASSERT_TRUE(r) << "sem resposta";
      respostas.push_back({{"verbo", pedido.method},
                           {"caminho", caminho},
                           {"status", r->status},
                           {"tipo", r->get_header_value("Content-Type")},
                           {"corpo", r->body}});
    }
  }
  const std::string arquivoRespostas = servico_.Pasta() + "/respostas.json";
  std::ofstream(arquivoRespostas) << respostas.dump(2);
  std::string saida;
  EXPECT_EQ(Validar({arquivo, "--respostas", arquivoRespostas}, servico_.Pasta(), saida), 0) << saida;
}

}  // namespace
}  // namespace zandrino::teste
