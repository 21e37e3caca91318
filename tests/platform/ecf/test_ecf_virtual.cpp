#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <regex>
#include <sstream>
#include <numeric>
#include <vector>

#include "platform/base/arquivo_atomico.h"
#include "platform/ecf/componente_ecf.h"
#include "platform/ecf/modelos_ecf.h"

namespace zandrino {
namespace {

namespace fs = std::filesystem;

// Exact figures from their text: thousandths (quantity, unit price),
// hundredths (a discount in cents, a rate) and money.
int64_t Mil(const char* texto) { return LerEscaladoLivre(texto, 3).value(); }
int64_t Cent(const char* texto) { return LerEscaladoLivre(texto, 2).value(); }
Dinheiro R(const char* texto) { return LerDinheiro(texto).value(); }

class ECFVirtualTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pasta_ = fs::temp_directory_path() / ("ecfvirtual_" + std::to_string(::getpid()) + "_" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(pasta_);
    ecf_ = Novo();
  }
  void TearDown() override {
    ecf_.reset();
    fs::remove_all(pasta_);
  }

  std::unique_ptr<ComponenteECF> Novo() {
    auto ecf = std::make_unique<ComponenteECF>();
    ecf->DefinirModelo(NumeroModeloECF("ECFVirtual"));
    ecf->DefinirPorta(pasta_.string());
    ecf->Ativar();
    return ecf;
  }

  // The power goes: the device object is dropped without Desativar. It is
  // never destroyed, but stays referenced so that leak checkers see it kept.
  void CortarEnergia() {
    static auto* semEnergia = new std::vector<std::unique_ptr<ComponenteECF>>;
    semEnergia->push_back(std::move(ecf_));
  }

  void MudarDia(int dias) { GravarArquivoAtomico((pasta_ / "relogio.txt").string(), std::to_string(dias * 86400)); }
  std::string Estado() { return LerArquivo((pasta_ / "estado.json").string()); }
  std::string Fita() { return LerArquivo((pasta_ / "fita.txt").string()); }

  // Sells one 10,00 item at 18 % and pays it in cash.
  void CupomSimples(int64_t reais = 10) {
    ecf_->AbreCupom("", "", "");
    ecf_->VendeItem("1", "PRODUTO", "18,00", Mil("1"), reais * 1000, 0, "UN", "$", "D", -1);
    ecf_->SubtotalizaCupom(R("0"), "");
    ecf_->EfetuaPagamento("01", Dinheiro::DeCentavos(reais * 100), "", false);
    ecf_->FechaCupom("OBRIGADO");
  }

  Dinheiro SomaTotalizadores(const DadosReducaoZECF& d) {
    Dinheiro s = d.substituicaoTributariaICMS + d.isentoICMS + d.naoTributadoICMS;
    for (const auto& a : d.aliquotas) s += a.total;
    return s;
  }

  // A command the device must refuse, after a preparation, with a message
  // that holds `mensagem`; the fiscal memory and the tape stay as they were.
  struct Recusa {
    const char* nome;
    std::function<void(ComponenteECF&)> preparo;
    std::function<void(ComponenteECF&)> comando;
    const char* mensagem;
  };
  void ExigirRecusas(const std::vector<Recusa>& casos) {
    for (const auto& caso : casos) {
      SCOPED_TRACE(caso.nome);
      TearDown();
      SetUp();
      caso.preparo(*ecf_);
      std::string antes = Estado(), fitaAntes = Fita();
      try {
        caso.comando(*ecf_);
        ADD_FAILURE() << "comando aceito";
      } catch (const EECF& e) {
        EXPECT_NE(std::string(e.what()).find(caso.mensagem), std::string::npos) << e.what();
      }
      EXPECT_EQ(Estado(), antes);
      EXPECT_EQ(Fita(), fitaAntes);
    }
  }

