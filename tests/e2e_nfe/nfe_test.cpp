// /nfe/gerar, /nfe/consultar, /nfe/cce, /nfe/cancelar and
// /nfe/consultacertificado on the real binary against sefaz-sim.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ambiente_nfe.h"
#include "host/settings/settings.h"

namespace zandrino::teste {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

struct Nfe : ::testing::Test {
  AmbienteNfe ambiente;
  std::string chave;
  json emitida;
  void SetUp() override {
    ambiente.IniciarSefaz();
    ambiente.IniciarServico();
  }
  void Emitir() {
    auto r = ambiente.Post("/nfe/gerar" + Consulta({{"CLASSEEMPRESA", AmbienteNfe::EmpresaNfe()}, {"LOTE", "3"}}),
                           NotaNfe(&chave));
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200) << r->body;
    emitida = json::parse(r->body);
  }
};

TEST_F(Nfe, GerarConsultarCartaDeCorrecaoECancelar) {
  Emitir();
  EXPECT_EQ(emitida["cSat"], "100");
  EXPECT_EQ(emitida["chaveNFe"], chave);
  EXPECT_EQ(std::string(emitida["protocolo"]).size(), 15u);
  const std::string arquivo = ambiente.servico.Pasta() + "/nfe.xml";
  { std::ofstream(arquivo) << std::string(emitida["xml"]); }
  std::string saida;
  EXPECT_EQ(Executar("xmlsec1 --verify --insecure --id-attr:Id infNFe " + arquivo, &saida), 0) << saida;

  auto consulta = ambiente.Post("/nfe/consultar" + Consulta({{"CHAVE", chave}}), AmbienteNfe::EmpresaNfe());
  ASSERT_EQ(consulta->status, 200) << consulta->body;
  EXPECT_EQ(json::parse(consulta->body)["cStat"], 100);

  // Correction letter number 3: saved, then moved to XML/<key>03-cce.xml.
  json cce = {{"dtEvento", "x"}, {"lote", "8"}, {"seq", 3}, {"emp_cnpj", "06.929.383/0001-63"},
              {"msg", "Corrige o endereco de entrega para a rua certa"}, {"chave", chave},
              {"dataHora", "2026-01-15T13:00:00.000Z"}, {"fatura", "F9"}, {"serie", "1"}};
  auto r = ambiente.Post("/nfe/cce" + Consulta({{"CLASSEEMPRESA", AmbienteNfe::EmpresaNfe()}}), cce.dump());
  ASSERT_EQ(r->status, 200) << r->body;
  auto carta = json::parse(r->body);
  EXPECT_EQ(carta["stat"], "135");
  EXPECT_EQ(carta["motivo"], "Evento registrado e vinculado a NF-e");
  EXPECT_EQ(carta["idChave"], "ID110110" + chave + "03");
  EXPECT_EQ(carta["arq"], ambiente.pastaXml + "/110110" + chave + "03-procEventoNFe.xml");
  EXPECT_EQ(std::string(carta["xml"]).rfind("<procEventoNFe", 0), 0u);
  EXPECT_EQ(carta["fatura"], "F9");
  EXPECT_TRUE(fs::exists(ambiente.pastaXml + "/XML/" + chave + "03-cce.xml"));
  EXPECT_FALSE(fs::exists(std::string(carta["arq"])));

  // Cancellation accepted out of time (155) is success for an NF-e.
  ambiente.ModoSefaz(R"({"modo":"normal","foraDePrazo":true})");
  json pedido = {{"chaveNFe", chave}, {"protocolo", emitida["protocolo"]}, {"lote", "9"},
                 {"justificativa", "Erro de digitacao no pedido"}, {"dataHora", "2026-01-15T14:00:00.000Z"}};
  r = ambiente.Post("/nfe/cancelar" + Consulta({{"CLASSEEMPRESA", AmbienteNfe::EmpresaNfe()}}), pedido.dump());
  ASSERT_EQ(r->status, 200) << r->body;
  EXPECT_EQ(json::parse(r->body)["cStat"], 101);
  EXPECT_TRUE(fs::exists(ambiente.pastaXml + "/XML/Can" + chave + ".xml"));
}

