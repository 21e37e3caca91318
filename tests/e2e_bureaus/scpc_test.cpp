// GET /boavista/consultaboavistascpc and POST /boavista/removeclientespc
// through the real binary against bureau-sim: the report texts, the removal's
// answers and message files, what is sent, and every failure's answer.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <regex>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "fixture_bureau.h"

namespace zandrino::teste {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSenha = "segredo-cdl";

class ScpcTest : public FixtureBureau {
 protected:
  static void SetUpTestSuite() { IniciarSuite(ConfigurarCdl); }
  static void TearDownTestSuite() { EncerrarSuite(); }
  void TearDown() override {
    ConfigurarCdl();
    MostrarSaidaSeFalhou();
  }

  static void Cdl(const std::string& chave, const std::string& valor) { servico_->GravarIni("BOAVISTA_CDL", chave, valor); }
  static void ConfigurarCdl() {
    Cdl("CODIGOCDL", "0041");
    Cdl("CODIGOASSOCIADO", "1520");
    Cdl("CODIGOFILIAL", "3");
    Cdl("SENHA", kSenha);
    Cdl("USUARIO", "loja1");
    Cdl("WSDL", Sim() + "/manutencao?wsdl");
    Cdl("URL", Sim() + "/manutencao");
    Cdl("WSDLCONSULTA", Sim() + "/consulta?wsdl");
    Cdl("URLCONSULTA", Sim() + "/consulta");
    Cdl("TIMEOUT", "2");
  }

