// The Boa Vista company XML query's pieces: the address asked, the answer
// checks that become the window's message boxes, the answer file's text,
// the hand-over of a confirmed answer, and the page kept from the
// transactional portal's frames.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <tuple>

#include "bureaus/navegador/consulta_boavista_xml.h"
#include "bureaus/navegador/pagina_boavista.h"
#include "host/core/programa.h"
#include "host/settings/settings.h"
#include "platform/base/arquivo_atomico.h"

namespace zandrino {
namespace {

namespace fs = std::filesystem;

TEST(ConsultaBoaVistaXmlTest, AddressCarriesOnlyTheDocumentsDigitsAndEncodedCredentials) {
  OpcoesConsulta completo;
  completo.faturamentoPresumido = false;
  EXPECT_EQ(EnderecoConsultaBoaVistaXml("https://bv.test/", "loja 1", "a&cnpj=9", DocumentoBoaVistaXml("12.345.678/0001-90"),
                                        completo),
            "https://bv.test/EmpresarialXml/bvs/empresarial/completo/6.0?usuario=loja%201&senha=a%26cnpj%3D9"
            "&cnpj=12345678000190&faturamentoPresumido=N");
  OpcoesConsulta gold;
  gold.tipo = 1;
  gold.extraProtesto = true;
  EXPECT_EQ(EnderecoConsultaBoaVistaXml("https://bv.test", "u", "s", "ISENTO", gold),
            "https://bv.test/EmpresarialXmlBv/empresarial/gold/4.0?usuario=u&senha=s&cnpj=ISENTO&scoreCredito="
            "&extraPendencias=N&extraProtesto=S");
  EXPECT_EQ(DocumentoBoaVistaXml("isento ISENTO-12/x"), "ISENTO12");
}

TEST(ConsultaBoaVistaXmlTest, AnswerChecksGiveTheWindowsBoxes) {
  struct Caso {
    const char* nome;
    RespostaHttp resposta;
    const char* aviso;  // "" when the answer is shown
  };
  const Caso casos[] = {
      {"service down", {0, "", "Connection refused"}, "Serviço Boa Vista não respondeu: Connection refused"},
      {"error message", {200, "<r><codigo_erro>12</codigo_erro><msg_erro>Sem saldo</msg_erro></r>"},
       "Ocorreu Erro, Mensagem: Cod. 12-Sem saldo"},
      {"error code, empty message", {200, "<r><codigo_erro>5</codigo_erro><msg_erro></msg_erro></r>"}, ""},
      {"empty answer", {200, ""}, "Consulta não retornou informação."},
      {"error status", {503, "indisponível"}, "Serviço Boa Vista respondeu com o status 503."},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    if (*caso.aviso == '\0') {
      EXPECT_NO_THROW(VerificarRespostaBoaVistaXml(caso.resposta));
      continue;
    }
    try {
      VerificarRespostaBoaVistaXml(caso.resposta);
      ADD_FAILURE() << "no box";
    } catch (const EAvisoConsulta& aviso) {
      EXPECT_EQ(aviso.Titulo(), "Erro");
      EXPECT_EQ(std::string(aviso.what()), caso.aviso);
      EXPECT_FALSE(aviso.FecharJanela());
    }
  }
}

TEST(ConsultaBoaVistaXmlTest, AnswerFileIsUtf8AndSaysSo) {
  EXPECT_EQ(RespostaBoaVistaEmUtf8("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><r>Raz\xe3o</r>"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r>Raz\xc3\xa3o</r>");
  // Already UTF-8: kept byte for byte.
  EXPECT_EQ(RespostaBoaVistaEmUtf8("<r>Raz\xc3\xa3o</r>"), "<r>Raz\xc3\xa3o</r>");
}

class PastasBoaVistaXmlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pasta_ = fs::temp_directory_path() / ("boavista-xml-" + std::to_string(::getpid()));
    fs::create_directories(pasta_ / "programa");
  }
  void TearDown() override { fs::remove_all(pasta_); }
  fs::path pasta_;
};

TEST_F(PastasBoaVistaXmlTest, ConfirmedAnswerMustBeXmlAndIsRemovedAfterwards) {
  const fs::path entregue = pasta_ / "programa" / kRespostaConfirmadaBoaVista;
  GravarArquivoAtomico(entregue.string(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<consulta/>");
  ProcessarRespostaConfirmadaBoaVista((pasta_ / "programa").string());
  EXPECT_FALSE(fs::exists(entregue));

  GravarArquivoAtomico(entregue.string(), "<?xml version=\"1.0\"?><consulta>");
  EXPECT_THROW(ProcessarRespostaConfirmadaBoaVista((pasta_ / "programa").string()), EZandrino);
  EXPECT_EQ(LerArquivo(entregue.string()), "<consulta>");  // written back without its declaration

  fs::remove(entregue);
  EXPECT_THROW(ProcessarRespostaConfirmadaBoaVista((pasta_ / "programa").string()), EZandrino);
}

// Checks made before the service is asked, each ending in the window's box.
TEST_F(PastasBoaVistaXmlTest, ProxyAndCredentialChecksComeBeforeTheQuery) {
  DefinirPrograma((pasta_ / "programa").string() + "/", "zandrino");
  AmbienteBoaVistaXml ambiente;
  ambiente.servico = "http://127.0.0.1:9";  // never reached
  ambiente.sitioTesteProxy = "http://127.0.0.1:9/";
  ambiente.pastaTemporaria = pasta_.string();
  ambiente.pastaPrograma = (pasta_ / "programa").string();
  ambiente.timeoutMs = 5000;
  auto aviso = [&] {
    try {
      ConsultaBoaVistaXml("1", ambiente).Consultar({});
    } catch (const EAvisoConsulta& erro) {
      return std::make_tuple(erro.Titulo(), std::string(erro.what()), erro.FecharJanela());
    }
    return std::make_tuple(std::string("no box"), std::string(), false);
  };
  // No CONSULTA_BOAVISTA section: the shop has no account; the window closes.
  const auto semConta = aviso();
  EXPECT_EQ(std::get<0>(semConta), "Atenção");
  EXPECT_EQ(std::get<1>(semConta).rfind("Para que seja possível conectar-se ao servidor Boa Vista", 0), 0u);
  EXPECT_TRUE(std::get<2>(semConta));
  // A proxy that does not answer is named before anything else is tried.
  GravarIni("Proxy", "usuario", "loja", CaminhoQuelmarIni());
  GravarIni("Proxy", "servidor", "127.0.0.1", CaminhoQuelmarIni());
  GravarIni("Proxy", "porta", "9", CaminhoQuelmarIni());
  GravarIni("Proxy", "senha", "segredo", CaminhoQuelmarIni());
  EXPECT_EQ(aviso(), std::make_tuple(std::string("Atenção"),
                                     std::string("Falha na conexão proxy. Verifique usuário e senha. "), false));
}

TEST(PaginaBoaVistaTest, KeepsTheReportFrameWithAbsoluteReferences) {
  const std::string menu = "<html><head><title>Menu</title><link href=\"resources/m.css\"></head>"
                           "<a href=\"app/templates/x.html\">x</a></html>";
  const std::string relatorio = "<html><head><title>Boa Vista - Relatório</title>"
                                "<link href=\"Resources/r.css\"></head><a href=\"app/templates/y.html\">y</a></html>";
  struct Caso {
    const char* nome;
    std::vector<std::string> quadros;
    std::string esperado;
  };
  const Caso casos[] = {
      {"no frames: the page", {}, "<p>pagina</p>"},
      {"report in the second frame",
       {menu, relatorio},
       "<html><head><title>Boa Vista - Relatório</title><link href=\"https://def.test/DefineWeb/resources/r.css\">"
       "</head><a href=\"app/templates/y.html\">y</a></html>"},
      {"second frame is no report: the first, templates too",
       {menu, "<html><title>Outro</title></html>"},
       "<html><head><title>Menu</title><link href=\"https://def.test/DefineWeb/resources/m.css\"></head>"
       "<a href=\"https://bv.test/app/templates/x.html\">x</a></html>"},
      {"frames that cannot be read: the page", {"", ""}, "<p>pagina</p>"},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    EXPECT_EQ(PaginaSalvaBoaVista("<p>pagina</p>", caso.quadros, "https://def.test/", "https://bv.test"), caso.esperado);
  }
}

}  // namespace
}  // namespace zandrino
