// The /epc routes on the real service, the RFID reader service played by
// rfid-sim on loopback.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "servico_teste.h"
#include "simulador_rfid.h"

namespace zandrino::teste {
namespace {

// Calls the service's /epc routes and checks both sides: what the caller gets back and which
// request the simulated reader service received. One service runs for the whole suite, while each
// test gets a new simulator with an empty call record. SetUp writes that simulator's address into
// the EPC settings, which the running service has to pick up without a restart. Tests then send
// commands through Chamar and look at the simulator's recorded calls, reading state and buffer.
class EpcTest : public testing::Test {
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
  // Runs before each test because the simulator's port can change, and because some tests leave a
  // bad address or a dead port in the settings of the shared service.
  void SetUp() override {
    rfid_ = std::make_unique<sim::SimuladorRfid>();
    servico_->GravarIni("EPC", "IPEPC", "127.0.0.1");
    servico_->GravarIni("EPC", "PortaEPC", std::to_string(rfid_->Porta()));
  }

  // One call of the bridge: verb, route and the INTEGRACAO query (none when null).
  static httplib::Result Chamar(const std::string& verbo, const std::string& rota, const char* integracao) {
    std::string caminho = "/epc/" + rota;
    // Null leaves the parameter out, while an empty string sends "?INTEGRACAO=" with no value; the
    // table below tests both. The value is not URL-encoded here, so callers pass only characters
    // that are valid in a query.
    if (integracao) caminho += std::string("?INTEGRACAO=") + integracao;
    auto cliente = servico_->Cliente();
    // Has to outlast the service's own wait for a reader that stays mute. Otherwise the client
    // would give up first and the test would see no response instead of the 400.
    cliente.set_read_timeout(30, 0);
    if (verbo == "POST") return cliente.Post(caminho.c_str(), "", "text/plain");
    if (verbo == "PUT") return cliente.Put(caminho.c_str(), "", "text/plain");
    if (verbo == "DELETE") return cliente.Delete(caminho.c_str());
    // Whatever is not POST, PUT or DELETE ends up here as a GET.
    return cliente.Get(caminho.c_str());
  }

  // Owned by the suite: created in SetUpTestSuite and deleted in TearDownTestSuite. Settings
  // written by one test stay in it until something overwrites them.
  static ServicoTeste* servico_;
  std::unique_ptr<sim::SimuladorRfid> rfid_;
};
ServicoTeste* EpcTest::servico_ = nullptr;

TEST_F(EpcTest, EachCommandReachesItsPathForEachKind) {
  struct Caso {
    const char* nome;
    const char* verbo;
    const char* rota;
    const char* integracao;
    const char* chamada;  // what the RFID service receives
  };
  // The rows pin down how INTEGRACAO is read. The whole text must be a number, so "2x" counts as
  // kind 1 and not 2, just like a missing or empty value. A number other than 1 or 2 is kept as it
  // is and the request goes to "/". Whatever verb the caller uses, the reader service receives a
  // GET.
  const Caso casos[] = {
      {"kind 1 start", "POST", "inicia", "1", "GET /ItagRFIDMonitor/CarregaComando?comando=iniciar"},
      {"kind 1 stop", "PUT", "para", "1", "GET /ItagRFIDMonitor/CarregaComando?comando=parar"},
      {"kind 1 codes", "GET", "retorna", "1", "GET /ItagRFIDMonitor/RetornaTag"},
      {"kind 1 clear", "DELETE", "limpa", "1", "GET /ItagRFIDMonitor/CarregaComando?comando=limparLeitura"},
      {"kind 2 start", "POST", "inicia", "2", "GET /middlewarespdv/readandclearbuffer"},
      {"kind 2 stop", "PUT", "para", "2", "GET /middlewarespdv/stop"},
      {"kind 2 codes", "GET", "retorna", "2", "GET /middlewarespdv/buffer"},
      {"kind 2 clear", "DELETE", "limpa", "2", "GET /middlewarespdv/clearbuffer"},
      {"no INTEGRACAO is kind 1", "POST", "inicia", nullptr, "GET /ItagRFIDMonitor/CarregaComando?comando=iniciar"},
      {"INTEGRACAO not a number is kind 1", "DELETE", "limpa", "abc",
       "GET /ItagRFIDMonitor/CarregaComando?comando=limparLeitura"},
      {"INTEGRACAO with trailing text is kind 1", "PUT", "para", "2x", "GET /ItagRFIDMonitor/CarregaComando?comando=parar"},
      {"empty INTEGRACAO is kind 1", "GET", "retorna", "", "GET /ItagRFIDMonitor/RetornaTag"},
      {"kind 3 goes to the root", "POST", "inicia", "3", "GET /"},
      {"kind 0 goes to the root", "DELETE", "limpa", "0", "GET /"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    // The call record grows from row to row. Exactly one new entry shows that the command was
    // neither lost nor repeated.
    const size_t antes = rfid_->Chamadas().size();
    auto r = Chamar(c.verbo, c.rota, c.integracao);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200) << r->body;
    // Only the route that returns codes has a body; the commands answer with an empty one.
    if (std::string(c.rota) != "retorna") EXPECT_EQ(r->body, "");
    const auto chamadas = rfid_->Chamadas();
    ASSERT_EQ(chamadas.size(), antes + 1);
    EXPECT_EQ(chamadas.back(), c.chamada);
  }
}

// The tags are defined once, yet the second round reads them again after the first has cleared the
// buffer, so it is the start command that has to fill it.
TEST_F(EpcTest, TagsReadAreReturnedUntouchedAndClearedForBothKinds) {
  rfid_->DefinirEtiquetas({"E28011606000020D1D5A0001", "E28011606000020D1D5A0002"});
  struct Caso {
    const char* integracao;
    const char* lidas;  // the service's own format, passed through
    const char* vazias;
  };
  // Kind 1 answers with a bare array and kind 2 with an object holding "epcs". The comparison is
  // on the text, so parsing and writing it again with other spacing would fail.
  const Caso casos[] = {
      {"1", R"(["E28011606000020D1D5A0001","E28011606000020D1D5A0002"])", "[]"},
      {"2", R"({"epcs":["E28011606000020D1D5A0001","E28011606000020D1D5A0002"]})", R"({"epcs":[]})"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string("INTEGRACAO=") + c.integracao);
    ASSERT_EQ(Chamar("POST", "inicia", c.integracao)->status, 200);
    EXPECT_TRUE(rfid_->Lendo());
    // Stopping ends the reading but must keep the buffer, because the codes are fetched after it.
    ASSERT_EQ(Chamar("PUT", "para", c.integracao)->status, 200);
    EXPECT_FALSE(rfid_->Lendo());
    auto r = Chamar("GET", "retorna", c.integracao);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->body, c.lidas);
    ASSERT_EQ(Chamar("DELETE", "limpa", c.integracao)->status, 200);
    EXPECT_TRUE(rfid_->Buffer().empty());
    r = Chamar("GET", "retorna", c.integracao);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->body, c.vazias);
  }
}

