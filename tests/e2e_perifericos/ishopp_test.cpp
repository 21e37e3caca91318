// The /ishopp routes on the real service, the mall's client program played by
// ishopp-sim (started by the service in the exchange folder) and the ERP by
// the back-office simulator.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <future>
#include <regex>
#include <string>

#include <nlohmann/json.hpp>

#include "servico_teste.h"

namespace zandrino::teste {
namespace {

namespace fs = std::filesystem;

// Exercises an exchange made through files: the service writes ISHOPP.ENV into a folder, runs the
// client command, reads ISHOPP.RET and, after an accepted sale, registers the integration number
// with the ERP. The tests check the written records, the HTTP answers and the calls the ERP
// simulator recorded. One service and one back-office simulator serve the whole suite; SetUp gives
// each test its own folder, the plain client command and an empty call record. Options passed to
// the simulated client make it silent, slow or unwilling to exit.
std::string Dados(const std::string& nome) { return LerTexto(std::string(DADOS_ISHOPP) + "/" + nome); }

class IshoppTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    servico_ = new ServicoTeste();
    servico_->IniciarSimulador();
    ASSERT_TRUE(servico_->IniciarServico()) << servico_->SaidaServico();
  }
  static void TearDownTestSuite() {
    delete servico_;
    servico_ = nullptr;
  }
  // Puts back all that a test may have changed in the shared service: folder, client command,
  // recorded ERP calls and scripted ERP answers.
  void SetUp() override {
    ASSERT_NE(servico_, nullptr);
    // The folder carries the test's name, so files of one test are not seen by another. It is
    // emptied first because some tests count the files in it.
    pasta_ = servico_->Pasta() + "/ishopp-" + testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(pasta_);
    fs::create_directories(pasta_);
    servico_->GravarIni("ISHOPP", "DIRETORIO", pasta_);
    Cliente("");
    servico_->ClienteSimulador().Delete("/__sim/calls");
    servico_->ClienteSimulador().Delete("/__sim/script");
  }

  // The client command: ishopp-sim with these options.
  static void Cliente(const std::string& opcoes) {
    // The quotes keep a program path with blanks together as one argument; the options stay
    // outside them so that they are split.
    servico_->GravarIni("ISHOPP", "CLIENTE", std::string("\"") + ISHOPP_SIM_BIN + "\" " + opcoes);
  }

  static httplib::Result Chamar(const std::string& verbo, const std::string& caminho, const std::string& corpo = "") {
    auto cliente = servico_->Cliente();
    // Has to outlast the service's wait for a late client, plus the time a request spends waiting
    // behind others in the overlapping test.
    cliente.set_read_timeout(60, 0);
    if (verbo == "POST") return cliente.Post(caminho.c_str(), corpo, "application/json");
    if (verbo == "DELETE") return cliente.Delete(caminho.c_str(), corpo, "application/json");
    return cliente.Get(caminho.c_str());
  }

  // Returns the answer as JSON. Without a response, or with a status other than 200, it returns an
  // object whose only key is "falha", so a failed query shows its reason in the comparison instead
  // of looking like empty data.
  static nlohmann::json Consulta(const std::string& cnpj) {
    auto r = Chamar("GET", "/ishopp/buscadados?CNPJ=" + cnpj);
    if (!r || r->status != 200) return {{"falha", r ? r->body : "sem resposta"}};
    return nlohmann::json::parse(r->body, nullptr, false);
  }

  // The calls the simulator recorded under the ERP's registration path. Anything that is not an
  // array becomes an empty one, so callers can take its size directly.
  static nlohmann::json ChamadasErp() {
    auto json = nlohmann::json::parse(servico_->ChamadasSimulador("/quelmar/vendas/v1/ishopp"), nullptr, false);
    return json.is_array() ? json : nlohmann::json::array();
  }

  std::string Arquivo(const char* nome) const { return LerTexto(pasta_ + "/" + nome); }
  // Full paths of the answer files that were set aside. The final dot in the prefix leaves out
  // ISHOPP.RET itself, and the order is whatever the directory gives.
  std::vector<std::string> Afastados() const {
    std::vector<std::string> nomes;
    for (const auto& e : fs::directory_iterator(pasta_))
      if (e.path().filename().string().rfind("ISHOPP.RET.", 0) == 0) nomes.push_back(e.path().string());
    return nomes;
  }

