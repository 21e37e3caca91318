// The component against our simulated device (tools/sat-sim), loaded as a
// maker's library would be.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "platform/base/arquivo_atomico.h"
#include "platform/base/erro.h"
#include "platform/base/texto.h"
#include "platform/sat/componente_sat.h"
#include "platform/sat/sessoes_sat.h"
#include "platform/sat/xml_sat.h"

namespace zandrino {
namespace {

namespace fs = std::filesystem;

// Collects six bits per character and emits a byte whenever eight are available. For "QQ==", two
// Qs (16 each) give 1040 in 12 bits; shifting right by 4 yields 65, 'A'. Padding, line breaks and
// other characters outside the alphabet are skipped.
std::string DecodificaBase64Teste(const std::string& texto) {
  static const std::string alfabeto = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string saida;
  int valor = 0, bits = 0;
  for (char c : texto) {
    const auto p = alfabeto.find(c);
    if (p == std::string::npos) continue;
    valor = (valor << 6) | static_cast<int>(p);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      saida += static_cast<char>((valor >> bits) & 0xFF);
    }
  }
  return saida;
}

// Gives each test its own simulated device, whose state is a folder: the tests place switch files
// there and read back its log, certificate and authorised XML.
class ComponenteSATTeste : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id plus test name keeps parallel runs apart; leftovers under the same name are
    // cleared first.
    pasta_ = fs::temp_directory_path() / ("sat-" + std::to_string(getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(pasta_);
    fs::create_directories(pasta_ / "device");
    // Must be set before a component makes its first call, so that the simulator works in this
    // test's folder.
    setenv("SAT_SIM_PASTA", (pasta_ / "device").c_str(), 1);
  }
  void TearDown() override {
    // Removing this switch first lets a device call that is still held finish, instead of staying
    // blocked after the test that caused it.
    fs::remove(pasta_ / "device" / "silencioso");
    fs::remove_all(pasta_);
  }
  // Components built from this within one test share the session file and the device. The tests
  // shorten or extend the time limit on their own copy.
  ConfiguracaoSAT Configuracao(const std::string& biblioteca = SAT_SIM_LIB) const {
    ConfiguracaoSAT c;
    c.biblioteca = biblioteca;
    c.codigoAtivacao = "12345678";
    c.arquivoSessoes = (pasta_ / "sessoes").string();
    c.limite = std::chrono::seconds(20);
    c.esperaSemResposta = std::chrono::milliseconds(50);
    return c;
  }
  // Creates a switch file for the simulator: the name selects the behaviour and the content, where
  // used, carries its codes. An existing switch is overwritten.
  void Chave(const std::string& nome, const std::string& conteudo = "") {
    std::ofstream(pasta_ / "device" / nome) << conteudo;
  }
  static std::string Venda() {
    VendaSAT v;
    v.cnpjSoftwareHouse = "11222333000181";
    v.signAC = "SGR-SAT SISTEMA DE GESTAO E RETAGUARDA DO SAT";
    v.cnpjEmitente = "11222333000181";
    v.ieEmitente = "111111111111";
    ItemVendaSAT item;
    item.codigo = "1";
    item.descricao = "Cafe";
    item.cfop = "5102";
    item.unidade = "UN";
    // Quantity has four implied decimals and unit price three, so 3.0000 x 2.500 = 7.50. That is
    // the 750 cents used as the PIS base and the total expected later; the payment of 1000 cents
    // covers it.
    item.quantidade = 30000;    // 3.0000
    item.valorUnitario = 2500;  // 2.500
    item.icms = {GrupoIcmsSAT::ICMS00, 0, "00", 1800};
    item.pis = {GrupoPisCofinsSAT::Aliq, "01", Dinheiro::DeCentavos(750), 165};
    item.cofins = {GrupoPisCofinsSAT::NT, "04", Dinheiro(), 0, 0, 0};
    v.itens.push_back(item);
    v.pagamentos.push_back({MeioPagamentoSAT::Dinheiro, Dinheiro::DeCentavos(1000), std::nullopt});
    return XmlVendaSAT(v);
  }
  fs::path pasta_;
};

TEST_F(ComponenteSATTeste, VendaAssinadaECancelada) {
  ComponenteSAT sat(Configuracao());
  EXPECT_EQ(sat.ConsultarSAT().codigoRetorno, 8000);
  auto venda = sat.EnviarDadosVenda(Venda());
  ASSERT_EQ(venda.codigoRetorno, 6000) << venda.texto;
  auto dados = DadosCFe(venda);
  // Three letters of prefix plus 44 digits. The size is asserted because substr and the fixed
  // indexes below depend on it.
  ASSERT_EQ(dados.chaveConsulta.size(), 47u);
  EXPECT_EQ(dados.valorTotalCFe, "7.50");
  EXPECT_EQ(dados.assinaturaQRCODE.size(), 344u);
  // The check digit of the key: modulo 11 over the 43 digits, weights 2..9 from the right.
  const std::string chave = dados.chaveConsulta.substr(3);
  // The weight starts at 2 on the digit next to the check digit, rises to 9 and starts over. A
  // remainder of 4 gives 11 - 4 = 7; remainders 0 and 1 would give 11 and 10, which are not single
  // digits, so both become 0.
  int soma = 0, peso = 2;
  for (int i = 42; i >= 0; --i) {
    soma += (chave[i] - '0') * peso;
    peso = peso == 9 ? 2 : peso + 1;
  }
  EXPECT_EQ(chave[43] - '0', soma % 11 < 2 ? 0 : 11 - soma % 11);

  // The authorised XML verifies against the device's test certificate.
  const auto assinado = pasta_ / "cfe.xml";
  std::ofstream(assinado) << LerArquivo((pasta_ / "device" / (dados.chaveConsulta + ".xml")).string());
  // The signature refers to infCFe by its Id, and without a DTD xmlsec1 does not know that this
  // attribute is an identifier; --id-attr tells it so.
  const std::string comando = "xmlsec1 --verify --trusted-pem " + (pasta_ / "device" / "certificado.pem").string() +
                              " --id-attr:Id infCFe " + assinado.string() + " >/dev/null 2>&1";
  EXPECT_EQ(std::system(comando.c_str()), 0);

  auto cancelamento = sat.CancelarUltimaVenda(dados.chaveConsulta,
                                              XmlCancelamentoSAT(dados.chaveConsulta, "11222333000181", "SGR", 1));
  EXPECT_EQ(cancelamento.codigoRetorno, 7000) << cancelamento.texto;
  // A cancellation is a document of its own, with its own key, and not a new state of the sale.
  EXPECT_NE(DadosCFe(cancelamento).chaveConsulta, dados.chaveConsulta);
  // Only the last sale, once.
  auto deNovo = sat.CancelarUltimaVenda(dados.chaveConsulta,
                                        XmlCancelamentoSAT(dados.chaveConsulta, "11222333000181", "SGR", 1));
  EXPECT_EQ(deNovo.codigoRetorno, 7002);
}

#ifdef CFE_XSD_DIR
// The authorised documents, in SEFAZ's batch envelopes, against its schemas:
// checks the order and form of every field our sale data and the device fill.
TEST_F(ComponenteSATTeste, AutorizadosValidamNosEsquemasDaSefaz) {
  ComponenteSAT sat(Configuracao());
  VendaSAT v;
  v.cnpjSoftwareHouse = "11222333000181";
  v.signAC = "SGR";
  v.cnpjEmitente = "11222333000181";
  v.ieEmitente = "111111111111";
  v.imEmitente = "123";
  v.documentoConsumidor = "12345678909";
  v.nomeConsumidor = "Ana";
  // Three items of 2.0000 x 1.500 = 3.00 each, varied by index so that different tax groups, a
  // discount and an extra charge all pass through the schema. The total is 9.00 - 0.10 + 0.20 =
  // 9.10, within the 10.00 paid below.
  for (int i = 0; i < 3; ++i) {
    ItemVendaSAT item;
    item.codigo = std::to_string(i + 1);
    item.descricao = "Item";
    item.ncm = "21069090";
    item.cfop = "5102";
    item.unidade = "UN";
    item.quantidade = 20000;
    item.valorUnitario = 1500;
    item.desconto = Dinheiro::DeCentavos(i == 1 ? 10 : 0);
    item.outros = Dinheiro::DeCentavos(i == 2 ? 20 : 0);
    item.tributosAproximados = Dinheiro::DeCentavos(30);
    item.icms = i == 0 ? IcmsItemSAT{GrupoIcmsSAT::ICMS00, 0, "00", 1800}
                       : i == 1 ? IcmsItemSAT{GrupoIcmsSAT::ICMS40, 1, "40", 0}
                                : IcmsItemSAT{GrupoIcmsSAT::ICMSSN900, 0, "900", 700};
    item.pis = i == 0 ? PisCofinsItemSAT{GrupoPisCofinsSAT::Aliq, "01", Dinheiro::DeCentavos(300), 165}
                      : PisCofinsItemSAT{GrupoPisCofinsSAT::Qtde, "03", Dinheiro(), 0, 20000, 500};
    item.cofins = i == 2 ? PisCofinsItemSAT{GrupoPisCofinsSAT::Outr, "99", Dinheiro::DeCentavos(300), 760}
                         : PisCofinsItemSAT{GrupoPisCofinsSAT::NT, "04", Dinheiro(), 0, 0, 0};
    v.itens.push_back(item);
  }
  // The sum of the three items' 30 cents; change it along with the loop.
  v.tributosAproximados = Dinheiro::DeCentavos(90);
  v.pagamentos = {{MeioPagamentoSAT::Dinheiro, Dinheiro::DeCentavos(500), std::nullopt},
                  {MeioPagamentoSAT::CartaoCredito, Dinheiro::DeCentavos(500), 999}};
  v.informacaoComplementar = "Obrigado";
  auto venda = sat.EnviarDadosVenda(XmlVendaSAT(v));
  ASSERT_EQ(venda.codigoRetorno, 6000) << venda.texto;
  const std::string chave = DadosCFe(venda).chaveConsulta;
  auto canc = sat.CancelarUltimaVenda(chave, XmlCancelamentoSAT(chave, "11222333000181", "SGR", 1, "12345678909"));
  ASSERT_EQ(canc.codigoRetorno, 7000) << canc.texto;

  // An XML declaration is allowed only at the very start of a document, so it must go before the
  // text is nested in an envelope. rfind with position 0 tests for the prefix alone, and text
  // without a declaration comes back unchanged.
  auto semDeclaracao = [](std::string xml) {
    if (xml.rfind("<?xml", 0) == 0) xml.erase(0, xml.find("?>") + 2);
    return xml;
  };
  // Closing fields shared by both envelopes. cUF is not among them because its place differs:
  // before the batch in envCFe, after it in cancCFe.
  const std::string cauda = "<nSeg>x</nSeg><dhEnvio>20250101120000</dhEnvio><nserieSAT>900004019</nserieSAT>";
  struct {
    const char* esquema;
    std::string documento;
  } casos[] = {
      {"20150203_CfeRecepcaoValidador_0006.xsd",
       "<envCFe versao=\"0.07\"><tpAmb>2</tpAmb><idLote>1</idLote><cUF>35</cUF><LoteCFe>" +
           semDeclaracao(DecodificaBase64Teste(DadosCFe(venda).arquivoCFeBase64)) + "</LoteCFe>" + cauda + "</envCFe>"},
      {"CfeCancelamento_0006ER2114_V1.1.xsd",
       "<cancCFe versao=\"0.07\"><tpAmb>2</tpAmb><idLote>1</idLote><LoteCFeCanc>" +
           semDeclaracao(DecodificaBase64Teste(DadosCFe(canc).arquivoCFeBase64)) + "</LoteCFeCanc><cUF>35</cUF>" +
           cauda + "</cancCFe>"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.esquema);
    const auto arquivo = pasta_ / "lote.xml";
    std::ofstream(arquivo) << c.documento;
    // The validator's messages go to a file so that a failure can print them; the exit status
    // alone would not say which field was refused.
    const std::string comando = std::string("xmllint --noout --schema ") + CFE_XSD_DIR + "/" + c.esquema + " " +
                                arquivo.string() + " 2>" + (pasta_ / "xmllint.err").string();
    EXPECT_EQ(std::system(comando.c_str()), 0) << LerArquivo((pasta_ / "xmllint.err").string());
  }
}
#endif

TEST_F(ComponenteSATTeste, RespostaPerdidaPedidaPeloNumeroDaSessao) {
  ComponenteSAT sat(Configuracao());
  // Set after the component is built and before the sale: the sale's own answer gets lost, and the
  // component must fetch it by session number instead of selling again.
  Chave("sem_resposta");
  auto venda = sat.EnviarDadosVenda(Venda());
  EXPECT_EQ(venda.codigoRetorno, 6000) << venda.texto;
  const std::string log = LerArquivo((pasta_ / "device" / "sat.log").string());
  // Without this check, a simulator that ignored the switch would also pass, since the sale would
  // simply succeed.
  EXPECT_NE(log.find("ConsultarNumeroSessao"), std::string::npos) << log;
}

// The caller learns the sale's session before the device has the sale (to
// record it), and can still stop the call there.
TEST_F(ComponenteSATTeste, SessaoDaVendaConhecidaAntesDaChamada) {
  ComponenteSAT sat(Configuracao());
  // Reads the log anew at each call, so it shows the device's state at that moment.
  const auto log = [&] { return LerArquivo((pasta_ / "device" / "sat.log").string()); };
  int anunciada = 0;
  std::string logAntes;
  auto venda = sat.EnviarDadosVenda(Venda(), [&](int sessao) {
    anunciada = sessao;
    // Taken inside the callback: the log must not mention the sale yet, which proves the order of
    // announcement and device call.
    logAntes = log();
  });
  EXPECT_EQ(venda.codigoRetorno, 6000) << venda.texto;
  EXPECT_EQ(anunciada, venda.numeroSessao);
  EXPECT_EQ(logAntes.find("EnviarDadosVenda"), std::string::npos) << logAntes;

  EXPECT_THROW(sat.EnviarDadosVenda(Venda(), [](int) { throw EZandrino("sem disco"); }), EZandrino);
  // Looks for a second occurrence, starting one character after the first. The first sale accounts
  // for one; another would mean that the call ran although the callback threw.
  EXPECT_EQ(log().find("EnviarDadosVenda", log().find("EnviarDadosVenda") + 1), std::string::npos) << log();
}

TEST_F(ComponenteSATTeste, RespostaDeOutraSessaoNaoEAceita) {
  auto c = Configuracao();
  // Turns on the comparison of the session in the answer with the one sent. The swapped answer
  // must be refused and the right one obtained through ConsultarNumeroSessao.
  c.validarSessao = true;
  c.tentativas = 3;
  ComponenteSAT sat(c);
  Chave("sessao_trocada");
  auto venda = sat.EnviarDadosVenda(Venda());
  EXPECT_EQ(venda.codigoRetorno, 6000) << venda.texto;
  // The accepted answer must carry the session of the component's latest sale, not the foreign
  // number.
  EXPECT_EQ(venda.numeroSessao, sat.UltimaSessao());
  EXPECT_NE(LerArquivo((pasta_ / "device" / "sat.log").string()).find("ConsultarNumeroSessao"), std::string::npos);
}

TEST_F(ComponenteSATTeste, ChavesDoSimulador) {
  struct {
    const char* chave;
    const char* conteudo;
    int retorno;
  } casos[] = {{"nao_ativado", "", 6002}, {"ocupado", "", 6098}, {"erro", "06010 1465", 6010}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.chave);
    Chave(c.chave, c.conteudo);
    ComponenteSAT sat(Configuracao());
    EXPECT_EQ(sat.EnviarDadosVenda(Venda()).codigoRetorno, c.retorno);
    // Removes the switch so that the next case meets only its own.
    fs::remove(pasta_ / "device" / c.chave);
  }
  // An authorised sale can still carry a secondary code: 6000 with 1234 must count as success,
  // keep the code and provide the QR code signature.
  Chave("erro", "06000 1234");
  ComponenteSAT sat(Configuracao());
  auto r = sat.EnviarDadosVenda(Venda());
  EXPECT_EQ(r.codigoRetorno, 6000);
  EXPECT_EQ(r.codigoErro.value_or(0), 1234);
  EXPECT_FALSE(DadosCFe(r).assinaturaQRCODE.empty());
}

