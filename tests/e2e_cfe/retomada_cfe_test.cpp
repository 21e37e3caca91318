// A CF-e is never lost and never issued twice: the service killed around the
// device call, the record's marker kept in step with the back office, and
// values outside the CF-e layout refused before the device sees them.
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>

#include "fixture_cfe.h"

namespace zandrino::teste {
namespace {

namespace fs = std::filesystem;

class RetomadaCFe : public FixtureCFe {
 protected:
  // Authorised sales the simulated device holds (cancellations apart).
  int Emitidos() const {
    int n = 0;
    for (const auto& e : fs::directory_iterator(PastaSat())) {
      const std::string nome = e.path().filename().string();
      n += nome.rfind("CFe", 0) == 0 && nome.rfind("CFeCanc", 0) != 0;
    }
    return n;
  }
  std::string UltimaChaveDoDispositivo() const {
    auto j = nlohmann::json::parse(LerTexto(PastaSat() + "/ultima_venda.json"), nullptr, false);
    return j.is_object() ? j.value("chave", std::string()) : std::string();
  }
  std::string LogDispositivo() const { return LerTexto(PastaSat() + "/sat.log"); }
  std::string Marcador(int id) const { return servico_.Pasta() + "/CFE/INTEGRA/CFE_" + std::to_string(id) + ".json"; }
  // SIGKILL: nothing of the service runs after this.
  void Matar() {
    ASSERT_EQ(::kill(servico_.PidServico(), SIGKILL), 0);
    servico_.EncerrarServico();  // reaps it
  }
};

// The service dies while its sale is at the device; after a restart the
// record is settled from what the device did, never sent a second time.
TEST_F(RetomadaCFe, ServicoMortoDuranteAVendaNaoEmiteDuasVezes) {
  struct Caso {
    const char* nome;
    const char* chave;      // the device switch that holds the call
    const char* momento;    // what sat.log shows once the device has the sale
    bool dispositivoEmitiu;
  } casos[] = {
      {"killed before the device processed the sale", "venda_presa", "EnviarDadosVenda sessao", false},
      {"killed after the device issued, before the answer came back", "resposta_atrasada", "CF-e emitido", true},
  };
  Config("CFE", "TimeOutSAT", "60");
  int id = 200;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    ++id;
    Iniciar();
    const int antes = Emitidos();
    const size_t logAntes = LogDispositivo().size();
    Chave(c.chave);
    auto emissao = std::async(std::launch::async, [&] { return Emitir(Cfe(id)); });
    ASSERT_TRUE(Aguardar([&] { return LogDispositivo().find(c.momento, logAntes) != std::string::npos; }, 30000))
        << LogDispositivo();
    Matar();
    emissao.get();
    SemChave(c.chave);
    const std::string chaveDoDispositivo = UltimaChaveDoDispositivo();
    EXPECT_EQ(Emitidos(), antes + (c.dispositivoEmitiu ? 1 : 0));

    Iniciar();
    auto r = Emitir(Cfe(id));
    ASSERT_EQ(r.status, 200) << r.corpo;
    EXPECT_EQ(Emitidos(), antes + 1);
    const std::string chave = nlohmann::json::parse(r.corpo)["chaveCFE"];
    if (c.dispositivoEmitiu) {
      EXPECT_EQ(chave, chaveDoDispositivo);
    }
    EXPECT_EQ(chave, UltimaChaveDoDispositivo());
    EXPECT_EQ(Mensagem(Emitir(Cfe(id))), "CFE já Emitido!");
    EXPECT_EQ(Emitidos(), antes + 1);
    servico_.EncerrarServico();
  }
}

// A marker left without a session number (the service stopped before it
// reached the device) does not block its record.
TEST_F(RetomadaCFe, MarcadorSemSessaoNaoBloqueiaORegistro) {
  fs::create_directories(servico_.Pasta() + "/CFE/INTEGRA");
  std::ofstream(Marcador(210)) << R"({"chaveCFE":"","id":210,"numeroSessao":0})";
  Iniciar();
  auto r = Emitir(Cfe(210));
  ASSERT_EQ(r.status, 200) << r.corpo;
  EXPECT_EQ(Emitidos(), 1);
  EXPECT_EQ(Mensagem(Emitir(Cfe(210))), "CFE já Emitido!");
}

// The back office deletes its record: the record is free again.
TEST_F(RetomadaCFe, ExclusaoLiberaORegistro) {
  Iniciar();
  ASSERT_EQ(Emitir(Cfe(220)).status, 200);
  auto d = Requisitar("DELETE", "/cfe/cfe?EMPRESA=7&USUARIO=ana&PARAMETRO=1", Cfe(220).dump());
  ASSERT_EQ(d.status, 200) << d.corpo;
  EXPECT_FALSE(fs::exists(Marcador(220)));
  auto r = Emitir(Cfe(220));
  EXPECT_EQ(r.status, 200) << r.corpo;
  EXPECT_EQ(Emitidos(), 2);
}

// A deletion the back office refused leaves the record as it was.
TEST_F(RetomadaCFe, ExclusaoRecusadaMantemOMarcador) {
  Iniciar();
  ASSERT_EQ(Emitir(Cfe(221)).status, 200);
  servico_.RoteiroSimulador(R"({"method":"DELETE","path":"/quelmar/cfe/v1/cfe","status":500,
                                "body":"{\"codigo\":500,\"mensagem\":\"Registro em uso\",\"json\":\"\"}","times":1})");
  auto d = Requisitar("DELETE", "/cfe/cfe?EMPRESA=7&USUARIO=ana&PARAMETRO=1", Cfe(221).dump());
  EXPECT_EQ(d.status, 400);
  EXPECT_EQ(Mensagem(Emitir(Cfe(221))), "CFE já Emitido!");
}

