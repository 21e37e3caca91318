#include <gtest/gtest.h>

#include <ctime>
#include <regex>
#include <set>
#include <thread>

#include "host/integration/arquivos.h"
#include "host/integration/funcao_class.h"
#include "host/integration/pendentes.h"
#include "pasta_programa.h"
#include "platform/base/erro.h"

namespace zandrino {
namespace {

namespace fs = std::filesystem;
using teste::PastaPrograma;

struct TDadosTeste {
  int32_t FNumero = 0;
  std::string FTexto;
  ZANDRINO_CAMPOS(TDadosTeste, FNumero, FTexto)
};

std::string Data(const char* formato, std::time_t quando) {
  std::tm local{};
  localtime_r(&quando, &local);
  char texto[32];
  std::strftime(texto, sizeof texto, formato, &local);
  return texto;
}

std::vector<std::string> Nomes(const std::string& pasta) {
  std::vector<std::string> nomes;
  for (const auto& e : fs::directory_iterator(pasta)) nomes.push_back(e.path().filename().string());
  std::sort(nomes.begin(), nomes.end());
  return nomes;
}

TEST(TFuncaoClass, GravaTestaEApagaArquivosDeIntegracao) {
  PastaPrograma programa;
  using Funcoes = TFuncaoClass<TDadosTeste>;
  EXPECT_EQ(Funcoes::DiretorioArquivo(TTipoArquivo::taECF), programa.Caminho() + "ECF/INTEGRA/");
  EXPECT_EQ(Funcoes::DiretorioArquivo(TTipoArquivo::taCFE), programa.Caminho() + "CFE/INTEGRA/");
  EXPECT_TRUE(programa.Existe("CFE/INTEGRA"));

  TDadosTeste dados{12, "ação"};
  Funcoes::SalvaJsonIntegracao(dados, "PENDENTE_12.json", TTipoArquivo::taECF);
  EXPECT_EQ(programa.Ler("ECF/INTEGRA/PENDENTE_12.json"), R"({"numero":12,"texto":"ação"})" "\n");
  dados.FTexto = "outro";
  Funcoes::SalvaJsonIntegracao(dados, "PENDENTE_12.json", TTipoArquivo::taECF);
  EXPECT_EQ(programa.Ler("ECF/INTEGRA/PENDENTE_12.json"), R"({"numero":12,"texto":"outro"})" "\n");
  // Only the file itself: no temporary left beside it.
  EXPECT_EQ(Nomes(programa.Caminho() + "ECF/INTEGRA"), std::vector<std::string>{"PENDENTE_12.json"});

  EXPECT_TRUE(Funcoes::ExisteArquivoIntegracao("PENDENTE_12.json", TTipoArquivo::taECF));
  EXPECT_FALSE(Funcoes::ExisteArquivoIntegracao("PENDENTE_12.json", TTipoArquivo::taCFE));
  Funcoes::DeletaArquivoIntegracao("PENDENTE_12.json", TTipoArquivo::taECF);
  EXPECT_FALSE(Funcoes::ExisteArquivoIntegracao("PENDENTE_12.json", TTipoArquivo::taECF));
  EXPECT_NO_THROW(Funcoes::DeletaArquivoIntegracao("PENDENTE_12.json", TTipoArquivo::taECF));

  std::vector<TDadosTeste> lista;
  Funcoes::AddTArray(lista, {1, "a"});
  Funcoes::AddTArray(lista, {2, "b"});
  ASSERT_EQ(lista.size(), 2u);
  EXPECT_EQ(lista[1].FNumero, 2);
}

TEST(TFuncaoClass, NomesQueSaemDaPastaSaoRecusados) {
  PastaPrograma programa;
  programa.Gravar("ECF/alvo.json", "intacto");
  using Funcoes = TFuncaoClass<TDadosTeste>;
  for (const std::string& nome : std::vector<std::string>{"../alvo.json", "sub/x.json", "..", "", std::string("a\0b", 3)}) {
    SCOPED_TRACE(nome);
    EXPECT_THROW(Funcoes::SalvaJsonIntegracao({}, nome, TTipoArquivo::taECF), EZandrino);
    EXPECT_FALSE(Funcoes::ExisteArquivoIntegracao(nome, TTipoArquivo::taECF));
    EXPECT_THROW(Funcoes::DeletaArquivoIntegracao(nome, TTipoArquivo::taECF), EZandrino);
  }
  EXPECT_EQ(programa.Ler("ECF/alvo.json"), "intacto");
}

TEST(SalvarJsonVenda, NumeraAsCopiasDoDiaAte100) {
  PastaPrograma programa;
  std::string dia = "VENDA/" + Data("%d%m%Y", std::time(nullptr)) + "/";
  // Around midnight the day folder changes between the writes; run again then.
  EXPECT_EQ(SalvarJsonVenda(R"({"v":1})", "V123"), programa.Caminho() + dia + "V123_1.json");
  EXPECT_EQ(SalvarJsonVenda(R"({"v":2})", "V123"), programa.Caminho() + dia + "V123_2.json");
  EXPECT_EQ(programa.Ler(dia + "V123_1.json"), "{\"v\":1}\n");
  EXPECT_EQ(programa.Ler(dia + "V123_2.json"), "{\"v\":2}\n");

  for (int i = 3; i <= 100; ++i) programa.Gravar(dia + "V123_" + std::to_string(i) + ".json", "antigo");
  EXPECT_EQ(SalvarJsonVenda("ultimo", "V123"), programa.Caminho() + dia + "V123_100.json");
  EXPECT_EQ(programa.Ler(dia + "V123_100.json"), "ultimo\n");
  EXPECT_EQ(programa.Ler(dia + "V123_99.json"), "antigo");
  EXPECT_FALSE(programa.Existe(dia + "V123_101.json"));

  EXPECT_THROW(SalvarJsonVenda("{}", "../../fora"), EZandrino);
  EXPECT_THROW(SalvarJsonVenda("{}", "a/b"), EZandrino);
}

TEST(SalvarJsonVenda, CopiasSimultaneasNaoSeSobrescrevem) {
  PastaPrograma programa;
  constexpr int kThreads = 6, kPorThread = 5;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < kPorThread; ++i) SalvarJsonVenda(std::to_string(t) + "-" + std::to_string(i), "V9");
    });
  for (auto& t : threads) t.join();

  std::string dia = programa.Caminho() + "VENDA/" + Data("%d%m%Y", std::time(nullptr));
  std::set<std::string> conteudos;
  for (const auto& nome : Nomes(dia)) conteudos.insert(programa.Ler(dia.substr(programa.Caminho().size()) + "/" + nome));
  EXPECT_EQ(Nomes(dia).size(), size_t{kThreads * kPorThread});
  EXPECT_EQ(conteudos.size(), size_t{kThreads * kPorThread});
}