  static ServicoTeste* servico_;
  // This test's exchange folder, the same path that SetUp writes to ISHOPP/DIRETORIO.
  std::string pasta_;
};
ServicoTeste* IshoppTest::servico_ = nullptr;

TEST_F(IshoppTest, RequestFilesHoldTheExactBytes) {
  struct Caso {
    const char* nome;
    const char* verbo;
    const char* caminho;
    const char* corpo;     // fixture with the body, or none
    const char* esperado;  // fixture with ISHOPP.ENV's bytes
  };
  // The bodies and the expected files are stored as fixtures, so a change in record order, padding
  // or encoding shows up as a byte difference. The query has no body, only the CNPJ in its
  // address.
  const Caso casos[] = {
      {"sale with two cheques, card and other conditions", "POST", "/ishopp/geravenda", "venda_cheques.json",
       "venda_cheques.env"},
      {"sale with cents in every sum and in the cheque", "POST", "/ishopp/geravenda", "venda_centavos.json",
       "venda_centavos.env"},
      {"sale removal", "DELETE", "/ishopp/exclusaovenda", "exclusao.json", "exclusao.env"},
      {"sale removal with cents", "DELETE", "/ishopp/exclusaovenda", "exclusao_centavos.json",
       "exclusao_centavos.env"},
      {"customer query", "GET", "/ishopp/buscadados?CNPJ=12.345.678/0001-90", nullptr, "cliente.env"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    auto r = Chamar(c.verbo, c.caminho, c.corpo ? Dados(c.corpo) : "");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200) << r->body;
    // Compared inside the loop because the next request writes the same file again.
    EXPECT_EQ(Arquivo("ISHOPP.ENV"), Dados(c.esperado));
  }
}

