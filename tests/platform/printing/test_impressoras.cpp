/*
 * Prints through a temporary CUPS server and compares the bytes that come out with the bytes that
 * went in. Each test first adds the printers it needs, then calls the printing functions, and uses
 * the returned job id to wait for that job's output. The default printer is state kept between
 * calls, so the tests check it before and after changing it. Failures must arrive as EZandrino
 * with a message that names the cause.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/base/erro.h"
#include "platform/printing/impressoras.h"
#include "support/cups/cups_temporario.h"

namespace zandrino {
namespace {

using teste::CupsTemporario;

class Impressoras : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so printers, jobs and the default set in one
  // test do not reach the next.
  CupsTemporario cups;
};

TEST_F(Impressoras, TextoBrutoChegaAImpressoraSemAlteracao) {
  cups.AdicionarImpressora("Recibos");
  // ESC w is the receipt printers' cut; accents travel as the caller's bytes.
  const std::string texto = "CUPOM TEF\r\nVALOR: 12,50\r\nAÇÚCAR\r\n\x1bw\r\n";
  int id = ImprimirTexto("Recibos", texto, "Comprovante TEF");
  EXPECT_GT(id, 0);
  // Waits for this job before reading; printing returns an id, and the output may not be there yet
  // at that moment.
  EXPECT_EQ(cups.AguardarSaida("Recibos", id), texto);
  auto trabalhos = cups.Trabalhos("Recibos");
  ASSERT_EQ(trabalhos.size(), 1u);
  EXPECT_EQ(trabalhos[0].titulo, "Comprovante TEF");
}

TEST_F(Impressoras, ArquivoSemNomeVaiParaAPadraoDefinida) {
  cups.AdicionarImpressora("Laser");
  cups.AdicionarImpressora("Relatorios");
  EXPECT_EQ(ListarImpressoras(), (std::vector<std::string>{"Laser", "Relatorios"}));

  DefinirImpressoraPadrao("Relatorios");
  EXPECT_EQ(ImpressoraPadrao(), "Relatorios");

  std::string pdf = cups.Pasta() + "/relatório.pdf";
  const std::string conteudo = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj <<>> endobj\ntrailer <<>>\n%%EOF\n";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before it is printed.
  std::ofstream(pdf, std::ios::binary) << conteudo;
  int id = ImprimirArquivo("", pdf, "Relatório de vendas");
  EXPECT_EQ(cups.AguardarSaida("Relatorios", id), conteudo);
  // Laser was added first but is not the default, so an output file there would mean that the
  // empty name had picked the wrong printer.
  EXPECT_FALSE(std::filesystem::exists(cups.ArquivoSaida("Laser")));

  DefinirImpressoraPadrao("Laser");
  EXPECT_EQ(ImpressoraPadrao(), "Laser");
}

TEST_F(Impressoras, ErrosTrazemOMotivo) {
  // No default exists yet, and adding a printer below must not create one: the case without a name
  // depends on that.
  EXPECT_EQ(ImpressoraPadrao(), "");
  cups.AdicionarImpressora("Recibos");
  std::string arquivo = cups.Pasta() + "/a.txt";
  std::ofstream(arquivo) << "x";

  struct Caso {
    const char* nome;
    std::function<void()> acao;
    const char* trecho;
  };
  const Caso casos[] = {
      {"padrão inexistente", [] { DefinirImpressoraPadrao("NaoExiste"); }, "NaoExiste"},
      {"padrão com outra caixa", [] { DefinirImpressoraPadrao("recibos"); }, "recibos"},
      {"sem padrão e sem nome", [&] { ImprimirArquivo("", arquivo, "t"); }, "padrão"},
      {"arquivo inexistente", [&] { ImprimirArquivo("Recibos", arquivo + ".nao", "t"); }, "a.txt.nao"},
      {"impressora inexistente", [&] { ImprimirArquivo("Fantasma", arquivo, "t"); }, "não encontrada: Fantasma"},
      {"texto em impressora inexistente", [] { ImprimirTexto("Fantasma", "x", "t"); }, "não encontrada: Fantasma"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    // Caught by hand instead of with EXPECT_THROW, because the message is checked as well.
    // ADD_FAILURE does not throw, so the remaining cases still run.
    try {
      caso.acao();
      ADD_FAILURE() << "deveria ter falhado";
    } catch (const EZandrino& e) {
      EXPECT_NE(std::string(e.what()).find(caso.trecho), std::string::npos) << e.what();
    }
  }
  // The rejected attempts to set a default must leave it unset, including "recibos", which differs
  // from the real printer only in case.
  EXPECT_EQ(ImpressoraPadrao(), "");
}

}  // namespace
}  // namespace zandrino