  static httplib::Result Consultar(const std::string& documento) {
    auto cliente = servico_->Cliente();
    cliente.set_read_timeout(30, 0);
    return cliente.Get("/boavista/consultaboavistascpc?CNPJ=" + documento);
  }

};

struct CasoRelatorio {
  const char* nome;
  const char* documento;
  const char* fixture;
};

TEST_F(ScpcTest, ReportTexts) {
  const CasoRelatorio casos[] = {
      {"CPF with several records", "123.456.789-09", "relatorio_cpf_varios.txt"},
      {"CNPJ", "23.285.089/0001-85", "relatorio_cnpj.txt"},
      {"no records", "987.654.321-00", "relatorio_nada_consta.txt"},
      {"answer with unknown extra elements", "444.444.444-44", "relatorio_cpf_varios.txt"},
  };
  for (const CasoRelatorio& caso : casos) {
    SCOPED_TRACE(caso.nome);
    auto resposta = Consultar(caso.documento);
    ASSERT_TRUE(resposta);
    ASSERT_EQ(resposta->status, 200) << resposta->body;
    const auto envelope = nlohmann::json::parse(resposta->body);
    EXPECT_EQ(envelope["codigo"], 200);
    const std::string esperado = LerTexto(std::string(SCPC_DADOS) + "/" + caso.fixture);
    ASSERT_FALSE(esperado.empty());
    EXPECT_EQ(envelope["mensagem"].get<std::string>(), esperado);
  }
}

TEST_F(ScpcTest, WhatTheQuerySends) {
  struct Caso {
    const char* nome;
    const char* documento;
    const char* enviado;
  } casos[] = {
      {"CNPJ with dots, slash and hyphen", "23.285.089/0001-85", "<Documento>23285089000185</Documento>"},
      {"CPF beginning with 0 travels without it", "012.345.678-90", "<Documento>1234567890</Documento>"},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    ASSERT_TRUE(Consultar(caso.documento));
    const auto chamada = Chamadas().back();
    const std::string corpo = chamada["corpo"];
    EXPECT_NE(corpo.find(caso.enviado), std::string::npos) << corpo;
    EXPECT_EQ(chamada["soapAction"], "\"http://tempuri.org/ConsultarSCPC\"");
    EXPECT_EQ(chamada["contentType"], "text/xml; charset=utf-8");
    for (const char* parametro :
         {"<CodigoCDL>0041</CodigoCDL>", "<CodigoAssociado>1520</CodigoAssociado>", "<CodigoFilial>3</CodigoFilial>",
          "<Usuario>loja1</Usuario>", "<Ocorrencia>3</Ocorrencia>", "<Operacao>2</Operacao>",
          "<TipoDocumento>1</TipoDocumento>", "<DDD>0</DDD>", "<FlagConsultaCreditoNacional>true",
          "<FlagConsultaChequeNacional>true", "<FlagConsultaBanrisul>true"})
      EXPECT_NE(corpo.find(parametro), std::string::npos) << parametro;
  }
  // Codes that are not numbers go as 0, and without an address the description's is used.
  Cdl("CODIGOASSOCIADO", "");
  Cdl("CODIGOFILIAL", "3A");
  Cdl("URLCONSULTA", "");
  auto resposta = Consultar("987.654.321-00");
  ASSERT_TRUE(resposta);
  EXPECT_EQ(resposta->status, 200) << resposta->body;
  const std::string corpo = Chamadas().back()["corpo"];
  EXPECT_NE(corpo.find("<CodigoAssociado>0</CodigoAssociado>"), std::string::npos);
  EXPECT_NE(corpo.find("<CodigoFilial>0</CodigoFilial>"), std::string::npos);
}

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

struct CasoFalha {
  const char* nome;
  std::string documento;
  std::vector<std::pair<std::string, std::string>> ini;
  std::string corpo;  // the body begins with this
};

TEST_F(ScpcTest, FailuresAnswer400WithTheirMessage) {
  const std::vector<CasoFalha> casos = {
      {"no CNPJ", "", {}, "Parametros em branco ou não informados: CNPJ"},
      {"SOAP fault", "111.111.111-11", {}, "Serviço de consulta indisponível"},
      {"wrong password", "123.456.789-09", {{"SENHA", "errada"}}, "Usuário ou senha inválidos"},
      {"answer that is not XML", "333.333.333-33", {}, "Resposta SOAP inválida"},
      {"slow service", "222.222.222-22", {{"TIMEOUT", "1"}}, "Falha na comunicação com o serviço (" + Sim()},
      {"service that is down",
       "123.456.789-09",
       {{"URLCONSULTA", "http://127.0.0.1:" + std::to_string(PortaFechada()) + "/consulta"}},
       "Falha na comunicação com o serviço (http://127.0.0.1:"},
      {"document that is not a number", "12A.456", {}, "CPF/CNPJ inválido: 12A.456"},
  };
  for (const CasoFalha& caso : casos) {
    SCOPED_TRACE(caso.nome);
    for (const auto& [chave, valor] : caso.ini) Cdl(chave, valor);
    auto resposta = Consultar(caso.documento);
    ConfigurarCdl();
    ASSERT_TRUE(resposta);
    EXPECT_EQ(resposta->status, 400);
    EXPECT_EQ(resposta->body.rfind(caso.corpo, 0), 0u) << resposta->body;
  }
}

std::string Hoje() {
  std::time_t agora = std::time(nullptr);
  char texto[16];
  std::strftime(texto, sizeof texto, "%d/%m/%Y", std::localtime(&agora));
  return texto;
}

std::string Remocao(const std::string& tipo, const std::string& cnpj, const std::string& numDocto) {
  return nlohmann::json{{"valor_duplicata", "150.25"},
                        {"cnpj", cnpj},
                        {"dt_emissao", "2026-01-15T00:00:00.000Z"},
                        {"dt_vencto_ajustada", "2026-02-20T00:00:00.000Z"},
                        {"dt_emissao_ajustada", "2026-01-16T00:00:00.000Z"},
                        {"tipo", tipo},
                        {"codcli", "C-881"},
                        {"num_docto", numDocto},
                        {"numero", "N-77"}}
      .dump();
}

struct CasoRemocao {
  const char* nome;
  std::string corpo;
  std::vector<std::pair<std::string, std::string>> ini;
  int status;
  std::string mensagem;            // the envelope's message (empty: the TCliente answer)
  std::vector<std::string> enviado;  // parts of the request sent
};

TEST_F(ScpcTest, RemovalAnswersAndWhatItSends) {
  const std::string cliente = nlohmann::ordered_json{{"registro_spc", "N"}, {"colocado_spc", "N"}, {"dt_saida_spc", Hoje()},
                                             {"duplicata_spc", ""}, {"codcli", "C-881"}}
                                  .dump();
  const std::vector<CasoRemocao> casos = {
      {"credit record",
       Remocao("1", "123.456.789-09", "NF-10"),
       {},
       200,
       "",
       {"ManutencaoRegistroCreditoSCPC", "<codigoCDL>0041</codigoCDL>", "<codigoAssociado>1520</codigoAssociado>",
        "<codigoFilial>3</codigoFilial>", "<usuario>loja1</usuario>", "<ocorrencia>2</ocorrencia>",
        "<operacao>3</operacao>", "<documento>12345678909</documento>", "<tipoDocumento>1</tipoDocumento>",
        "<registroCredito><NumeroDocumento>NF-10</NumeroDocumento><DataCadastro>15/01/2026</DataCadastro><DataInclusao>" +
            Hoje() + "</DataInclusao><DataAtraso>20/02/2026</DataAtraso><ValorDivida>150.25</ValorDivida>"
                     "<FlagCompradorFiador>C</FlagCompradorFiador><DataCompra>15/01/2026</DataCompra></registroCredito>"}},
      {"legal-entity record with the alternative number",
       Remocao("2", "23.285.089/0001-85", ""),
       {},
       200,
       "",
       {"ManutencaoRegistroJuridicoSCPC", "<ocorrencia>9</ocorrencia>", "<tipoDocumento>2</tipoDocumento>",
        "<documento>23285089000185</documento>",
        "<registroJuridico><TipoDocumento Codigo=\"15\"/><NumeroDocumento>N-77</NumeroDocumento>"
        "<DataCadastro>01/16/2026</DataCadastro><DataInclusao>" +
            Hoje() + "</DataInclusao><DataCompra>15/01/2026</DataCompra><DataVencimento>20/02/2026</DataVencimento>"
                     "<ValorDivida>150.25</ValorDivida><PossuiProtesto>Nao</PossuiProtesto></registroJuridico>"}},
      {"empty tipo is a legal-entity record", Remocao("", "23285089000185", "X"), {}, 200, "",
       {"ManutencaoRegistroJuridicoSCPC", "<ocorrencia>9</ocorrencia>", "<tipoDocumento>2</tipoDocumento>"}},
      {"removal refused", Remocao("1", "555.555.555-55", "X"), {}, 400, "REGISTRO NAO ENCONTRADO PARA MANUTENCAO", {}},
      {"success text with a blank after it is a failure", Remocao("1", "666.666.666-66", "X"), {}, 400,
       "MANUTENCAO REALIZADA COM SUCESSO ", {}},
      {"answer without messages", Remocao("1", "777.777.777-77", "X"), {}, 400,
       "O serviço de manutenção do SCPC não confirmou a remoção (resposta sem mensagens)", {}},
      {"wrong password", Remocao("1", "123.456.789-09", "X"), {{"SENHA", "errada"}}, 400, "Usuário ou senha inválidos",
       {}},
      {"settings incomplete", Remocao("1", "123.456.789-09", "X"), {{"SENHA", ""}, {"USUARIO", ""}}, 400,
       "A(s) tag(s): SENHA, USUARIO não foram informadas no modulo BOAVISTA_CDL do arquivo Zandrino.ini", {}},
  };
  for (const CasoRemocao& caso : casos) {
    SCOPED_TRACE(caso.nome);
    for (const auto& [chave, valor] : caso.ini) Cdl(chave, valor);
    const std::size_t antes = Chamadas().size();
    auto http = servico_->Cliente();
    http.set_read_timeout(30, 0);
    auto resposta = http.Post("/boavista/removeclientespc", caso.corpo, "application/json");
    ConfigurarCdl();
    ASSERT_TRUE(resposta);
    EXPECT_EQ(resposta->status, caso.status) << resposta->body;
    const auto envelope = nlohmann::json::parse(resposta->body, nullptr, false);
    ASSERT_TRUE(envelope.is_object()) << resposta->body;
    EXPECT_EQ(envelope["codigo"], caso.status);
    EXPECT_EQ(envelope["mensagem"].get<std::string>(), caso.mensagem.empty() ? cliente : caso.mensagem);
    if (caso.enviado.empty()) continue;
    const auto chamadas = Chamadas();
    ASSERT_GT(chamadas.size(), antes);
    const auto& chamada = chamadas.back();
    const std::string corpo = chamada["corpo"];
    const std::string operacao = caso.enviado.front();
    EXPECT_EQ(chamada["contentType"],
              "application/soap+xml; charset=utf-8; action=\"http://tempuri.org/" + operacao + "\"");
    EXPECT_NE(corpo.find("http://www.w3.org/2003/05/soap-envelope"), std::string::npos);
    for (const std::string& parte : caso.enviado) EXPECT_NE(corpo.find(parte), std::string::npos) << parte << "\n" << corpo;
  }
}

TEST_F(ScpcTest, RemovalRejectsABodyThatIsNotJson) {
  auto resposta = servico_->Cliente().Post("/boavista/removeclientespc", "isto não é json", "application/json");
  ASSERT_TRUE(resposta);
  EXPECT_EQ(resposta->status, 400);
  const auto envelope = nlohmann::json::parse(resposta->body, nullptr, false);
  ASSERT_TRUE(envelope.is_object()) << resposta->body;
  EXPECT_EQ(envelope["codigo"], 400);
  EXPECT_FALSE(envelope["mensagem"].get<std::string>().empty());
}

// The removal keeps both messages in LogsSerasa, the password masked.
TEST_F(ScpcTest, RemovalMessageFiles) {
  std::error_code erro;
  fs::remove_all(servico_->Pasta() + "/LogsSerasa", erro);
  auto resposta = servico_->Cliente().Post("/boavista/removeclientespc", Remocao("1", "123.456.789-09", "NF-9"),
                                           "application/json");
  ASSERT_TRUE(resposta);
  ASSERT_EQ(resposta->status, 200) << resposta->body;
  struct {
    const char* pasta;
    const char* prefixo;
    const char* conteudo;
  } arquivos[] = {{"Envio", "Arquivo Envio ", "<senha>******</senha>"},
                  {"Retorno", "Arquivo Retorno ", "MANUTENCAO REALIZADA COM SUCESSO"}};
  const std::regex nome(R"(\d{2}-\d{2}-\d{4} \d{2}\.\d{2}\.\d{2}\.txt)");
  for (const auto& arquivo : arquivos) {
    SCOPED_TRACE(arquivo.pasta);
    std::vector<fs::path> achados;
    for (const auto& entrada : fs::directory_iterator(servico_->Pasta() + "/LogsSerasa/" + arquivo.pasta, erro))
      achados.push_back(entrada.path());
    ASSERT_EQ(achados.size(), 1u);
    const std::string nomeArquivo = achados[0].filename();
    EXPECT_EQ(nomeArquivo.rfind(arquivo.prefixo, 0), 0u) << nomeArquivo;
    EXPECT_TRUE(std::regex_match(nomeArquivo.substr(std::string(arquivo.prefixo).size()), nome)) << nomeArquivo;
    const std::string texto = LerTexto(achados[0]);
    EXPECT_NE(texto.find(arquivo.conteudo), std::string::npos) << texto;
    EXPECT_EQ(texto.find(kSenha), std::string::npos);
  }
}

// After queries that succeed and fail, the password is nowhere the service writes.
TEST_F(ScpcTest, PasswordNeverInTheLogs) {
  ASSERT_TRUE(Consultar("123.456.789-09"));
  ASSERT_TRUE(Consultar("111.111.111-11"));
  Cdl("URLCONSULTA", "http://127.0.0.1:" + std::to_string(PortaFechada()) + "/consulta");
  ASSERT_TRUE(Consultar("123.456.789-09"));
  ConfigurarCdl();
  ASSERT_TRUE(servico_->Cliente().Post("/boavista/removeclientespc", Remocao("1", "123.456.789-09", "X"),
                                       "application/json"));
  // The access logger writes from its own thread: wait for these requests' lines.
  const std::string pastaLog = servico_->Pasta() + "/log_zandrino";
  EXPECT_TRUE(Aguardar([&] {
    std::error_code erro;
    for (const auto& entrada : fs::directory_iterator(pastaLog, erro))
      if (LerTexto(entrada.path()).find("consultaboavistascpc") != std::string::npos) return true;
    return false;
  }, 15000));
  std::vector<std::string> vistos;
  for (const auto& entrada : fs::recursive_directory_iterator(servico_->Pasta())) {
    if (!entrada.is_regular_file()) continue;
    const std::string nome = entrada.path().filename();
    if (nome == "zandrino.ini" || entrada.path().parent_path().filename() == "bureau") continue;
    vistos.push_back(entrada.path().string());
    EXPECT_EQ(LerTexto(entrada.path()).find(kSenha), std::string::npos) << entrada.path();
  }
  EXPECT_EQ(servico_->SaidaServico().find(kSenha), std::string::npos);
  EXPECT_EQ(servico_->ChamadasSimulador("").find(kSenha), std::string::npos) << "error reports sent out";
  // The access log of these requests was among the files read.
  EXPECT_TRUE(std::any_of(vistos.begin(), vistos.end(),
                          [](const std::string& caminho) { return caminho.find("/log_") != std::string::npos; }));
}

}  // namespace
}  // namespace zandrino::teste
