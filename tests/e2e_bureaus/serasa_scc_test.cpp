// POST /serasa/consultascc and POST /serasa/orvalde through the real binary
// against bureau-sim: the Relato text, what the SCC service receives, every
// failure's answer, the query window refused without a screen, and no
// credential anywhere the service writes.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "fixture_bureau.h"

namespace zandrino::teste {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSenhaScc = "segredo-scc";
constexpr const char* kSenhaSerasa = "segredo-serasa";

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

class SerasaSccTest : public FixtureBureau {
 protected:
  static void SetUpTestSuite() { IniciarSuite(Configurar); }
  static void TearDownTestSuite() { EncerrarSuite(); }
  void TearDown() override {
    Configurar();
    MostrarSaidaSeFalhou();
  }

  static void Scc(const std::string& chave, const std::string& valor) { servico_->GravarIni("SERASA_SCC", chave, valor); }
  static void Configurar() {
    Scc("URL", Sim() + "/scc/");
    Scc("USUARIO", "loja-scc");
    Scc("SENHA", kSenhaScc);
    Scc("TIMEOUT", "2");
    servico_->GravarIni("CONSULTA_SERASA", "EMAIL", "loja@example.com");
    servico_->GravarIni("CONSULTA_SERASA", "SENHA", kSenhaSerasa);
    servico_->GravarIni("CONSULTA_SERASA", "URL", Sim());
  }

