// /arquivo/imprimir and /arquivo/verificaimprimirautomatico on the real
// service, printing through a private cupsd whose printers write to files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host/http/codificacao_url.h"
#include "host/integration/texto.h"
#include "platform/printing/impressoras.h"
#include "servico_teste.h"
#include "support/ci/ambiente_ci.h"
#include "support/cups/cups_temporario.h"

namespace zandrino::teste {
namespace {

namespace fs = std::filesystem;

// A small, whole PDF; `marca` makes each one different. The binary comment
// line makes its Base64 hold "+" and "/".
std::string Pdf(const std::string& marca) {
  return "%PDF-1.4\n%\xE2\xE3\xCF\xD3\xFB\xFF\xFE\n"
         "1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
         "2 0 obj << /Type /Pages /Kids [] /Count 0 >> endobj\n"
         "% " + marca + "\n"
         "trailer << /Root 1 0 R >>\n%%EOF\n";
}

// Base64 broken into MIME lines of 76 characters.
std::string Mime(const std::string& bytes) {
  const std::string b64 = Base64(bytes);
  std::string saida;
  for (size_t i = 0; i < b64.size(); i += 76) saida += b64.substr(i, 76) + "\r\n";
  return saida;
}

class ArquivoTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    try {
      cups_ = new CupsTemporario();
    } catch (const std::exception& e) {
      motivo_ = e.what();
      return;
    }
    cups_->AdicionarImpressora("Padrao");
    cups_->AdicionarImpressora("Relatorios");
    DefinirImpressoraPadrao("Padrao");
    servico_ = new ServicoTeste();
    servico_->IniciarSimulador();
    servico_->GravarIni("RELATORIOS", "VENDAS", "Relatorios");
    servico_->GravarIni("RELATORIOS", "NFCE", "Relatorios");
    servico_->GravarIni("RELATORIOS", "SUMIDA", "NaoInstalada");
    ASSERT_TRUE(servico_->IniciarServico()) << servico_->SaidaServico();
  }
  static void TearDownTestSuite() {
    delete servico_;
    servico_ = nullptr;
    delete cups_;
    cups_ = nullptr;
  }
  void SetUp() override {
    if (!cups_) {
      FAIL() << ProgramaAusente("cupsd", motivo_);
    }
    ASSERT_NE(servico_, nullptr);
    servico_->GravarIni("ADOBE_READER", "path", "");
    servico_->GravarIni("ADOBE_READER", "parangole", "");
    servico_->GravarIni("ADOBE_READER", "adobe_killer", "");
    std::error_code erro;
    fs::remove_all(PastaPdf(), erro);
    trabalhosAntes_ = cups_->Trabalhos().size();
  }