TEST_F(EpcTest, ServiceFailuresAreAnswered400WithTheirMessage) {
  struct Caso {
    const char* nome;
    sim::ModoRfid modo;
    const char* verbo;
    const char* rota;
    std::string resposta;
  };
  rfid_->DefinirMensagemFalha("Leitor RFID desconectado da porta USB");
  // The reader's 500 becomes a 400 for the caller. With a JSON object the caller sees its message;
  // with plain text the caller sees the parser's complaint instead.
  const Caso casos[] = {
      {"500 with a message object, start", sim::ModoRfid::Falha500, "POST", "inicia",
       "Leitor RFID desconectado da porta USB"},
      {"500 with a message object, codes", sim::ModoRfid::Falha500, "GET", "retorna",
       "Leitor RFID desconectado da porta USB"},
      {"500 whose body is not JSON", sim::ModoRfid::Falha500Texto, "DELETE", "limpa",
       "The input value is not a valid Object"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    rfid_->DefinirModo(c.modo);
    auto r = Chamar(c.verbo, c.rota, "1");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 400);
    EXPECT_EQ(r->body, c.resposta);
    // Logged with the request (the Datadog intake is the back-office simulator).
    EXPECT_TRUE(Aguardar([&] {
      // The log entry may arrive after the HTTP answer, so the search is repeated instead of being
      // done once.
      return servico_->ChamadasSimulador("/v1/input").find(std::string("/epc/") + c.rota) != std::string::npos;
    }));
  }
}

// EPC/IPEPC and PortaEPC must make a plain host:port, as API_WEB/servidor
// must: anything else is refused before a command leaves, and nothing
// reaches the service.
TEST_F(EpcTest, AnAddressThatIsNotHostAndPortIsRefused) {
  const std::string porta = std::to_string(rfid_->Porta());
  struct Caso {
    const char* nome;
    std::string ip, porta;
  };
  const Caso casos[] = {
      {"a path and a fragment in the host", "127.0.0.1:" + porta + "/desvio#", "1"},
      {"a query in the port", "127.0.0.1", porta + "/desvio?x="},
      {"a user part", "outro@127.0.0.1", porta},
      {"a scheme", "http://127.0.0.1", porta},
      {"no port", "127.0.0.1", ""},
      {"port out of range", "127.0.0.1", "70000"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    servico_->GravarIni("EPC", "IPEPC", c.ip);
    servico_->GravarIni("EPC", "PortaEPC", c.porta);
    auto r = Chamar("GET", "retorna", "1");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 400);
    // rfind with position 0 is a starts-with test; the refused address follows the quote and
    // differs by row.
    EXPECT_EQ(r->body.rfind("Endereço do serviço RFID inválido em EPC/IPEPC e PortaEPC: \"", 0), 0u) << r->body;
  }
  EXPECT_TRUE(rfid_->Chamadas().empty());
  // A host name, and the address that was refused set right, work again.
  for (const std::string ip : {"localhost", "127.0.0.1"}) {
    servico_->GravarIni("EPC", "IPEPC", ip);
    servico_->GravarIni("EPC", "PortaEPC", porta);
    auto r = Chamar("DELETE", "limpa", "1");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200) << ip << ": " << r->body;
  }
  // Only the two accepted addresses count; the refused ones added nothing.
  EXPECT_EQ(rfid_->Chamadas().size(), 2u);
}

TEST_F(EpcTest, ServiceThatNeverAnswersOrIsNotThereIs400) {
  rfid_->DefinirModo(sim::ModoRfid::Mudo);
  auto r = Chamar("POST", "inicia", "2");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 400);
  // Only the beginning is compared, since the text in parentheses depends on how the connection
  // failed.
  EXPECT_EQ(r->body.rfind("O serviço RFID não respondeu (", 0), 0u) << r->body;
  // The mute simulator did receive the command, so the failure is a missing answer and not a
  // missing connection.
  EXPECT_EQ(rfid_->Chamadas().back(), "GET /middlewarespdv/readandclearbuffer");

  // Read before reset() destroys the simulator that knows it. A refused connection must give the
  // same message as the silence above.
  const int porta = rfid_->Porta();
  rfid_.reset();  // nobody listens there now
  servico_->GravarIni("EPC", "PortaEPC", std::to_string(porta));
  r = Chamar("GET", "retorna", "1");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 400);
  EXPECT_EQ(r->body.rfind("O serviço RFID não respondeu (", 0), 0u) << r->body;
}

}  // namespace
}  // namespace zandrino::teste
