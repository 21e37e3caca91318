#include <filesystem>

#include "fixture_cfe.h"

namespace zandrino::teste {
namespace {

using FixtureFalhas = FixtureCFe;

TEST_F(FixtureFalhas, BibliotecaAusente) {
  Config("CFE", "DLLSAT", "/nao/existe/libsat.so");
  Iniciar();
  auto r = Emitir(Cfe(1));
  EXPECT_EQ(r.status, 400);
  EXPECT_NE(Mensagem(r).find("/nao/existe/libsat.so"), std::string::npos) << r.corpo;
  // The envelope carries the request's CF-e.
  auto envelope = nlohmann::json::parse(r.corpo);
  EXPECT_EQ(envelope["resultado"]["id"], 1);
  EXPECT_EQ(envelope["mensagem"]["codigo"], 400);
}

TEST_F(FixtureFalhas, DispositivoMudoEsgotaOTempo) {
  Config("CFE", "TimeOutSAT", "1");
  Iniciar();
  Chave("silencioso");
  auto r = Emitir(Cfe(2));
  EXPECT_EQ(r.status, 400);
  EXPECT_NE(Mensagem(r).find("não respondeu em 1 s (ConsultarSAT"), std::string::npos) << r.corpo;
  SemChave("silencioso");
  // The device answers again: the record was never marked.
  Config("CFE", "TimeOutSAT", "10");
  EXPECT_EQ(Emitir(Cfe(2)).status, 200);
}

// A sale the device took but answered too late: the next attempt asks the
// device how that session ended instead of sending the sale again.
TEST_F(FixtureFalhas, VendaSemRespostaNaoSaiDuasVezes) {
  auto emitidos = [&] {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(PastaSat()))
      n += e.path().filename().string().rfind("CFe", 0) == 0;
    return n;
  };
  struct Caso {
    const char* nome;
    const char* erro;  // the device's scripted outcome ("" issues)
    int id;
  } casos[] = {{"issued meanwhile", "", 40}, {"refused meanwhile", "6010 1009", 41}};
  Iniciar();
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    const int antes = emitidos();
    Config("CFE", "TimeOutSAT", "1");
    if (*c.erro) Chave("erro", c.erro);
    Chave("resposta_atrasada");
    auto r = Emitir(Cfe(c.id));
    EXPECT_EQ(r.status, 400);
    EXPECT_NE(Mensagem(r).find("não respondeu em 1 s (EnviarDadosVenda"), std::string::npos) << r.corpo;
    SemChave("resposta_atrasada");
    SemChave("erro");
    Config("CFE", "TimeOutSAT", "10");
    auto retomada = Emitir(Cfe(c.id));
    ASSERT_EQ(retomada.status, 200) << retomada.corpo;
    EXPECT_EQ(emitidos(), antes + 1);
    EXPECT_EQ(Mensagem(Emitir(Cfe(c.id))), "CFE já Emitido!");
  }
}

// A device call that never returns holds no one up at exit.
TEST_F(FixtureFalhas, ChamadaPresaNoDispositivoNaoSeguraOFim) {
  Config("CFE", "TimeOutSAT", "1");
  Iniciar();
  Chave("silencioso");
  EXPECT_EQ(Emitir(Cfe(50)).status, 400);
  EXPECT_EQ(servico_.EncerrarServico(), 0);
  SemChave("silencioso");
}

TEST_F(FixtureFalhas, RespostasDoDispositivo) {
  Iniciar();
  struct Caso {
    const char* nome;
    const char* chave;
    const char* mensagem;
  } casos[] = {
      {"ocupado", "ocupado", "SAT não está respondendo, favor aguardar um pouco"},
      {"nao ativado", "nao_ativado", "Codigo Retorno: 6002 - SAT ainda não ativado"},
  };
  int id = 10;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    Chave(c.chave);
    auto r = Emitir(Cfe(++id));
    EXPECT_EQ(r.status, 400);
    EXPECT_NE(Mensagem(r).find(c.mensagem), std::string::npos) << r.corpo;
    SemChave(c.chave);
  }
}

