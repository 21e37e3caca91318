// The status page's collection and HTML without the service: what each
// source and each noted contact becomes, which files a link may reach, and
// that nothing from a device or a file name reaches the page unescaped.
#include "host/status/painel_estado.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "host/integration/funcao_class.h"
#include "host/ultimo_contato/ultimo_contato.h"
#include "pasta_programa.h"

namespace zandrino::teste {
namespace {
namespace fs = std::filesystem;

class PainelEstadoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EsquecerContatos();
    DefinirFontesPainel({});
  }
  void TearDown() override {
    EsquecerContatos();
    DefinirFontesPainel({});
  }
  PastaPrograma programa_;
};

const LinhaEstado* Linha(const DadosPainel& dados, const std::string& nome) {
  for (const auto& linha : dados.dispositivos)
    if (linha.nome == nome) return &linha;
  return nullptr;
}

TEST_F(PainelEstadoTest, NotedContactsJoinTheirDeviceAndOthersGetALineOfTheirOwn) {
  programa_.Gravar("CFE7.ini", "[CFE]\nModelo=1\n");
  programa_.Gravar("CFE.ini", "[CFE]\nModelo=1\n");
  programa_.Gravar("CFE7.ini.bak", "");
  AnotarContato("ECF", "respondeu", "COO 000042, cupom aberto (venda 7)");
  AnotarContato("Impressora Relatorios (CUPS)", "falhou: impressora parada", "último relatório NFCE", Alerta::Sim);
  // A later contact without detail keeps the one noted before.
  AnotarContato("ECF", "respondeu");
  const DadosPainel dados = ColetarPainel();

  const LinhaEstado* ecf = Linha(dados, "Impressora fiscal (ECF)");
  ASSERT_NE(ecf, nullptr);
  EXPECT_EQ(ecf->estado, "respondeu");
  EXPECT_NE(ecf->detalhe.find("COO 000042, cupom aberto (venda 7)"), std::string::npos) << ecf->detalhe;
  EXPECT_FALSE(ecf->vistoEm.empty());
  EXPECT_FALSE(ecf->alerta);
  const LinhaEstado* impressora = Linha(dados, "Impressora Relatorios (CUPS)");
  ASSERT_NE(impressora, nullptr);
  EXPECT_TRUE(impressora->alerta);
  EXPECT_EQ(impressora->detalhe, "último relatório NFCE");
  // Set up in the CF-e settings files, never noted yet.
  const LinhaEstado* sat = Linha(dados, "SAT/MFE (CF-e)");
  ASSERT_NE(sat, nullptr);
  EXPECT_EQ(sat->estado, "configurado");
  EXPECT_EQ(sat->detalhe, "configurado em CFE.ini, CFE7.ini");
  EXPECT_TRUE(sat->vistoEm.empty());
  // Never noted: no time, and the settings say it is not configured.
  const LinhaEstado* balanca = Linha(dados, "Balança");
  ASSERT_NE(balanca, nullptr);
  EXPECT_EQ(balanca->estado, "não configurado");
  EXPECT_TRUE(balanca->vistoEm.empty());
}

TEST_F(PainelEstadoTest, DocumentsOfEveryKindAreMergedNewestFirstUpToFiftyAndAFailingSourceShowsInRed) {
  // A sale file with the coupon's total, read back as the page shows money.
  programa_.Gravar("ECF/INTEGRA/VENDA_01012026120000.json",
                   R"({"codVenda":7,"nrCupom":"000042","erroCupom":false,"mensagemErro":"","totalCupom":1234.5})");
  const std::string venda = DiretorioIntegracao(TTipoArquivo::taECF) + "VENDA_01012026120000.json";
  const auto antigo = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
  fs::last_write_time(venda, antigo);
  FontesPainel fontes;
  fontes.documentos.push_back([] {
    std::vector<DocumentoRecente> muitos;
    for (int i = 0; i < 60; ++i) {
      DocumentoRecente d;
      d.momento = std::time(nullptr) - 1000 + i;
      d.tipo = "NFC-e";
      d.numero = std::to_string(i);
      muitos.push_back(d);
    }
    return muitos;
  });
  fontes.documentos.push_back([]() -> std::vector<DocumentoRecente> { throw std::runtime_error("pasta ilegível"); });
  fontes.dispositivos.push_back([]() -> std::vector<LinhaEstado> { throw std::runtime_error("diário ilegível"); });
  DefinirFontesPainel(std::move(fontes));

  const DadosPainel dados = ColetarPainel();
  ASSERT_EQ(dados.documentos.size(), 50u);
  for (size_t i = 1; i < dados.documentos.size(); ++i)
    EXPECT_GE(dados.documentos[i - 1].momento, dados.documentos[i].momento) << i;
  // The failing source is the newest line, in red, saying why.
  EXPECT_TRUE(dados.documentos[0].alerta);
  EXPECT_EQ(dados.documentos[0].desfecho, "documentos ilegíveis: pasta ilegível");
  EXPECT_EQ(dados.documentos[1].numero, "59");
  const LinhaEstado* falha = Linha(dados, "(estado ilegível)");
  ASSERT_NE(falha, nullptr);
  EXPECT_TRUE(falha->alerta);
  EXPECT_EQ(falha->detalhe, "diário ilegível");

  // With fewer newer documents the old coupon shows, with its total.
  DefinirFontesPainel({});
  const DadosPainel soCupom = ColetarPainel();
  ASSERT_EQ(soCupom.documentos.size(), 1u);
  EXPECT_EQ(soCupom.documentos[0].numero, "000042");
  EXPECT_EQ(soCupom.documentos[0].valor, "1.234,50");
  EXPECT_EQ(soCupom.documentos[0].desfecho, "emitido");
  EXPECT_EQ(soCupom.documentos[0].pasta, "cupom");
}

