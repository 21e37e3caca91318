#include <ctime>

#include "fixture_ecf.h"
#include "fiscal_printer/cupom_class.h"
#include "platform/ecf/ecf_virtual.h"
#include "platform/ecf/modelos_ecf.h"

namespace zandrino {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class ReducaoZTest : public FixtureECF {
 protected:
  std::vector<std::string> ArquivosIntegra(const std::string& prefixo) {
    std::vector<std::string> nomes;
    std::string pasta = PastaPrograma() + "ECF/INTEGRA/";
    if (!fs::exists(pasta)) return nomes;
    for (const auto& f : fs::directory_iterator(pasta))
      if (f.path().filename().string().rfind(prefixo, 0) == 0) nomes.push_back(f.path().filename().string());
    return nomes;
  }
  static std::vector<std::string> Codigos(const std::vector<TDadosRedZ>& dados) {
    std::vector<std::string> c;
    for (const auto& d : dados) c.push_back(d.FCodigo);
    return c;
  }
  static std::string Valor(const std::vector<TDadosRedZ>& dados, const std::string& codigo) {
    int i = TDadosReducaoZ::RetornaIndex(dados, codigo);
    return i < 0 ? "<ausente>" : dados[i].FValor;
  }
};

TEST_F(ReducaoZTest, DiaComVendas) {
  Conectar();
  Cupom(Dinheiro::DeCentavos(123450));
  Cupom(Reais(10));
  ecf_->Suprimento(Reais(50), "");
  TPartesDataHora hoje = TDataHora::AgoraLocal().Partes();
  MudarDia(1);
  EXPECT_EQ(json::parse(ecf_->Estado())["valor"], "Requer Z");

  auto z = DeJson<TDadosReducaoZ>(ecf_->ReducaoZ("EMP01", TDataHora{}));
  EXPECT_EQ(z.FEmpresa, "EMP01");
  EXPECT_EQ(z.FNum_Serie, ecf_->InformacaoECF().NrSerie);
  TPartesDataHora mov = z.FData_Movimento.Partes();
  EXPECT_EQ(mov.Ano, hoje.Ano);
  EXPECT_EQ(mov.Mes, hoje.Mes);
  EXPECT_EQ(mov.Dia, hoje.Dia);
  EXPECT_TRUE(z.FData_SemMovimento.Vazia());

  EXPECT_EQ(Codigos(z.FDadosECF),
            (std::vector<std::string>{"02", "04", "05", "09", "12", "13", "03", "06", "07", "08", "10", "11", "14",
                                      "50", "51", "52", "53", "54", "55", "56", "57", "58", "59", "60"}));
  char data[16];
  std::snprintf(data, sizeof data, "%02d/%02d/%04d", hoje.Dia, hoje.Mes, hoje.Ano);
  EXPECT_EQ(Valor(z.FDadosECF, "09"), data);
  EXPECT_EQ(Valor(z.FDadosECF, "12"), "1254,50");  // gross sales: 1234,50 + 5 + 10 + 5
  EXPECT_EQ(Valor(z.FDadosECF, "14"), "1254,50");
  EXPECT_EQ(Valor(z.FDadosECF, "06"), "1");
  EXPECT_EQ(Valor(z.FDadosECF, "07"), "4");  // two coupons, the receipt, the Z
  EXPECT_EQ(Valor(z.FDadosECF, "59"), "Quelmar Ventoro");
  EXPECT_EQ(Valor(z.FDadosECF, "56"), ecf_->InformacaoECF().CNPJ);

  std::vector<std::string> impostos = Codigos(z.FImpostos);
  std::vector<std::string> fixos = {"I1", "N1", "F1", "IS1", "NS1", "FS1", "DT", "AT", "DS", "AS",
                                    "Can-T", "Can-S", "OPNF"};
  ASSERT_GE(impostos.size(), fixos.size() + 4);
  EXPECT_EQ(std::vector<std::string>(impostos.begin(), impostos.begin() + 13), fixos);
  EXPECT_EQ(std::vector<std::string>(impostos.begin() + 13, impostos.end()),
            (std::vector<std::string>{"01T1800", "02T1200", "03T0700", "04T2500"}));
  EXPECT_EQ(Valor(z.FImpostos, "01T1800"), "1244,50");
  EXPECT_EQ(z.FImpostos[13].FDescricao, "18,00");
  EXPECT_EQ(Valor(z.FImpostos, "F1"), "10,00");
  EXPECT_EQ(Valor(z.FImpostos, "OPNF"), "50,00");

  EXPECT_EQ(Codigos(z.FPagamentos), (std::vector<std::string>{"01", "02", "03", "04", "TR"}));
  EXPECT_EQ(Valor(z.FPagamentos, "01"), "1304,5");  // general number format
  EXPECT_EQ(Valor(z.FPagamentos, "TR"), "0");

  EXPECT_EQ(ArquivosIntegra("REDZ_").size(), 1u);
  std::string nome = ArquivosIntegra("REDZ_")[0];
  EXPECT_EQ(nome.size(), std::string("REDZ_DDMMYYYYHHNNSS.json").size());
  EXPECT_EQ(nome.substr(nome.size() - 5), ".json");
  EXPECT_EQ(json::parse(ecf_->Estado())["valor"], "Bloqueada");
}

TEST_F(ReducaoZTest, DiaSemMovimentoLevaODiaDeHojeNoAno2000) {
  Conectar();
  TPartesDataHora hoje = TDataHora::AgoraLocal().Partes();
  std::string texto = ecf_->ReducaoZ("1", TDataHora{});
  auto z = DeJson<TDadosReducaoZ>(texto);
  for (const TDataHora& d : {z.FData_Movimento, z.FData_SemMovimento}) {
    TPartesDataHora p = d.Partes();
    EXPECT_EQ(p.Ano, 2000);
    EXPECT_EQ(p.Mes, hoje.Mes);
    EXPECT_EQ(p.Dia, hoje.Dia);
  }
  char esperado[32];
  std::snprintf(esperado, sizeof esperado, "2000-%02d-%02dT00:00:00.000Z", hoje.Mes, hoje.Dia);
  EXPECT_EQ(json::parse(texto)["data_SemMovimento"], esperado);
  EXPECT_EQ(Valor(z.FDadosECF, "12"), "0,00");
}

TEST_F(ReducaoZTest, ErroDoECFDepoisDoPendenteDeixaOPendenteELanca) {
  Conectar();
  Cupom(Reais(10));
  ecf_->AbreRelatorioGerencial(1);  // the printer refuses the Z with a report open
  EXPECT_THROW(ecf_->ReducaoZ("1", TDataHora{}), EECF);
  EXPECT_EQ(ArquivosIntegra("REDZ_").size(), 1u);
  EXPECT_EQ(ArquivosIntegra("REDZ_")[0].substr(19), ".pend");
  EXPECT_EQ(json::parse(ecf_->NumCRZ())["valor"], "0000");
}

TEST_F(ReducaoZTest, SemConexaoNaoHaReducao) {
  ecf_ = Criar("Nenhum");
  ecf_->ConectaECF();
  EXPECT_THROW(ecf_->ReducaoZ("1", TDataHora{}), EZandrino);
  EXPECT_TRUE(ArquivosIntegra("REDZ_").empty());
}

// A device whose reading after the Z differs from the one before it (as
// printers that round their totals differently do), installed as the driver
// of another model the way a protocol driver would be.
class ECFTotalAlterado : public ECFVirtual {
 public:
  ECFTotalAlterado(Dinheiro diferenca, std::string subModelo)
      : diferenca_(diferenca), subModelo_(std::move(subModelo)) {}
  DadosReducaoZECF DadosUltimaReducaoZ() override {
    auto d = ECFVirtual::DadosUltimaReducaoZ();
    d.aliquotas[0].total += diferenca_;
    return d;
  }
  IdentificacaoECF Identificacao() override {
    auto id = ECFVirtual::Identificacao();
    id.subModelo = subModelo_;
    return id;
  }