TEST_F(IshoppTest, CustomerQueryReadsTheMallsAnswer) {
  struct Caso {
    const char* nome;
    const char* cnpj;
    nlohmann::json esperado;
  };
  // The CNPJ selects the answer the simulated client gives. "retorno" is that answer with its
  // lines joined and nothing between them: "0000-02" is the value 00 of record 00-01 followed by
  // the start of record 00-02. The other fields come from single records, such as "agencia" from
  // 16-00, "cheque" from 17-00 and "codErro" from 00-01.
  const Caso casos[] = {
      {"credit data", "12.345.678/0001-90",
       {{"retorno", "00-01 = 0000-02 = 16-00 = 012317-00 = 00456718-00 = 3019-00 = 1500,0021-00 = Sem restrição"},
        {"agencia", "0123"}, {"cheque", "004567"}, {"prazo", "30"}, {"limite", "1500,00"},
        {"restrCompra", "Sem restrição"}, {"codErro", "00"}, {"msgErro", ""}}},
      {"a later 21-01 replaces 21-00, trimmed", "12345678000199",
       {{"retorno",
         "00-01 = 0000-02 = 16-00 = 012317-00 = 00456718-00 = 3019-00 = 1500,0021-00 = Sem restrição"
         "21-01 =   Restrição: cheque devolvido  "},
        {"agencia", "0123"}, {"cheque", "004567"}, {"prazo", "30"}, {"limite", "1500,00"},
        {"restrCompra", "Restrição: cheque devolvido"}, {"codErro", "00"}, {"msgErro", ""}}},
      {"not found, message read from Windows-1252", "00000000000000",
       {{"retorno", "00-01 = 0100-02 = Cliente não encontrado"}, {"agencia", ""}, {"cheque", ""}, {"prazo", ""},
        {"limite", ""}, {"restrCompra", ""}, {"codErro", "01"}, {"msgErro", "Cliente não encontrado"}}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    EXPECT_EQ(Consulta(c.cnpj), c.esperado);
  }
}

TEST_F(IshoppTest, SaleAnswersAndTheIntegrationNumberInTheErp) {
  struct Caso {
    const char* nome;
    const char* cnpj;
    const char* regraErp;  // back-office script, or none
    int status;
    const char* resposta;
    const char* consultaErp;  // the registration call's query, or none when it is not made
  };
  // A sale has three outcomes. Accepted by the mall, it is registered with the ERP; refused by the
  // mall, it answers 400 and the ERP is not called; refused by the ERP, it answers 400 with the
  // ERP's own message. Query values are percent-encoded: the number "A&B=1" has to travel as
  // A%26B%3D1, or it would split into another parameter.
  const Caso casos[] = {
      {"accepted", "12.345.678/0001-90", nullptr, 200, "",
       "?CODVEN=4321&EMP_ID=3&NR_INTEGRACAO=IS1412202630025&EMPRESA=LOJA%201"},
      {"integration number encoded", "77777777777777", nullptr, 200, "",
       "?CODVEN=4321&EMP_ID=3&NR_INTEGRACAO=A%26B%3D1&EMPRESA=LOJA%201"},
      {"mall error", "99999999999999", nullptr, 400,
       "Erro retornado pelo sistema do iShopp/iBasi: Cliente com restrição no shopping", nullptr},
      {"mall error in lower case has no message", "88888888888888", nullptr, 400,
       "Erro retornado pelo sistema do iShopp/iBasi: ", nullptr},
      {"ERP refuses", "12.345.678/0001-90",
       R"({"method":"POST","path":"/quelmar/vendas/v1/ishopp","status":409,"times":1,)"
       R"("body":"{\"codigo\":409,\"mensagem\":\"Venda já integrada\",\"json\":\"\"}"})",
       400, "Venda já integrada", "?CODVEN=4321&EMP_ID=3&NR_INTEGRACAO=IS1412202630025&EMPRESA=LOJA%201"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    // SetUp clears the record only once per test, so it is cleared again here for the count below
    // to belong to this row.
    servico_->ClienteSimulador().Delete("/__sim/calls");
    if (c.regraErp) servico_->RoteiroSimulador(c.regraErp);
    auto venda = nlohmann::json::parse(Dados("venda_cheques.json"));
    // The simulated client picks its answer by this number, so changing it is enough to get each
    // outcome.
    venda["cNPJ"] = c.cnpj;
    auto r = Chamar("POST", "/ishopp/geravenda", venda.dump());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, c.status);
    EXPECT_EQ(r->body, c.resposta);
    const auto chamadas = ChamadasErp();
    // Without an expected query there must be no call at all, and so no first element to look at.
    if (!c.consultaErp) {
      EXPECT_TRUE(chamadas.empty()) << chamadas.dump();
      continue;
    }
    // Has to stop the test on a wrong count, because the lines below index the first call.
    ASSERT_EQ(chamadas.size(), 1u) << chamadas.dump();
    EXPECT_EQ(chamadas[0]["method"], "POST");
    EXPECT_EQ(chamadas[0]["query"], c.consultaErp);
  }
}

// A client that leaves no answer is not an error: query, sale and removal still give 200, and the
// sale is not registered because there is no integration number.
TEST_F(IshoppTest, SilentClientLeavesEveryAnswerEmpty) {
  Cliente("--silencioso");
  const auto consulta = Consulta("12345678000190");
  // The default "ausente" tells a field that is missing from one that is present and empty; only
  // the second is right.
  for (const char* campo : {"retorno", "agencia", "cheque", "prazo", "limite", "restrCompra", "codErro", "msgErro"})
    EXPECT_EQ(consulta.value(campo, "ausente"), "") << campo;
  auto venda = Chamar("POST", "/ishopp/geravenda", Dados("venda_cheques.json"));
  ASSERT_TRUE(venda);
  EXPECT_EQ(venda->status, 200);
  EXPECT_TRUE(ChamadasErp().empty()) << "no answer, nothing registered";
  auto exclusao = Chamar("DELETE", "/ishopp/exclusaovenda", Dados("exclusao.json"));
  ASSERT_TRUE(exclusao);
  EXPECT_EQ(exclusao->status, 200);
}

