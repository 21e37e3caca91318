#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>

#include "fiscal_printer/cupom_acbr.h"
#include "fiscal_printer/impressora_fiscal_ecf.h"
#include "host/core/programa.h"
#include "host/log/destinos_log.h"
#include "host/settings/settings.h"
#include "platform/base/arquivo_atomico.h"
#include "fixture_ecf.h"
#include "host/operator/operador_roteirizado.h"

namespace zandrino {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class CupomACBRTest : public FixtureECF {};

// A report line is printed only on a connected printer and says so; a TEF
// receipt on a printer that is not connected is an error, so the card
// controller retries instead of taking the receipt as printed.
TEST_F(CupomACBRTest, LinhaDeRelatorioHonraOEstadoDaImpressora) {
  auto desligado = Criar("ECFVirtual");
  EXPECT_EQ(json::parse(desligado->LinhaRelatorioGerencial("x"))["status"], 9);
  ImpressoraFiscalECF tefDesligado(*desligado);
  EXPECT_THROW(tefDesligado.LinhaRelatorioGerencial("x"), EZandrino);

  Conectar();
  ASSERT_EQ(json::parse(ecf_->AbreRelatorioGerencial(0))["status"], 0);
  json linha = json::parse(ecf_->LinhaRelatorioGerencial("LINHA UM"));
  EXPECT_EQ(linha["status"], 0);
  EXPECT_EQ(linha["valor"], true);
  ImpressoraFiscalECF tef(*ecf_);
  EXPECT_NO_THROW(tef.LinhaRelatorioGerencial("LINHA DOIS"));
  Papel("SEM");
  EXPECT_THROW(ecf_->LinhaRelatorioGerencial("LINHA TRES"), EECFSemPapel);
  EXPECT_THROW(tef.LinhaRelatorioGerencial("LINHA TRES"), EECFSemPapel);
}

TEST_F(CupomACBRTest, ComprovanteNaoFiscalQueFalhouECancelado) {
  Conectar();
  EXPECT_FALSE(ecf_->CancelaNaoFiscalAberto());  // nothing open
  ASSERT_EQ(json::parse(ecf_->AbreNaoFiscal(""))["status"], 0);
  EXPECT_THROW(ecf_->RegistraItemNaoFiscal(ecf_->AchaCNFDescricao("RECEBIMENTO"), Reais(-5), ""), EECF);
  EXPECT_EQ(json::parse(ecf_->Estado())["valor"], "Nao Fiscal");
  EXPECT_TRUE(ecf_->CancelaNaoFiscalAberto());
  EXPECT_EQ(json::parse(ecf_->Estado())["valor"], "Livre");
  EXPECT_EQ(json::parse(ecf_->Sangria(Reais(1), ""))["status"], 0);
}

TEST_F(CupomACBRTest, ConexaoPorModelo) {
  struct Caso {
    std::string modelo;
    int status;
    bool ativo;
  };
  for (const Caso& caso : {Caso{"Nenhum", 0, false}, Caso{"Bematech", 8, false}, Caso{"Daruma", 8, false},
                           Caso{"ECFVirtual", 0, true}}) {
    SCOPED_TRACE(caso.modelo);
    auto ecf = Criar(caso.modelo);
    json r = json::parse(ecf->ConectaECF());
    EXPECT_EQ(r["status"], caso.status);
    EXPECT_EQ(ecf->Ativo(), caso.ativo);
    if (caso.modelo == "Nenhum") {
      EXPECT_EQ(r["valor"], "True");
    }
    if (caso.status == 8) {
      EXPECT_EQ(r["valor"], "False");
      EXPECT_TRUE(Logou(caso.modelo));
      EXPECT_TRUE(Logou("nenhum driver"));
    }
    if (!caso.ativo) {
      // Nothing reaches a device that is not connected.
      for (const std::string& resposta : {ecf->Estado(), ecf->Numcupom(), ecf->CancelaCupom(), ecf->LeituraX(),
                                          ecf->Sangria(Reais(1), ""), ecf->Desativar()})
        EXPECT_EQ(json::parse(resposta)["status"], 9) << resposta;
      EXPECT_EQ(json::parse(ecf->Colunas())["valor"], -1);
      EXPECT_FALSE(ecf->SubtotalizaCupom(Dinheiro{}, ""));
    }
  }
}

TEST_F(CupomACBRTest, NomeDeModeloForaDaListaNaoConecta) {
  auto ecf = Criar("bematech");  // the comparison is exact
  EXPECT_THROW(ecf->ConectaECF(), EZandrino);
  EXPECT_FALSE(ecf->Ativo());
}

TEST_F(CupomACBRTest, SegundaConexaoRespondeOSerialSemTocarNoDispositivo) {
  Conectar();
  std::string serie = json::parse(ecf_->ConectaECF())["valor"];
  EXPECT_EQ(serie.size(), 20u);
  EXPECT_EQ(serie, ecf_->InformacaoECF().NrSerie);
  std::string ultimo = json::parse(ecf_->ComandoEnviado())["valor"];
  EXPECT_EQ(json::parse(ecf_->ConectaECF())["valor"], serie);
  EXPECT_EQ(json::parse(ecf_->ComandoEnviado())["valor"], ultimo);
  EXPECT_EQ(ecf_->InformacaoECF().MarcaImpressora, "ECFVirtual");
  EXPECT_EQ(json::parse(ecf_->Modelo())["valor"], "ecfECFVirtual");
  // The command log of the day lies in the program's Log folder.
  EXPECT_FALSE(fs::is_empty(PastaPrograma() + "Log"));
}

TEST_F(CupomACBRTest, MapaDeAliquotasDoECF) {
  Conectar();
  const std::pair<const char*, const char*> casos[] = {{"1800", "01T1800"}, {"1200", "02T1200"},
                                                       {"0700", "03T0700"}, {"2500", "04T2500"},
                                                       {"FF", "F1"},        {"II", "I1"},
                                                       {"NN", "N1"},        {"1900", ""}};
  for (const auto& [chave, codigo] : casos) {
    SCOPED_TRACE(chave);
    EXPECT_EQ(ecf_->Equipamento().RetornaCodAli(chave), codigo);
  }
}

TEST(ChaveAliquota, ChaveDosCentesimos) {
  const std::pair<int64_t, const char*> casos[] = {{1800, "1800"}, {700, "0700"},   {750, "0750"},  {5, "0005"},
                                                   {0, "0000"},    {12345, "12345"}, {-100, "-0100"}};
  for (const auto& [centesimos, chave] : casos) {
    SCOPED_TRACE(chave);
    EXPECT_EQ(ChaveAliquota(centesimos), chave);
  }
}

// Rates typed by people and sent by the web page, read the same under any
// locale (the desktop's pt_BR writes "18,00"; the wire "18.00").
TEST(ChaveAliquota, LeituraDaAliquotaDigitada) {
  struct Caso {
    const char* texto;
    std::optional<int64_t> centesimos;
  };
  const Caso casos[] = {{"18", 1800},     {"18,00", 1800}, {"18.00", 1800}, {"7,5", 750},   {" 7 ,5 ", 750},
                        {"0,125", 13},    {"-1", -100},    {"0", 0},         {"FF", std::nullopt},
                        {"", std::nullopt}, {"1.234,5", std::nullopt}, {"1e1", std::nullopt}};
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.texto);
    EXPECT_EQ(LerAliquota(caso.texto), caso.centesimos);
  }
}