  static httplib::Result ConsultarScc(const std::string& cnpj, const std::string& empresa = "001") {
    auto cliente = servico_->Cliente();
    cliente.set_read_timeout(30, 0);
    nlohmann::json corpo = {{"cnpj", cnpj}, {"numero", "77"}, {"uF", "SP"}, {"emp_pat", empresa}};
    const std::string caminho = empresa.empty() ? "/serasa/consultascc" : "/serasa/consultascc?EMPRESA=" + empresa;
    return cliente.Post(caminho, corpo.dump(), "application/json");
  }

};

// The composed texts, compared with their fixtures.
TEST_F(SerasaSccTest, RelatoTexts) {
  struct Caso {
    const char* nome;
    std::string cnpj;
    std::string fixture;
  };
  for (const Caso& caso : {Caso{"records", "12.345.678/0001-95", "relato-12345678000195.txt"},
                           Caso{"unknown members ignored", "44.444.444/0001-44", "relato-12345678000195.txt"},
                           Caso{"no summary details", "98765432000198", "relato-98765432000198.txt"}}) {
    SCOPED_TRACE(caso.nome);
    auto resposta = ConsultarScc(caso.cnpj);
    ASSERT_TRUE(resposta);
    EXPECT_EQ(resposta->status, 200) << resposta->body;
    std::string esperado = LerTexto(std::string(SCC_DADOS) + "/" + caso.fixture);
    if (std::string(caso.nome) == "unknown members ignored") {
      const std::string de = "CNPJ: 12345678000195", para = "CNPJ: 44444444000144";
      esperado.replace(esperado.find(de), de.size(), para);
    }
    EXPECT_EQ(resposta->body, esperado);
  }
}

// The login and the Relato request as the service receives them.
TEST_F(SerasaSccTest, WhatTheSccServiceReceives) {
  const std::size_t antes = Chamadas().size();
  auto resposta = ConsultarScc("12.345.678/0001-95");
  ASSERT_TRUE(resposta);
  ASSERT_EQ(resposta->status, 200) << resposta->body;
  const nlohmann::json chamadas = Chamadas();
  ASSERT_EQ(chamadas.size(), antes + 2);
  const nlohmann::json& login = chamadas[antes];
  EXPECT_EQ(login["caminho"], "/scc/login");
  EXPECT_EQ(login["contentType"], "application/json");
  EXPECT_EQ(login["authorization"], "");
  EXPECT_EQ(nlohmann::json::parse(login["corpo"].get<std::string>()),
            (nlohmann::json{{"logon", "loja-scc"}, {"senha", kSenhaScc}}));
  const nlohmann::json& relato = chamadas[antes + 1];
  EXPECT_EQ(relato["caminho"], "/scc/consultas/relato");
  EXPECT_EQ(relato["authorization"], "Bearer tok-7f3a9c");
  EXPECT_EQ(nlohmann::json::parse(relato["corpo"].get<std::string>()),
            (nlohmann::json{{"doc_consultado", "12345678000195"}}));
}

struct CasoFalha {
  const char* nome;
  std::string cnpj;
  std::vector<std::pair<std::string, std::string>> scc;  // SERASA_SCC keys changed for the case
  std::string mensagem;                                  // the answer starts with it
};

// Every failure is 400 with a message that says what went wrong.
TEST_F(SerasaSccTest, FailuresAnswer400WithTheirMessage) {
  const std::string fechada = "http://127.0.0.1:" + std::to_string(PortaFechada()) + "/scc/";
  const std::vector<CasoFalha> casos = {
      {"login refused", "12345678000195", {{"SENHA", "errada"}},
       "O serviço SCC (login) respondeu HTTP 401: Usuário ou senha inválidos"},
      {"login without token", "12345678000195", {{"USUARIO", "sem-token"}}, "Value 'token' not found"},
      {"CNPJ not found", "00.000.000/0001-91", {}, "O serviço SCC (relato) respondeu HTTP 404: CNPJ não encontrado"},
      {"relato not JSON", "33.333.333/0001-33", {}, "The input value is not a valid Object"},
      {"slow service", "22.222.222/0001-22", {}, "Falha na comunicação com o serviço SCC (relato): "},
      {"service down", "12345678000195", {{"URL", fechada}}, "Falha na comunicação com o serviço SCC (login): "},
      {"URL glued to its last segment", "12345678000195", {{"URL", Sim() + "/scc"}},
       "O serviço SCC (login) respondeu HTTP 404"},
      {"no URL", "12345678000195", {{"URL", ""}}, "Endereço do serviço SCC não informado (SERASA_SCC/URL)"},
  };
  for (const CasoFalha& caso : casos) {
    SCOPED_TRACE(caso.nome);
    Configurar();
    for (const auto& [chave, valor] : caso.scc) Scc(chave, valor);
    auto resposta = ConsultarScc(caso.cnpj);
    ASSERT_TRUE(resposta);
    EXPECT_EQ(resposta->status, 400);
    EXPECT_EQ(resposta->body.rfind(caso.mensagem, 0), 0u) << resposta->body;
  }
}

TEST_F(SerasaSccTest, RequestsWithoutEmpresaOrJsonBodyAreRefused) {
  auto semEmpresa = ConsultarScc("12345678000195", "");
  ASSERT_TRUE(semEmpresa);
  EXPECT_EQ(semEmpresa->status, 400);
  EXPECT_EQ(semEmpresa->body, "Item not found");
  auto cliente = servico_->Cliente();
  auto naoJson = cliente.Post("/serasa/consultascc?EMPRESA=001", "cnpj=1", "text/plain");
  ASSERT_TRUE(naoJson);
  EXPECT_EQ(naoJson->status, 400);
  EXPECT_EQ(naoJson->body, "The input value is not a valid Object");
}

// Without a screen the query window cannot open: 400 at once, not a hung request.
TEST_F(SerasaSccTest, QueryWindowWithoutScreenAnswers400) {
  auto cliente = servico_->Cliente();
  cliente.set_read_timeout(30, 0);
  auto resposta = cliente.Post("/serasa/orvalde?CNPJ=123.456.789-09&UF=SP", "", "text/plain");
  ASSERT_TRUE(resposta);
  EXPECT_EQ(resposta->status, 400);
  EXPECT_EQ(resposta->body,
            "Consulta Serasa indisponível: Zandrino está rodando sem tela, a janela de consulta não pode ser exibida");
}

// After queries that succeed and fail, no credential is anywhere the service
// writes, in its output, in its command line, or in the error reports it sends.
TEST_F(SerasaSccTest, CredentialsNeverInWhatTheServiceWrites) {
  ASSERT_TRUE(ConsultarScc("12345678000195"));
  Scc("SENHA", std::string(kSenhaScc) + "-x");
  ASSERT_TRUE(ConsultarScc("12345678000195"));
  Configurar();
  ASSERT_TRUE(ConsultarScc("33333333000133"));
  ASSERT_TRUE(servico_->Cliente().Post("/serasa/orvalde?CNPJ=1&UF=SP", "", "text/plain"));
  const std::string pastaLog = servico_->Pasta() + "/log_zandrino";
  EXPECT_TRUE(Aguardar([&] {
    std::error_code erro;
    for (const auto& entrada : fs::directory_iterator(pastaLog, erro))
      if (LerTexto(entrada.path()).find("consultascc") != std::string::npos) return true;
    return false;
  }, 15000));
  bool logAcessoLido = false;
  for (const auto& entrada : fs::recursive_directory_iterator(servico_->Pasta())) {
    if (!entrada.is_regular_file()) continue;
    const std::string nome = entrada.path().filename();
    if (nome == "zandrino.ini" || entrada.path().parent_path().filename() == "bureau") continue;
    if (entrada.path().string().find("/log_") != std::string::npos) logAcessoLido = true;
    const std::string texto = LerTexto(entrada.path());
    for (const char* senha : {kSenhaScc, kSenhaSerasa}) EXPECT_EQ(texto.find(senha), std::string::npos) << entrada.path();
  }
  EXPECT_TRUE(logAcessoLido);
  const std::string saida = servico_->SaidaServico();
  const std::string enviados = servico_->ChamadasSimulador("");
  const std::string linhaComando = LerTexto("/proc/" + std::to_string(servico_->PidServico()) + "/cmdline");
  for (const char* senha : {kSenhaScc, kSenhaSerasa}) {
    EXPECT_EQ(saida.find(senha), std::string::npos);
    EXPECT_EQ(enviados.find(senha), std::string::npos) << "error reports sent out";
    EXPECT_EQ(linhaComando.find(senha), std::string::npos);
  }
}

}  // namespace
}  // namespace zandrino::teste