TEST_F(FixtureFalhas, CadastroInvalido) {
  Iniciar();
  struct Caso {
    const char* nome;
    std::function<void(nlohmann::json&)> mudar;
    const char* mensagem;
  } casos[] = {
      {"UF", [](nlohmann::json& c) { c["codUF"] = "SP"; }, "Código da UF não definido: SP."},
      {"CEP", [](nlohmann::json& c) { c["empresaDao"]["emp_cep"] = "sem cep"; },
       "CEP do cadastro da Empresa inválido: sem cep."},
      {"PIS do item", [](nlohmann::json& c) { c["itens"][0]["claPis"] = "50"; },
       "Código PIS inválido!! Encontrado: 50, no código do item 1"},
      {"PIS da empresa",
       [](nlohmann::json& c) {
         c["itens"][0]["claPis"] = "";
         c["empresaDao"]["emp_cod_pis"] = "7";
       },
       "Código PIS inválido!! Encontrado: 7, no cadastro de empresa"},
      {"COFINS do item", [](nlohmann::json& c) { c["itens"][0]["claCofins"] = "70"; },
       "Código COFINS inválido!! Encontrado: 70, no código do item 1"},
  };
  int id = 20;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    auto cfe = Cfe(++id);
    c.mudar(cfe);
    auto r = Emitir(cfe);
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(Mensagem(r), c.mensagem) << r.corpo;
  }
}

TEST_F(FixtureFalhas, ParametrosFaltando) {
  Iniciar();
  auto r = Requisitar("PUT", "/cfe/cfe?EMPRESA=7&PARAMETRO=1", Cfe(30).dump());
  EXPECT_EQ(r.status, 400);
  EXPECT_EQ(Mensagem(r), "Parametros em branco ou não informados: USUARIO");
  auto corpo = Requisitar("PUT", "/cfe/cfe?EMPRESA=7&USUARIO=ana", "");
  EXPECT_EQ(Mensagem(corpo), "Parametros em branco ou não informados: JSON");
  auto naoJson = Requisitar("PUT", "/cfe/cfe?EMPRESA=7&USUARIO=ana", "JSON=isto nao e json");
  EXPECT_EQ(naoJson.status, 400);
  // A company code that would leave the program's folder.
  auto fora = Requisitar("POST", "/cfe/cfe?EMPRESA=../../x&CARREGACONFIG=S", "{}");
  EXPECT_EQ(fora.status, 400);
  EXPECT_FALSE(std::filesystem::exists(servico_.Pasta() + "/../../x.ini"));
}

TEST_F(FixtureFalhas, BackOfficeForaDoArNoModoReporte) {
  Iniciar();
  servico_.RoteiroSimulador(R"({"method":"PUT","path":"/quelmar/cfe/v1/cfe","status":500,
                                "body":"{\"codigo\":500,\"mensagem\":\"Banco fora do ar\",\"json\":\"\"}","times":1})");
  auto r = Emitir(Cfe(40));
  EXPECT_EQ(r.status, 400);
  EXPECT_EQ(Mensagem(r), "Banco fora do ar");
  // The device issued it: the retry reports that CF-e (the back office is
  // back) instead of issuing a second one, and from then on the record is taken.
  auto deNovo = Emitir(Cfe(40));
  ASSERT_EQ(deNovo.status, 200) << deNovo.corpo;
  const std::string chave = nlohmann::json::parse(deNovo.corpo)["chaveCFE"];
  EXPECT_EQ(chave.size(), 44u);
  auto terceira = Emitir(Cfe(40));
  EXPECT_EQ(Mensagem(terceira), "CFE já Emitido!");
}

TEST_F(FixtureFalhas, RespostaDoBackOfficeQueNaoEJson) {
  Iniciar();
  servico_.RoteiroSimulador(R"({"method":"DELETE","path":"/quelmar/cfe/v1/cfe","status":502,
                                "body":"<html>Bad Gateway</html>","times":1})");
  auto r = Requisitar("DELETE", "/cfe/cfe?EMPRESA=7&USUARIO=ana&PARAMETRO=1", Cfe(45).dump());
  EXPECT_EQ(r.status, 400);
  EXPECT_EQ(Mensagem(r), "<html>Bad Gateway</html>");
}

}  // namespace
}  // namespace zandrino::teste