TEST_F(ComponenteSATTeste, DispositivoMudoEsgotaOTempoEDepoisVolta) {
  auto c = Configuracao();
  // Short, so the two expected time-outs do not hold up the test.
  c.limite = std::chrono::milliseconds(300);
  ComponenteSAT sat(c);
  Chave("silencioso");
  try {
    sat.ConsultarSAT();
    FAIL() << "sem time-out";
  } catch (const EZandrino& e) {
    // The message must name the command that got no answer.
    EXPECT_NE(std::string(e.what()).find("ConsultarSAT"), std::string::npos) << e.what();
  }
  // The device still holds the first call: the next one waits behind it.
  EXPECT_THROW(sat.ConsultarStatusOperacional(), EZandrino);
  // Releases the device. The new component gets the long limit because it may first have to wait
  // for the held call to end.
  fs::remove(pasta_ / "device" / "silencioso");
  c.limite = std::chrono::seconds(20);
  ComponenteSAT depois(c);
  EXPECT_EQ(depois.ConsultarSAT().codigoRetorno, 8000);
  // The call whose caller gave up before it started was never run.
  const std::string log = LerArquivo((pasta_ / "device" / "sat.log").string());
  EXPECT_EQ(log.find("ConsultarStatusOperacional"), std::string::npos) << log;
}