TEST(ChaveAliquota, NormalizacaoDaAliquotaDigitada) {
  const std::pair<const char*, const char*> casos[] = {{"18", "1800"}, {"7", "0700"}, {"7,5", "0750"},
                                                       {"12,00", "1200"}, {"FF", "FF"}, {"0", "0"},
                                                       {"-1", "-1"},     {"", ""},     {"18.00", "1800"},
                                                       {"7.25", "0725"}};
  for (const auto& [texto, esperado] : casos) {
    SCOPED_TRACE(texto);
    EXPECT_EQ(NormalizaAliquota(texto), esperado);
  }
}

TEST_F(CupomACBRTest, CicloCompletoDoCupom) {
  Conectar();
  EXPECT_EQ(Cupom(Reais(10)), "000001");
  EXPECT_EQ(json::parse(ecf_->Numcupom()), json::parse(R"({"status":0,"valor":"000001"})"));
  EXPECT_EQ(json::parse(ecf_->NumCCF())["valor"], "000001");
  EXPECT_EQ(ecf_->LerContador("CCF"), "000001");
  EXPECT_EQ(ecf_->LerDataHora().Partes().Ano, TDataHora::AgoraLocal().Partes().Ano);
  EXPECT_DOUBLE_EQ(json::parse(ecf_->VendaBruta())["valor"].get<double>(), 15.0);
  EXPECT_DOUBLE_EQ(json::parse(ecf_->TotalSubstituicaoTributaria())["valor"].get<double>(), 5.0);
  EXPECT_EQ(json::parse(ecf_->Estado())["valor"], "Livre");
  std::string fita = LerArquivo(PastaEcf() + "fita.txt");
  EXPECT_NE(fita.find("T01"), std::string::npos);  // 1800 went as 18,00, the first aliquota
  EXPECT_NE(fita.find("VOLTE SEMPRE"), std::string::npos);
}