TEST(Pendentes, ExcluiPendenteApagaSoOMesmoNumeroInclusiveEmSubpastas) {
  PastaPrograma programa;
  for (const char* arquivo : {"ECF/INTEGRA/PENDENTE_12.json", "ECF/INTEGRA/2024/PENDENTE_12.json",
                              "ECF/INTEGRA/PENDENTE_120.json", "ECF/INTEGRA/PENDENTE_1.json",
                              "ECF/INTEGRA/CANCELADA_01012024101010.json"})
    programa.Gravar(arquivo, "{}");
  ExcluiPendente(12);
  EXPECT_FALSE(programa.Existe("ECF/INTEGRA/PENDENTE_12.json"));
  EXPECT_FALSE(programa.Existe("ECF/INTEGRA/2024/PENDENTE_12.json"));
  EXPECT_TRUE(programa.Existe("ECF/INTEGRA/PENDENTE_120.json"));
  EXPECT_TRUE(programa.Existe("ECF/INTEGRA/PENDENTE_1.json"));
  EXPECT_TRUE(programa.Existe("ECF/INTEGRA/CANCELADA_01012024101010.json"));
  EXPECT_NO_THROW(ExcluiPendente(999));
}

TEST(Pendentes, CancelaPendentesMoveTodosSemSobrescreverNenhum) {
  PastaPrograma programa;
  programa.Gravar("ECF/INTEGRA/PENDENTE_3.json", "tres");
  programa.Gravar("ECF/INTEGRA/PENDENTE_1.json", "um");
  programa.Gravar("ECF/INTEGRA/antigos/PENDENTE_2.json", "dois");
  programa.Gravar("ECF/INTEGRA/PENDENTE_4.txt", "não é pendente");
  // Cancelled files already waiting for the resend under the names this run
  // is about to choose.
  std::time_t agora = std::time(nullptr);
  std::set<std::string> ocupados;
  for (int s = 0; s < 3; ++s) {
    std::string nome = "ECF/INTEGRA/CANCELADA_" + Data("%d%m%Y%H%M%S", agora + s) + ".json";
    programa.Gravar(nome, "já cancelada");
    ocupados.insert(nome);
  }

  auto canceladas = CancelaPendentes();

  ASSERT_EQ(canceladas.size(), 3u);
  std::multiset<std::string> conteudos;
  const std::regex formato(R"(CANCELADA_\d{14}(_\d+)?\.json)");
  for (const auto& caminho : canceladas) {
    EXPECT_EQ(fs::path(caminho).parent_path().string() + "/", programa.Caminho() + "ECF/INTEGRA/");
    EXPECT_TRUE(std::regex_match(fs::path(caminho).filename().string(), formato)) << caminho;
    conteudos.insert(programa.Ler(caminho.substr(programa.Caminho().size())));
  }
  EXPECT_EQ(conteudos, (std::multiset<std::string>{"um", "dois", "tres"}));
  // Sorted order: PENDENTE_1 before PENDENTE_3 (sub-folder files sort by their path).
  EXPECT_EQ(programa.Ler(canceladas[0].substr(programa.Caminho().size())), "um");
  for (const auto& nome : ocupados) EXPECT_EQ(programa.Ler(nome), "já cancelada");
  std::vector<std::string> restantes;
  BuscaArquivos(restantes, programa.Caminho() + "ECF/INTEGRA", "PENDENTE_*.json");
  EXPECT_TRUE(restantes.empty());
  EXPECT_TRUE(programa.Existe("ECF/INTEGRA/PENDENTE_4.txt"));
}