  static std::string PastaPdf() { return servico_->Pasta() + "/PDF"; }
  static std::vector<std::string> Copias() {
    std::vector<std::string> copias;
    std::error_code erro;
    for (const auto& e : fs::directory_iterator(PastaPdf(), erro)) copias.push_back(e.path().string());
    return copias;
  }
  static httplib::Result Imprimir(const std::string& consulta, const std::string& corpo) {
    auto cliente = servico_->Cliente();
    cliente.set_read_timeout(90, 0);
    return cliente.Post(("/arquivo/imprimir" + consulta).c_str(), corpo, "text/plain");
  }
  // Jobs the server saw since the test began.
  std::vector<CupsTemporario::Trabalho> NovosTrabalhos() const {
    auto todos = cups_->Trabalhos();
    std::sort(todos.begin(), todos.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    return {todos.begin() + static_cast<long>(std::min(trabalhosAntes_, todos.size())), todos.end()};
  }

  static CupsTemporario* cups_;
  static ServicoTeste* servico_;
  static std::string motivo_;
  size_t trabalhosAntes_ = 0;
};
CupsTemporario* ArquivoTest::cups_ = nullptr;
ServicoTeste* ArquivoTest::servico_ = nullptr;
std::string ArquivoTest::motivo_;

TEST_F(ArquivoTest, PrintedReportGoesToItsPrinterAsAJobAndLeavesTheDefaultAlone) {
  const std::string pdf = Pdf("vendas do dia");
  ASSERT_NE(Base64(pdf).find('+'), std::string::npos);
  auto r = Imprimir("?RELATORIO=VENDAS", CodificaURL(Base64(pdf)));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(r->body, "true");
  const auto trabalhos = NovosTrabalhos();
  ASSERT_EQ(trabalhos.size(), 1u);
  EXPECT_EQ(trabalhos[0].impressora, "Relatorios");
  EXPECT_EQ(cups_->DocumentoTrabalho(trabalhos[0].id), pdf);
  EXPECT_TRUE(cups_->AguardarTrabalho(trabalhos[0].id).concluido) << cups_->LogServidor();
  EXPECT_EQ(LerTexto(cups_->ArquivoSaida("Relatorios")).empty(), false);
  EXPECT_EQ(ImpressoraPadrao(), "Padrao");
  EXPECT_TRUE(Copias().empty()) << "the temporary copy is deleted";
}

// The switches decide the answer; no copy outlives its request, since CUPS
// holds its own once the job is accepted (and without a printer none is made).
TEST_F(ArquivoTest, SwitchesDecideTheAnswerAndNoCopyStays) {
  struct Caso {
    const char* nome;
    const char* relatorio;
    const char* parangole;
    const char* adobeKiller;
    const char* resposta;
    bool imprime;
  };
  const Caso casos[] = {
      {"report without a printer", "SEMIMPRESSORA", "", "", "", false},
      {"printer check on", "VENDAS", "ALOK", "", "", true},
      {"printer check with another value", "VENDAS", "alok", "", "true", true},
      {"keep reader, report NFCE", "NFCE", "", "S", "true", true},
      {"keep reader, report nfce in another case", "nfce", "", "S", "true", true},
      {"keep reader, another report", "VENDAS", "", "S", "true", true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    SetUp();
    servico_->GravarIni("ADOBE_READER", "parangole", c.parangole);
    servico_->GravarIni("ADOBE_READER", "adobe_killer", c.adobeKiller);
    const std::string pdf = Pdf(c.nome);
    auto r = Imprimir(std::string("?RELATORIO=") + c.relatorio, Mime(pdf));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->body, c.resposta);
    const auto trabalhos = NovosTrabalhos();
    ASSERT_EQ(trabalhos.size(), c.imprime ? 1u : 0u);
    if (c.imprime) {
      EXPECT_EQ(cups_->DocumentoTrabalho(trabalhos[0].id), pdf);
      EXPECT_EQ(trabalhos[0].titulo.rfind(std::string("ArquivoPDF") + c.relatorio, 0), 0u) << trabalhos[0].titulo;
      EXPECT_TRUE(cups_->AguardarTrabalho(trabalhos[0].id).concluido) << cups_->LogServidor();
    }
    EXPECT_TRUE(Copias().empty());
  }
}

// Copies a killed run left behind are bounded in number and bytes, the
// oldest removed first; other files of the folder are not touched.
TEST_F(ArquivoTest, LeftoverCopiesAreBoundedOldestFirst) {
  fs::create_directories(PastaPdf());
  const auto agora = fs::file_time_type::clock::now();
  for (int i = 0; i < 20; ++i) {
    const std::string caminho = PastaPdf() + "/ArquivoPDFVENDAS_1_" + std::to_string(i) + ".pdf";
    std::ofstream(caminho) << "copia " << i;
    fs::last_write_time(caminho, agora - std::chrono::minutes(60 - i));
  }
  { std::ofstream(PastaPdf() + "/anotacao.txt") << "da loja"; }
  auto r = Imprimir("?RELATORIO=VENDAS", Base64(Pdf("limite")));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->body, "true");
  // Room for the request's own copy within 16: the five oldest went.
  auto copias = Copias();
  std::sort(copias.begin(), copias.end());
  EXPECT_EQ(copias.size(), 16u);  // 15 leftovers and the note
  for (int i = 0; i < 20; ++i)
    EXPECT_EQ(fs::exists(PastaPdf() + "/ArquivoPDFVENDAS_1_" + std::to_string(i) + ".pdf"), i >= 5) << i;
  EXPECT_TRUE(fs::exists(PastaPdf() + "/anotacao.txt"));

  // A large leftover newer than all: the bytes bound removes every leftover.
  const std::string grande = PastaPdf() + "/ArquivoPDFVENDAS_1_99.pdf";
  { std::ofstream(grande) << "x"; }
  fs::resize_file(grande, 40u * 1024 * 1024);
  r = Imprimir("?RELATORIO=VENDAS", Base64(Pdf("limite 2")));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->body, "true");
  EXPECT_EQ(Copias(), std::vector<std::string>{PastaPdf() + "/anotacao.txt"});
}