TEST_F(CupomACBRTest, BuscaDaFormaDePagamentoPorPrefixo) {
  Conectar();
  const std::pair<const char*, const char*> casos[] = {
      {"DINHEIRO", "01"}, {"dinheiro  ", "01"}, {"CARTAO", "03"}, {"cartao deb", "04"}, {"PIX", ""}};
  for (const auto& [descricao, indice] : casos) {
    SCOPED_TRACE(descricao);
    auto forma = ecf_->BuscaFormaPagamentoDescricao(descricao);
    EXPECT_EQ(forma ? forma->indice : "", indice);
  }
}

TEST_F(CupomACBRTest, ErrosDoCicloDoCupomNaoMudamAMemoriaFiscal) {
  Conectar();
  std::string antes = Memoria();
  try {
    ecf_->VendeItem("1", "A", "1800", Unidades(1), Preco(1), 0, "UN", "$");
    ADD_FAILURE();
  } catch (const EECF& e) {
    EXPECT_NE(std::string(e.what()).find("Cupom Fiscal não está aberto"), std::string::npos);
  }
  EXPECT_EQ(Memoria(), antes);

  ecf_->AbreCupom("", "", "");
  try {
    ecf_->AbreCupom("", "", "");
    ADD_FAILURE();
  } catch (const EZandrino& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Erro Abrir Cupom: ", 0), 0u) << e.what();
  }
  ecf_->VendeItem("1", "A", "1800", Unidades(1), Preco(10), 0, "UN", "$");
  ecf_->SubtotalizaCupom(Dinheiro{}, "");
  antes = Memoria();
  EXPECT_THROW(ecf_->EfetuaPagamento("07", Reais(10), "", false), EECF);  // no such payment form
  EXPECT_THROW(ecf_->FechaCupom(""), EECF);                          // nothing paid yet
  EXPECT_EQ(Memoria(), antes);
  EXPECT_TRUE(Logou("Pagamento insuficiente"));
}

TEST_F(CupomACBRTest, CodigosDeStatusPorCaminho) {
  Conectar();
  struct Caso {
    const char* nome;
    std::function<void()> preparo;
    std::function<std::string()> operacao;
    int status;
  };
  std::vector<Caso> casos = {
      {"ok", [] {}, [&] { return ecf_->AbreGaveta(); }, 0},
      {"erro do ECF", [] {}, [&] { return ecf_->AbreRelatorioGerencial(9); }, 8},
      {"cancelar sem cupom", [] {}, [&] { return ecf_->CancelaCupom(); }, 8},
      {"sem papel no vinculado", [&] { Papel("SEM"); }, [&] { return ecf_->AbreCupomVinculado("1", "03", Reais(1)); }, 2},
      {"sem papel no consumidor", [&] { Papel("SEM"); },
       [&] { return ecf_->IdentificaConsumidor("11144477735", "", ""); }, 2},
      {"sem papel sem tratamento proprio", [&] { Papel("SEM"); }, [&] { return ecf_->LeituraX(); }, 8},
      {"pouco papel no estado", [&] { Papel("POUCO"); }, [&] { return ecf_->Estado(); }, 8},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    fs::remove(PastaEcf() + "papel.txt");
    caso.preparo();
    EXPECT_EQ(json::parse(caso.operacao())["status"], caso.status);
  }
  Papel("POUCO");
  EXPECT_EQ(json::parse(ecf_->Estado())["valor"], "Sem Papel");
  fs::remove(PastaEcf() + "papel.txt");
  json teste = json::parse(ecf_->TestaPodeAbrirCupom());
  EXPECT_EQ(teste["valor"], "OK");
}

TEST_F(CupomACBRTest, SemPapelAoAbrirOCupom) {
  Conectar();
  Papel("SEM");
  try {
    ecf_->AbreCupom("", "", "");
    ADD_FAILURE();
  } catch (const EECFSemPapel& e) {
    EXPECT_STREQ(e.what(), "Impressora sem papel!");
  }
  fs::remove(PastaEcf() + "papel.txt");
  ecf_->AbreCupom("", "", "");
  Papel("SEM");
  try {
    ecf_->VendeItem("1", "A", "1800", Unidades(1), Preco(1), 0, "UN", "$");
    ADD_FAILURE();
  } catch (const EECFSemPapel& e) {
    EXPECT_STREQ(e.what(), "Impressora sem papel!");
  }
}

