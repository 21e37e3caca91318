#include <gtest/gtest.h>

#include "host/company/empresa.h"
#include "host/company/empresa_dao.h"

namespace zandrino {
namespace {

TEST(EmpresaDAO, ChavesNaOrdemETiposDoBackOffice) {
  const JsonSaida json = ParaJson(TEmpresaDAO{});
  ASSERT_EQ(json.size(), 120u);
  struct Caso {
    size_t posicao;
    const char* chave;
    JsonSaida::value_t tipo;
  };
  const Caso casos[] = {
      {0, "busca_cep", JsonSaida::value_t::string},
      {2, "emp_arquivo", JsonSaida::value_t::number_float},
      {13, "emp_cnpj", JsonSaida::value_t::string},
      {45, "emp_cst_nfse", JsonSaida::value_t::number_integer},
      {47, "emp_data", JsonSaida::value_t::string},
      {53, "emp_dtsped", JsonSaida::value_t::string},
      {71, "emp_id", JsonSaida::value_t::number_integer},
      {89, "emp_pat", JsonSaida::value_t::string},
      {116, "forcavenda", JsonSaida::value_t::string},
      {119, "perc_imposto", JsonSaida::value_t::number_float},
  };
  auto item = json.items().begin();
  for (size_t i = 0, c = 0; c < std::size(casos); ++i, ++item) {
    if (i != casos[c].posicao) continue;
    SCOPED_TRACE(casos[c].chave);
    EXPECT_EQ(item.key(), casos[c].chave);
    EXPECT_EQ(item.value().type(), casos[c].tipo);
    ++c;
  }
  EXPECT_EQ(json["emp_data"], "1899-12-30T00:00:00.000Z");
}

TEST(EmpresaDAO, IdaEVoltaComChavesDoFrontEnd) {
  TEmpresaDAO empresa;
  empresa.Femp_cnpj = "12345678000195";
  empresa.Femp_id = 3;
  empresa.Femp_cofins = 7.6;
  empresa.Femp_dtcaixa = TDataHora::DeComponentes(2024, 1, 15, 10, 20, 30);
  empresa.Fperc_imposto = 0.25;
  empresa.Fforcavenda = "S";
  const std::string texto = ParaTextoJson(empresa);
  EXPECT_EQ(ParaTextoJson(DeJson<TEmpresaDAO>(texto)), texto);

  const auto lida = DeJson<TEmpresaDAO>(
      R"({"EMP_CNPJ":"1","Emp_Id":"4","emp_dtcaixa":"2024-01-15T10:20:30.000Z","FORCAVENDA":"N","desconhecido":1})");
  EXPECT_EQ(lida.Femp_cnpj, "1");
  EXPECT_EQ(lida.Femp_id, 4);
  EXPECT_EQ(lida.Femp_dtcaixa, empresa.Femp_dtcaixa);
  EXPECT_EQ(lida.Fforcavenda, "N");
}

TEST(EmpresaDAO, TabelaEColunas) {
  EXPECT_STREQ(TEmpresaDAO::Tabela, "Empresa");
  EXPECT_EQ(TEmpresaDAO::Coluna("emp_cnpj"), "Emp_cnpj");
  EXPECT_EQ(TEmpresaDAO::Coluna("busca_cep"), "Busca_cep");
}

TEST(Empresa, SeteCamposDeTexto) {
  const auto empresa = DeJson<TEmpresa>(
      R"({"emp_estado":"SP","emp_pat":"0001","emp_cnpj":"12345678000195","emp_id":12})");
  EXPECT_EQ(empresa.Femp_pat, "0001");
  EXPECT_EQ(empresa.Femp_id, "12");  // the front end may send the id as a number
  EXPECT_EQ(ParaTextoJson(empresa),
            R"({"emp_estado":"SP","emp_csrt":"","emp_csrt_id":"","emp_pat":"0001","emp_cert":"",)"
            R"("emp_cnpj":"12345678000195","emp_id":"12"})");
}

}  // namespace
}  // namespace zandrino
