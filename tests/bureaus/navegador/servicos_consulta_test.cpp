// DossieTotal and Connect against portal-sim on loopback: what is sent, the
// answer, and the clear error of a service that is down or too slow.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "bureaus/navegador/relatorio_dossie.h"
#include "bureaus/navegador/servicos_consulta.h"
#include "platform/base/arquivo_atomico.h"
#include "platform/base/erro.h"
#include "platform/process/processos.h"

namespace zandrino {
namespace {

namespace fs = std::filesystem;

class Portal {
 public:
  explicit Portal(int atrasoMs = 0) {
    char modelo[] = "/tmp/servicos-consulta-XXXXXX";
    pasta_ = mkdtemp(modelo);
    processo_ = ProcessoFilho::Iniciar(PORTAL_SIM_BIN,
                                       {"--dir", pasta_, "--usuario", "login1", "--senha", "chave'&=x", "--atraso-ms",
                                        std::to_string(atrasoMs), "--dossie", std::string(DOSSIE_DADOS) + "/dossie_111.xml"},
                                       pasta_, pasta_ + "/sim.log");
    for (int i = 0; i < 200 && LerArquivo(pasta_ + "/porta").empty(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    porta_ = std::atoi(LerArquivo(pasta_ + "/porta").c_str());
  }
  ~Portal() {
    processo_.Encerrar(3000);
    fs::remove_all(pasta_);
  }
  std::string Endereco() const { return "http://127.0.0.1:" + std::to_string(porta_); }
  nlohmann::json Ultima() const {
    httplib::Client cliente("127.0.0.1", porta_);
    auto resposta = cliente.Get("/__sim/chamadas");
    auto chamadas = nlohmann::json::parse(resposta->body);
    return chamadas.empty() ? nlohmann::json() : chamadas.back();
  }

 private:
  std::string pasta_;
  ProcessoFilho processo_;
  int porta_ = 0;
};

// A loopback port with nothing listening.
std::string EnderecoFechado() {
  int porta = 0;
  {
    Portal portal;
    porta = std::atoi(portal.Endereco().substr(portal.Endereco().rfind(':') + 1).c_str());
  }
  return "http://127.0.0.1:" + std::to_string(porta);
}

TEST(DossieTotal, SendsTheEncodedParametersAndReturnsTheXml) {
  Portal portal;
  auto cliente = CriarClienteHttp();
  const std::string xml = ConsultarDossieTotal(*cliente, portal.Endereco() + "/", "chave'&=x", "12.345.678/0001-90", true);
  EXPECT_EQ(RelatorioDossieTotal(xml), LerArquivo(std::string(DOSSIE_DADOS) + "/dossie_111.txt"));
  const auto chamada = portal.Ultima();
  EXPECT_EQ(chamada["caminho"], "/WebServices/ws.php");
  EXPECT_EQ(chamada["campos"]["CREDENCIAL"], "chave'&=x");
  EXPECT_EQ(chamada["campos"]["PRODUTO"], "111");
  EXPECT_EQ(chamada["campos"]["FORMATO_SAIDA"], "XML");
  EXPECT_EQ(chamada["campos"]["TESTE"], "1");
  EXPECT_EQ(chamada["campos"]["CNPJ"], "12.345.678/0001-90");
  EXPECT_EQ(chamada["campos"].size(), 5u);  // nothing added through the values
  EXPECT_EQ(chamada["accept"], "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
}

TEST(Connect, PostsTheFormInOrderAndDecodesTheHtml) {
  struct Caso {
    const char* nome;
    std::string documento;
    TipoConnect tipo;
    std::string consulta, tipoDocumento, digitos;
  };
  const Caso casos[] = {
      {"CPF, 11 digits", "123.456.789-09", TipoConnect::CrednetPefin, "CREDNET_PEFIN", "F", "12345678909"},
      {"CNPJ, 14 digits", "12.345.678/0001-90", TipoConnect::Relato, "RELATO", "J", "12345678000190"},
      {"Concentre", "12345678000190", TipoConnect::Concentre, "CONCENTRE", "J", "12345678000190"},
  };
  Portal portal;
  auto cliente = CriarClienteHttp();
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    PedidoConnect pedido;
    pedido.url = portal.Endereco() + "/connect";
    pedido.login = "login1";
    pedido.password = "chave'&=x";
    pedido.idClient = "cli-9";
    pedido.apiKey = "key-" + caso.consulta;
    pedido.tipo = caso.tipo;
    pedido.documento = caso.documento;
    const std::string html = ConsultarConnect(*cliente, pedido);
    EXPECT_NE(html.find("<body class=\"relato\"><h1>" + caso.consulta + " " + caso.tipoDocumento + " " + caso.digitos),
              std::string::npos)
        << html;
    EXPECT_NE(html.find("Informações disponíveis"), std::string::npos) << html;
    const auto chamada = portal.Ultima();
    EXPECT_EQ(chamada["campos"]["tipodocumento"], caso.tipoDocumento);
    EXPECT_EQ(chamada["campos"]["documento"], caso.digitos);
    EXPECT_EQ(chamada["campos"]["idclient"], "cli-9");
    EXPECT_EQ(chamada["campos"]["apikey"], "key-" + caso.consulta);
    EXPECT_EQ(chamada["campos"]["agregados"], "P8FP");
    EXPECT_EQ(chamada["campos"]["estatica"], "N");
    EXPECT_EQ(chamada["campos"]["tiporesposta"], "H");
  }
}

TEST(Connect, FormFieldsGoInTheServicesOrder) {
  PedidoConnect pedido;
  pedido.documento = "123";
  const std::string corpo = CorpoConnect(pedido, "XYZ");
  std::size_t anterior = 0;
  for (const char* campo : {"login", "password", "idclient", "consulta", "apikey", "tipodocumento", "documento",
                            "agregados", "estatica", "tiporesposta"}) {
    const std::size_t pos = corpo.find("name=\"" + std::string(campo) + "\"");
    ASSERT_NE(pos, std::string::npos) << campo;
    EXPECT_GT(pos, anterior) << campo << " out of order";
    anterior = pos;
  }
  EXPECT_EQ(corpo.substr(corpo.size() - 9), "--XYZ--\r\n");
}

TEST(Connect, AnAnswerThatIsNotTheExpectedJsonIsMontaDadosHtmlsError) {
  for (const char* resposta : {"<html>erro</html>", "{\"outro\":1}", "{\"respostaHtml\":5}"}) {
    SCOPED_TRACE(resposta);
    try {
      MontaDadosHTML(resposta);
      ADD_FAILURE() << "no error";
    } catch (const EZandrino& erro) {
      EXPECT_EQ(std::string(erro.what()).rfind("Erro na função montaDadosHTML.\r\n", 0), 0u) << erro.what();
    }
  }
}

TEST(ServicosConsulta, DownSlowAndRefusingServicesGiveClearErrors) {
  struct Caso {
    const char* nome;
    std::function<void()> chamar;
    std::string mensagem;
  };
  Portal lento(3000);
  Portal normal;
  const std::string fechado = EnderecoFechado();
  auto cliente = CriarClienteHttp();
  const Caso casos[] = {
      {"DossieTotal down", [&] { ConsultarDossieTotal(*cliente, fechado, "chave'&=x", "1", false, 5000); },
       "Serviço DossieTotal não respondeu: "},
      {"DossieTotal slower than its time-out",
       [&] { ConsultarDossieTotal(*cliente, lento.Endereco(), "chave'&=x", "1", false, 500); },
       "Serviço DossieTotal não respondeu: "},
      {"DossieTotal wrong credential", [&] { ConsultarDossieTotal(*cliente, normal.Endereco(), "outra", "1", false); },
       "Serviço DossieTotal respondeu com o status 401."},
      {"Connect down",
       [&] {
         PedidoConnect pedido;
         pedido.url = fechado + "/connect";
         pedido.timeoutMs = 5000;
         ConsultarConnect(*cliente, pedido);
       },
       "Serviço Connect não respondeu: "},
      {"Connect wrong login",
       [&] {
         PedidoConnect pedido;
         pedido.url = normal.Endereco() + "/connect";
         ConsultarConnect(*cliente, pedido);
       },
       "Serviço Connect respondeu com o status 401."},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    try {
      caso.chamar();
      ADD_FAILURE() << "no error";
    } catch (const EZandrino& erro) {
      EXPECT_EQ(std::string(erro.what()).rfind(caso.mensagem, 0), 0u) << erro.what();
    }
  }
}

}  // namespace
}  // namespace zandrino
