#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/base/arquivo_atomico.h"
#include "platform/base/erro.h"
#include "platform/sat/integrador_mfe.h"

namespace zandrino {
namespace {

namespace fs = std::filesystem;

TEST(IntegradorMFE, RespostaComBOMEAlheiosIgnorados) {
  const std::string texto =
      "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Integrador>\n  <Identificador>\n    "
      "<Valor>999999</Valor>\n  </Identificador>\n  <IntegradorResposta>\n    <Codigo>AP</Codigo>\n    "
      "<Valor>Arquivo processado</Valor>\n  </IntegradorResposta>\n  <Resposta>\n    "
      "<retorno>849051|08000|SAT em operacao||</retorno>\n  </Resposta>\n</Integrador>";
  auto r = LerRespostaIntegrador(texto);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->identificador, "999999");
  EXPECT_EQ(r->codigo, "AP");
  EXPECT_EQ(r->retorno, "849051|08000|SAT em operacao||");
  // Half-written or foreign files are not answers.
  for (const std::string& ruim : {texto.substr(0, texto.size() / 2), std::string("<Outro/>"), std::string()})
    EXPECT_FALSE(LerRespostaIntegrador(ruim));
}

// The answer folder is written by another program: a DTD (entity bombs,
// external files) is refused before the parser expands anything.
TEST(IntegradorMFE, RespostaComDoctypeRecusada) {
  const std::string casos[] = {
      "<?xml version=\"1.0\"?><!DOCTYPE Integrador [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
      "<Integrador><Identificador><Valor>1</Valor></Identificador><IntegradorResposta><Codigo>AP</Codigo>"
      "<Valor>&x;</Valor></IntegradorResposta></Integrador>",
      "<?xml version=\"1.0\"?><!DOCTYPE Integrador [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;\">]>"
      "<Integrador><Identificador><Valor>1</Valor></Identificador><IntegradorResposta><Codigo>AP</Codigo>"
      "<Valor>&b;</Valor></IntegradorResposta></Integrador>",
  };
  for (const auto& texto : casos) {
    std::string motivo;
    EXPECT_FALSE(LerRespostaIntegrador(texto, &motivo));
    EXPECT_NE(motivo.find("DOCTYPE"), std::string::npos) << motivo;
    EXPECT_FALSE(LerPedidoIntegrador(texto));
  }
}

TEST(IntegradorMFE, PedidoIdaEVolta) {
  PedidoIntegrador p{"VFP-e", "EnviarPagamento", {{"chaveAcessoValidador", "k&<"}}, {{"Id", "1"}, {"Cnpj", "x|y"}}};
  auto lido = LerPedidoIntegrador(XmlPedidoIntegrador(p, "abc"));
  ASSERT_TRUE(lido);
  EXPECT_EQ(lido->first, "abc");
  EXPECT_EQ(lido->second.metodo, "EnviarPagamento");
  EXPECT_EQ(lido->second.construtor, p.construtor);
  EXPECT_EQ(lido->second.parametros, p.parametros);
}

class IntegradorPastas : public ::testing::Test {
 protected:
  void SetUp() override {
    pasta_ = fs::temp_directory_path() / ("integrador-" + std::to_string(getpid()));
    fs::remove_all(pasta_);
    fs::create_directories(pasta_ / "in");
    fs::create_directories(pasta_ / "out");
  }
  void TearDown() override { fs::remove_all(pasta_); }
  fs::path pasta_;
};

TEST_F(IntegradorPastas, RespostaCasadaPeloIdentificador) {
  std::atomic<bool> parar{false};
  std::thread integrador([&] {
    while (!parar) {
      for (const auto& e : fs::directory_iterator(pasta_ / "in")) {
        if (e.path().extension() != ".xml") continue;
        auto pedido = LerPedidoIntegrador(LerArquivo(e.path().string()));
        fs::remove(e.path());
        if (!pedido) continue;
        // A stranger's answer first, then ours.
        RespostaIntegrador outro{"outro", "AP", "x", "1|08000|x||", {}};
        std::ofstream(pasta_ / "out" / "0000outro.xml") << XmlRespostaIntegrador(outro);
        RespostaIntegrador nosso{pedido->first, "AP", "Arquivo processado", "2|08000|SAT em operação||", {}};
        GravarArquivoAtomico((pasta_ / "out" / "ffff.tmp").string(), XmlRespostaIntegrador(nosso));
        fs::rename(pasta_ / "out" / "ffff.tmp", pasta_ / "out" / "ffff.xml");
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  IntegradorMFE i((pasta_ / "in").string(), (pasta_ / "out").string(), std::chrono::seconds(10));
  auto r = i.Enviar({"MF-e", "ConsultarSAT", {}, {{"numeroSessao", "2"}}});
  parar = true;
  integrador.join();
  EXPECT_EQ(r.retorno, "2|08000|SAT em operação||");
  EXPECT_TRUE(fs::exists(pasta_ / "out" / "0000outro.xml"));
  EXPECT_FALSE(fs::exists(pasta_ / "out" / "ffff.xml"));
}

TEST_F(IntegradorPastas, SemRespostaEsgotaERetiraOPedido) {
  IntegradorMFE i((pasta_ / "in").string(), (pasta_ / "out").string(), std::chrono::milliseconds(200));
  try {
    i.Enviar({"MF-e", "ConsultarSAT", {}, {}});
    FAIL();
  } catch (const EZandrino& e) {
    EXPECT_NE(std::string(e.what()).find("ConsultarSAT"), std::string::npos);
  }
  EXPECT_TRUE(fs::is_empty(pasta_ / "in"));
}

}  // namespace
}  // namespace zandrino

namespace zandrino {
namespace {

// An answer carrying our identifier behind a DOCTYPE is not taken: the wait
// runs out and says which file was refused.
TEST_F(IntegradorPastas, RespostaRecusadaNomeadaNoTempoEsgotado) {
  std::atomic<bool> parar{false};
  std::thread integrador([&] {
    while (!parar) {
      for (const auto& e : fs::directory_iterator(pasta_ / "in")) {
        if (e.path().extension() != ".xml") continue;
        auto pedido = LerPedidoIntegrador(LerArquivo(e.path().string()));
        fs::remove(e.path());
        if (!pedido) continue;
        std::ofstream(pasta_ / "out" / "ruim.xml")
            << "<?xml version=\"1.0\"?><!DOCTYPE Integrador [<!ENTITY x \"y\">]><Integrador><Identificador><Valor>"
            << pedido->first << "</Valor></Identificador><IntegradorResposta><Codigo>AP</Codigo><Valor>&x;</Valor>"
            << "</IntegradorResposta></Integrador>";
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  IntegradorMFE i((pasta_ / "in").string(), (pasta_ / "out").string(), std::chrono::milliseconds(1500));
  std::string erro;
  try {
    i.Enviar({"MF-e", "ConsultarSAT", {}, {}});
  } catch (const EZandrino& e) {
    erro = e.what();
  }
  parar = true;
  integrador.join();
  EXPECT_NE(erro.find("não respondeu"), std::string::npos) << erro;
  EXPECT_NE(erro.find("ruim.xml"), std::string::npos) << erro;
  EXPECT_NE(erro.find("DOCTYPE"), std::string::npos) << erro;
}

// An answer written in place (not renamed in) is read once it is complete,
// though it was seen half written first.
TEST_F(IntegradorPastas, RespostaEscritaAosPoucos) {
  std::atomic<bool> parar{false};
  std::thread integrador([&] {
    while (!parar) {
      for (const auto& e : fs::directory_iterator(pasta_ / "in")) {
        if (e.path().extension() != ".xml") continue;
        auto pedido = LerPedidoIntegrador(LerArquivo(e.path().string()));
        fs::remove(e.path());
        if (!pedido) continue;
        const std::string texto =
            XmlRespostaIntegrador({pedido->first, "AP", "Arquivo processado", "5|08000|SAT em operação||", {}});
        const std::string caminho = (pasta_ / "out" / "aos_poucos.xml").string();
        {
          std::ofstream f(caminho);
          f << texto.substr(0, texto.size() / 2);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        std::ofstream(caminho) << texto;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  IntegradorMFE i((pasta_ / "in").string(), (pasta_ / "out").string(), std::chrono::seconds(10));
  auto r = i.Enviar({"MF-e", "ConsultarSAT", {}, {{"numeroSessao", "5"}}});
  parar = true;
  integrador.join();
  EXPECT_EQ(r.retorno, "5|08000|SAT em operação||");
}

}  // namespace
}  // namespace zandrino
