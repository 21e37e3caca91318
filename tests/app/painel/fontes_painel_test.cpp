// What the status page reads of the subsystems, from the files they leave:
// each company's certificate, the NF-e journal's notes and SEFAZ per
// company, the CF-e markers, and the cards the TEF controller saw end.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "ambiente_nfe.h"
#include "app/painel/certificados_painel.h"
#include "app/painel/documentos_painel.h"
#include "app/painel/fontes_painel.h"
#include "cfe/modelo_cfe.h"
#include "host/core/programa.h"
#include "host/integration/funcao_class.h"
#include "host/json/mapeador.h"
#include "host/settings/settings.h"
#include "host/ultimo_contato/ultimo_contato.h"
#include "nfe/configurar_nfe.h"
#include "platform/nfe/diario_nfe.h"

namespace zandrino::teste {
namespace {
namespace fs = std::filesystem;

class FontesPainelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string modelo = (fs::temp_directory_path() / "zpainel.XXXXXX").string();
    pasta_ = std::string(mkdtemp(modelo.data())) + "/";
    DefinirPrograma(pasta_, "zandrino");
    EsquecerContatos();
    InstalarFontesPainel();
  }
  void TearDown() override {
    EsquecerContatos();
    DefinirFontesPainel({});
    std::error_code erro;
    fs::remove_all(pasta_, erro);
  }
  void Gravar(const std::string& relativo, const std::string& texto) {
    fs::create_directories(fs::path(pasta_ + relativo).parent_path());
    std::ofstream(pasta_ + relativo) << texto;
  }
  // A journal record of company `empresa` (NFC-e), as the NF-e library writes it.
  nfe::RegistroNota Nota(const std::string& numero, const std::string& empresa, nfe::SituacaoNota situacao,
                         int cStat, const std::string& xMotivo) {
    nfe::RegistroNota r;
    r.xmlNota = NfceUnica(numero, &r.chave);
    r.situacao = situacao;
    r.cStat = cStat;
    r.xMotivo = xMotivo;
    r.enviadaEm = std::time(nullptr) - 100 + std::stoi(numero);
    r.contexto = {{"emp_pat", empresa}, {"emp_cert", kEmpresaCert}, {"emp_estado", "PR"}, {"modelo", "65"}};
    nfe::DiarioNfe(PastaDiarioNfe()).Gravar(r);
    return r;
  }

  std::string pasta_;
};

TEST_F(FontesPainelTest, EachCompanyShowsTheCertificateItsNotesNameAndTheStoreShowsTheRest) {
  fs::create_directories(pasta_ + "certificados");
  fs::copy_file(CertificadosGerados() + "/1.pfx", pasta_ + "certificados/empresa.pfx");
  fs::copy_file(CertificadosGerados() + "/2.pfx", pasta_ + "certificados/sem-senha.pfx");
  GravarIni("CERTIFICADOS", "empresa.pfx", "segredo", CaminhoIni());
  Gravar("NFCE7.ini", "[NFCE]\nAmbiente=2\n");
  Gravar("NFCE8.ini", "[NFCE]\nAmbiente=2\n");
  Gravar("NFE9.ini", "[NFe]\nAmbiente=2\n");
  Nota("00000001", "7", nfe::SituacaoNota::Autorizada, 100, "Autorizado o uso da NF-e");
  auto outra = Nota("00000002", "8", nfe::SituacaoNota::Autorizada, 100, "Autorizado o uso da NF-e");
  outra.contexto["emp_cert"] = "OUTRA EMPRESA LTDA";
  nfe::DiarioNfe(PastaDiarioNfe()).Gravar(outra);

  const auto linhas = CertificadosPainel();
  struct Esperado {
    std::string empresa, arquivo, problema;
    bool alerta;
  };
  const std::vector<Esperado> esperados{
      {"NF-e empresa 9 (NFE9.ini)", "", "ainda não conhecido: vem com a primeira nota da empresa", false},
      {"NFC-e empresa 7 (NFCE7.ini)", "empresa.pfx", "", false},
      {"NFC-e empresa 8 (NFCE8.ini)", "", "não instalado em certificados/ (ou sua senha não o abre)", true},
      {"", "sem-senha.pfx", "sem senha em CERTIFICADOS/sem-senha.pfx", true},
  };
  ASSERT_EQ(linhas.size(), esperados.size());
  for (size_t i = 0; i < esperados.size(); ++i) {
    SCOPED_TRACE(esperados[i].empresa + " " + esperados[i].arquivo);
    EXPECT_EQ(linhas[i].empresa, esperados[i].empresa);
    EXPECT_EQ(linhas[i].arquivo, esperados[i].arquivo);
    EXPECT_EQ(linhas[i].problema, esperados[i].problema);
    EXPECT_EQ(linhas[i].alerta, esperados[i].alerta);
  }
  // The generated certificate is valid for a year.
  EXPECT_EQ(linhas[1].certificado, "CN=EMPRESA TESTE LTDA:23285089000185");
  EXPECT_GE(linhas[1].dias, 360);
  EXPECT_FALSE(linhas[1].validade.empty());
}