TEST_F(ComponenteSATTeste, BibliotecaOuFuncaoAusente) {
  try {
    // Construction and call share the try block, so the test accepts the load error from either
    // one.
    ComponenteSAT(Configuracao("/nao/existe/libsat.so")).ConsultarSAT();
    FAIL();
  } catch (const EZandrino& e) {
    EXPECT_NE(std::string(e.what()).find("/nao/existe/libsat.so"), std::string::npos) << e.what();
  }
  try {
    // zlib is a real library that loads but does not export the SAT functions, so this reaches the
    // missing-function error; the message must name both function and library.
    ComponenteSAT(Configuracao(ZLIB_LIB)).ConsultarSAT();
    FAIL();
  } catch (const EZandrino& e) {
    EXPECT_NE(std::string(e.what()).find("ConsultarSAT"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find(ZLIB_LIB), std::string::npos) << e.what();
  }
}

// The device answers "busy" (XX098) to a command that arrives while another
// runs: callers on several threads never see it, their calls take turns.
TEST_F(ComponenteSATTeste, UmComandoPorVezNoDispositivo) {
  std::atomic<int> ocupado{0}, certos{0};
  std::vector<std::thread> caixas;
  for (int t = 0; t < 4; ++t)
    caixas.emplace_back([&] {
      // Each thread builds its own component, so the turns must hold between instances and not
      // only within one object.
      ComponenteSAT sat(Configuracao());
      for (int i = 0; i < 5; ++i) {
        // Even steps sell and odd ones ask for status, which gives three sales and two queries per
        // thread.
        const int codigo = (i % 2 ? sat.ConsultarStatusOperacional() : sat.EnviarDadosVenda(Venda())).codigoRetorno;
        // The last three digits identify "busy" whatever the command: 6098 % 1000 and 10098 % 1000
        // are both 98.
        if (codigo % 1000 == 98) ++ocupado;
        if (codigo == 10000 || codigo == 6000) ++certos;
      }
    });
  for (auto& c : caixas) c.join();
  EXPECT_EQ(ocupado, 0);
  // Four threads of five calls each. This also catches calls that failed with a code other than
  // busy.
  EXPECT_EQ(certos, 20);
}

TEST_F(ComponenteSATTeste, StatusOperacionalCompleto) {
  ComponenteSAT sat(Configuracao());
  auto r = sat.ConsultarStatusOperacional();
  ASSERT_EQ(r.codigoRetorno, 10000) << r.texto;
  auto s = StatusOperacional(r);
  EXPECT_EQ(s.NSERIE, "900004019");
  EXPECT_EQ(s.ESTADO_OPERACAO, "0");
  // Guards the field count, as the named status fields are taken from this answer.
  EXPECT_EQ(r.dados.size(), 23u);
}

TEST(SessoesSAT, SeisDigitosSemRepetirAsUltimasCem) {
  const auto arquivo = fs::temp_directory_path() / ("sessoes-" + std::to_string(getpid()));
  fs::remove(arquivo);
  std::vector<int> numeros;
  // A new object for each number, so the history can come only from the file, as it would after a
  // restart.
  for (int i = 0; i < 300; ++i) numeros.push_back(SessoesSAT(arquivo.string()).Nova());
  for (size_t i = 0; i < numeros.size(); ++i) {
    EXPECT_GE(numeros[i], 100000);
    EXPECT_LE(numeros[i], 999999);
    // Compares each number with the kGuardadas - 1 that follow it. Repeats further apart are
    // allowed, because older numbers have left the file by then.
    for (size_t j = i + 1; j < numeros.size() && j < i + SessoesSAT::kGuardadas; ++j)
      ASSERT_NE(numeros[i], numeros[j]);
  }
  // After 300 draws the file holds just the kept numbers, one per line, so it does not grow with
  // use.
  EXPECT_EQ(DividirLinhas(LerArquivo(arquivo.string())).size(), static_cast<size_t>(SessoesSAT::kGuardadas));
  fs::remove(arquivo);
}

}  // namespace
}  // namespace zandrino