TEST_F(CupomACBRTest, VerificaCupomAbertoCancelaECancelaPendentes) {
  Conectar();
  std::string integra = PastaPrograma() + "ECF/INTEGRA/";
  auto pendentes = [&](const char* prefixo) {
    int n = 0;
    for (const auto& f : fs::directory_iterator(integra))
      if (f.path().filename().string().rfind(prefixo, 0) == 0) ++n;
    return n;
  };
  CriarPasta(integra);
  GravarArquivoAtomico(integra + "PENDENTE_1.json", "{}");
  ecf_->AbreCupom("", "", "");
  EXPECT_TRUE(ecf_->VerificaCupomAberto());
  EXPECT_EQ(json::parse(ecf_->Estado())["valor"], "Livre");
  EXPECT_EQ(pendentes("PENDENTE_"), 0);
  EXPECT_EQ(pendentes("CANCELADA_"), 1);

  GravarArquivoAtomico(integra + "PENDENTE_2.json", "{}");
  ecf_->AbreRelatorioGerencial(1);
  // A report left open (a run killed while a card receipt printed) is closed
  // with what it printed, not cancelled, so the next document can open.
  EXPECT_FALSE(ecf_->VerificaCupomAberto());
  EXPECT_EQ(json::parse(ecf_->Estado())["valor"], "Livre");
  EXPECT_EQ(pendentes("PENDENTE_"), 0);
}

TEST_F(CupomACBRTest, MemoriaFiscalSobreviveAoReinicio) {
  Conectar();
  Cupom(Reais(10));
  Cupom(Reais(20));
  json gt = json::parse(ecf_->GrandeTotal());
  std::string serie = ecf_->InformacaoECF().NrSerie;
  ecf_ = Criar("ECFVirtual");
  ASSERT_EQ(json::parse(ecf_->ConectaECF())["valor"], serie);
  EXPECT_EQ(json::parse(ecf_->GrandeTotal()), gt);
  EXPECT_EQ(json::parse(ecf_->Numcupom())["valor"], "000002");
  EXPECT_EQ(Cupom(Reais(5)), "000003");
}

TEST_F(CupomACBRTest, SangriaSuprimentoERelatorios) {
  Conectar();
  EXPECT_EQ(json::parse(ecf_->Suprimento(Reais(100), "TROCO INICIAL"))["status"], 0);
  EXPECT_EQ(json::parse(ecf_->Sangria(Reais(40), ""))["status"], 0);
  json formas = json::parse(ecf_->LerTotaisFormaPagamento());
  EXPECT_DOUBLE_EQ(formas["valor"][0]["total"].get<double>(), 60.0);
  EXPECT_EQ(ecf_->AchaCNFDescricao("RECEB"), "03");
  EXPECT_THROW(ecf_->AchaCNFDescricao("PRESENTE"), EZandrino);

  json rg = json::parse(ecf_->ProgramaRelatorioGerencial("IDENT PAF-ECF"));
  EXPECT_EQ(rg["status"], 0);
  EXPECT_EQ(rg["valor"]["indice"], "02");
  EXPECT_EQ(json::parse(ecf_->ProgramaRelatorioGerencial("ident paf-ecf  "))["valor"]["indice"], "02");
  EXPECT_EQ(json::parse(ecf_->RelatorioGerencial({"LINHA 1", "LINHA 2"}, 2))["status"], 0);
  EXPECT_EQ(json::parse(ecf_->NumGRG())["valor"], "000002");
}

TEST_F(CupomACBRTest, MensagemDePoucoPapelSoQuandoHabilitada) {
  auto operador = std::make_shared<OperadorRoteirizado>();
  DefinirOperador(operador);
  Conectar();
  Papel("POUCO");
  ecf_->PulaLinhas(1);
  EXPECT_TRUE(operador->Caixas().empty());
  EXPECT_EQ(json::parse(ecf_->HabilitarMsgPoucoPapel())["status"], 0);
  operador->ResponderPergunta(false);  // the answer is ignored
  EXPECT_EQ(json::parse(ecf_->PulaLinhas(1))["status"], 0);
  ASSERT_EQ(operador->Caixas().size(), 1u);
  EXPECT_EQ(operador->Caixas()[0].titulo, "Atenção");
  EXPECT_EQ(operador->Caixas()[0].texto, "Detectado pouco papel");
  ecf_->DesabilitarMsgPoucoPapel();
  ecf_->PulaLinhas(1);
  EXPECT_EQ(operador->Caixas().size(), 1u);
  DefinirOperador(std::make_shared<OperadorSemJanela>());
}

TEST_F(CupomACBRTest, ProgramaAcessoUmaOperacaoPorVez) {
  Conectar();
  // While one request runs a whole coupon holding the device, another only
  // ever sees the printer free.
  std::atomic<bool> fim{false};
  std::vector<std::string> vistos;
  std::thread leitor([&] {
    while (!fim) vistos.push_back(json::parse(ecf_->Estado())["valor"]);
  });
  for (int i = 0; i < 5; ++i) ecf_->ComDispositivo([&](TCupomACBR&) { return Cupom(Reais(1)); });
  fim = true;
  leitor.join();
  for (const auto& v : vistos) EXPECT_EQ(v, "Livre");
  EXPECT_EQ(json::parse(ecf_->Numcupom())["valor"], "000005");
}

}  // namespace
}  // namespace zandrino