TEST(BuscaArquivos, OrdemEstavelProfundidadePrimeiro) {
  PastaPrograma programa;
  for (const char* arquivo : {"b/z.json", "b/a.JSON", "a.json", "c.json", "b/sub/m.json", ".oculta/x.json",
                              "a/dentro.json", "nao.txt"})
    programa.Gravar(std::string("raiz/") + arquivo, "x");
  fs::create_directory_symlink(programa.Caminho() + "raiz", programa.Caminho() + "raiz/laco");

  std::vector<std::string> lista{"já estava"};
  BuscaArquivos(lista, programa.Caminho() + "raiz", "*.json");
  std::string r = programa.Caminho() + "raiz/";
  EXPECT_EQ(lista, (std::vector<std::string>{"já estava", r + "a.json", r + "c.json", r + "a/dentro.json",
                                             r + "b/a.JSON", r + "b/z.json", r + "b/sub/m.json"}));
}

TEST(ArquivosAuxiliares, SalvaTextoESalvaArquivoBase64) {
  PastaPrograma programa;
  EXPECT_TRUE(SalvaTexto("linha única", programa.Caminho() + "t.txt"));
  EXPECT_EQ(programa.Ler("t.txt"), "linha única\n");
  EXPECT_FALSE(SalvaTexto("x", programa.Caminho() + "nao/existe/t.txt"));

  fs::create_directory(programa.Caminho() + "PDF");
  programa.Gravar("fora.pdf", "original");
  EXPECT_TRUE(SalvaArquivoBase64(programa.Caminho() + "PDF", "ArquivoPDFVendas.pdf", "JVBERi0xLjQK"));
  EXPECT_EQ(programa.Ler("PDF/ArquivoPDFVendas.pdf"), "%PDF-1.4\n");

  struct Caso {
    const char* nome;
    std::string pasta, arquivo, conteudo;
  };
  const Caso recusados[] = {
      {"sobe uma pasta", programa.Caminho() + "PDF", "../fora.pdf", "eA=="},
      {"sub-pasta", programa.Caminho() + "PDF", "x/y.pdf", "eA=="},
      {"conteúdo vazio", programa.Caminho() + "PDF", "vazio.pdf", ""},
      {"pasta inexistente", programa.Caminho() + "NAO", "x.pdf", "eA=="},
  };
  for (const auto& caso : recusados) {
    SCOPED_TRACE(caso.nome);
    EXPECT_FALSE(SalvaArquivoBase64(caso.pasta, caso.arquivo, caso.conteudo));
  }
  EXPECT_EQ(programa.Ler("fora.pdf"), "original");
  EXPECT_EQ(Nomes(programa.Caminho() + "PDF"), std::vector<std::string>{"ArquivoPDFVendas.pdf"});
}

}  // namespace
}  // namespace zandrino