TEST_F(IshoppTest, LateAnswerIsReadWithinTheWaitAndNotAfterIt) {
  // The customer query waits 5 s and three checks a second apart.
  Cliente("--atraso 5500");
  // 5500 ms is past the first 5 s, so the answer is picked up by one of the checks that follow and
  // not by the first wait.
  EXPECT_EQ(Consulta("12345678000190").value("agencia", ""), "0123");

  // 20 s is far beyond the 5 + 3 = 8 s the service waits, so the query must come back with its
  // fields empty.
  Cliente("--atraso 20000");
  const auto tarde = Consulta("12345678000190");
  EXPECT_EQ(tarde.value("agencia", "ausente"), "");
  EXPECT_EQ(tarde.value("retorno", "ausente"), "");
  // The late client was ended with the wait: it never writes into a later exchange.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_FALSE(fs::exists(pasta_ + "/ISHOPP.RET"));
}

TEST_F(IshoppTest, ClientThatStaysOpenAfterAnsweringIsReadAndEnded) {
  // The client writes its answer but keeps running, so the service has to go by the answer file
  // and not by the end of the process.
  Cliente("--fica-aberto");
  EXPECT_EQ(Consulta("12345678000190").value("agencia", ""), "0123");
}

TEST_F(IshoppTest, StaleAnswerFileIsMovedAsideAndNeverReadAsNew) {
  // A complete, well-formed answer from an earlier exchange. Were it read as new, 9999 would
  // appear as "agencia".
  const std::string antigo = "00-01 = 00\r\n16-00 = 9999\r\n01-00 = VELHO\r\n";
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // request. Binary mode keeps the CR LF as written.
  std::ofstream(pasta_ + "/ISHOPP.RET", std::ios::binary) << antigo;
  Cliente("--silencioso");
  const auto consulta = Consulta("12345678000190");
  EXPECT_EQ(consulta.value("agencia", "ausente"), "");
  EXPECT_EQ(consulta.value("retorno", "ausente"), "");

  const auto afastados = Afastados();
  ASSERT_EQ(afastados.size(), 1u);
  // The old answer is renamed and not deleted, with its content unchanged.
  EXPECT_EQ(LerTexto(afastados[0]), antigo);

  // A sale after a stale answer: nothing registered with the old number.
  std::ofstream(pasta_ + "/ISHOPP.RET", std::ios::binary) << antigo;
  auto venda = Chamar("POST", "/ishopp/geravenda", Dados("venda_cheques.json"));
  ASSERT_TRUE(venda);
  EXPECT_EQ(venda->status, 200);
  EXPECT_TRUE(ChamadasErp().empty()) << ChamadasErp().dump();
  // The second stale file needs a name of its own; overwriting the first would leave only one.
  EXPECT_EQ(Afastados().size(), 2u);
}

// All exchanges use the same two file names in one folder, so the service has to run them one at a
// time. The 700 ms delay makes the three requests overlap, and each CNPJ has an answer of its own,
// which would expose a mix-up.
TEST_F(IshoppTest, OverlappingQueriesEachGetTheirOwnAnswer) {
  Cliente("--atraso 700");
  auto primeira = std::async(std::launch::async, [] { return Consulta("12345678000190"); });
  auto segunda = std::async(std::launch::async, [] { return Consulta("12345678000199"); });
  auto terceira = std::async(std::launch::async, [] { return Consulta("00000000000000"); });
  EXPECT_EQ(primeira.get().value("restrCompra", ""), "Sem restrição");
  EXPECT_EQ(segunda.get().value("restrCompra", ""), "Restrição: cheque devolvido");
  EXPECT_EQ(terceira.get().value("codErro", ""), "01");
}

