// GET /balanca/chamapeso on the real service against simulated scales.
#include <gtest/gtest.h>
#include <unistd.h>

#include <future>
#include <memory>
#include <string>
#include <vector>

#include "servico_teste.h"
#include "simulador_serial.h"

namespace zandrino::teste {
namespace {

using sim::EstadoBalancaSim;

class BalancaTest : public testing::Test {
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

  // A scale behind COM1 through PORTAS_SERIAIS.
  std::unique_ptr<sim::SimuladorSerial> Balanca(const std::string& protocolo, double peso = 1.25,
                                                EstadoBalancaSim estado = EstadoBalancaSim::Estavel) {
    sim::OpcoesSimulador o;
    o.protocolo = protocolo;
    o.peso = peso;
    o.estado = estado;
    o.link = servico_->Pasta() + "/balanca-" + protocolo;
    auto s = std::make_unique<sim::SimuladorSerial>(o);
    servico_->GravarIni("PORTAS_SERIAIS", "COM1", s->Caminho());
    servico_->GravarIni("BALANCA_ACBR", "PORTA", "COM1");
    servico_->GravarIni("ComPort", "Port", "COM1");
    return s;
  }

  static httplib::Result Peso(const std::string& consulta) {
    return servico_->Cliente().Get(("/balanca/chamapeso?" + consulta).c_str());
  }

  static ServicoTeste* servico_;
};
ServicoTeste* BalancaTest::servico_ = nullptr;

void Espera(const httplib::Result& r, int status, const std::string& corpo) {
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, status);
  EXPECT_EQ(r->body, corpo);
}

TEST_F(BalancaTest, EveryDriverOverTheModelPath) {
  struct Caso {
    int modelo;
    const char* protocolo;
    const char* peso;
  };
  const std::vector<Caso> casos = {{1, "filizola", "1,25"}, {2, "toledo", "1,25"},     {3, "toledo2090", "1,25"},
                                   {4, "toledo2180", "1,25"}, {5, "urano", "1,25"},    {7, "magna", "1,25"},
                                   {10, "uranopop", "1,25"},  {11, "lider", "1,25"},   {16, "generica", "1,25"}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.protocolo);
    auto balanca = Balanca(c.protocolo);
    servico_->GravarIni("BALANCA_ACBR", "MODELO", std::to_string(c.modelo));
    // The 2090 sends tenths of a gram, taken off by its division by ten.
    Espera(Peso("TIPO=0&PARAMETRO=0"), 200, c.peso);
  }
}

TEST_F(BalancaTest, DecimalAdjustAndTheToledo2090) {
  auto balanca = Balanca("toledo", 12.5);
  servico_->GravarIni("BALANCA_ACBR", "MODELO", "2");
  servico_->GravarIni("BALANCA_ACBR", "AJUSTA_DECIMAL", "3");  // "-1"
  Espera(Peso("TIPO=1"), 200, "1,25");
  servico_->GravarIni("BALANCA_ACBR", "AJUSTA_DECIMAL", "0");  // "2"
  Espera(Peso("TIPO=1"), 200, "1250");
  Espera(Peso("TIPO=2"), 200, "");
  EXPECT_EQ(balanca->Pedidos(), 2);

  auto b2090 = Balanca("toledo2090", 1.25);
  servico_->GravarIni("BALANCA_ACBR", "MODELO", "3");
  servico_->GravarIni("BALANCA_ACBR", "AJUSTA_DECIMAL", "3");
  Espera(Peso("TIPO=1"), 200, "0,125");
  servico_->GravarIni("BALANCA_ACBR", "AJUSTA_DECIMAL", "2");
}

// A weight with grams read on every path: the digits the scale sent come
// back whole, with the comma, whatever the desktop's locale.
TEST_F(BalancaTest, FractionalWeightKeepsItsGramsOnEveryPath) {
  struct Caso {
    const char* nome;
    const char* protocolo;
    const char* modelo;  // BALANCA_ACBR/MODELO for the model path
    const char* consulta;
    const char* ajuste;  // BALANCA_ACBR/AJUSTA_DECIMAL index
    const char* peso;
  };
  const std::vector<Caso> casos = {
      {"fixed digits", "toledo", "2", "TIPO=0", "2", "2,345"},
      {"text with comma", "urano", "5", "TIPO=0", "2", "2,345"},
      {"text with point", "generica", "16", "TIPO=0", "2", "2,345"},
      {"labelled text", "uranopop", "10", "TIPO=0", "2", "2,345"},
      {"tenths of a gram", "toledo2090", "3", "TIPO=0", "2", "2,345"},
      {"adjust -1", "urano", "5", "TIPO=1", "3", "0,2345"},
      {"adjust 2", "urano", "5", "TIPO=1", "0", "234,5"},
      {"serial path, continuous", "continuo", "0", "TIPO=0&PARAMETRO=1", "2", "2,345"},
      {"serial path, on request", "sobrequisicao", "0", "TIPO=0&PARAMETRO=1", "2", "02,345"},
  };
  servico_->GravarIni("BALANCA", "DECIMAL", "2");
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    auto balanca = Balanca(c.protocolo, 2.345);
    servico_->GravarIni("BALANCA_ACBR", "MODELO", c.modelo);
    servico_->GravarIni("BALANCA_ACBR", "AJUSTA_DECIMAL", c.ajuste);
    servico_->GravarIni("BALANCA", "PROTOCOLO", std::string(c.protocolo) == "sobrequisicao" ? "1" : "0");
    Espera(Peso(c.consulta), 200, c.peso);
  }
  servico_->GravarIni("BALANCA_ACBR", "AJUSTA_DECIMAL", "2");
}