// Without the company's own NFE1.ini, NFE.ini is read; correction letters go
// to DiretorioLogCCe when it is set.
TEST_F(Nfe, ArquivoNFEiniEPastaDasCartas) {
  std::filesystem::remove(ambiente.servico.Pasta() + "/NFE1.ini");
  const std::string geral = ambiente.servico.Pasta() + "/geral";
  const std::string cartas = ambiente.servico.Pasta() + "/cartas";
  zandrino::GravarIni("NFe", "DiretorioLog", geral, ambiente.servico.Pasta() + "/NFE.ini");
  zandrino::GravarIni("NFe", "DiretorioLogCCe", cartas, ambiente.servico.Pasta() + "/NFE.ini");
  Emitir();
  EXPECT_TRUE(fs::exists(geral + "/" + chave + "-procNFe.xml"));
  json cce = {{"lote", "8"}, {"seq", 1}, {"emp_cnpj", "06929383000163"}, {"msg", "Corrige o endereco de entrega"},
              {"chave", chave}};
  auto r = ambiente.Post("/nfe/cce" + Consulta({{"CLASSEEMPRESA", AmbienteNfe::EmpresaNfe()}}), cce.dump());
  ASSERT_EQ(r->status, 200) << r->body;
  EXPECT_EQ(json::parse(r->body)["arq"], cartas + "/110110" + chave + "01-procEventoNFe.xml");
  EXPECT_TRUE(fs::exists(cartas + "/XML/" + chave + "01-cce.xml"));
  // The same letter again: 573, in the letter's message.
  r = ambiente.Post("/nfe/cce" + Consulta({{"CLASSEEMPRESA", AmbienteNfe::EmpresaNfe()}}), cce.dump());
  EXPECT_EQ(r->status, 400);
  EXPECT_EQ(r->body,
            "Ocorreu o seguinte erro ao enviar a Carta de Correção da nota fiscal eletrônica:\r\nCódigo:573\r\n"
            "Motivo: Rejeição: Duplicidade de evento");
  auto consulta = ambiente.Post("/nfe/consultar" + Consulta({{"CHAVE", std::string(44, '1')}}), AmbienteNfe::EmpresaNfe());
  EXPECT_EQ(json::parse(consulta->body)["cStat"], 217);
}

// No save folder: nothing is saved, the letter's xml is empty and arq still
// names where it would have been.
TEST_F(Nfe, CartaSemPastaDeGravacao) {
  ambiente.Nfe("DiretorioLog", "");
  Emitir();
  json cce = {{"lote", "2"}, {"seq", 1}, {"emp_cnpj", "06929383000163"}, {"msg", "Corrige o endereco de entrega"},
              {"chave", chave}};
  auto r = ambiente.Post("/nfe/cce" + Consulta({{"CLASSEEMPRESA", AmbienteNfe::EmpresaNfe()}}), cce.dump());
  ASSERT_EQ(r->status, 200) << r->body;
  auto carta = json::parse(r->body);
  EXPECT_EQ(carta["stat"], "135");
  EXPECT_EQ(carta["xml"], "");
  EXPECT_EQ(carta["arq"], "/110110" + chave + "01-procEventoNFe.xml");
  EXPECT_FALSE(fs::exists(ambiente.pastaXml));
}

TEST_F(Nfe, CancelamentoRecusadoEBatchInvalido) {
  Emitir();
  json pedido = {{"chaveNFe", chave}, {"protocolo", "135000000000000"}, {"lote", "9"},
                 {"justificativa", "Erro de digitacao no pedido"}};
  auto r = ambiente.Post("/nfe/cancelar" + Consulta({{"CLASSEEMPRESA", AmbienteNfe::EmpresaNfe()}}), pedido.dump());
  EXPECT_EQ(r->status, 400);
  EXPECT_EQ(r->body.rfind("Ocorreu o seguinte erro ao cancelar a nota fiscal eletrônica:\r\nCódigo:222\r\n", 0), 0u)
      << r->body;
  pedido["lote"] = "nove";
  r = ambiente.Post("/nfe/cancelar" + Consulta({{"CLASSEEMPRESA", AmbienteNfe::EmpresaNfe()}}), pedido.dump());
  EXPECT_EQ(r->status, 400);
  EXPECT_EQ(r->body, "'nove' is not a valid integer value");
  r = ambiente.Post("/nfe/cancelar" + Consulta({{"CLASSEEMPRESA", "[1]"}}), pedido.dump());
  EXPECT_EQ(r->status, 400);
  EXPECT_EQ(r->body, "The input value is not a valid Object");
}

}  // namespace
}  // namespace zandrino::teste