TEST_F(FontesPainelTest, JournalNotesShowNumberValueAndOutcomeAndSefazPerCompanyItsNewestAnswer) {
  Nota("00000011", "7", nfe::SituacaoNota::Autorizada, 100, "Autorizado o uso da NF-e");
  const auto rejeitada = Nota("00000012", "7", nfe::SituacaoNota::Rejeitada, 539, "Duplicidade de NF-e");
  const auto pendente = Nota("00000013", "8", nfe::SituacaoNota::Enviada, 0, "");

  const auto documentos = DocumentosNFe();
  ASSERT_EQ(documentos.size(), 3u);
  // Newest first: the pending note of company 8.
  EXPECT_EQ(documentos[0].tipo, "NFC-e");
  EXPECT_EQ(documentos[0].numero, "13 série 1");
  EXPECT_TRUE(documentos[0].alerta);
  EXPECT_EQ(documentos[0].pasta, "nfe-pendentes");
  EXPECT_EQ(documentos[0].arquivo, pendente.chave + ".xml");
  EXPECT_EQ(documentos[1].desfecho, std::string(nfe::NomeSituacao(nfe::SituacaoNota::Rejeitada)) +
                                        " (539 Duplicidade de NF-e)");
  EXPECT_TRUE(documentos[1].alerta);
  EXPECT_EQ(documentos[1].pasta, "nfe-notas");
  EXPECT_FALSE(documentos[2].alerta);
  for (const auto& d : documentos) {
    SCOPED_TRACE(d.numero);
    EXPECT_NE(d.valor, "—");  // vNF of the fixture note
    EXPECT_FALSE(CaminhoDocumento(d.pasta, d.arquivo).empty()) << "the link serves the record";
  }

  const auto sefaz = EstadoSefaz();
  ASSERT_EQ(sefaz.size(), 2u);
  EXPECT_EQ(sefaz[0].nome, "SEFAZ NFC-e empresa 7 (PR)");
  EXPECT_EQ(sefaz[0].estado, "respondeu 539");
  EXPECT_EQ(sefaz[0].detalhe, rejeitada.xMotivo);
  EXPECT_TRUE(sefaz[0].alerta);
  EXPECT_EQ(sefaz[1].nome, "SEFAZ NFC-e empresa 8 (PR)");
  EXPECT_EQ(sefaz[1].estado, "sem resposta à última nota");
  EXPECT_TRUE(sefaz[1].alerta);
}