TEST_F(ArquivoTest, RefusedRequestsPrintNothing) {
  const std::string pdf = Pdf("x");
  std::string cortado = pdf.substr(0, pdf.size() / 2);
  struct Caso {
    const char* nome;
    std::string consulta;
    std::string corpo;
    const char* resposta;
  };
  const Caso casos[] = {
      {"no RELATORIO", "", Base64(pdf), "Parametros em branco ou não informados: RELATORIO"},
      {"empty RELATORIO", "?RELATORIO=", Base64(pdf), "Parametros em branco ou não informados: RELATORIO"},
      {"body not Base64", "?RELATORIO=VENDAS", "isto não é base64!", "false"},
      {"Base64 with a broken escape", "?RELATORIO=VENDAS", "JVBER%2", "false"},
      {"empty body", "?RELATORIO=VENDAS", "", "false"},
      {"Base64 of a text, not a PDF", "?RELATORIO=VENDAS", Base64("relatório em texto\n%%EOF"), "false"},
      {"PDF cut in the middle", "?RELATORIO=VENDAS", Base64(cortado), "false"},
      {"printer CUPS does not know: the failed job's copy goes too", "?RELATORIO=SUMIDA", Base64(pdf), "false"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    SetUp();
    auto r = Imprimir(c.consulta, c.corpo);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 400);
    EXPECT_EQ(r->body, c.resposta);
    EXPECT_TRUE(NovosTrabalhos().empty());
    EXPECT_TRUE(Copias().empty());
  }
  // A failure after the parameter check is logged with the request and its reason.
  EXPECT_TRUE(Aguardar([&] {
    return servico_->ChamadasSimulador("/v1/input").find("não é um documento PDF") != std::string::npos;
  }));
}

TEST_F(ArquivoTest, SimultaneousReportsKeepTheirOwnCopies) {
  std::vector<std::string> pdfs;
  for (int i = 0; i < 4; ++i) pdfs.push_back(Pdf("relatório " + std::to_string(i)));
  std::vector<std::future<httplib::Result>> pedidos;
  for (const auto& pdf : pdfs)
    pedidos.push_back(std::async(std::launch::async, [&pdf] { return Imprimir("?RELATORIO=VENDAS", Mime(pdf)); }));
  for (auto& p : pedidos) {
    auto r = p.get();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
  }
  // Each job printed its own request's PDF, and no copy outlived its request.
  std::multiset<std::string> impressos;
  for (const auto& t : NovosTrabalhos()) impressos.insert(cups_->DocumentoTrabalho(t.id));
  const std::multiset<std::string> esperado(pdfs.begin(), pdfs.end());
  EXPECT_EQ(impressos, esperado);
  EXPECT_TRUE(Copias().empty());
}

TEST_F(ArquivoTest, ReaderProgramWhenSetIsStartedWithArguments) {
  const std::string argumentos = servico_->Pasta() + "/leitor.args";
  const std::string lido = servico_->Pasta() + "/leitor.pdf";
  const std::string leitor = servico_->Pasta() + "/leitor pdf.sh";
  {
    std::ofstream f(leitor);
    f << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << argumentos << "'\ncp \"$2\" '" << lido << "'\n";
  }
  fs::permissions(leitor, fs::perms::owner_all);
  servico_->GravarIni("ADOBE_READER", "path", leitor);
  const std::string pdf = Pdf("leitor");
  auto r = Imprimir("?RELATORIO=VENDAS", Base64(pdf));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(r->body, "true");
  const std::string args = LerTexto(argumentos);
  ASSERT_EQ(args.rfind("/t\n" + PastaPdf() + "/ArquivoPDFVENDAS", 0), 0u) << args;
  EXPECT_EQ(args.substr(args.size() - std::string("\nRelatorios\n").size()), "\nRelatorios\n");
  EXPECT_EQ(LerTexto(lido), pdf);
  EXPECT_TRUE(NovosTrabalhos().empty());
  EXPECT_TRUE(Copias().empty());

  // A Windows path from an older settings file names nothing here: CUPS prints.
  servico_->GravarIni("ADOBE_READER", "path", "C:\\Program Files\\Adobe\\Reader\\AcroRd32.exe");
  r = Imprimir("?RELATORIO=VENDAS", Base64(pdf));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->body, "true");
  EXPECT_EQ(NovosTrabalhos().size(), 1u);
}

TEST_F(ArquivoTest, VerificaImprimirAutomaticoTellsWhetherTheReportHasAPrinter) {
  struct Caso {
    const char* consulta;
    int status;
    const char* resposta;
  };
  const Caso casos[] = {
      {"?RELATORIO=VENDAS", 200, "true"},
      {"?relatorio=VENDAS", 200, "true"},
      {"?RELATORIO=OUTRO", 400, "false"},
      {"", 400, "Parametros em branco ou não informados: RELATORIO"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.consulta);
    auto r = servico_->Cliente().Get((std::string("/arquivo/verificaimprimirautomatico") + c.consulta).c_str());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, c.status);
    EXPECT_EQ(r->body, c.resposta);
  }
}

}  // namespace
}  // namespace zandrino::teste