TEST_F(BalancaTest, UnstableOverloadAndNegativeReadings) {
  servico_->GravarIni("BALANCA_ACBR", "MODELO", "2");
  struct Caso {
    EstadoBalancaSim estado;
    const char* texto;
  };
  for (const auto& c : std::vector<Caso>{{EstadoBalancaSim::Instavel, "-1"},
                                         {EstadoBalancaSim::Negativo, "-2"},
                                         {EstadoBalancaSim::Sobrecarga, "-10"}}) {
    auto balanca = Balanca("toledo", 1, c.estado);
    Espera(Peso("TIPO=0"), 200, c.texto);
    // The decimal adjust leaves a state as it is.
    servico_->GravarIni("BALANCA_ACBR", "AJUSTA_DECIMAL", "0");
    Espera(Peso("TIPO=1"), 200, c.texto);
    servico_->GravarIni("BALANCA_ACBR", "AJUSTA_DECIMAL", "2");
  }
  auto b2090 = Balanca("toledo2090", 1, EstadoBalancaSim::Instavel);
  servico_->GravarIni("BALANCA_ACBR", "MODELO", "3");
  Espera(Peso("TIPO=0"), 200, "-1");
}

TEST_F(BalancaTest, SerialPathContinuousAndOnRequest) {
  auto continua = Balanca("continuo");
  servico_->GravarIni("BALANCA", "PROTOCOLO", "0");
  servico_->GravarIni("BALANCA", "DECIMAL", "2");
  Espera(Peso("TIPO=0&PARAMETRO=1"), 200, "1,25");
  Espera(Peso("TIPO=2&PARAMETRO=1"), 200, "1,25");
  Espera(Peso("TIPO=1&PARAMETRO=1"), 200, "");
  continua.reset();

  auto sobRequisicao = Balanca("sobrequisicao");
  servico_->GravarIni("BALANCA", "PROTOCOLO", "1");
  Espera(Peso("TIPO=0&PARAMETRO=1"), 200, "01,250");
  sobRequisicao->DefinirEstado(EstadoBalancaSim::Instavel);
  Espera(Peso("TIPO=1&PARAMETRO=1"), 200, "");
  Espera(Peso("TIPO=0&PARAMETRO=1"), 400, "'' is not a valid floating point value");
}

TEST_F(BalancaTest, BadTypeIsTheConversionError) {
  Espera(Peso("TIPO=abc"), 400, "'abc' is not a valid integer value");
  Espera(Peso("PARAMETRO=1"), 400, "'' is not a valid integer value");
}

TEST_F(BalancaTest, MissingPortThenAWorkingOne) {
  servico_->GravarIni("BALANCA_ACBR", "MODELO", "2");
  servico_->GravarIni("PORTAS_SERIAIS", "COM1", "/dev/zandrino-sem-balanca");
  Espera(Peso("TIPO=0"), 400,
                  "Não foi possível abrir a porta serial /dev/zandrino-sem-balanca: No such file or directory");
  auto balanca = Balanca("toledo");
  Espera(Peso("TIPO=0"), 200, "1,25");
}

TEST_F(BalancaTest, UnpluggedDuringTheReadThenTheNextRequestWorks) {
  servico_->GravarIni("BALANCA_ACBR", "MODELO", "2");
  auto balanca = Balanca("toledo", 1.25, EstadoBalancaSim::Desconectar);
  const std::string link = balanca->Caminho();
  Espera(Peso("TIPO=0"), 400, "A porta serial " + link + " foi desconectada");
  // The simulator plugs a fresh terminal in behind the same link.
  ASSERT_TRUE(Aguardar([&] {
    auto r = Peso("TIPO=0");
    return r && r->status == 200 && r->body == "1,25";
  }));
}

TEST_F(BalancaTest, SilentScaleAndModelWithoutDriver) {
  auto balanca = Balanca("toledo", 1, EstadoBalancaSim::Muda);
  servico_->GravarIni("BALANCA_ACBR", "MODELO", "2");
  Espera(Peso("TIPO=0"), 400, "A balança balToledo não respondeu em 3500 ms");
  servico_->GravarIni("BALANCA_ACBR", "MODELO", "9");
  Espera(Peso("TIPO=0"), 400, "O modelo de balança balMagellan não tem driver neste sistema");
}

TEST_F(BalancaTest, ConcurrentRequestsAreServedOneAtATime) {
  auto balanca = Balanca("toledo");
  servico_->GravarIni("BALANCA_ACBR", "MODELO", "2");
  std::vector<std::future<std::pair<int, std::string>>> pedidos;
  for (int i = 0; i < 4; ++i)
    pedidos.push_back(std::async(std::launch::async, [] {
      auto r = Peso("TIPO=0");
      return r ? std::make_pair(r->status, r->body) : std::make_pair(0, std::string());
    }));
  for (auto& p : pedidos) EXPECT_EQ(p.get(), std::make_pair(200, std::string("1,25")));
  EXPECT_EQ(balanca->Pedidos(), 4);
}

}  // namespace
}  // namespace zandrino::teste