 private:
  Dinheiro diferenca_;
  std::string subModelo_;
};

TEST_F(ReducaoZTest, TotalQueMudouEntreAsLeiturasSoESubstituidoAte0v3) {
  struct Caso {
    const char* nome;
    Dinheiro diferenca;
    std::string subModelo;
    std::string esperado;
  };
  const auto centavos = [](int64_t c) { return Dinheiro::DeCentavos(c); };
  for (const Caso& caso :
       {Caso{"diferenca 0,2", centavos(20), "X", "20,20"}, Caso{"diferenca -0,3", centavos(-30), "X", "19,70"},
        Caso{"diferenca 0,31", centavos(31), "X", "20,00"}, Caso{"diferenca -0,31", centavos(-31), "X", "20,00"},
        // The MP-4200 answers the tax, not the base: 20 at 18 % reads as 111,1111.
        Caso{"MP-4200 fora da faixa", centavos(0), "MP-4200 TH FI", "111,1111"}}) {
    SCOPED_TRACE(caso.nome);
    TearDown();
    SetUp();
    RegistrarDriverECF(NumeroModeloECF("Daruma"),
                       [&] { return std::make_unique<ECFTotalAlterado>(caso.diferenca, caso.subModelo); });
    ecf_ = Criar("Daruma");
    ASSERT_EQ(json::parse(ecf_->ConectaECF())["status"], 0);
    EXPECT_EQ(ecf_->InformacaoECF().MarcaImpressora, "Daruma");
    Cupom(Reais(20));
    auto z = DeJson<TDadosReducaoZ>(ecf_->ReducaoZ("1", TDataHora{}));
    EXPECT_EQ(Valor(z.FImpostos, "01T1800"), caso.esperado);
    ecf_.reset();
    RegistrarDriverECF(NumeroModeloECF("Daruma"), nullptr);
  }
}

TEST(ValoresDaReducaoZ, TextosDosValores) {
  struct Caso {
    int64_t valor;
    int casas;
    const char* texto;
  };
  const Caso valores[] = {{123450, 2, "1234,50"},     {0, 2, "0,00"},          {1234, 4, "0,1234"},
                          {123450, 4, "12,345"},      {12345678910, 4, "1234567,891"}, {-310, 2, "-3,10"},
                          {12345000, 4, "1234,50"},   {1, 2, "0,01"},          {-1, 4, "-0,0001"},
                          {999999999999999, 2, "9999999999999,99"}};
  for (const auto& caso : valores) {
    SCOPED_TRACE(caso.texto);
    EXPECT_EQ(TextoValorZ(caso.valor, caso.casas), caso.texto);
  }
  EXPECT_EQ(TextoValorZ(Dinheiro::DeCentavos(123450)), "1234,50");
  const std::pair<int64_t, const char*> gerais[] = {
      {15050, "150,5"}, {1000, "10"}, {0, "0"}, {25, "0,25"}, {-1, "-0,01"}, {-150, "-1,5"}, {123456, "1234,56"}};
  for (const auto& [centavos, texto] : gerais) {
    SCOPED_TRACE(texto);
    EXPECT_EQ(TextoNumeroGeral(Dinheiro::DeCentavos(centavos)), texto);
  }
}

}  // namespace
}  // namespace zandrino
