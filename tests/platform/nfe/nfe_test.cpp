// The NF-e library on its own: signatures checked by the xmlsec1 command,
// schema errors of both packages, hostile XML, the QR code, the certificate
// store.
#include <gtest/gtest.h>
#include <openssl/sha.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/base/arquivo_atomico.h"
#include <unistd.h>

#include "platform/nfe/assinatura_xml.h"
#include "platform/nfe/componente_nfe.h"
#include "platform/process/processos.h"
#include "platform/nfe/certificado_a1.h"
#include "platform/nfe/esquemas.h"
#include "platform/nfe/qrcode_nfce.h"
#include "platform/nfe/xml_seguro.h"

namespace zandrino::nfe {
namespace {

namespace fs = std::filesystem;

const std::string kRef = NFE_REFERENCIA;
const std::string kEsquemas = std::string(NFE_DADOS) + "/schemas";

CertificadoA1 CertificadoTeste() {
  auto a1 = AbrirPkcs12(LerArquivo(kRef + "/certs/cert_cnpj_06157250000116_senha_minhasenha.pfx"), "minhasenha");
  EXPECT_TRUE(a1.has_value());
  return a1.value_or(CertificadoA1{});
}

struct PastaTemporaria {
  std::string caminho;
  PastaTemporaria() {
    char modelo[] = "/tmp/zandrino-nfe-XXXXXX";
    caminho = mkdtemp(modelo);
  }
  ~PastaTemporaria() {
    std::error_code erro;
    fs::remove_all(caminho, erro);
  }
};

// Runs a shell command; gives its exit status and output.
int Executar(const std::string& comando, std::string* saida = nullptr) {
  FILE* tubo = popen((comando + " 2>&1").c_str(), "r");
  std::string texto;
  char bloco[512];
  while (size_t n = fread(bloco, 1, sizeof bloco, tubo)) texto.append(bloco, n);
  int status = pclose(tubo);
  if (saida) *saida = texto;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Trocar(std::string texto, const std::string& de, const std::string& para) {
  auto pos = texto.find(de);
  EXPECT_NE(pos, std::string::npos) << de;
  if (pos != std::string::npos) texto.replace(pos, de.size(), para);
  return texto;
}

DadosQrCode QrTeste() {
  return {"https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode",
          "https://www.homologacao.nfce.fazenda.sp.gov.br/NFCeConsultaPublica", "000001",
          "0123456789ABCDEF0123456789ABCDEF"};
}

// The sample NFC-e signed, with its QR code (tpEmis 1, homologation).
std::string NfceAssinada(const std::string& xml) {
  auto documento = LerXmlSeguro(xml);
  AssinarElemento(documento.get(), Atributo(ProcurarElemento(xmlDocGetRootElement(documento.get()), "infNFe"), "Id"),
                  CertificadoTeste());
  InserirInfNFeSupl(documento.get(), QrTeste());
  return TextoDocumento(documento.get());
}

std::string NfceAmostra() { return LerArquivo(std::string(NFE_TESTES) + "/nfce.xml"); }

TEST(AssinaturaNfe, XmlsecConfirmaAssinaturaDaNotaEDoEvento) {
  PastaTemporaria pasta;
  struct Caso {
    const char* nome;
    std::string xml;
    const char* elemento;
  };
  const Caso casos[] = {
      {"NFC-e", NfceAmostra(), "infNFe"},
      {"NF-e", LerArquivo(std::string(NFE_TESTES) + "/nfe.xml"), "infNFe"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    auto documento = LerXmlSeguro(caso.xml);
    std::string id = Atributo(ProcurarElemento(xmlDocGetRootElement(documento.get()), caso.elemento), "Id");
    AssinarElemento(documento.get(), id, CertificadoTeste());
    const std::string arquivo = pasta.caminho + "/assinado.xml";
    GravarArquivoAtomico(arquivo, TextoDocumento(documento.get()));
    std::string saida;
    EXPECT_EQ(Executar("xmlsec1 --verify --insecure --id-attr:Id " + std::string(caso.elemento) + " " + arquivo,
                       &saida), 0)
        << saida;
    EXPECT_NO_THROW(VerificarAssinatura(documento.get(), id));
    // One changed value breaks it, for xmlsec1 and for us.
    std::string adulterado = TextoDocumento(documento.get());
    auto pos = adulterado.find("<natOp>");
    adulterado.insert(pos + 7, "X");
    GravarArquivoAtomico(arquivo, adulterado);
    EXPECT_NE(Executar("xmlsec1 --verify --insecure --id-attr:Id " + std::string(caso.elemento) + " " + arquivo), 0);
    auto outro = LerXmlSeguro(adulterado);
    EXPECT_THROW(VerificarAssinatura(outro.get(), id), std::exception);
  }
}

TEST(EsquemasNfe, NotaAssinadaValidaNosDoisPacotes) {
  auto pacotes = PacotesEsquemas(kEsquemas);
  ASSERT_EQ(pacotes.size(), 2u);
  std::string assinada = NfceAssinada(NfceAmostra());
  for (const auto& pacote : pacotes) {
    SCOPED_TRACE(pacote);
    auto documento = LerXmlSeguro(assinada);
    EXPECT_NO_THROW(ValidarEsquema(documento.get(), PastaPacote(kEsquemas, pacote), "nfe_v4.00.xsd"));
  }
  // The default is the newest package.
  EXPECT_EQ(fs::path(PastaPacote(kEsquemas, "")).filename(), pacotes.back());
  EXPECT_THROW(PastaPacote(kEsquemas, "../PL_009_V4"), std::exception);
}

TEST(EsquemasNfe, ErrosNomeiamOCampoEmCadaPacote) {
  struct Caso {
    const char* nome;
    std::string de, para, esperado;
  };
  const Caso casos[] = {
      {"campo obrigatório ausente", "<natOp>Venda de mercadoria</natOp>", "", "natOp"},
      {"valor fora do padrão", "<mod>65</mod>", "<mod>99</mod>", "mod"},
  };
  for (const auto& pacote : PacotesEsquemas(kEsquemas)) {
    for (const auto& caso : casos) {
      SCOPED_TRACE(pacote + ": " + caso.nome);
      auto documento = LerXmlSeguro(NfceAssinada(Trocar(NfceAmostra(), caso.de, caso.para)));
      try {
        ValidarEsquema(documento.get(), PastaPacote(kEsquemas, pacote), "nfe_v4.00.xsd");
        ADD_FAILURE() << "validated";
      } catch (const std::exception& erro) {
        std::string mensagem = erro.what();
        EXPECT_EQ(mensagem.rfind("Falha na validação dos dados da nota: ", 0), 0u) << mensagem;
        EXPECT_NE(mensagem.find(caso.esperado), std::string::npos) << mensagem;
      }
    }
  }
}

TEST(XmlSeguro, RecusaDoctypeEntidadesETamanho) {
  struct Caso {
    const char* nome;
    std::string xml;
    const char* mensagem;
  };
  std::string bomba = "<?xml version=\"1.0\"?><!DOCTYPE l [<!ENTITY a \"aaaaaaaaaa\">";
  for (int i = 1; i < 10; ++i)
    bomba += "<!ENTITY " + std::string(1, 'a' + i) + " \"" + std::string(10, '&') + "\">";
  bomba += "]><NFe>&j;</NFe>";
  const Caso casos[] = {
      {"entity bomb", bomba, "DOCTYPE"},
      {"entidade externa", "<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><NFe>&e;</NFe>", "DOCTYPE"},
      {"DTD externa", "<!DOCTYPE NFe SYSTEM \"http://127.0.0.1:9/x.dtd\"><NFe/>", "DOCTYPE"},
      {"grande demais", "<NFe>" + std::string(kTamanhoMaximoXml, 'a') + "</NFe>", "limite"},
      {"não é XML", "{\"json\": true}", "XML inválido"},
      {"vazio", "", "vazio"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    try {
      LerXmlSeguro(caso.xml);
      ADD_FAILURE() << "accepted";
    } catch (const std::exception& erro) {
      EXPECT_NE(std::string(erro.what()).find(caso.mensagem), std::string::npos) << erro.what();
    }
  }
}

std::string Sha1(const std::string& texto) {
  unsigned char resumo[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char*>(texto.data()), texto.size(), resumo);
  char hex[3];
  std::string saida;
  for (unsigned char b : resumo) {
    std::snprintf(hex, sizeof hex, "%02X", b);
    saida += hex;
  }
  return saida;
}

TEST(QrCodeNfce, FormasOnlineEOffline) {
  const std::string chave = "41200323285089000185650010000013051817822496";
  {
    auto documento = LerXmlSeguro(NfceAssinada(NfceAmostra()));
    std::string esperado = chave + "|2|2|1";  // homologation, IdCSC without zeros
    EXPECT_EQ(TextoQrCode(documento.get(), QrTeste()),
              QrTeste().urlQrCode + "?p=" + esperado + "|" + Sha1(esperado + QrTeste().csc));
    EXPECT_EQ(TextoElemento(xmlDocGetRootElement(documento.get()), "urlChave"), QrTeste().urlChave);
    // infNFeSupl sits between infNFe and Signature.
    xmlNode* supl = ProcurarElemento(xmlDocGetRootElement(documento.get()), "infNFeSupl");
    ASSERT_NE(supl, nullptr);
    EXPECT_STREQ(reinterpret_cast<const char*>(supl->prev->name), "infNFe");
    EXPECT_STREQ(reinterpret_cast<const char*>(supl->next->name), "Signature");
  }
  {
    auto documento = LerXmlSeguro(NfceAssinada(Trocar(NfceAmostra(), "<tpEmis>1</tpEmis>", "<tpEmis>9</tpEmis>")));
    std::string digest = ValorDigest(documento.get());
    std::string digHex;
    for (unsigned char c : digest) {
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02X", c);
      digHex += hex;
    }
    std::string vNF = TextoElemento(ProcurarElemento(xmlDocGetRootElement(documento.get()), "ICMSTot"), "vNF");
    std::string esperado = chave + "|2|2|11|" + vNF + "|" + digHex + "|1";
    EXPECT_EQ(TextoQrCode(documento.get(), QrTeste()),
              QrTeste().urlQrCode + "?p=" + esperado + "|" + Sha1(esperado + QrTeste().csc));
  }
  auto documento = LerXmlSeguro(NfceAmostra());
  DadosQrCode semCsc = QrTeste();
  semCsc.csc.clear();
  EXPECT_THROW(TextoQrCode(documento.get(), semCsc), std::exception);
}

TEST(CertificadosA1, LojaIgnoraSenhaErradaEOrdenaPorArquivo) {
  PastaTemporaria pasta;
  fs::copy_file(kRef + "/certs/cert_cnpj_06157250000116_senha_minhasenha.pfx", pasta.caminho + "/b.pfx");
  fs::copy_file(kRef + "/certs/cert_cnpj_06157250000116_senha_minhasenha.pfx", pasta.caminho + "/a.P12");
  fs::copy_file(kRef + "/certs/expired_certificate.pfx", pasta.caminho + "/c.pfx");
  fs::copy_file(kRef + "/certs/expired_certificate.pfx", pasta.caminho + "/e.pfx");
  GravarArquivoAtomico(pasta.caminho + "/d.pfx", "not pkcs12");
  GravarArquivoAtomico(pasta.caminho + "/leia.txt", "x");
  std::vector<std::string> avisos;
  std::vector<CertificadoFechado> fechados;
  auto lista = ListarCertificados(
      pasta.caminho,
      [](const std::string& arquivo) -> std::optional<std::string> {
        if (arquivo == "c.pfx") return "senha errada";
        if (arquivo == "d.pfx") return "x";
        if (arquivo == "e.pfx") return "associacao";  // RC2-protected, as old exports are
        return "minhasenha";
      },
      [&](const std::string& linha) { avisos.push_back(linha); }, &fechados);
  ASSERT_EQ(lista.size(), 3u);
  EXPECT_EQ(lista[2].sujeito.rfind("CN=NFe - Associacao NF-e:99999090910270, C=BR, L=PORTO ALEGRE", 0), 0u)
      << lista[2].sujeito;
  EXPECT_LT(lista[2].validoAte, std::time_t(1300000000));
  EXPECT_EQ(lista[0].arquivo, "a.P12");
  EXPECT_EQ(lista[1].arquivo, "b.pfx");
  EXPECT_EQ(lista[0].sujeito.rfind("E=email@suaempresa.com.br, CN=06.157.250/0001-16, OU=Unidade de TI, O=SpedNfe", 0),
            0u)
      << lista[0].sujeito;
  EXPECT_EQ(lista[0].numeroSerie, "1082E117E4D7811FCA45E4EDA0D757DD498C3F85");
  EXPECT_EQ(avisos.size(), 2u);
  // Only the wrong password is a shut file; "not PKCS#12" is not.
  ASSERT_EQ(fechados.size(), 1u);
  EXPECT_EQ(fechados[0].arquivo, "c.pfx");
  EXPECT_FALSE(fechados[0].semSenha);
  EXPECT_NE(avisos[0].find("c.pfx ignorado: a senha não abre o arquivo"), std::string::npos) << avisos[0];
  EXPECT_EQ(avisos[0].find("senha errada"), std::string::npos) << avisos[0];
  EXPECT_TRUE(ListarCertificados(pasta.caminho + "/nada", nullptr, nullptr).empty());
}

TEST(CertificadosA1, RegraDoSujeito) {
  struct Caso {
    const char* sujeito;
    const char* esperado;
    bool casa;
  };
  const Caso casos[] = {
      {"CN=EMPRESA LTDA:123, OU=AC, O=ICP-Brasil, C=BR", "EMPRESA LTDA:123", true},
      {"CN=\"EMPRESA LTDA\", C=BR", "EMPRESA LTDA", true},
      {"EMPRESA LTDA", "EMPRESA LTDA", true},
      {"O=EMPRESA LTDA, C=BR", "EMPRESA LTDA", false},
      {"CN=OUTRA, O=EMPRESA LTDA", "EMPRESA LTDA", false},
      {"CN=EMP", "EMPRESA", false},
      {"CN=X", "", false},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.sujeito);
    EXPECT_EQ(SujeitoCorresponde(caso.sujeito, caso.esperado), caso.casa);
  }
}

}  // namespace
}  // namespace zandrino::nfe

namespace zandrino::nfe {
namespace {

// The library against sefaz-sim without the service: the registry lookup
// (used by the CNPJ routes) and an asynchronous batch with its receipt.
TEST(ComponenteNfe, CadastroELoteAssincronoNoSimulador) {
  PastaTemporaria pasta;
  auto sim = ProcessoFilho::Iniciar(SEFAZ_SIM_BIN, {"--dir", pasta.caminho}, pasta.caminho, pasta.caminho + "/sim.log");
  for (int i = 0; i < 250 && LerArquivo(pasta.caminho + "/porta").empty(); ++i) usleep(20000);
  ASSERT_FALSE(LerArquivo(pasta.caminho + "/porta").empty()) << LerArquivo(pasta.caminho + "/sim.log");
  ConfiguracaoNfe configuracao;
  configuracao.uf = "PR";
  configuracao.modelo = 65;
  configuracao.arquivoServicos = pasta.caminho + "/servicos-nfe.ini";
  configuracao.pastaEsquemas = PastaPacote(kEsquemas, "");
  configuracao.certificado = CertificadoTeste();
  configuracao.conexao.cadeiaExtra = pasta.caminho + "/ca.pem";
  configuracao.conexao.timeoutMs = 10000;
  configuracao.aguardarConsultaRetMs = 0;
  configuracao.intervaloTentativasMs = 0;
  configuracao.idCsc = "1";
  configuracao.csc = "CSC";
  ComponenteNfe componente(configuracao);
  auto cadastro = componente.ConsultarCadastro("PR", "23285089000185");
  EXPECT_EQ(cadastro.cStat, 111);
  EXPECT_EQ(cadastro.xNome, "EMPRESA SIMULADA LTDA");
  ASSERT_EQ(cadastro.cadastros.size(), 1u);
  EXPECT_EQ(cadastro.cadastros[0].ie, "123456789012");
  auto dois = componente.ConsultarCadastro("PR", "88000000000191");
  ASSERT_EQ(dois.cadastros.size(), 2u);
  EXPECT_EQ(dois.ie, "111111111111");
  EXPECT_EQ(dois.cadastros[1].cSit, "1");
  EXPECT_EQ(dois.cadastros[1].ie, "222222222222");
  EXPECT_EQ(dois.cadastros[1].xFant, "FANTASIA HABILITADA");
  auto nenhum = componente.ConsultarCadastro("PR", "99000000000191");
  EXPECT_EQ(nenhum.cStat, 259);
  EXPECT_TRUE(nenhum.cadastros.empty());
  EXPECT_EQ(nenhum.ie, "");
  componente.CarregarNota(NfceAmostra());
  componente.Assinar();
  componente.Validar();
  auto retorno = componente.Enviar("42", false);
  EXPECT_TRUE(retorno.sucesso);
  EXPECT_EQ(retorno.cStat, 100);
  EXPECT_FALSE(retorno.nRec.empty());
  EXPECT_EQ(retorno.nProt.size(), 15u);
  sim.Encerrar(5000);
}

}  // namespace
}  // namespace zandrino::nfe