TEST_F(FontesPainelTest, CfeMarkersShowIssuedReportedAndUncertainRecords) {
  const std::string pasta = DiretorioIntegracao(TTipoArquivo::taCFE);
  TGerarCFE emitido;
  emitido.FId = 5;
  emitido.FChaveCFE = "35260111111111111111590000000000010000000010";
  emitido.FCupom = 10;
  emitido.FSerie = 900001;
  emitido.FQrCode = emitido.FChaveCFE + "|20260101120000|1234.50||assinatura";
  Gravar("CFE/INTEGRA/CFE_5.json", ParaTextoJson(emitido));
  Gravar("CFE/INTEGRA/CFE_5.reportado", emitido.FChaveCFE + "\n");
  TGerarCFE incerto;
  incerto.FId = 6;
  incerto.FNumeroSessao = 123456;
  Gravar("CFE/INTEGRA/CFE_6.json", ParaTextoJson(incerto));
  Gravar("CFE/INTEGRA/CFE_7.json", "{ não é json");

  auto documentos = DocumentosCFe();
  ASSERT_EQ(documentos.size(), 3u);
  std::sort(documentos.begin(), documentos.end(), [](const auto& a, const auto& b) { return a.arquivo < b.arquivo; });
  EXPECT_EQ(documentos[0].numero, "10 (SAT 900001)");
  EXPECT_EQ(documentos[0].valor, "1.234,50");
  EXPECT_EQ(documentos[0].desfecho, "emitido");
  EXPECT_FALSE(documentos[0].alerta);
  EXPECT_EQ(documentos[1].desfecho, "enviado ao SAT sem resposta (sessão 123456)");
  EXPECT_TRUE(documentos[1].alerta);
  EXPECT_EQ(documentos[2].desfecho, "arquivo ilegível");
  EXPECT_TRUE(documentos[2].alerta);
  EXPECT_EQ(documentos[0].pasta, "cfe");
}

TEST_F(FontesPainelTest, CardsShowWhatTheTefControllerSawNewestFirst) {
  AnotarCartao({100, "Venda", "cupom 000042", "123", "REDECARD", Dinheiro::DeCentavos(1050), "aprovada", Alerta::Nao});
  AnotarCartao({200, "Venda", "venda 902", "", "", Dinheiro::DeCentavos(50000), "recusada: TRANSACAO NEGADA", Alerta::Sim});
  const auto documentos = DocumentosCartao();
  ASSERT_EQ(documentos.size(), 2u);
  EXPECT_EQ(documentos[0].desfecho, "recusada: TRANSACAO NEGADA");
  EXPECT_EQ(documentos[0].valor, "500,00");
  EXPECT_EQ(documentos[0].numero, "venda 902");
  EXPECT_TRUE(documentos[0].alerta);
  EXPECT_EQ(documentos[1].numero, "cupom 000042, NSU 123 REDECARD");
  EXPECT_EQ(documentos[1].valor, "10,50");
  EXPECT_TRUE(documentos[1].arquivo.empty());
}

TEST_F(FontesPainelTest, EachReportPrinterIsOneLineJoinedWithItsLastJob) {
  const std::string ini = CaminhoIni();
  GravarIni("RELATORIOS", "NFCE", "Laser", ini);
  GravarIni("RELATORIOS", "DANFE", "Laser", ini);
  GravarIni("RELATORIOS", "ETIQUETA", "Termica", ini);
  GravarIni("RELATORIOS", "VAZIO", "", ini);
  AnotarContato("Impressora Laser (CUPS)", "respondeu", "último relatório NFCE");

  const DadosPainel dados = ColetarPainel();
  std::vector<const LinhaEstado*> impressoras;
  for (const auto& linha : dados.dispositivos)
    if (linha.nome.rfind("Impressora ", 0) == 0 && linha.nome.find("(CUPS)") != std::string::npos)
      impressoras.push_back(&linha);
  ASSERT_EQ(impressoras.size(), 2u);
  EXPECT_EQ(impressoras[0]->nome, "Impressora Laser (CUPS)");
  EXPECT_EQ(impressoras[0]->estado, "respondeu");
  EXPECT_EQ(impressoras[0]->detalhe, "relatórios NFCE, DANFE; último relatório NFCE");
  EXPECT_FALSE(impressoras[0]->vistoEm.empty());
  EXPECT_EQ(impressoras[1]->nome, "Impressora Termica (CUPS)");
  EXPECT_EQ(impressoras[1]->estado, "configurada");
  EXPECT_TRUE(impressoras[1]->vistoEm.empty());
}

}  // namespace
}  // namespace zandrino::teste
