// The NF-e library's protections on their own: the access key checked
// against the note, nothing signed or saved for a note whose Id is not its
// key, the journal of sent notes, what a signature may reference, the CSRT
// hash and TLS-only addresses.
#include <gtest/gtest.h>

#include <chrono>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <regex>

#include "platform/base/arquivo_atomico.h"
#include "platform/nfe/assinatura_xml.h"
#include "platform/nfe/certificado_a1.h"
#include "platform/nfe/chave_nfe.h"
#include "platform/nfe/cliente_soap.h"
#include "platform/nfe/componente_nfe.h"
#include "platform/nfe/diario_nfe.h"
#include "platform/nfe/esquemas.h"
#include "platform/nfe/xml_seguro.h"

namespace zandrino::nfe {
namespace {

namespace fs = std::filesystem;

const std::string kEsquemas = std::string(NFE_DADOS) + "/schemas";

struct Pasta {
  std::string caminho;
  Pasta() {
    char modelo[] = "/tmp/zandrino-protecoes-XXXXXX";
    caminho = mkdtemp(modelo);
  }
  ~Pasta() {
    std::error_code erro;
    fs::remove_all(caminho, erro);
  }
};

CertificadoA1 Certificado() {
  auto a1 = AbrirPkcs12(LerArquivo(std::string(NFE_REFERENCIA) + "/certs/cert_cnpj_06157250000116_senha_minhasenha.pfx"),
                        "minhasenha");
  EXPECT_TRUE(a1.has_value());
  return a1.value_or(CertificadoA1{});
}

int Executar(const std::string& comando, std::string* saida = nullptr) {
  FILE* tubo = popen((comando + " 2>&1").c_str(), "r");
  std::string texto;
  char bloco[512];
  while (size_t n = fread(bloco, 1, sizeof bloco, tubo)) texto.append(bloco, n);
  int status = pclose(tubo);
  if (saida) *saida = texto;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Nfe() { return LerArquivo(std::string(NFE_TESTES) + "/nfe.xml"); }
std::string Nfce() { return LerArquivo(std::string(NFE_TESTES) + "/nfce.xml"); }

// `de` replaced once by `para`.
std::string Trocar(std::string texto, const std::string& de, const std::string& para) {
  auto pos = texto.find(de);
  EXPECT_NE(pos, std::string::npos) << de;
  if (pos != std::string::npos) texto.replace(pos, de.size(), para);
  return texto;
}

std::string ChaveDe(const std::string& xml) {
  auto documento = LerXmlSeguro(xml);
  return ChaveVerificada(ProcurarElemento(xmlDocGetRootElement(documento.get()), "infNFe"));
}

// The fixture NF-e key: 43 1809 06929383000163 55 001 000000026 1 00001030 1.
constexpr const char* kChaveNfe = "43180906929383000163550010000000261000010301";

TEST(ChaveNfe, IdAceitoSoQuandoConfereComANota) {
  EXPECT_EQ(ChaveDe(Nfe()), kChaveNfe);
  EXPECT_EQ(ChaveDe(Nfce()), "41200323285089000185650010000013051817822496");
  // An issuer with a CPF: "000" and the 11 digits.
  std::string cpf = Trocar(Nfe(), "<CNPJ>06929383000163</CNPJ>", "<CPF>12345678909</CPF>");
  std::string chaveCpf = std::string(kChaveNfe).replace(6, 14, "00012345678909").substr(0, 43);
  chaveCpf += std::to_string(DigitoChave(chaveCpf));
  cpf = Trocar(Trocar(cpf, kChaveNfe, chaveCpf), "<cDV>1</cDV>", "<cDV>" + chaveCpf.substr(43) + "</cDV>");
  EXPECT_EQ(ChaveDe(cpf), chaveCpf);

  struct Caso {
    const char* nome;
    std::string xml;
    std::string mensagem;  // start
  };
  const std::string nfe = Nfe();
  const std::string id = std::string("NFe") + kChaveNfe;
  auto comId = [&](const std::string& novo) { return Trocar(nfe, "Id=\"" + id + "\"", "Id=\"" + novo + "\""); };
  const Caso casos[] = {
      {"../ no Id", comId("NFe../../x"), "Id da NF-e inválido"},
      {"caminho absoluto", comId("NFe/tmp/x"), "Id da NF-e inválido"},
      {"43 dígitos", comId(id.substr(0, 46)), "Id da NF-e inválido"},
      {"45 dígitos", comId(id + "0"), "Id da NF-e inválido"},
      {"sem NFe", comId(kChaveNfe), "Id da NF-e inválido"},
      {"nfe minúsculo", comId("nfe" + std::string(kChaveNfe)), "Id da NF-e inválido"},
      {"cUF", Trocar(nfe, "<cUF>43</cUF>", "<cUF>42</cUF>"), "Chave de acesso do Id não confere com o campo cUF"},
      {"mês", Trocar(nfe, "2018-09-25T", "2018-10-25T"), "Chave de acesso do Id não confere com o campo dhEmi"},
      {"ano", Trocar(nfe, "2018-09-25T", "2019-09-25T"), "Chave de acesso do Id não confere com o campo dhEmi"},
      {"CNPJ", Trocar(nfe, "<CNPJ>06929383000163</CNPJ>", "<CNPJ>06929383000244</CNPJ>"),
       "Chave de acesso do Id não confere com o campo emit/CNPJ"},
      {"mod", Trocar(nfe, "<mod>55</mod>", "<mod>65</mod>"), "Chave de acesso do Id não confere com o campo mod"},
      {"serie", Trocar(nfe, "<serie>1</serie>", "<serie>2</serie>"), "Chave de acesso do Id não confere com o campo serie"},
      {"nNF", Trocar(nfe, "<nNF>26</nNF>", "<nNF>27</nNF>"), "Chave de acesso do Id não confere com o campo nNF"},
      {"tpEmis", Trocar(nfe, "<tpEmis>1</tpEmis>", "<tpEmis>9</tpEmis>"),
       "Chave de acesso do Id não confere com o campo tpEmis"},
      {"cNF", Trocar(nfe, "<cNF>00001030</cNF>", "<cNF>00001031</cNF>"), "Chave de acesso do Id não confere com o campo cNF"},
      {"cDV do campo", Trocar(nfe, "<cDV>1</cDV>", "<cDV>2</cDV>"), "Chave de acesso do Id não confere com o campo cDV"},
      {"dígito errado no Id e no campo",
       Trocar(comId(id.substr(0, 46) + "2"), "<cDV>1</cDV>", "<cDV>2</cDV>"),
       "Dígito verificador da chave de acesso inválido: NFe"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    try {
      ChaveDe(caso.xml);
      ADD_FAILURE() << "aceita";
    } catch (const EZandrino& erro) {
      EXPECT_EQ(std::string(erro.what()).rfind(caso.mensagem, 0), 0u) << erro.what();
    }
  }
}

ConfiguracaoNfe Configuracao(const std::string& pasta) {
  ConfiguracaoNfe c;
  c.uf = "RS";
  c.modelo = 55;
  c.pastaEsquemas = PastaPacote(kEsquemas, "");
  c.pastaSalvar = pasta + "/xml";
  c.certificado = Certificado();
  return c;
}

// Nothing is signed or written for a note whose Id is not its key, nor for
// one the schema refuses: the checks come before the signature.
TEST(ComponenteNfe, IdInvalidoNaoAssinaNemGrava) {
  Pasta pasta;
  const std::string id = std::string("NFe") + kChaveNfe;
  const std::string casos[] = {
      Trocar(Nfe(), id, "NFe../../fora"),
      Trocar(Nfe(), id, "NFe" + pasta.caminho + "/absoluto"),
      std::regex_replace(Nfe(), std::regex("<natOp>[^<]*</natOp>"), ""),
  };
  for (const auto& xml : casos) {
    ComponenteNfe componente(Configuracao(pasta.caminho));
    componente.CarregarNota(xml);
    EXPECT_THROW(componente.Assinar(), EZandrino);
    EXPECT_EQ(componente.XmlNota().find("<SignatureValue>"), std::string::npos);
  }
  for (const auto& item : fs::recursive_directory_iterator(pasta.caminho)) ADD_FAILURE() << item.path();
  // A good note: signed, and valid before and after.
  ComponenteNfe componente(Configuracao(pasta.caminho));
  componente.CarregarNota(Nfe());
  componente.Assinar();
  EXPECT_EQ(componente.Chave(), kChaveNfe);
  EXPECT_NE(componente.XmlNota().find("<SignatureValue>"), std::string::npos);
}

// hashCSRT = Base64(SHA-1(CSRT + key)) into infRespTec, after fone.
TEST(ComponenteNfe, CsrtPreencheIdEHashDoResponsavelTecnico) {
  Pasta pasta;
  const std::string respTec =
      "<infRespTec><CNPJ>25447784000121</CNPJ><xContato>SUPORTE</xContato><email>s@exemplo.com.br</email>"
      "<fone>4436426822</fone><idCSRT>99</idCSRT><hashCSRT>AAAAAAAAAAAAAAAAAAAAAAAAAAA=</hashCSRT></infRespTec>";
  const std::string xml = Trocar(Nfe(), "</infNFe>", respTec + "</infNFe>");
  auto configuracao = Configuracao(pasta.caminho);
  configuracao.idCsrt = 7;
  configuracao.csrt = "G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO";
  ComponenteNfe componente(configuracao);
  componente.CarregarNota(xml);
  componente.Assinar();
  const std::string texto = configuracao.csrt + kChaveNfe;
  std::string esperado;
  ASSERT_EQ(Executar("printf '%s' '" + texto + "' | openssl sha1 -binary | base64", &esperado), 0);
  esperado.erase(esperado.find_last_not_of('\n') + 1);
  EXPECT_NE(componente.XmlNota().find("<fone>4436426822</fone><idCSRT>07</idCSRT><hashCSRT>" + esperado +
                                      "</hashCSRT></infRespTec>"),
            std::string::npos)
      << componente.XmlNota();
  configuracao.idCsrt = 100;
  ComponenteNfe foraDaFaixa(configuracao);
  foraDaFaixa.CarregarNota(xml);
  EXPECT_THROW(foraDaFaixa.Assinar(), EZandrino);
}

TEST(DiarioNfe, GuardaOEnviadoEODesfechoEOMaisNovoVale) {
  Pasta pasta;
  DiarioNfe diario(pasta.caminho);
  EXPECT_FALSE(diario.Ler(kChaveNfe));
  EXPECT_THROW(diario.Ler("../../x"), EZandrino);
  RegistroNota r;
  r.chave = kChaveNfe;
  r.lote = "3";
  r.enviadaEm = 1700000000;
  const std::string nota = TextoDocumento(LerXmlSeguro(Nfe()).get());
  r.xmlNota = nota;
  r.contexto = {{"emp_pat", "1"}, {"modelo", "55"}};
  diario.Gravar(r);
  EXPECT_EQ(diario.Pendentes(), std::vector<std::string>{kChaveNfe});
  auto lido = diario.Ler(kChaveNfe);
  ASSERT_TRUE(lido);
  EXPECT_EQ(lido->situacao, SituacaoNota::Enviada);
  EXPECT_EQ(lido->xmlNota, nota);
  EXPECT_EQ(lido->contexto.at("emp_pat"), "1");
  EXPECT_EQ(lido->enviadaEm, 1700000000);
  const std::string pendente = pasta.caminho + "/pendentes/" + kChaveNfe + ".xml";
  const std::string copiaPendente = LerArquivo(pendente);
  r.situacao = SituacaoNota::Autorizada;
  r.nProt = "143180000000001";
  r.protNFe = "<protNFe versao=\"4.00\"><infProt><chNFe>" + std::string(kChaveNfe) + "</chNFe></infProt></protNFe>";
  diario.Gravar(r);
  // The outcome counts at once; its pending record stays until the outcome
  // is on the disk.
  EXPECT_EQ(diario.Ler(kChaveNfe)->situacao, SituacaoNota::Autorizada);
  EXPECT_TRUE(fs::exists(pendente));
  {
    // Not while a request holds the key.
    auto reserva = ReservaChave::Tomar(kChaveNfe);
    EXPECT_EQ(diario.Assentar(), 0);
  }
  EXPECT_EQ(diario.Assentar(), 1);
  EXPECT_TRUE(diario.Pendentes().empty());
  // A crash between writing the outcome and removing the pending record:
  // the newer record counts, and the stale one goes at the next pass.
  GravarArquivoAtomico(pendente, copiaPendente);
  lido = diario.Ler(kChaveNfe);
  ASSERT_TRUE(lido);
  EXPECT_EQ(lido->situacao, SituacaoNota::Autorizada);
  EXPECT_EQ(lido->protNFe, r.protNFe);
  EXPECT_EQ(diario.Assentar(), 1);
  EXPECT_FALSE(fs::exists(pendente));
  // The power went before the outcome reached the disk: the settled file is
  // empty, and the synced pending record holds, so the note is asked about.
  GravarArquivoAtomico(pendente, copiaPendente);
  GravarArquivoAtomico(pasta.caminho + "/notas/" + kChaveNfe + ".xml", "");
  lido = diario.Ler(kChaveNfe);
  ASSERT_TRUE(lido);
  EXPECT_EQ(lido->situacao, SituacaoNota::Enviada);
  EXPECT_EQ(diario.Assentar(), 0);
  EXPECT_EQ(diario.Pendentes(), std::vector<std::string>{kChaveNfe});
  r.versao = lido->versao;
  r.situacao = SituacaoNota::Autorizada;
  diario.Gravar(r);
  EXPECT_EQ(diario.Assentar(), 1);
  // Sent again after a rejection: the pending record is the newer one.
  r.situacao = SituacaoNota::Rejeitada;
  diario.Gravar(r);
  r.situacao = SituacaoNota::Enviada;
  diario.Gravar(r);
  EXPECT_EQ(diario.Ler(kChaveNfe)->situacao, SituacaoNota::Enviada);
  // Only one request at a time holds a key.
  auto reserva = ReservaChave::Tomar(kChaveNfe);
  ASSERT_TRUE(reserva);
  EXPECT_FALSE(ReservaChave::Tomar(kChaveNfe));
  reserva.reset();
  EXPECT_TRUE(ReservaChave::Tomar(kChaveNfe));
}

// Old settled records go; pending and kept contingency notes stay whatever
// their age.
TEST(DiarioNfe, PodaSoRegistrosAcertadosAntigos) {
  Pasta pasta;
  DiarioNfe diario(pasta.caminho);
  const std::string nota = TextoDocumento(LerXmlSeguro(Nfe()).get());
  struct Caso {
    std::string chave;
    SituacaoNota situacao;
    int diasAtras;
    bool fica;
  };
  const std::string base = std::string(kChaveNfe).substr(0, 43);
  const Caso casos[] = {{base.substr(0, 42) + "10", SituacaoNota::Autorizada, 100, false},
                        {base.substr(0, 42) + "20", SituacaoNota::Rejeitada, 100, false},
                        {base.substr(0, 42) + "30", SituacaoNota::Autorizada, 10, true},
                        {base.substr(0, 42) + "40", SituacaoNota::Enviada, 100, true},
                        {base.substr(0, 42) + "50", SituacaoNota::Retida, 100, true}};
  for (const Caso& c : casos) {
    RegistroNota r;
    r.chave = c.chave;
    r.situacao = c.situacao;
    r.xmlNota = nota;
    diario.Gravar(r);
    const bool pendente = c.situacao == SituacaoNota::Enviada || c.situacao == SituacaoNota::Retida;
    const fs::path arquivo = fs::path(pasta.caminho) / (pendente ? "pendentes" : "notas") / (c.chave + ".xml");
    fs::last_write_time(arquivo, fs::file_time_type::clock::now() - std::chrono::hours(24 * c.diasAtras));
  }
  EXPECT_EQ(diario.Podar(std::time(nullptr) - 90 * 24 * 3600), 2);
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.chave);
    EXPECT_EQ(diario.Ler(c.chave).has_value(), c.fica);
  }
}

// Signatures made by xmlsec1 from a template: SEFAZ's shape passes; a second
// reference, a further transform or a second Signature does not.
TEST(AssinaturaNfe, SoUmaReferenciaAoElementoComAsTransformacoesDaSefaz) {
  Pasta pasta;
  const CertificadoA1 certificado = Certificado();
  GravarArquivoAtomico(pasta.caminho + "/chave.pem", certificado.chavePem);
  GravarArquivoAtomico(pasta.caminho + "/cert.pem", certificado.certificadoPem);
  const std::string id = std::string("NFe") + kChaveNfe;
  auto referencia = [](const std::string& uri, const std::string& extra) {
    return "<Reference URI=\"" + uri +
           "\"><Transforms><Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>"
           "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>" + extra +
           "</Transforms><DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/><DigestValue/>"
           "</Reference>";
  };
  auto assinado = [&](const std::string& referencias) {
    const std::string modelo =
        "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
        "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>"
        "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/>" + referencias +
        "</SignedInfo><SignatureValue/><KeyInfo><X509Data/></KeyInfo></Signature>";
    // Without the fixture's indentation, which our parser drops (SEFAZ refuses it).
    const std::string nota = TextoDocumento(LerXmlSeguro(Nfe()).get());
    GravarArquivoAtomico(pasta.caminho + "/modelo.xml", Trocar(nota, "</infNFe>", "</infNFe>" + modelo));
    std::string saida;
    EXPECT_EQ(Executar("xmlsec1 --sign --privkey-pem " + pasta.caminho + "/chave.pem," + pasta.caminho +
                           "/cert.pem --id-attr:Id infNFe --output " + pasta.caminho + "/assinado.xml " +
                           pasta.caminho + "/modelo.xml",
                       &saida),
              0)
        << saida;
    return LerArquivo(pasta.caminho + "/assinado.xml");
  };
  const std::string valido = assinado(referencia("#" + id, ""));
  {
    auto documento = LerXmlSeguro(valido);
    EXPECT_NO_THROW(VerificarAssinatura(documento.get(), id));
  }
  const std::string assinatura = valido.substr(valido.find("<Signature"),
                                               valido.find("</Signature>") + 12 - valido.find("<Signature"));
  struct Caso {
    const char* nome;
    std::string xml;
    const char* mensagem;
  };
  const Caso casos[] = {
      {"duas referências (a nota e o documento todo)", assinado(referencia("#" + id, "") + referencia("", "")),
       "Assinatura deve ter exatamente uma referência (tem 2)"},
      {"transformação a mais (exclusive C14N)",
       assinado(referencia("#" + id, "<Transform Algorithm=\"http://www.w3.org/2001/10/xml-exc-c14n#\"/>")),
       "Assinatura com transformação não aceita: http://www.w3.org/2001/10/xml-exc-c14n#"},
      {"duas assinaturas", Trocar(valido, "</Signature>", "</Signature>" + assinatura),
       "Mais de uma assinatura junto ao elemento "},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    auto documento = LerXmlSeguro(caso.xml);
    try {
      VerificarAssinatura(documento.get(), id);
      ADD_FAILURE() << "aceita";
    } catch (const EZandrino& erro) {
      EXPECT_EQ(std::string(erro.what()).rfind(caso.mensagem, 0), 0u) << erro.what();
    }
  }
}

TEST(ClienteSoap, SoHttps) {
  ConexaoSefaz conexao;
  conexao.timeoutMs = 2000;
  for (const std::string url : {"http://127.0.0.1:9/ws/NFeAutorizacao4", "HTTP://127.0.0.1:9/ws", "ftp://x/ws", "127.0.0.1:9/ws", "https:/"}) {
    SCOPED_TRACE(url);
    try {
      ChamarServicoSefaz(conexao, url, "NFeAutorizacao4", "nfeAutorizacaoLote", "<x/>");
      ADD_FAILURE() << "aceito";
    } catch (const FalhaSemEnvio& erro) {
      EXPECT_EQ(std::string(erro.what()), "Endereço da SEFAZ recusado: só https é aceito (" + url + ")");
    }
  }
}

}  // namespace
}  // namespace zandrino::nfe