// A value holding line breaks stays on its own line (breaks and other
// control characters become blanks), so it cannot add records of its own.
TEST_F(IshoppTest, LineBreaksInValuesNeverAddRecords) {
  struct Caso {
    const char* nome;
    const char* verbo;
    const char* caminho;
    std::function<void(nlohmann::json&)> mudar;
    const char* registro;  // the record the hostile value lands in, whole
  };
  // Each control character becomes one blank, so "JOAO\r\n06-00" turns into "JOAO", two blanks and
  // "06-00". In the second row the literal is split after \x7f because the "a" that follows is a
  // hex digit and would be taken into the escape. The bytes C2 85 are one character in UTF-8 and
  // give one blank, not two. The name is then padded, so the columns after it stay in place.
  const Caso casos[] = {
      {"representative on a sale", "POST", "/ishopp/geravenda",
       [](nlohmann::json& v) { v["nomeRep"] = "JOAO\r\n06-00 = 1\r\n00-00 = EXCLUSAO"; },
       "02-00 = JOAO  06-00 = 1  00-00 = EXCLUSAO\r\n"},
      {"drawer's name with a tab, DEL and a C1 control", "POST", "/ishopp/geravenda",
       [](nlohmann::json& v) { v["condicao"][0]["nmSacado"] = "Ma\tri\x7f" "a\xc2\x85\n10-00 = 9"; },
       "09-01 = 237018000000123450000880000123456Ma ri a  10-00 = 9                      1112223339610032026\r\n"},
      {"integration number on a removal", "DELETE", "/ishopp/exclusaovenda",
       [](nlohmann::json& v) { v["nr_Integracao"] = "77\n00-00 = VENDA\r"; }, "02-00 = -77 00-00 = VENDA \r\n"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    auto venda = nlohmann::json::parse(Dados("venda_centavos.json"));
    c.mudar(venda);
    auto r = Chamar(c.verbo, c.caminho, venda.dump());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200) << r->body;
    const std::string env = Arquivo("ISHOPP.ENV");
    EXPECT_NE(env.find(c.registro), std::string::npos) << env;
    // Every line is a record of its own: "GG-II = ", ended by CR LF.
    std::size_t linhas = 0;
    // Walks the file one record at a time. The body moves the start past each CR LF, and a last
    // line without that ending fails the ASSERT.
    for (std::size_t inicio = 0; inicio < env.size(); ++linhas) {
      const std::size_t fim = env.find("\r\n", inicio);
      ASSERT_NE(fim, std::string::npos) << env;
      const std::string linha = env.substr(inicio, fim - inicio);
      EXPECT_TRUE(std::regex_search(linha, std::regex("^[0-9]{2}-[0-9]{2} = "))) << linha;
      // The search above stops only at the pair, so a lone CR or LF inside a value is caught here.
      EXPECT_EQ(linha.find_first_of("\r\n"), std::string::npos) << linha;
      inicio = fim + 2;
    }
    // The fixture gives ten records for a sale and five for a removal; a value that managed to
    // start a line would raise the count.
    EXPECT_EQ(linhas, std::string(c.verbo) == "POST" ? 10u : 5u) << env;
    EXPECT_EQ(env.find("EXCLUSAO\r\n00-00"), std::string::npos);
  }
}