  fs::path pasta_;
  std::unique_ptr<ComponenteECF> ecf_;
};

TEST_F(ECFVirtualTest, NovoEcfVemProgramadoComoUmaLojaTipica) {
  const auto& aliquotas = ecf_->Aliquotas();
  ASSERT_EQ(aliquotas.size(), 4u);
  EXPECT_EQ(aliquotas[0].indice, "01");
  EXPECT_EQ(aliquotas[0].aliquotaCentesimos, Cent("18.0"));
  EXPECT_EQ(aliquotas[0].tipo, 'T');
  EXPECT_EQ(aliquotas[1].aliquotaCentesimos, Cent("12.0"));
  EXPECT_EQ(aliquotas[2].aliquotaCentesimos, Cent("7.0"));
  EXPECT_EQ(aliquotas[3].aliquotaCentesimos, Cent("25.0"));
  std::vector<std::string> formas;
  for (const auto& f : ecf_->FormasPagamento()) formas.push_back(f.descricao);
  EXPECT_EQ(formas, (std::vector<std::string>{"DINHEIRO", "CHEQUE", "CARTAO CREDITO", "CARTAO DEBITO"}));
  std::vector<std::string> cnfs;
  for (const auto& c : ecf_->ComprovantesNaoFiscais()) cnfs.push_back(c.descricao);
  EXPECT_EQ(cnfs, (std::vector<std::string>{"SANGRIA", "SUPRIMENTO", "RECEBIMENTO"}));
  EXPECT_EQ(ecf_->RelatoriosGerenciais().size(), 1u);
  auto id = ecf_->Identificacao();
  EXPECT_EQ(id.numSerie.size(), 20u);
  EXPECT_EQ(id.cnpj.size(), 14u);
  EXPECT_FALSE(id.ie.empty());
  EXPECT_EQ(ecf_->Estado(), EstadoECF::Livre);
}

TEST_F(ECFVirtualTest, CupomCompletoAvancaContadoresETotais) {
  auto antes = ecf_->DadosReducaoZ();
  ecf_->AbreCupom("11144477735", "FULANO", "RUA A");
  EXPECT_EQ(ecf_->Estado(), EstadoECF::Venda);
  ecf_->VendeItem("7891", "ARROZ", "18,00", Mil("2"), Mil("5.5"), Cent("1"), "UN", "$", "D", -1);  // 11,00 - 1,00
  ecf_->VendeItem("7892", "FEIJAO", "FF", Mil("1"), Mil("8"), Cent("0"), "KG", "$", "D", -1);
  ecf_->SubtotalizaCupom(R("-1"), "");
  EXPECT_EQ(ecf_->Estado(), EstadoECF::Pagamento);
  EXPECT_EQ(ecf_->Subtotal(), R("17.0"));
  ecf_->EfetuaPagamento("03", R("10"), "", true);
  ecf_->EfetuaPagamento("01", R("10"), "", false);
  EXPECT_EQ(ecf_->TotalPago(), R("20.0"));
  ecf_->FechaCupom("VOLTE SEMPRE");
  EXPECT_EQ(ecf_->Estado(), EstadoECF::Livre);

  auto d = ecf_->DadosReducaoZ();
  EXPECT_EQ(d.coo, antes.coo + 1);
  EXPECT_EQ(d.ccf, antes.ccf + 1);
  EXPECT_EQ(d.vendaBruta, R("19.0"));
  EXPECT_EQ(d.grandeTotal, antes.grandeTotal + R("19"));
  EXPECT_EQ(d.descontoICMS, R("2.0"));
  EXPECT_EQ(d.totalTroco, R("3.0"));
  EXPECT_EQ(d.formasPagamento[0].total, R("10.0"));
  EXPECT_EQ(d.formasPagamento[2].total, R("10.0"));
  // What the totalisers hold plus discounts is what was sold.
  EXPECT_EQ(SomaTotalizadores(d) + d.descontoICMS - d.acrescimoICMS + d.cancelamentoICMS, d.vendaBruta);
  EXPECT_EQ(d.substituicaoTributariaICMS + d.aliquotas[0].total, R("17.0"));

  std::string fita = Fita();
  for (const char* trecho : {"CUPOM FISCAL", "ARROZ", "FEIJAO", "11144477735", "TROCO R$", "VOLTE SEMPRE"})
    EXPECT_NE(fita.find(trecho), std::string::npos) << trecho;
}

// The item's total follows the device's rule, exactly: rounded half up while
// the arredonda flag is on (the default), truncated when it is off.
TEST_F(ECFVirtualTest, TotalDoItemSegueARegraDeArredondamentoDoECF) {
  struct Caso {
    const char* quantidade;
    const char* preco;
    const char* arredondado;
    const char* truncado;
  };
  const Caso casos[] = {
      {"1,5", "10,25", "15,38", "15,37"},     // 15,375
      {"0,333", "3,99", "1,33", "1,32"},      // 1,32867
      {"2", "5,899", "11,80", "11,79"},       // 11,798
      {"3", "0,01", "0,03", "0,03"},          // exact
      {"9999,999", "0,001", "10,00", "9,99"},  // 9,999999
  };
  for (bool arredonda : {true, false}) {
    TearDown();
    SetUp();
    ecf_->MudaArredondamento(arredonda);
    for (const auto& caso : casos) {
      SCOPED_TRACE(std::string(caso.quantidade) + " x " + caso.preco + (arredonda ? " arredonda" : " trunca"));
      ecf_->AbreCupom("", "", "");
      ecf_->VendeItem("1", "A", "18,00", Mil(caso.quantidade), Mil(caso.preco), 0, "UN", "$", "D", -1);
      EXPECT_EQ(ecf_->Subtotal(), R(arredonda ? caso.arredondado : caso.truncado));
      ecf_->CancelaCupom();
    }
  }
}

TEST_F(ECFVirtualTest, ComandosForaDeOrdemSaoRecusadosSemMudarAMemoriaFiscal) {
  auto abre = [](ComponenteECF& e) { e.AbreCupom("", "", ""); };
  auto vende = [](ComponenteECF& e) {
    e.AbreCupom("", "", "");
    e.VendeItem("1", "A", "18", Mil("1"), Mil("10"), Cent("0"), "UN", "$", "D", -1);
  };
  auto subtotal = [&](ComponenteECF& e) {
    vende(e);
    e.SubtotalizaCupom(R("0"), "");
  };
  std::vector<Recusa> casos = {
      {"vender sem cupom", [](ComponenteECF&) {},
       [](ComponenteECF& e) { e.VendeItem("1", "A", "18,00", Mil("1"), Mil("1"), Cent("0"), "UN", "$", "D", -1); },
       "Cupom Fiscal não está aberto"},
      {"aliquota inexistente", abre,
       [](ComponenteECF& e) { e.VendeItem("1", "A", "19,00", Mil("1"), Mil("1"), Cent("0"), "UN", "$", "D", -1); }, "Alíquota não programada"},
      {"pagar sem subtotalizar", vende, [](ComponenteECF& e) { e.EfetuaPagamento("01", R("10"), "", false); },
       "não foi subtotalizado"},
      {"forma inexistente", subtotal, [](ComponenteECF& e) { e.EfetuaPagamento("09", R("10"), "", false); },
       "Forma de pagamento não programada"},
      {"fechar sem cobrir o subtotal", subtotal, [](ComponenteECF& e) { e.FechaCupom(""); },
       "Pagamento insuficiente"},
      {"abrir com cupom aberto", abre, [](ComponenteECF& e) { e.AbreCupom("", "", ""); }, "Cupom Fiscal aberto"},
      {"subtotalizar cupom vazio", abre, [](ComponenteECF& e) { e.SubtotalizaCupom(R("0"), ""); }, "Nenhum item"},
      {"desconto maior que o item", abre,
       [](ComponenteECF& e) { e.VendeItem("1", "A", "18", Mil("1"), Mil("10"), Cent("10"), "UN", "$", "D", -1); }, "Desconto maior"},
      {"nao fiscal inexistente", [](ComponenteECF& e) { e.AbreNaoFiscal(""); },
       [](ComponenteECF& e) { e.RegistraItemNaoFiscal("99", R("5"), ""); }, "não programado"},
      {"linha sem relatorio", [](ComponenteECF&) {},
       [](ComponenteECF& e) { e.LinhaRelatorioGerencial("x"); }, "Relatório Gerencial não está aberto"},
      {"cancelar sem cupom emitido", [](ComponenteECF&) {}, [](ComponenteECF& e) { e.CancelaCupom(); },
       "não é um Cupom Fiscal"},
  };
  ExigirRecusas(casos);
}

TEST_F(ECFVirtualTest, DiaComMovimentoExigeReducaoZEDepoisBloqueiaAteOProximoDia) {
  CupomSimples();
  EXPECT_EQ(ecf_->Estado(), EstadoECF::Livre);
  MudarDia(1);
  EXPECT_EQ(ecf_->Estado(), EstadoECF::RequerZ);
  EXPECT_THROW(ecf_->AbreCupom("", "", ""), EECF);
  EXPECT_THROW(ecf_->LeituraX(), EECF);

  auto antes = ecf_->DadosReducaoZ();
  ecf_->ReducaoZ(DataHoraECF{});
  auto z = ecf_->DadosUltimaReducaoZ();
  EXPECT_EQ(z.crz, antes.crz + 1);
  EXPECT_EQ(z.coo, antes.coo + 1);
  EXPECT_EQ(z.vendaBruta, R("10.0"));
  EXPECT_EQ(z.aliquotas[0].total, R("10.0"));
  EXPECT_NE(z.dataMovimento, DataHoraECF{});

  auto dia = ecf_->DadosReducaoZ();
  EXPECT_EQ(dia.vendaBruta, R("0"));
  EXPECT_EQ(dia.aliquotas[0].total, R("0"));
  EXPECT_EQ(dia.grandeTotal, R("10.0"));  // GT never goes back
  EXPECT_EQ(dia.dataMovimento, DataHoraECF{});

  EXPECT_EQ(ecf_->Estado(), EstadoECF::Bloqueada);
  EXPECT_THROW(ecf_->AbreCupom("", "", ""), EECF);
  EXPECT_THROW(ecf_->ReducaoZ(DataHoraECF{}), EECF);
  MudarDia(2);
  EXPECT_EQ(ecf_->Estado(), EstadoECF::Livre);
  CupomSimples();
}

TEST_F(ECFVirtualTest, ReducaoZSemMovimentoNaoTemDataDeMovimento) {
  ecf_->ReducaoZ(DataHoraECF{});
  auto z = ecf_->DadosUltimaReducaoZ();
  EXPECT_EQ(z.crz, 1);
  EXPECT_EQ(z.dataMovimento, DataHoraECF{});
  EXPECT_EQ(z.vendaBruta, R("0"));
}

TEST_F(ECFVirtualTest, CancelamentosLevamOValorAoTotalizadorDeCancelamento) {
  // Open coupon cancelled; then a closed one cancelled as the last document.
  ecf_->AbreCupom("", "", "");
  ecf_->VendeItem("1", "A", "18", Mil("1"), Mil("30"), Cent("0"), "UN", "$", "D", -1);
  ecf_->CancelaCupom();
  CupomSimples(10);
  int coo = ecf_->Contador("COO");
  ecf_->CancelaCupom();
  EXPECT_EQ(ecf_->Contador("COO"), coo + 1);
  EXPECT_THROW(ecf_->CancelaCupom(), EECF);  // nothing left to cancel
  CupomSimples(5);
  MudarDia(1);
  EXPECT_THROW(ecf_->CancelaCupom(), EECF);  // yesterday's coupon waits for its Z
  MudarDia(0);
  ecf_->CancelaCupom();

  auto d = ecf_->DadosReducaoZ();
  EXPECT_EQ(d.cancelamentoICMS, R("45.0"));
  EXPECT_EQ(d.aliquotas[0].total, R("0"));
  EXPECT_EQ(d.vendaBruta, R("45.0"));
  EXPECT_EQ(d.formasPagamento[0].total, R("0"));
  EXPECT_EQ(d.ccf, 3);
}

TEST_F(ECFVirtualTest, ComprovantesNaoFiscaisSangriaSuprimentoEVinculado) {
  ecf_->Suprimento(R("100"), "ABERTURA", "SUPRIMENTO", "DINHEIRO");
  ecf_->Sangria(R("30"), "", "SANGRIA", "DINHEIRO");
  auto d = ecf_->DadosReducaoZ();
  EXPECT_EQ(d.formasPagamento[0].total, R("70.0"));
  EXPECT_EQ(d.totalOperacaoNaoFiscal, R("130.0"));
  EXPECT_EQ(d.gnf, 2);

  ecf_->AbreCupom("", "", "");
  ecf_->VendeItem("1", "A", "07", Mil("1"), Mil("50"), Cent("0"), "UN", "$", "D", -1);
  ecf_->SubtotalizaCupom(R("0"), "");
  ecf_->EfetuaPagamento("03", R("50"), "", true);
  ecf_->FechaCupom("");
  int coo = ecf_->Contador("COO");
  EXPECT_THROW(ecf_->AbreCupomVinculado(std::to_string(coo), "01", R("50")), EECF);  // cash was not used
  ecf_->CupomVinculado(std::to_string(coo), "03", R("50"), {"COMPROVANTE TEF", "VIA CLIENTE"}, 2);
  EXPECT_EQ(ecf_->Contador("CDC"), 1);
  EXPECT_EQ(ecf_->Contador("GRG"), 1);  // the second copy
  EXPECT_NE(Fita().find("VIA CLIENTE"), std::string::npos);
}

TEST_F(ECFVirtualTest, EventosDePapel) {
  int semPapel = 0, poucoPapel = 0;
  ecf_->AoFaltarPapel([&] { ++semPapel; });
  ecf_->AoPoucoPapel([&] { ++poucoPapel; });
  ecf_->DefinirIgnorarErroSemPapel(false);

  GravarArquivoAtomico((pasta_ / "papel.txt").string(), "POUCO");
  ecf_->AbreCupom("", "", "");
  EXPECT_EQ(poucoPapel, 1);
  EXPECT_TRUE(ecf_->Flags().poucoPapel);

  GravarArquivoAtomico((pasta_ / "papel.txt").string(), "SEM");
  std::string antes = Estado();
  EXPECT_THROW(ecf_->VendeItem("1", "A", "18", Mil("1"), Mil("1"), Cent("0"), "UN", "$", "D", -1), EECFSemPapel);
  EXPECT_EQ(semPapel, 1);
  EXPECT_EQ(Estado(), antes);

  fs::remove(pasta_ / "papel.txt");
  ecf_->VendeItem("1", "A", "18", Mil("1"), Mil("1"), Cent("0"), "UN", "$", "D", -1);
  EXPECT_EQ(semPapel, 1);
}

TEST_F(ECFVirtualTest, MemoriaFiscalSobreviveAoReinicioEAoQueOCorteDeEnergiaDeixa) {
  CupomSimples(25);
  ecf_->AbreCupom("", "", "");
  ecf_->VendeItem("1", "A", "12", Mil("1"), Mil("5"), Cent("0"), "UN", "$", "D", -1);
  auto antes = ecf_->DadosReducaoZ();
  auto serie = ecf_->Identificacao().numSerie;
  // Power lost: the object goes away without Desativar, a temporary file of
  // an interrupted write and half an MFD line are left behind.
  CortarEnergia();
  GravarArquivoAtomico((pasta_ / "estado.json.tmp.1.0").string(), "{\"coo\":");
  AnexarLinha((pasta_ / "mfd.jsonl").string(), "{\"tipo\":\"CF\",\"co");

  ecf_ = Novo();
  auto depois = ecf_->DadosReducaoZ();
  EXPECT_EQ(ecf_->Identificacao().numSerie, serie);
  EXPECT_EQ(depois.coo, antes.coo);
  EXPECT_EQ(depois.ccf, antes.ccf);
  EXPECT_EQ(depois.grandeTotal, antes.grandeTotal);
  EXPECT_EQ(depois.vendaBruta, R("30.0"));
  EXPECT_EQ(ecf_->Estado(), EstadoECF::Venda);  // the coupon is still open on the device
  ecf_->CancelaCupom();

  PeriodoMFD periodo;
  periodo.porCOO = true;
  periodo.cooInicial = 1;
  periodo.cooFinal = 999;
  ecf_->EspelhoMFD(periodo, (pasta_ / "espelho.txt").string());
  EXPECT_NE(LerArquivo((pasta_ / "espelho.txt").string()).find("CUPOM CANCELADO"), std::string::npos);
}

TEST_F(ECFVirtualTest, CupomAbertoSobreviveAoCorteDeEnergiaComOsMesmosItensETotais) {
  struct Caso {
    const char* nome;
    bool cortarUltimaLinha;  // the power went while the last item was written
  };
  for (const Caso caso : {Caso{"diario inteiro", false}, Caso{"ultima linha do diario cortada", true}}) {
    SCOPED_TRACE(caso.nome);
    TearDown();
    SetUp();
    CupomSimples(25);
    ecf_->AbreCupom("", "", "");
    const std::string estadoAberto = Estado();
    ecf_->VendeItem("1", "A", "18,00", Mil("2"), Mil("5"), Cent("0"), "UN", "$", "D", -1);
    ecf_->VendeItem("2", "B", "12,00", Mil("1"), Mil("7.5"), Cent("0.5"), "UN", "$", "D", -1);
    ecf_->VendeItem("3", "C", "FF", Mil("3"), Mil("1.25"), Cent("0"), "UN", "$", "D", -1);
    ecf_->CancelaItemVendido(2);
    ecf_->IdentificaConsumidor("12345678909", "FULANO", "");
    // Each item is one line of the coupon's journal, not a rewrite of the state.
    EXPECT_EQ(Estado(), estadoAberto);
    const auto antes = ecf_->DadosReducaoZ();
    const Dinheiro subtotal = ecf_->Subtotal();
    const std::string diario = (pasta_ / "cupom_aberto.jsonl").string();
    const std::string linhas = LerArquivo(diario);
    ASSERT_FALSE(linhas.empty());
    if (caso.cortarUltimaLinha) {
      ecf_->VendeItem("4", "D", "18,00", Mil("1"), Mil("100"), Cent("0"), "UN", "$", "D", -1);
      std::string comItem = LerArquivo(diario);
      GravarArquivoAtomico(diario, comItem.substr(0, linhas.size() + (comItem.size() - linhas.size()) / 2));
    }
    CortarEnergia();

    ecf_ = Novo();
    auto depois = ecf_->DadosReducaoZ();
    EXPECT_EQ(ecf_->Estado(), EstadoECF::Venda);
    EXPECT_EQ(ecf_->Subtotal(), subtotal);
    EXPECT_EQ(depois.vendaBruta, antes.vendaBruta);
    EXPECT_EQ(depois.grandeTotal, antes.grandeTotal);
    EXPECT_EQ(depois.cancelamentoICMS, antes.cancelamentoICMS);
    EXPECT_EQ(depois.descontoICMS, antes.descontoICMS);
    EXPECT_EQ(SomaTotalizadores(depois), SomaTotalizadores(antes));
    EXPECT_THROW(ecf_->CancelaItemVendido(4), EECF);  // the cut item was never sold
    EXPECT_THROW(ecf_->CancelaItemVendido(2), EECF);  // already cancelled

    // Selling goes on where it stopped, and survives another power loss.
    ecf_->VendeItem("5", "E", "18,00", Mil("1"), Mil("1"), Cent("0"), "UN", "$", "D", -1);
    CortarEnergia();
    ecf_ = Novo();
    EXPECT_EQ(ecf_->Subtotal(), subtotal + R("1"));
    ecf_->SubtotalizaCupom(R("0"), "");
    ecf_->EfetuaPagamento("01", subtotal + R("1"), "", false);
    ecf_->FechaCupom("");
    EXPECT_FALSE(fs::exists(diario));
    EXPECT_EQ(ecf_->DadosReducaoZ().coo, depois.coo);  // the same coupon was closed

    PeriodoMFD periodo;
    periodo.porCOO = true;
    periodo.cooInicial = 1;
    periodo.cooFinal = 999;
    ecf_->EspelhoMFD(periodo, (pasta_ / "espelho.txt").string());
    std::string espelho = LerArquivo((pasta_ / "espelho.txt").string());
    for (const char* linha : {"001 1 A", "002 2 B", "003 3 C", "CANCELAMENTO ITEM 002", "CPF/CNPJ consumidor: 12345678909",
                              "004 5 E"})
      EXPECT_NE(espelho.find(linha), std::string::npos) << linha;
    EXPECT_EQ(espelho.find("4 D"), std::string::npos);
  }
}

TEST_F(ECFVirtualTest, MemoriaFiscalIlegivelNaoESubstituida) {
  ecf_.reset();
  GravarArquivoAtomico((pasta_ / "estado.json").string(), "lixo");
  auto ecf = std::make_unique<ComponenteECF>();
  ecf->DefinirModelo(17);
  ecf->DefinirPorta(pasta_.string());
  EXPECT_THROW(ecf->Ativar(), EECF);
  EXPECT_EQ(Estado(), "lixo");
}

TEST_F(ECFVirtualTest, ArquivoMFDTemOsRegistrosDoAtoCotepeNoIntervaloPedido) {
  CupomSimples(10);
  CupomSimples(20);
  MudarDia(1);
  ecf_->ReducaoZ(DataHoraECF{});
  PeriodoMFD periodo;
  periodo.porCOO = true;
  periodo.cooInicial = 2;
  periodo.cooFinal = 3;
  std::string arquivo = (pasta_ / "mfd.txt").string();
  ecf_->ArquivoMFD(periodo, arquivo);
  std::string texto = LerArquivo(arquivo);
  std::map<std::string, int> registros;
  std::istringstream linhas(texto);
  std::string linha;
  while (std::getline(linhas, linha)) {
    ASSERT_FALSE(linha.empty());
    EXPECT_EQ(linha.back(), '\r');
    registros[linha.substr(0, 3)]++;
  }
  EXPECT_EQ(registros["E01"], 1);
  EXPECT_EQ(registros["E02"], 1);
  EXPECT_EQ(registros["E12"], 1);  // the Z, COO 3
  EXPECT_GE(registros["E13"], 4);
  EXPECT_EQ(registros["E14"], 1);  // only the coupon of COO 2
  EXPECT_EQ(registros["E15"], 1);
  EXPECT_EQ(registros["E16"], 1);  // the Z
  EXPECT_EQ(registros["E21"], 1);
}

TEST_F(ECFVirtualTest, LeituraDaMemoriaFiscalPorReducao) {
  CupomSimples(10);
  MudarDia(1);
  ecf_->ReducaoZ(DataHoraECF{});
  MudarDia(2);
  ecf_->ReducaoZ(DataHoraECF{});
  auto linhas = ecf_->LeituraMemoriaFiscalSerial(1, 1, true);
  std::string texto = std::accumulate(linhas.begin(), linhas.end(), std::string(), [](auto a, auto& b) { return a + b + "\n"; });
  EXPECT_NE(texto.find("CRZ:0001"), std::string::npos);
  EXPECT_EQ(texto.find("CRZ:0002"), std::string::npos);
  EXPECT_NE(texto.find("10,00"), std::string::npos);
  int coo = ecf_->Contador("COO");
  ecf_->LeituraMemoriaFiscal(1, 2, false);
  EXPECT_EQ(ecf_->Contador("COO"), coo + 1);
}

// A real ECF keeps each value in a fixed number of digits and refuses what
// does not fit; the virtual one must never wrap round into negative totals.
TEST_F(ECFVirtualTest, ValoresAlemDaCapacidadeDoECFSaoRecusadosSemMudarNada) {
  auto abre = [](ComponenteECF& e) { e.AbreCupom("", "", ""); };
  auto itemMaximo = [](ComponenteECF& e) {
    e.AbreCupom("", "", "");
    e.VendeItem("1", "A", "18", Mil("9999.999"), Mil("999999.99"), Cent("0"), "UN", "$", "D", -1);  // R$ 9.999.989.990,00
  };
  auto subtotal = [](ComponenteECF& e) {
    e.AbreCupom("", "", "");
    e.VendeItem("1", "A", "18", Mil("1"), Mil("10"), Cent("0"), "UN", "$", "D", -1);
    e.SubtotalizaCupom(R("0"), "");
  };
  std::vector<Recusa> casos = {
      {"quantidade de um milhao", abre,
       [](ComponenteECF& e) { e.VendeItem("1", "A", "18", Mil("1000000"), Mil("9000000000.0"), Cent("0"), "UN", "$", "D", -1); },
       "Quantidade do item acima da capacidade do ECF"},
      {"preco unitario de nove bilhoes", abre,
       [](ComponenteECF& e) { e.VendeItem("1", "A", "18", Mil("1"), Mil("9000000000.0"), Cent("0"), "UN", "$", "D", -1); },
       "Valor unitário do item acima da capacidade do ECF"},
      {"quantidade um milesimo acima do maximo", abre,
       [&](ComponenteECF& e) { e.VendeItem("1", "A", "18", Mil("10000"), Mil("1"), 0, "UN", "$", "D", -1); },
       "Quantidade do item acima da capacidade do ECF"},
      {"quantidade negativa", abre,
       [&](ComponenteECF& e) { e.VendeItem("1", "A", "18", Mil("-1"), Mil("1"), 0, "UN", "$", "D", -1); },
       "maior que zero"},
      {"preco zero", abre,
       [&](ComponenteECF& e) { e.VendeItem("1", "A", "18", Mil("1"), 0, 0, "UN", "$", "D", -1); }, "maior que zero"},
      {"desconto negativo", abre,
       [&](ComponenteECF& e) { e.VendeItem("1", "A", "18", Mil("1"), Mil("1"), Cent("-1"), "UN", "$", "D", -1); },
       "negativo"},
      {"acrescimo enorme no item", abre,
       [](ComponenteECF& e) {
         e.VendeItem("1", "A", "18", Mil("1"), Mil("10"), std::numeric_limits<int64_t>::max(), "UN", "$", "A", -1);
       },
       "acima da capacidade do ECF"},
      {"segundo item passa do total do cupom", itemMaximo,
       [](ComponenteECF& e) { e.VendeItem("2", "B", "18", Mil("1"), Mil("2000"), Cent("0"), "UN", "$", "D", -1); },
       "Total do documento acima da capacidade do ECF"},
      {"acrescimo de dez bilhoes no subtotal", [](ComponenteECF& e) {
         e.AbreCupom("", "", "");
         e.VendeItem("1", "A", "18", Mil("1"), Mil("10"), Cent("0"), "UN", "$", "D", -1);
       },
       [](ComponenteECF& e) { e.SubtotalizaCupom(R("10000000000"), ""); }, "Desconto ou acréscimo do cupom acima"},
      {"pagamento de dez bilhoes", subtotal,
       [](ComponenteECF& e) { e.EfetuaPagamento("01", R("10000000000"), "", false); },
       "Valor do pagamento acima da capacidade do ECF"},
      {"pagamento do maior valor representavel", subtotal,
       [&](ComponenteECF& e) {
         e.EfetuaPagamento("01", Dinheiro::DeCentavos(std::numeric_limits<int64_t>::max()), "", false);
       },
       "Valor do pagamento acima da capacidade do ECF"},
      {"suprimento de dez bilhoes", [](ComponenteECF& e) { e.AbreNaoFiscal(""); },
       [](ComponenteECF& e) { e.RegistraItemNaoFiscal("02", R("10000000000"), ""); }, "Valor do item não fiscal acima"},
  };
  ExigirRecusas(casos);
}

TEST_F(ECFVirtualTest, GrandeTotalNuncaPassaDaCapacidadeNemDiminui) {
  // A device whose GT is a cent short of its 18 digits.
  ecf_.reset();
  std::string estado = std::regex_replace(Estado(), std::regex("\"gt\": *[0-9]+"), "\"gt\": 999999999999999998");
  GravarArquivoAtomico((pasta_ / "estado.json").string(), estado);
  ecf_ = Novo();
  ecf_->AbreCupom("", "", "");
  ecf_->VendeItem("1", "A", "18", Mil("1"), Mil("0.01"), Cent("0"), "UN", "$", "D", -1);
  std::string antes = Estado();
  try {
    ecf_->VendeItem("2", "B", "18", Mil("1"), Mil("0.02"), Cent("0"), "UN", "$", "D", -1);
    ADD_FAILURE() << "item aceito";
  } catch (const EECF& e) {
    EXPECT_NE(std::string(e.what()).find("Totalizador Geral"), std::string::npos) << e.what();
  }
  EXPECT_EQ(Estado(), antes);
  ecf_->CancelaCupom();  // a cancellation leaves the GT where it is
  auto d = ecf_->DadosReducaoZ();
  EXPECT_EQ(d.grandeTotal, Dinheiro::DeCentavos(999'999'999'999'999'999));
  EXPECT_GE(d.vendaBruta, Dinheiro{});
  ecf_->LeituraX();
  EXPECT_EQ(Fita().find(":-"), std::string::npos);
  EXPECT_NE(Fita().find("TOTALIZADOR GERAL:"), std::string::npos);
}

TEST_F(ECFVirtualTest, TextosDoItemCabemNosCamposESemCaracteresDeControle) {
  ecf_->AbreCupom("111\r\n222", "NOME\x1b" "E", "");
  std::string descricao = "LINHA1\r\nTOTAL R$ 0,01\x1b" "d\x07" + std::string(10 * 1024 * 1024, 'X');
  ecf_->VendeItem("CODIGO\nCOM\nQUEBRAS-E-LONGO", descricao, "18", Mil("1"), Mil("1"), Cent("0"), "UNIDADE\r", "$", "D", -1);
  std::string longa = "CAFÉ ÇÃO ";
  for (int i = 0; i < 200; ++i) longa += "Ã";
  ecf_->VendeItem("2", longa, "18", Mil("1"), Mil("1"), Cent("0"), "KG", "$", "D", -1);
  ecf_->VendeItem("3", "BYTES \xff\xfe NAO UTF-8", "18", Mil("1"), Mil("1"), Cent("0"), "KG", "$", "D", -1);
  std::string fita = Fita();
  // No text starts a line of its own, and nothing is longer than its field.
  EXPECT_EQ(fita.find("\nTOTAL R$ 0,01"), std::string::npos);
  EXPECT_EQ(fita.find('\r'), std::string::npos);
  EXPECT_EQ(fita.find('\x1b'), std::string::npos);
  EXPECT_EQ(fita.find('\x07'), std::string::npos);
  EXPECT_NE(fita.find("CODIGO COM QUE LINHA1  TOTAL R$ 0,01 d X"), std::string::npos) << fita.substr(0, 2000);
  EXPECT_NE(fita.find("111  222"), std::string::npos);
  EXPECT_LT(fita.size(), 8000u);
  EXPECT_LT(Estado().size(), 20000u);  // later commands do not rewrite 10 MB
  // Item lines: "NNN <code> <description>", then quantity, unit and price.
  std::vector<std::string> linhas;
  std::istringstream leitor(fita);
  for (std::string l; std::getline(leitor, l);) linhas.push_back(l);
  auto linha = [&](const std::string& inicio) {
    for (size_t i = 0; i + 1 < linhas.size(); ++i)
      if (linhas[i].rfind(inicio, 0) == 0) return std::make_pair(linhas[i], linhas[i + 1]);
    ADD_FAILURE() << "sem a linha " << inicio;
    return std::make_pair(std::string(), std::string());
  };
  auto [item1, quantidade1] = linha("001 ");
  EXPECT_EQ(item1.size(), 4 + 14 + 1 + 100u) << item1;
  EXPECT_EQ(quantidade1.rfind("1,000 UNI X", 0), 0u) << quantidade1;
  // UTF-8 counts characters and never cuts one in half.
  auto [item2, quantidade2] = linha("002 ");
  EXPECT_EQ(item2.rfind("002 2 CAFÉ ÇÃO ", 0), 0u) << item2;
  EXPECT_EQ(item2.size(), 4 + 2 + 12 + 91 * 2u);  // "CAFÉ ÇÃO " is 9 characters, 12 bytes
}

// The state is saved before its document is written to the MFD; a crash in
// between leaves the document out of the MFD until the next activation
// writes it.
TEST_F(ECFVirtualTest, DocumentoQueNaoChegouAMFDEGravadoNaAtivacao) {
  CupomSimples(10);
  CupomSimples(20);
  CortarEnergia();
  // The crash: the second coupon's MFD line never made it.
  std::string mfd = LerArquivo((pasta_ / "mfd.jsonl").string());
  auto ultima = mfd.rfind('\n', mfd.size() - 2);
  GravarArquivoAtomico((pasta_ / "mfd.jsonl").string(), mfd.substr(0, ultima + 1));
  ecf_ = Novo();
  PeriodoMFD periodo;
  periodo.porCOO = true;
  periodo.cooInicial = 1;
  periodo.cooFinal = 999;
  ecf_->EspelhoMFD(periodo, (pasta_ / "espelho.txt").string());
  std::string espelho = LerArquivo((pasta_ / "espelho.txt").string());
  EXPECT_NE(espelho.find("20,00"), std::string::npos);
  EXPECT_EQ(LerArquivo((pasta_ / "mfd.jsonl").string()), mfd);
  // A complete MFD is left as it is.
  ecf_.reset();
  ecf_ = Novo();
  EXPECT_EQ(LerArquivo((pasta_ / "mfd.jsonl").string()), mfd);
}

// The tape is appended after the state is saved: a crash in between leaves
// the last document short on the tape (its COO header, or its last lines)
// until the next activation writes what is missing, once.
TEST_F(ECFVirtualTest, LinhasQueNaoChegaramAFitaSaoGravadasNaAtivacao) {
  struct Caso {
    const char* nome;
    size_t linhasCortadas;  // from the end of the tape; 0 = none
    bool cortarDesdeOCOO;   // cut from the last coupon's COO line on
  };
  const Caso casos[] = {
      {"fita completa", 0, false},
      {"sem o fim do cupom", 4, false},
      {"sem o cabeçalho com o COO", 0, true},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    ecf_.reset();
    fs::remove_all(pasta_);
    ecf_ = Novo();
    CupomSimples(10);
    CupomSimples(20);
    int coo = ecf_->Contador("COO");
    ecf_.reset();
    const std::string completa = Fita();
    std::string cortada = completa;
    if (caso.linhasCortadas) {
      size_t fim = cortada.size() - 1;  // the final newline
      for (size_t i = 0; i < caso.linhasCortadas; ++i) fim = cortada.rfind('\n', fim - 1);
      cortada.resize(fim + 1);
    }
    if (caso.cortarDesdeOCOO) {
      char marca[16];
      std::snprintf(marca, sizeof marca, "COO:%06d", coo);
      size_t linha = cortada.rfind('\n', cortada.find(marca));
      // The coupon's first lines come before its COO line: cut the whole coupon.
      size_t inicio = cortada.rfind("\n====", linha);
      cortada.resize(inicio + 1);
    }
    GravarArquivoAtomico((pasta_ / "fita.txt").string(), cortada);
    ecf_ = Novo();
    EXPECT_EQ(Fita(), completa);
    ecf_.reset();
    ecf_ = Novo();
    EXPECT_EQ(Fita(), completa);  // never written twice
  }
}

// The last coupon closed and still standing, whatever printed after it.
TEST_F(ECFVirtualTest, UltimoCupomFechadoIgnoraRelatoriosPosteriores) {
  CupomSimples(10);
  EXPECT_EQ(ecf_->CooUltimoCupomFechado(), ecf_->Contador("COO"));
  ecf_->CancelaCupom();
  EXPECT_EQ(ecf_->CooUltimoCupomFechado(), 0);
  CupomSimples(20);
  int coo = ecf_->Contador("COO");
  ecf_->AbreRelatorioGerencial(1);
  ecf_->LinhaRelatorioGerencial("LINHA");
  ecf_->FechaRelatorio();
  EXPECT_EQ(ecf_->CooUltimoCupomFechado(), coo);
}

TEST_F(ECFVirtualTest, LeituraDaMemoriaFiscalComIntervaloInvertidoERecusada) {
  ecf_->ReducaoZ(DataHoraECF{});
  int coo = ecf_->Contador("COO");
  EXPECT_THROW(ecf_->LeituraMemoriaFiscal(2, 1, false), EECF);
  EXPECT_THROW(ecf_->LeituraMemoriaFiscal(0, 1, false), EECF);
  EXPECT_THROW(ecf_->LeituraMemoriaFiscalSerial(5, 1, true), EECF);
  auto hoje = std::chrono::system_clock::now();
  EXPECT_THROW(ecf_->LeituraMemoriaFiscal(hoje, hoje - std::chrono::hours(48), false), EECF);
  EXPECT_EQ(ecf_->Contador("COO"), coo);
  ecf_->LeituraMemoriaFiscal(hoje - std::chrono::hours(48), hoje, false);
  EXPECT_EQ(ecf_->Contador("COO"), coo + 1);
}

TEST(ModelosECF, ListaComNumerosENomesExatos) {
  EXPECT_EQ(NumeroModeloECF("Nenhum"), 0);
  EXPECT_EQ(NumeroModeloECF("Bematech"), 2);
  EXPECT_EQ(NumeroModeloECF("Daruma"), 4);
  EXPECT_EQ(NumeroModeloECF("Epson"), 13);
  EXPECT_EQ(NumeroModeloECF("EscECF"), 16);
  EXPECT_EQ(NumeroModeloECF("ECFVirtual"), 17);
  EXPECT_EQ(NumeroModeloECF("bematech"), -1);
  EXPECT_EQ(ModelosECF().size(), 18u);
}

TEST(ModelosECF, ModeloSemDriverRecusaAtivacaoNomeandoOModelo) {
  for (const char* nome : {"Bematech", "Daruma", "Epson", "NaoFiscal"}) {
    SCOPED_TRACE(nome);
    ComponenteECF ecf;
    ecf.DefinirModelo(NumeroModeloECF(nome));
    ecf.DefinirPorta("/dev/ttyS0");
    try {
      ecf.Ativar();
      ADD_FAILURE() << "ativou";
    } catch (const EECF& e) {
      std::string m = e.what();
      EXPECT_NE(m.find(nome), std::string::npos) << m;
      EXPECT_NE(m.find("nenhum driver"), std::string::npos) << m;
    }
    EXPECT_FALSE(ecf.Ativo());
    EXPECT_THROW(ecf.Estado(), EECF);
  }
}

TEST(PortasSeriais, SoDispositivosSeriaisAteOLimite) {
  for (const auto& porta : ComponenteECF::ListarPortasSeriais()) EXPECT_EQ(porta.rfind("/dev/tty", 0), 0u) << porta;
  EXPECT_TRUE(ComponenteECF::ListarPortasSeriais(0).empty());
}

}  // namespace
}  // namespace zandrino