TEST_F(PainelEstadoTest, ADocumentLinkReachesOnlyPlainFilesDirectlyInsideAKnownFolder) {
  programa_.Gravar("ECF/INTEGRA/VENDA_1.json", "{}");
  programa_.Gravar("ECF/INTEGRA/sub/VENDA_2.json", "{}");
  programa_.Gravar("extra/nota.xml", "<a/>");
  programa_.Gravar("zandrino.ini", "[x]\n");
  ASSERT_EQ(::symlink((programa_.Caminho() + "zandrino.ini").c_str(),
                      (DiretorioIntegracao(TTipoArquivo::taECF) + "VENDA_link.json").c_str()),
            0);
  FontesPainel fontes;
  fontes.pastas = {{"extra", [this] { return programa_.Caminho() + "extra"; }}};
  DefinirFontesPainel(std::move(fontes));

  struct Caso {
    const char* nome;
    const char* pasta;
    const char* arquivo;
    bool servido;
  };
  const Caso casos[] = {
      {"sale file, default folder", "", "VENDA_1.json", true},
      {"sale file, named folder", "cupom", "VENDA_1.json", true},
      {"registered folder", "extra", "nota.xml", true},
      {"file of another folder", "extra", "VENDA_1.json", false},
      {"unknown folder key", "certificados", "VENDA_1.json", false},
      {"parent folder", "cupom", "../zandrino.ini", false},
      {"sub-folder", "cupom", "sub/VENDA_2.json", false},
      {"a folder itself", "cupom", "sub", false},
      {"link to a file outside", "cupom", "VENDA_link.json", false},
      {"hidden name", "cupom", ".VENDA_1.json", false},
      {"absolute path", "cupom", "/etc/passwd", false},
      {"empty name", "cupom", "", false},
      {"missing file", "cupom", "VENDA_9.json", false},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    const std::string caminho = CaminhoDocumento(caso.pasta, caso.arquivo);
    EXPECT_EQ(!caminho.empty(), caso.servido) << caminho;
    if (caso.servido) EXPECT_EQ(fs::path(caminho).filename(), fs::path(caso.arquivo).filename());
  }
}

TEST_F(PainelEstadoTest, ThePageEscapesWhatDevicesAndFilesSayAndMarksWhatIsWrongInRed) {
  DadosPainel dados;
  dados.versao = "9.9";
  dados.dispositivos = {{"Balança", "não configurado", "", false, ""},
                        {"SEFAZ <NFC-e>", "respondeu 999", "<script>alert(1)</script>", true, "01/01/2026 10:00:00"}};
  CertificadoPainel vencido;
  vencido.certificado = "CN=LOJA & FILHOS";
  vencido.arquivo = "loja.pfx";
  vencido.validade = "01/02/2024";
  vencido.dias = -10;
  vencido.problema = "vencido";
  vencido.alerta = true;
  dados.certificados = {vencido};
  DocumentoRecente nota;
  nota.tipo = "NF-e";
  nota.pasta = "nfe-notas";
  nota.arquivo = "35260112345678000199550010000000011000000019.xml";
  nota.desfecho = "rejeitada (539 Duplicidade)";
  nota.alerta = true;
  dados.documentos = {nota};

  const std::string h = PaginaPainel(dados, 30);
  EXPECT_NE(h.find("<span class=\"alerta\">não está escutando</span>"), std::string::npos);
  EXPECT_NE(h.find("<td class=\"neutro\">não configurado</td>"), std::string::npos);
  EXPECT_NE(h.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
  EXPECT_EQ(h.find("<script>"), std::string::npos);
  EXPECT_NE(h.find("SEFAZ &lt;NFC-e&gt;</td><td class=\"alerta\">respondeu 999"), std::string::npos) << h;
  EXPECT_NE(h.find("<tr class=\"alerta\"><td>—</td><td>CN=LOJA &amp; FILHOS</td><td>loja.pfx</td><td>01/02/2024</td>"),
            std::string::npos)
      << h;
  EXPECT_NE(h.find("<a href=\"/painel/documento?PASTA=nfe-notas&amp;ARQUIVO=" + nota.arquivo + "\">"),
            std::string::npos)
      << h;
  EXPECT_NE(h.find("<td class=\"alerta\">rejeitada (539 Duplicidade)</td>"), std::string::npos) << h;
  EXPECT_NE(h.find("content=\"30\""), std::string::npos);
  EXPECT_NE(h.find("Nenhum erro desde o início."), std::string::npos);

  // An error's first line at a glance, its stack folded away.
  dados.erros = {{"01/01/2026 10:00:00", "Cupom <7> recusado\n  /bin/zandrino(+0x1) [0x2]\nUrl: /cupom"}};
  const std::string comErro = PaginaPainel(dados);
  EXPECT_NE(comErro.find("<span class=\"alerta\">Cupom &lt;7&gt; recusado</span><details><summary>detalhes</summary>"
                         "<pre>  /bin/zandrino(+0x1) [0x2]\nUrl: /cupom</pre></details>"),
            std::string::npos)
      << comErro;
}

}  // namespace
}  // namespace zandrino::teste