// The key to cancel is the one issued for the record of the request.
TEST_F(RetomadaCFe, CancelamentoComChaveDeOutroRegistroRecusado) {
  Iniciar();
  auto r4 = Emitir(Cfe(230));
  auto r5 = Emitir(Cfe(231));
  ASSERT_EQ(r4.status, 200) << r4.corpo;
  ASSERT_EQ(r5.status, 200) << r5.corpo;
  const std::string chave4 = nlohmann::json::parse(r4.corpo)["chaveCFE"];
  const std::string chave5 = nlohmann::json::parse(r5.corpo)["chaveCFE"];
  const size_t cancelamentosAntes = Chamadas("/quelmar/cfe/v1/cfe").size();

  auto trocada = Cancelar(Cfe(230), chave5);
  EXPECT_EQ(trocada.status, 400);
  EXPECT_EQ(Mensagem(trocada), "A chave " + chave5 + " não é a do CF-e do registro 230 (" + chave4 +
                                   "); cancelamento recusado.");
  auto semRegistro = Cancelar(Cfe(239), chave5);
  EXPECT_EQ(semRegistro.status, 400);
  EXPECT_EQ(Mensagem(semRegistro), "Nenhum CF-e emitido para o registro 239 neste terminal; cancelamento recusado.");
  // Neither reached the device nor the back office.
  EXPECT_EQ(LogDispositivo().find("CancelarUltimaVenda"), std::string::npos);
  EXPECT_EQ(Chamadas("/quelmar/cfe/v1/cfe").size(), cancelamentosAntes);

  auto certa = Cancelar(Cfe(231), chave5);
  EXPECT_EQ(certa.status, 200) << certa.corpo;
}

// Values are checked against the CF-e layout before the device is called,
// and the error names the field.
TEST_F(RetomadaCFe, ValoresForaDoLeiauteRecusadosAntesDoDispositivo) {
  Iniciar();
  struct Caso {
    const char* nome;
    std::function<void(nlohmann::json&)> mudar;
    const char* trecho;  // of the message
  } casos[] = {
      {"price past any amount", [](nlohmann::json& c) { c["itens"][0]["preco"] = 1e300; }, "itens[0].preco"},
      {"price past vUnCom", [](nlohmann::json& c) { c["itens"][0]["preco"] = 1e12; }, "vUnCom"},
      {"quantity past qCom", [](nlohmann::json& c) { c["itens"][0]["quantidade"] = 1e11; }, "qCom"},
      {"negative discount", [](nlohmann::json& c) { c["itens"][0]["desconto"] = -1; }, "vDesc"},
      {"payment past vMP", [](nlohmann::json& c) { c["pagamentos"][0]["valor"] = 1e13; }, "vMP"},
      {"ICMS rate past pICMS", [](nlohmann::json& c) { c["itens"][0]["percICMS"] = 1e13; }, "pICMS"},
      {"PIS rate past pPIS", [](nlohmann::json& c) { c["itens"][0]["percPis"] = 1000; }, "pPIS"},
      {"long description", [](nlohmann::json& c) { c["itens"][0]["descricao"] = std::string(121, 'a'); }, "xProd"},
      // Within the route's body limit (a larger body is refused at the door).
      {"1 MB description", [](nlohmann::json& c) { c["itens"][0]["descricao"] = std::string(1 << 20, 'a'); },
       "xProd"},
      {"long product code", [](nlohmann::json& c) { c["itens"][0]["codigo"] = std::string(61, '1'); }, "cProd"},
      {"long unit", [](nlohmann::json& c) { c["itens"][0]["unidade"] = "CAIXAS7"; }, "uCom"},
      {"cash register past 999", [](nlohmann::json& c) { c["caixa"] = "1000"; }, "numeroCaixa"},
      {"additional information past 5000",
       [](nlohmann::json& c) {
         c["parametro"] = true;
         c["informacaoComplementar"] = std::string(5001, 'x');
       },
       "infCpl"},
  };
  int id = 240;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    auto cfe = Cfe(++id);
    c.mudar(cfe);
    auto r = Emitir(cfe);
    EXPECT_EQ(r.status, 400);
    EXPECT_NE(Mensagem(r).find(c.trecho), std::string::npos) << Mensagem(r).substr(0, 500);
    EXPECT_EQ(LogDispositivo().find("EnviarDadosVenda"), std::string::npos);
    EXPECT_FALSE(fs::exists(Marcador(id)));
  }
  // The largest values the layout takes go through.
  auto maior = Cfe(260);
  maior["itens"][0]["descricao"] = std::string(120, 'a');
  maior["itens"][0]["codigo"] = std::string(60, '1');
  maior["itens"][0]["unidade"] = "CAIXAS";
  maior["caixa"] = "999";
  auto r = Emitir(maior);
  EXPECT_EQ(r.status, 200) << r.corpo;
}

}  // namespace
}  // namespace zandrino::teste
