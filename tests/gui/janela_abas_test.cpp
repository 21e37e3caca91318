// Every tab loads from the settings file and saves back exactly its keys.
#include <httplib.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <filesystem>
#include <thread>

#include "fixture_janela.h"
#include "gui/lista_relatorios.h"
#include "host/core/estado_processo.h"
#include "host/core/programa.h"
#include "platform/base/erro.h"

namespace zandrino::teste {
namespace {

// A control's value as the settings would hold it.
std::string Valor(QWidget* controle) {
  if (auto* texto = qobject_cast<QLineEdit*>(controle)) return texto->text().toStdString();
  if (auto* lista = qobject_cast<QComboBox*>(controle)) return lista->currentText().toStdString();
  if (auto* numero = qobject_cast<QSpinBox*>(controle)) return std::to_string(numero->value());
  if (auto* marca = qobject_cast<QCheckBox*>(controle)) return marca->isChecked() ? "S" : "N";
  return "<" + controle->objectName().toStdString() + ">";
}

struct ValorEsperado {
  const char* controle;
  std::string valor;
};

void ConferirControles(JanelaPrincipal& janela, const std::vector<ValorEsperado>& esperados) {
  for (const auto& esperado : esperados) {
    SCOPED_TRACE(esperado.controle);
    auto* controle = janela.findChild<QWidget*>(esperado.controle);
    ASSERT_NE(controle, nullptr);
    EXPECT_EQ(Valor(controle), esperado.valor);
  }
}

const char* kIniCompleto = R"([Servidor]
porta=10777
Interfaces=192.168.0.10
[API_WEB]
servidor=127.0.0.1:9
USA_HTTPS=s
[ECF]
PortaCom=COM3
Modelo=Daruma
TimeOut=12
BaudRate=19200
NumLinhas=10
PercICMS=18
[TEF]
TEF=PayGo
TefReq=/tef/req/
TefResp=/tef/resp/
Impressora=Recibos
TipoOperacao=CRT
QtdeVias=1
CortaPapel=S
ViaTef=Primeira e Segunda Via
Timeout=1500
[ADOBE_READER]
path=/usr/bin/okular
[EPC]
IPEPC=192.168.0.50
PortaEPC=9100
[ISHOPP]
DIRETORIO=/srv/ishopp
[CHEQUE]
MODELO=3
PORTA=COM2
BAUDRATE=4800
[BALANCA_ACBR]
MODELO=3
HANDSHAKE=2
PARITY=2
STOP=2
DATA=7
BAUDRATE=4800
PORTA=COM4
AJUSTA_DECIMAL=3
[BALANCA]
PORTA=1
DECIMAL=2
PROTOCOLO=1
[ETIQUETA]
PORTA=2
PARITY=1
STOP=1
DATA=7
BAUDRATE=19200
)";

TEST_F(JanelaTest, EveryTabShowsWhatTheSettingsFileHolds) {
  EscreverIni(kIniCompleto);
  auto& janela = AbrirJanela();
  ConferirControles(janela, {
      {"edtPortaServ", "10777"},         {"edtServidor", "127.0.0.1:9"},
      {"edtInterfaces", "192.168.0.10"}, {"cbUsaHttps", "S"},               {"cbxModelo", "Daruma"},
      {"cbxPorta", "COM3"},              {"seTimeOut", "12"},
      {"cbbBaudRate", "19200"},          {"seNumLinhas", "10"},
      {"edtICMS", "18"},                 {"cbGPTEF", "PayGo"},
      {"edtRequisicao", "/tef/req/"},    {"edtResposta", "/tef/resp/"},
      {"edtImpressora", "Recibos"},      {"edtTipoOperacao", "CRT"},
      {"edtQtdeVias", "1"},              {"cbCortaPapel", "S"},
      {"cbLayoutVia", "Primeira e Segunda Via"}, {"edtTimeoutTEF", "1500"},
      {"edtPathAdobe", "/usr/bin/okular"}, {"edtIpApiEPC", "192.168.0.50"},
      {"edtPortaEPC", "9100"},           {"edtDiretorioIshopp", "/srv/ishopp"},
      {"cbModelo", "chqBematech"},       {"cbPorta", "COM2"},
      {"cbBaud", "4800"},                {"cbModeloBal", "balToledo2090"},
      {"cbHandshakeBal", "RTS/CTS"},     {"cbParidadeBal", "even"},
      {"cbStopBal", "s2"},               {"seDataBitsBal", "7"},
      {"cbBaudBal", "4800"},             {"cbPortaBal", "COM4"},
      {"cbAjustaDecimal", "-1"},         {"cbPortaBalPadrao", "COM2"},
      {"edtDecimalBal", "2"},            {"cbProtocoloBal", "Sob Requisição"},
      {"cbPortaEtiqueta", "COM3"},       {"cbParidadeEtiqueta", "odd"},
      {"cbStopEtiqueta", "s1,5"},        {"edtDataEtiqueta", "7"},
      {"edtBaudEtiqueta", "19200"},
  });
}

TEST_F(JanelaTest, AnEmptySettingsFileShowsTheDefaults) {
  EscreverIni("[API_WEB]\n");
  auto& janela = AbrirJanela();
  ConferirControles(janela, {
      {"edtPortaServ", "10004"},       {"edtServidor", "127.0.0.1:10443"},
      {"edtInterfaces", ""},           {"cbUsaHttps", "N"},             {"cbxModelo", ""},
      {"cbxPorta", ""},                {"seTimeOut", "7"},
      {"seNumLinhas", "3"},            {"cbbBaudRate", ""},
      {"cbGPTEF", ""},                 {"edtResposta", "C:\\Tef_Dial\\Resp\\"},
      {"edtRequisicao", "C:\\Tef_Dial\\Req\\"}, {"edtQtdeVias", "2"},
      {"edtTimeoutTEF", "0"},          {"cbCortaPapel", "N"},
      {"edtIpApiEPC", "127.0.0.1"},    {"edtPortaEPC", "9093"},
      {"cbModelo", ""},                {"cbModeloBal", "balNenhum"},
      {"cbHandshakeBal", "Nenhum"},    {"cbParidadeBal", "none"},
      {"cbStopBal", "s1"},             {"seDataBitsBal", "8"},
      {"cbBaudBal", "9600"},           {"cbPortaBal", "COM1"},
      {"cbAjustaDecimal", "0"},        {"cbPortaBalPadrao", ""},
      {"cbProtocoloBal", ""},          {"cbPortaEtiqueta", "COM1"},
      {"edtDataEtiqueta", "8"},        {"edtBaudEtiqueta", "9600"},
      {"edtReadTimeoutEtiqueta", "2000"}, {"edtWriteTimeoutEtiqueta", "2000"},
  });
  // The manager list comes from the TEF controller, in its order.
  auto* gerenciadores = Controle<QComboBox>("cbGPTEF");
  ASSERT_EQ(gerenciadores->count(), 3);
  EXPECT_EQ(gerenciadores->itemText(0), "Nenhum");
  EXPECT_EQ(gerenciadores->itemText(2), "PayGo");
  // "Procurar" heads the fiscal printer's port list, "USB" ends it.
  auto* portas = Controle<QComboBox>("cbxPorta");
  EXPECT_EQ(portas->itemText(0), "Procurar");
  EXPECT_EQ(portas->itemText(portas->count() - 1), "USB");
}

struct CasoSalvar {
  const char* nome;
  const char* botao;
  SecoesIni esperado;
};

TEST_F(JanelaTest, EachSaveButtonWritesExactlyItsTabsKeys) {
  const std::vector<CasoSalvar> casos = {
      {"servidor", "btnSalvaServidor",
       {{"SERVIDOR", {{"PORTA", "10777"}, {"INTERFACES", "192.168.0.10"}}},
        {"API_WEB", {{"SERVIDOR", "127.0.0.1:9"}, {"USA_HTTPS", "S"}}},
        {"CFE", {{"GERAR_TERMINAL", "N"}, {"IP_TERMINAL", ""}, {"PORTA_TERMINAL", ""}}}}},
      {"ecf", "btnSalvarEcf",
       {{"SERVIDOR", {{"PORTA", "10777"}}},
        {"ECF",
         {{"PORTACOM", "COM3"}, {"MODELO", "Daruma"}, {"TIMEOUT", "12"}, {"NUMLINHAS", "10"},
          {"BAUDRATE", "19200"}, {"PERCICMS", "18"}}}}},
      {"tef", "btnSalvarTEF",
       {{"TEF",
         {{"TEF", "PayGo"}, {"TEFRESP", "/tef/resp/"}, {"TEFREQ", "/tef/req/"}, {"IMPRESSORA", "Recibos"},
          {"TIPOOPERACAO", "CRT"}, {"QTDEVIAS", "1"}, {"CORTAPAPEL", "S"},
          {"VIATEF", "Primeira e Segunda Via"}, {"TIMEOUT", "1500"}}}}},
      // No report chosen: only the PDF reader.
      {"relatorios", "btnSalvar", {{"ADOBE_READER", {{"PATH", "/usr/bin/okular"}}}}},
      {"epc", "salvarIniEPC", {{"EPC", {{"IPEPC", "192.168.0.50"}, {"PORTAEPC", "9100"}}}}},
      {"ishopp", "btnSalvaIniIshopp", {{"ISHOPP", {{"DIRETORIO", "/srv/ishopp"}}}}},
      {"cheque", "btnSalvarImpCheque", {{"CHEQUE", {{"MODELO", "3"}, {"PORTA", "COM2"}, {"BAUDRATE", "4800"}}}}},
      {"balanca", "btnSalvarBalancaACBr",
       {{"BALANCA_ACBR",
         {{"MODELO", "3"}, {"HANDSHAKE", "2"}, {"PARITY", "2"}, {"STOP", "2"}, {"DATA", "7"},
          {"BAUDRATE", "4800"}, {"PORTA", "COM4"}, {"AJUSTA_DECIMAL", "3"}}}}},
      {"balanca padrao", "btnSalvarBalancaPadrao",
       {{"BALANCA", {{"PORTA", "1"}, {"DECIMAL", "2"}, {"PROTOCOLO", "1"}}}}},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    EscreverIni(kIniCompleto);
    AbrirJanela();
    // What the file holds apart from the tab's own keys.
    EscreverIni("");
    SecoesIni antes = LerSecoes();
    ClicarBotao(caso.botao);
    SecoesIni depois = LerSecoes();
    for (const auto& [secao, chaves] : caso.esperado)
      for (const auto& [chave, valor] : chaves) {
        SCOPED_TRACE(secao + "/" + chave);
        ASSERT_TRUE(depois[secao].count(chave));
        EXPECT_EQ(depois[secao][chave], valor);
      }
    for (const auto& [secao, chaves] : depois)
      for (const auto& [chave, valor] : chaves) {
        bool daAba = caso.esperado.count(secao) && caso.esperado.at(secao).count(chave);
        bool jaHavia = antes.count(secao) && antes.at(secao).count(chave);
        EXPECT_TRUE(daAba || jaHavia) << "chave a mais: " << secao << "/" << chave;
      }
    EXPECT_TRUE(operador_.Caixas().empty());
  }
}

TEST_F(JanelaTest, ValuesThatAreNotNumbersFallBackToTheirDefaults) {
  EscreverIni(
      "[ECF]\nTimeOut=abc\nNumLinhas=\nBaudRate=999\n[TEF]\nQtdeVias=dois\nTimeout=1,5\n"
      "[CHEQUE]\nMODELO=9\n[BALANCA_ACBR]\nDATA=oito\nBAUDRATE=rapido\nAJUSTA_DECIMAL=x\n");
  auto& janela = AbrirJanela();
  ConferirControles(janela, {{"seTimeOut", "7"},
                             {"seNumLinhas", "3"},
                             {"cbbBaudRate", ""},
                             {"edtQtdeVias", "2"},
                             {"edtTimeoutTEF", "0"},
                             {"cbModelo", ""},
                             {"seDataBitsBal", "8"},
                             {"cbBaudBal", "9600"},
                             {"cbAjustaDecimal", "0"}});
  // The scale's strict conversions are reported instead of stopping the start.
  auto log = EntradasLog();
  auto menciona = [&](const std::string& valor) {
    return std::any_of(log.begin(), log.end(), [&](const auto& e) { return e.find(valor) != std::string::npos; });
  };
  EXPECT_TRUE(menciona("oito"));
  EXPECT_TRUE(menciona("rapido"));
  // A speed outside the list is saved as the usual 9600.
  ClicarBotao("btnSalvarEcf");
  EXPECT_EQ(LerSecoes()["ECF"]["BAUDRATE"], "9600");
}

TEST_F(JanelaTest, AModelTheListLacksSurvivesASaveAndListsMatchWithoutCase) {
  EscreverIni("[ECF]\nModelo=ECFVirtual\nPortaCom=ecf-virtual\n[TEF]\nTEF=tefdial\nViaTef=Via Reduzida\n");
  auto& janela = AbrirJanela();
  ConferirControles(janela, {{"cbxModelo", "ECFVirtual"}, {"cbGPTEF", "TefDial"}, {"cbLayoutVia", "Via Reduzida"}});
  ClicarBotao("btnSalvarEcf");
  ClicarBotao("btnSalvarTEF");
  auto secoes = LerSecoes();
  EXPECT_EQ(secoes["ECF"]["MODELO"], "ECFVirtual");
  EXPECT_EQ(secoes["ECF"]["PORTACOM"], "ecf-virtual");
  EXPECT_EQ(secoes["TEF"]["TEF"], "TefDial");
  EXPECT_EQ(secoes["TEF"]["VIATEF"], "Via Reduzida");
}

TEST_F(JanelaTest, EpcAddressIsSavedWithoutColons) {
  AbrirJanela();
  Controle<QLineEdit>("edtIpApiEPC")->setText("10.0.0.7:");
  ClicarBotao("salvarIniEPC");
  EXPECT_EQ(LerSecoes()["EPC"]["IPEPC"], "10.0.0.7");
}

TEST_F(JanelaTest, ServerTabSaveTakesEffectAtOnceAndKeepsTerminalKeys) {
  EscreverIni("[CFE]\nGERAR_TERMINAL=S\nIP_TERMINAL=10.1.1.1\n");
  AbrirJanela();
  Controle<QLineEdit>("edtServidor")->setText("127.0.0.1:8");
  Controle<QCheckBox>("cbUsaHttps")->setChecked(true);
  ClicarBotao("btnSalvaServidor");
  auto secoes = LerSecoes();
  EXPECT_EQ(secoes["CFE"]["GERAR_TERMINAL"], "S");
  EXPECT_EQ(secoes["CFE"]["IP_TERMINAL"], "10.1.1.1");
  EXPECT_EQ(secoes["CFE"]["PORTA_TERMINAL"], "");
  EXPECT_EQ(EstadoProcesso::Instancia().ServidorAPIWeb(), "127.0.0.1:8");
  EXPECT_TRUE(EstadoProcesso::Instancia().UsaHttps());
}

struct CasoGerenciador {
  const char* gerenciador;
  bool paginaVisivel;
  const char* legenda;
};

TEST_F(JanelaTest, TheManagerChoiceShowsItsOwnPage) {
  auto& janela = AbrirJanela();
  janela.show();
  auto* gerenciadores = Controle<QComboBox>("cbGPTEF");
  auto* paginas = Controle<QTabWidget>("pgTEF");
  for (const CasoGerenciador& caso : std::vector<CasoGerenciador>{
           {"TefDial", true, "TEFDial"}, {"PayGo", true, "PayGo"}, {"Nenhum", false, ""}}) {
    SCOPED_TRACE(caso.gerenciador);
    gerenciadores->setCurrentText(caso.gerenciador);
    EXPECT_EQ(paginas->isTabVisible(0), caso.paginaVisivel);
    EXPECT_EQ(!paginas->isHidden(), caso.paginaVisivel);
    if (caso.paginaVisivel) {
      EXPECT_EQ(paginas->tabText(0).toStdString(), caso.legenda);
    }
  }
}

TEST(ListaRelatoriosTest, TheWebApiAnswerBecomesTheReportNames) {
  struct Caso {
    const char* nome;
    std::string resposta;
    std::vector<std::string> itens;
  };
  for (const auto& caso : std::vector<Caso>{
           {"dois", R"(["Etiquetas","Pedido"])", {"Etiquetas", "Pedido"}},
           {"vazio", "[]", {}},
           {"brancos mantidos", R"(["A", "B"])", {"A", " B"}},
           {"um", R"(["Romaneio"])", {"Romaneio"}},
       }) {
    SCOPED_TRACE(caso.nome);
    EXPECT_EQ(ItensRelatorios(caso.resposta), caso.itens);
  }
}

TEST_F(JanelaTest, ReportListComesFromTheWebApiAndEachReportKeepsItsPrinter) {
  httplib::Server api;
  int status = 200;
  api.Get("/quelmar/impressao/v1/retornarelatorios", [&](const httplib::Request&, httplib::Response& resposta) {
    resposta.status = status;
    resposta.set_content(R"(["Etiquetas","Pedido de venda"])", "application/json");
  });
  int porta = api.bind_to_any_port("127.0.0.1");
  std::thread servidor([&] { api.listen_after_bind(); });
  ASSERT_TRUE(Aguardar([&] { return api.is_running(); }));

  EscreverIni("[API_WEB]\nservidor=127.0.0.1:" + std::to_string(porta) + "\n[RELATORIOS]\nPedido de venda=Laser\n");
  AbrirJanela();
  auto* relatorios = Controle<QComboBox>("cbbRelatorios");
  ASSERT_EQ(relatorios->count(), 2);
  EXPECT_EQ(relatorios->currentIndex(), -1);
  relatorios->setCurrentIndex(1);
  auto* impressora = Controle<QLineEdit>("edtImpressoraRelatorio");
  EXPECT_EQ(impressora->text(), "Laser");
  impressora->setText("Jato");
  ClicarBotao("btnSalvar");
  EXPECT_EQ(LerSecoes()["RELATORIOS"]["PEDIDO DE VENDA"], "Jato");

  // Any answer but 200 leaves the list empty, without a word to the operator.
  status = 500;
  AbrirJanela();
  EXPECT_EQ(Controle<QComboBox>("cbbRelatorios")->count(), 0);
  EXPECT_TRUE(operador_.Caixas().empty());
  api.stop();
  servidor.join();
}

TEST_F(JanelaTest, AtivarHandsTheTabOnShowsTheAnswerAndSavesTheTab) {
  EscreverIni("[ECF]\nModelo=Epson\nPortaCom=COM2\nBaudRate=38400\nLogECF=S\n");
  std::vector<TEquipamento> recebidos;
  bool falhar = false;
  acoes_.ativarECF = [&](const TEquipamento& equipamento) -> std::string {
    recebidos.push_back(equipamento);
    if (falhar) throw EZandrino("Porta COM2 ocupada");
    return "Impressora conectada: BE0123";
  };
  AbrirJanela();
  struct Caso {
    const char* icms;
    const char* chave;
  };
  for (const Caso& caso : std::vector<Caso>{{"18", "1800"}, {"7", "0700"}, {"F1", "F1"}}) {
    SCOPED_TRACE(caso.icms);
    Controle<QLineEdit>("edtICMS")->setText(caso.icms);
    ClicarBotao("bAtivar");
    ASSERT_FALSE(recebidos.empty());
    EXPECT_EQ(recebidos.back().ICMSPadrao, caso.chave);
  }
  const TEquipamento& equipamento = recebidos.back();
  EXPECT_EQ(equipamento.Modelo, "Epson");
  EXPECT_EQ(equipamento.Porta, "COM2");
  EXPECT_EQ(equipamento.BaudRate, 38400);
  EXPECT_EQ(equipamento.TimeOut, 7);
  EXPECT_EQ(equipamento.NumLinha, 3);
  EXPECT_EQ(equipamento.CaminhoLog.rfind(PastaPrograma() + "LogLoja/", 0), 0u);
  EXPECT_TRUE(std::filesystem::is_directory(PastaPrograma() + "LogLoja"));
  ASSERT_FALSE(operador_.Caixas().empty());
  EXPECT_EQ(operador_.Caixas().back().texto, "Impressora conectada: BE0123");

  // A failed connection is shown, and the tab is saved all the same.
  falhar = true;
  Controle<QLineEdit>("edtICMS")->setText("12");
  ClicarBotao("bAtivar");
  EXPECT_EQ(operador_.Caixas().back().texto, "Porta COM2 ocupada");
  EXPECT_EQ(LerSecoes()["ECF"]["PERCICMS"], "12");
  EXPECT_EQ(LerSecoes()["SERVIDOR"]["PORTA"], "10004");
}

TEST_F(JanelaTest, PrintDialogPutsTheChosenPrinterIntoTheTab) {
  acoes_.listarImpressoras = [] { return std::vector<std::string>{"Laser", "Recibos"}; };
  acoes_.impressoraPadrao = [] { return std::string("Recibos"); };
  AbrirJanela();
  std::string preSelecionada;
  AoAbrirModal([&](QWidget* dialogo) {
    auto* lista = dialogo->findChild<QComboBox*>("cbImpressoras");
    preSelecionada = lista->currentText().toStdString();
    lista->setCurrentIndex(0);
    Clicar(dialogo, "btnOK");
  });
  ClicarBotao("btn1");
  EXPECT_EQ(preSelecionada, "Recibos");
  EXPECT_EQ(Controle<QLineEdit>("edtImpressora")->text(), "Laser");
  ClicarBotao("BitBtn1");
  EXPECT_EQ(Controle<QLineEdit>("edtImpressora")->text(), "");

  // Cancelling leaves the report printer as it was.
  Controle<QLineEdit>("edtImpressoraRelatorio")->setText("Antiga");
  AoAbrirModal([](QWidget* dialogo) { Clicar(dialogo, "Cancelar"); });
  ClicarBotao("btnImpressora");
  EXPECT_EQ(Controle<QLineEdit>("edtImpressoraRelatorio")->text(), "Antiga");
}

TEST_F(JanelaTest, ScreenshotOfEveryTab) {
  EscreverIni(kIniCompleto);
  auto& janela = AbrirJanela();
  janela.show();
  // The window shows the server tab first, whatever the start-up selected.
  auto* abas = Controle<QTabWidget>("pgGeral");
  EXPECT_EQ(abas->currentWidget()->objectName(), "tsServidor");
  const std::vector<std::string> legendas = {"Servidor", "ECF",  "TEF",     "Relatórios", "EPC",
                                             "IShopp",   "Impressora Cheque", "Balança", "Etiqueta"};
  ASSERT_EQ(abas->count(), static_cast<int>(legendas.size()));
  EXPECT_EQ(janela.windowTitle(), "Zandrino - 3.261.13.1");
  for (int i = 0; i < abas->count(); ++i) {
    EXPECT_EQ(abas->tabText(i).toStdString(), legendas[i]);
    abas->setCurrentIndex(i);
    QCoreApplication::processEvents();
    Capturar(&janela, std::to_string(i + 1) + "_" + abas->widget(i)->objectName().toStdString());
  }
}

}  // namespace
}  // namespace zandrino::teste