// A value no field of the file allows is refused, naming the field, and
// nothing is written or started.
TEST_F(IshoppTest, ValuesNoFieldAllowsAreRefused) {
  struct Caso {
    const char* nome;
    const char* verbo;
    const char* caminho;
    std::function<void(nlohmann::json&)> mudar;
    const char* mensagem;
  };
  // These fields are refused where free text would be blanked. The first two rows expect the value
  // quoted in the message, with CR and LF shown as two blanks; the others check only the part that
  // names the field.
  const Caso casos[] = {
      {"CNPJ with a line of its own", "POST", "/ishopp/geravenda",
       [](nlohmann::json& v) { v["cNPJ"] = "123\r\n00-00 = EXCLUSAO"; },
       "Documento inválido para o iShopp (cNPJ): \"123  00-00 = EXCLUSAO\""},
      {"CNPJ with letters on a removal", "DELETE", "/ishopp/exclusaovenda",
       [](nlohmann::json& v) { v["cNPJ"] = "ABC"; }, "Documento inválido para o iShopp (cNPJ): \"ABC\""},
      {"drawer's CPF with letters", "POST", "/ishopp/geravenda",
       [](nlohmann::json& v) { v["condicao"][0]["cPFSacado"] = "111.222.333-9X"; },
       "Documento inválido para o iShopp (cPFSacado)"},
      {"cheque account with a line break", "POST", "/ishopp/geravenda",
       [](nlohmann::json& v) { v["condicao"][0]["nrConta"] = "1\r\n10-00 = 1"; },
       "Valor inválido para o iShopp (nrConta)"},
      {"cheque number with letters", "POST", "/ishopp/geravenda",
       [](nlohmann::json& v) { v["condicao"][0]["numero_Ch"] = "AB12"; }, "Valor inválido para o iShopp (numero_Ch)"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    // Removed before each row, so that finding the file afterwards would mean this request wrote
    // it.
    fs::remove(pasta_ + "/ISHOPP.ENV");
    auto venda = nlohmann::json::parse(Dados("venda_centavos.json"));
    c.mudar(venda);
    auto r = Chamar(c.verbo, c.caminho, venda.dump());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 400);
    EXPECT_EQ(r->body.rfind(c.mensagem, 0), 0u) << r->body;
    EXPECT_FALSE(fs::exists(pasta_ + "/ISHOPP.ENV"));
  }
  // %0D%0A decodes to CR LF: the document in the query of a GET must pass the same check as the
  // one in a body.
  auto r = Chamar("GET", "/ishopp/buscadados?CNPJ=1%0D%0A00-00%20%3D%20EXCLUSAO");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 400);
  EXPECT_EQ(r->body.rfind("Documento inválido para o iShopp (CNPJ)", 0), 0u) << r->body;
  EXPECT_FALSE(fs::exists(pasta_ + "/ISHOPP.ENV"));
  // The alphanumeric CNPJ is a document.
  EXPECT_EQ(Consulta("12.ABC.345/01DE-35").value("falha", ""), "");
  // Punctuation is dropped and letters are kept, so 12.ABC.345/01DE-35 is written as
  // 12ABC34501DE35.
  EXPECT_NE(Arquivo("ISHOPP.ENV").find("01-00 = 12ABC34501DE35\r\n"), std::string::npos);
}

TEST_F(IshoppTest, SettingsAndBodyFailuresAreAnsweredWithAMessage) {
  struct Caso {
    const char* nome;
    const char* diretorio;  // nullptr: the test's folder
    const char* cliente;    // nullptr: ishopp-sim
    const char* verbo;
    const char* caminho;
    const char* corpo;
    const char* mensagem;  // what the 400 answer starts with
  };
  // The first four rows break one setting each. The last two keep the working folder and client,
  // so that the body alone is the cause of the refusal.
  const Caso casos[] = {
      {"no folder set", "", nullptr, "GET", "/ishopp/buscadados?CNPJ=1", "",
       "Pasta do iShopp não configurada (ISHOPP/DIRETORIO)"},
      {"folder missing", "/nao/existe/ishopp", nullptr, "GET", "/ishopp/buscadados?CNPJ=1", "",
       "Pasta do iShopp não encontrada: /nao/existe/ishopp"},
      {"client program missing", nullptr, "/nao/existe/java -jar x.jar", "GET", "/ishopp/buscadados?CNPJ=1", "",
       "Não foi possível iniciar o cliente do iShopp: "},
      {"unclosed quote in the command", nullptr, "\"java -jar", "DELETE", "/ishopp/exclusaovenda", "{}",
       "Comando do cliente do iShopp com aspas sem fechar"},
      {"sale body not JSON", nullptr, nullptr, "POST", "/ishopp/geravenda", "venda",
       "The input value is not a valid Object"},
      {"removal body empty", nullptr, nullptr, "DELETE", "/ishopp/exclusaovenda", "",
       "The input value is not a valid Object"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    // Null stands for the working folder, while an empty string is written as it is and means not
    // configured. Both settings are written on every row, so a bad value does not carry over to
    // the next.
    servico_->GravarIni("ISHOPP", "DIRETORIO", c.diretorio ? c.diretorio : pasta_);
    if (c.cliente)
      servico_->GravarIni("ISHOPP", "CLIENTE", c.cliente);
    else
      Cliente("");
    auto r = Chamar(c.verbo, c.caminho, c.corpo);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 400);
    // Compared by its beginning, because some messages go on with a reason given by the system.
    EXPECT_EQ(r->body.rfind(c.mensagem, 0), 0u) << r->body;
  }
}

}  // namespace
}  // namespace zandrino::teste
