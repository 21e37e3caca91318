// Readings, cash in and out, fiscal files and the receipts the back office
// composes, over HTTP on the virtual ECF.
#include <filesystem>

#include "fiscal_printer/assinatura_ead.h"
#include "fiscal_printer/registro_paf.h"
#include "fixture_cupom.h"
#include "platform/base/arquivo_atomico.h"

namespace zandrino::teste {
namespace {
namespace fs = std::filesystem;

using RelatoriosTest = FixtureCupom;

std::string Codificar(const std::string& texto) {
  static const char* kHex = "0123456789ABCDEF";
  std::string saida;
  for (unsigned char c : texto) {
    if (std::isalnum(c)) {
      saida += static_cast<char>(c);
    } else {
      saida += '%';
      saida += kHex[c >> 4];
      saida += kHex[c & 15];
    }
  }
  return saida;
}

TEST_F(RelatoriosTest, ReadingsCashMovementsAndTheZ) {
  Iniciar();
  struct Caso {
    const char* nome;
    const char* metodo;
    const char* caminho;
    int status;
    const char* corpo;  // exact body, or nullptr for {"status":0,...}
    const char* naFita;
  };
  const Caso casos[] = {
      {"X reading", "POST", "/cupom/leiturax", 200, nullptr, "LEITURA X"},
      {"sangria with a decimal comma", "POST", "/cupom/sangria?VALOR=10,50", 200, nullptr, "10,50"},
      {"suprimento", "POST", "/cupom/suprimento?VALOR=200", 200, nullptr, "200,00"},
      {"sangria with a decimal point", "POST", "/cupom/sangria?VALOR=10.50", 400, "Erro ao realizar sangria", nullptr},
      {"suprimento without a value", "POST", "/cupom/suprimento", 400, "Erro ao realizar suprimento", nullptr},
      {"last coupon number", "GET", "/cupom/retornanrultimocupom", 200, nullptr, nullptr},
  };
  Post("/cupom/conectaecf?IP_PORTA=127.0.0.1:" + std::to_string(servico_.PortaSimulador()));
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    auto resposta = std::string(caso.metodo) == "GET" ? Get(caso.caminho) : Post(caso.caminho);
    ASSERT_TRUE(resposta);
    EXPECT_EQ(resposta->status, caso.status);
    if (caso.corpo) EXPECT_EQ(resposta->body, caso.corpo);
    else EXPECT_EQ(nlohmann::json::parse(resposta->body)["status"], 0) << resposta->body;
    if (caso.naFita) EXPECT_NE(Fita().find(caso.naFita), std::string::npos) << Fita();
  }
  auto z = Get("/cupom/reducaoz?EMPRESA=7");
  ASSERT_TRUE(z);
  EXPECT_EQ(z->status, 200) << z->body;
  auto registro = nlohmann::json::parse(z->body);
  EXPECT_EQ(registro["empresa"], "7");
  EXPECT_FALSE(registro["num_Serie"].get<std::string>().empty());
  EXPECT_EQ(Get("/cupom/reducaoz")->status, 400);  // EMPRESA is required
}

TEST_F(RelatoriosTest, MirrorParameterChecks) {
  Iniciar();
  Post("/cupom/conectaecf?IP_PORTA=127.0.0.1:" + std::to_string(servico_.PortaSimulador()));
  struct Caso {
    const char* nome;
    const char* consulta;
    int status;
    const char* corpo;
  };
  const Caso casos[] = {
      {"no TIPO", "TIPO_EMISSAO=1&DATA_INICIAL=01/01/2026&DATA_FINAL=31/12/2026", 400,
       "Parametros em branco ou não informados: TIPO"},
      {"TIPO 1 without COO", "TIPO_EMISSAO=1&TIPO=1", 400,
       "Parametros em branco ou não informados: COO_INICIAL, COO_FINAL"},
      {"nothing", "", 400, "Parametros em branco ou não informados: TIPO_EMISSAO, TIPO, DATA_INICIAL, DATA_FINAL"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    auto resposta = Post(std::string("/cupom/espelho?") + caso.consulta);
    ASSERT_TRUE(resposta);
    EXPECT_EQ(resposta->status, caso.status);
    EXPECT_EQ(resposta->body, caso.corpo);
  }
  auto espelho = Post("/cupom/espelho?TIPO_EMISSAO=1&TIPO=1&COO_INICIAL=1&COO_FINAL=5");
  ASSERT_TRUE(espelho);
  EXPECT_EQ(nlohmann::json::parse(espelho->body)["status"], 0) << espelho->body;
  auto mfd = Post("/cupom/espelho?TIPO_EMISSAO=0&TIPO=0&DATA_INICIAL=01/01/2026&DATA_FINAL=31/12/2030&ATO_COTEP=TRUE");
  ASSERT_TRUE(mfd);
  auto arquivo = nlohmann::json::parse(mfd->body);
  EXPECT_EQ(arquivo["status"], 0) << mfd->body;
  EXPECT_TRUE(fs::exists(arquivo["valor"].get<std::string>()));
}

TEST_F(RelatoriosTest, FiscalMemoryReadingToAFileIsSignedWithTheEad) {
  Iniciar();
  Post("/cupom/conectaecf?IP_PORTA=127.0.0.1:" + std::to_string(servico_.PortaSimulador()));
  auto resposta = Get("/cupom/leituramemoriafiscal?TIPO_EMISSAO=0&TIPO=1&INT_INICIAL=1&INT_FINAL=10&TIPO_MF=S");
  ASSERT_TRUE(resposta);
  EXPECT_EQ(resposta->status, 200);
  EXPECT_EQ(resposta->body, "");
  std::vector<std::string> arquivos;
  for (const auto& e : fs::directory_iterator(servico_.Pasta() + "/ECF"))
    if (e.path().filename().string().rfind("Leitura_Interv_MFD_Simpl_", 0) == 0) arquivos.push_back(e.path());
  ASSERT_EQ(arquivos.size(), 1u);
  std::string texto = LerTexto(arquivos[0]);
  EXPECT_NE(texto.find("LEITURA DA MEMORIA FISCAL"), std::string::npos);
  // Signed with the service's own key pair, kept in its program folder.
  EXPECT_TRUE(VerificarArquivoEAD(arquivos[0], LerTexto(servico_.Pasta() + "/ead_chave_publica.pem"))) << texto;

  auto porData = Get("/cupom/leituramemoriafiscal?TIPO_EMISSAO=1&TIPO=0&DT_INICIAL=01/01/2026&DT_FINAL=31/12/2030");
  ASSERT_TRUE(porData);
  EXPECT_EQ(porData->status, 200);
  auto semData = Get("/cupom/leituramemoriafiscal?TIPO_EMISSAO=1&TIPO=0&DT_INICIAL=ontem&DT_FINAL=hoje");
  ASSERT_TRUE(semData);
  EXPECT_EQ(semData->status, 400);
}

TEST_F(RelatoriosTest, ReceiptsComposedByTheBackOffice) {
  Iniciar();
  Post("/cupom/conectaecf?IP_PORTA=127.0.0.1:" + std::to_string(servico_.PortaSimulador()));
  auto gerencial = Get("/cupom/imprimircupomgerencial?NRVENDA=1001&NRCUPOM=1&EMPRESA=7&TIPO_REL_GERENCIAL=V");
  ASSERT_TRUE(gerencial);
  EXPECT_EQ(gerencial->body, "Cupom gerencial impresso com sucesso");
  EXPECT_NE(Fita().find("COMPROVANTE DE VENDA"), std::string::npos);

  auto troca = Post("/cupom/imprimircupomtroca?NRVENDA=1001&EMPRESA=7&TIPO=1&LISTA=1");
  ASSERT_TRUE(troca);
  EXPECT_EQ(troca->body, "Cupom de troca impresso com sucesso");
  EXPECT_NE(Fita().find("CALCA JEANS"), std::string::npos);

  nlohmann::json presente = {{"cNPJ", "ISENTO"}, {"valor", 100},
                             {"formaPagamento", {{{"descricao", "DINHEIRO"}, {"valor", 60}},
                                                 {{"descricao", "CHEQUE"}, {"valor", 40}}}},
                             {"observacao", "CARTAO 000123"}};
  auto gift = Post("/cupom/imprimircupompresente?EMPRESA=7&JSON=" + Codificar(presente.dump()));
  ASSERT_TRUE(gift);
  EXPECT_EQ(gift->body, "Cupom gerencial impresso com sucesso");
  EXPECT_NE(Fita().find("CARTAO PRESENTE"), std::string::npos);
  EXPECT_NE(Fita().find("RECEBIMENTO"), std::string::npos);

  nlohmann::json baixa = {{"valPago", 50}, {"descMoeda", "DINHEIRO"}, {"lista", {"PARCELA 1/3 QUITADA", "SEGUNDA VIA"}}};
  auto recebimento = Post("/cupom/imprimircupombaixa?JSON=" + Codificar(baixa.dump()));
  ASSERT_TRUE(recebimento);
  EXPECT_EQ(recebimento->status, 200) << recebimento->body;
  EXPECT_NE(Fita().find("PARCELA 1/3 QUITADA"), std::string::npos);
  EXPECT_NE(Fita().find("SEGUNDA VIA"), std::string::npos);

  baixa["descMoeda"] = "BITCOIN";
  auto falha = Post("/cupom/imprimircupombaixa?JSON=" + Codificar(baixa.dump()));
  ASSERT_TRUE(falha);
  EXPECT_EQ(falha->status, 400);
  EXPECT_EQ(falha->body, "Forma de Pagamento não cadastrada na ECF. Contate o Suporte Quelmar!");

  servico_.RoteiroSimulador(R"({"method":"GET","path":"/quelmar/cupom/v1/cupomgerencial","status":404})");
  std::string antes = Fita();
  auto semTroca = Post("/cupom/imprimircupomtroca?NRVENDA=1001&EMPRESA=7&TIPO=1&LISTA=1");
  ASSERT_TRUE(semTroca);
  EXPECT_EQ(semTroca->status, 400);
  EXPECT_EQ(semTroca->body, "Erro ao imprimir cupom de troca");
  EXPECT_EQ(Fita(), antes);
}

TEST_F(RelatoriosTest, PafReportsListTheRegisteredFilesAndTheScrambledRegistry) {
  fs::create_directories(servico_.Pasta() + "/ECF");
  fs::create_directories(servico_.Pasta() + "/Paf");
  GravarArquivoAtomico(servico_.Pasta() + "/Paf/paf.ini", "[Laudo]\nNumero=QUE0012024\nEmissao=10/01/2024\n");
  std::string n3 = "N3" + std::string("VENTORO.EXE") + std::string(39, ' ') + "0123456789ABCDEF0123456789ABCDEF";
  std::string n1 = "N1" + std::string("NAO.LISTAR") + std::string(40, ' ') + "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF";
  GravarArquivoAtomico(servico_.Pasta() + "/ECF/RegistroMD5.txt", n1 + "\r\n" + n3 + "\r\n");
  RegistroPAF registro;
  registro.ecfsAutorizados = {"BE091010100011223344", "EP081110100055667788"};
  registro.perfil = "W";
  GravarArquivoAtomico(servico_.Pasta() + "/RegistroECF.dat", EmbaralharRegistroPAF(registro));
  GravarArquivoAtomico(servico_.Pasta() + "/ECF/RegistroECF.dat", EmbaralharRegistroPAF(registro));
  EXPECT_EQ(LerTexto(servico_.Pasta() + "/RegistroECF.dat").find("BE0910"), std::string::npos);
  Iniciar();
  Post("/cupom/conectaecf?IP_PORTA=127.0.0.1:" + std::to_string(servico_.PortaSimulador()));

  auto ident = Post("/cupom/identificapaf");
  ASSERT_TRUE(ident);
  EXPECT_EQ(ident->body, "Comando efetuado com sucesso");
  std::string fita = Fita();
  for (const char* trecho : {"IDENT PAF-ECF", "Numero do Laudo: QUE0012024", "VENTORO.EXE",
                             "0123456789ABCDEF0123456789ABCDEF", "BE091010100011223344", "EP081110100055667788"})
    EXPECT_NE(fita.find(trecho), std::string::npos) << trecho << "\n" << fita;
  EXPECT_EQ(fita.find("NAO.LISTAR"), std::string::npos);

  auto param = Get("/cupom/parametrosconfiguracao");
  ASSERT_TRUE(param);
  EXPECT_EQ(param->body, "Comando efetuado com sucesso");
  EXPECT_NE(Fita().find("Perfil Configurado: W"), std::string::npos) << Fita();
}

}  // namespace
}  // namespace zandrino::teste
