// The scale tab (with its two sub-tabs) and the label-printer tab.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>
#include <string>

#include "gui/controles.h"
#include "gui/janela_principal.h"
#include "gui/pagina.h"
#include "host/log/log.h"
#include "host/settings/settings.h"
#include "platform/base/erro.h"

namespace zandrino {
namespace {

// The scale component's model enumeration, by model number. Two entries have
// always been shown with a trailing comma; the stored value is the position.
const QStringList kModelosBalanca = {
    "balNenhum",          "balFilizola",        "balToledo",
    "balToledo2090",      "balToledo2180",      "balUrano",
    "balLucasTec",        "balMagna",           "balDigitron",
    "balMagellan",        "balUranoPOP",        "balLider",
    "balRinnert",         "balMuller",          "balSaturno",
    "balAFTS",            "balGenerica",        "balLibratek",
    "balMicheletti",      "balAlfa",            "balToledo9091_8530_8540",
    "balWeightechWT1000", "balMarelCG62XL",     "balWeightechWT3000_ABS",
    "balToledo2090N",     "balToledoBCS21",     "balPrecision",
    "balDigitron_UL",     "balLibratekWT3000IR", "balToledoTi420,",
    "balWeightechWT27R_ETH", "balCapital",      "balMarte",
    "balLenkeLK2500,",    "balWeighTRUTest",    "balUranoUDC",
    "balSiciliano"};
const QStringList kHandshakes = {"Nenhum", "XON/XOFF", "RTS/CTS", "DTR/DSR"};
const QStringList kParidades = {"none", "odd", "even", "mark", "space"};
const QStringList kStopBits = {"s1", "s1,5", "s2"};
const QStringList kVelocidadesBalanca = {"110",  "300",  "600",   "1200",  "2400",  "4800",
                                         "9600", "14400", "19200", "38400", "56000", "57600"};
const QStringList kAjustesDecimais = {"2", "1", "0", "-1", "-2"};
const QStringList kProtocolos = {"Contínuo", "Sob Requisição"};

QStringList PortasCOM() {
  QStringList portas;
  for (int i = 1; i <= 10; ++i) portas << QString("COM%1").arg(i);
  return portas;
}

// The data bits and the speed are converted strictly: a value that is not a
// number is reported and the field keeps its default, so one mistyped key
// does not stop the whole program from starting.
int InteiroEstrito(const std::string& secao, const std::string& chave, const std::string& valor,
                   int padrao) {
  if (auto numero = LerInteiro(valor)) return *numero;
  TLog::SalvarLog(EZandrino("'" + valor + "' não é um valor inteiro válido (" + secao + "/" + chave + ")"));
  return padrao;
}

}  // namespace

QWidget* JanelaPrincipal::CriarAbaBalanca() {
  auto* pagina = new QWidget;
  pagina->setObjectName("ts1");
  auto* pgBalanca = new QTabWidget(pagina);
  pgBalanca->setObjectName("pgBalanca");

  auto* tsBalancaAcbr = new QWidget;
  tsBalancaAcbr->setObjectName("tsBalancaAcbr");
  cbModeloBal_ = NovaLista(tsBalancaAcbr, "cbModeloBal", kModelosBalanca, Edicao::SoLista);
  cbHandshakeBal_ = NovaLista(tsBalancaAcbr, "cbHandshakeBal", kHandshakes, Edicao::SoLista);
  cbParidadeBal_ = NovaLista(tsBalancaAcbr, "cbParidadeBal", kParidades, Edicao::SoLista);
  cbStopBal_ = NovaLista(tsBalancaAcbr, "cbStopBal", kStopBits, Edicao::SoLista);
  seDataBitsBal_ = NovoNumero(tsBalancaAcbr, "seDataBitsBal", 5, 8);
  cbBaudBal_ = NovaLista(tsBalancaAcbr, "cbBaudBal", kVelocidadesBalanca, Edicao::SoLista);
  cbPortaBal_ = NovaLista(tsBalancaAcbr, "cbPortaBal", PortasCOM(), Edicao::SoLista);
  cbAjustaDecimal_ = NovaLista(tsBalancaAcbr, "cbAjustaDecimal", kAjustesDecimais, Edicao::SoLista);
  cbAjustaDecimal_->setToolTip("Casas decimais deslocadas no peso lido (tipo 1)");
  auto* btnSalvarBalancaACBr = NovoBotao(tsBalancaAcbr, "btnSalvarBalancaACBr", "Salvar");
  connect(btnSalvarBalancaACBr, &QPushButton::clicked, this, [this] { Tratar([this] { SalvarBalancaACBr(); }); });
  auto* camposAcbr = NovoFormulario();
  camposAcbr->addRow("Modelo:", cbModeloBal_);
  camposAcbr->addRow("Handshake:", cbHandshakeBal_);
  camposAcbr->addRow("Paridade:", cbParidadeBal_);
  camposAcbr->addRow("Stop bits:", cbStopBal_);
  camposAcbr->addRow("Data bits:", seDataBitsBal_);
  camposAcbr->addRow("Velocidade:", cbBaudBal_);
  camposAcbr->addRow("Porta:", cbPortaBal_);
  camposAcbr->addRow("Ajuste decimal:", cbAjustaDecimal_);
  MontarPagina(tsBalancaAcbr, camposAcbr, {btnSalvarBalancaACBr});
  pgBalanca->addTab(tsBalancaAcbr, "Balança");

  auto* tsBalancaPadrao = new QWidget;
  tsBalancaPadrao->setObjectName("tsBalancaPadrao");
  cbPortaBalPadrao_ = NovaLista(tsBalancaPadrao, "cbPortaBalPadrao", PortasCOM(), Edicao::SoLista);
  edtDecimalBal_ = NovoTexto(tsBalancaPadrao, "edtDecimalBal");
  cbProtocoloBal_ = NovaLista(tsBalancaPadrao, "cbProtocoloBal", kProtocolos, Edicao::SoLista);
  auto* btnSalvarBalancaPadrao = NovoBotao(tsBalancaPadrao, "btnSalvarBalancaPadrao", "Salvar");
  connect(btnSalvarBalancaPadrao, &QPushButton::clicked, this,
          [this] { Tratar([this] { SalvarBalancaPadrao(); }); });
  auto* camposPadrao = NovoFormulario();
  camposPadrao->addRow("Porta:", cbPortaBalPadrao_);
  camposPadrao->addRow("Decimal:", edtDecimalBal_);
  camposPadrao->addRow("Protocolo:", cbProtocoloBal_);
  MontarPagina(tsBalancaPadrao, camposPadrao, {btnSalvarBalancaPadrao});
  pgBalanca->addTab(tsBalancaPadrao, "Balança Padrão");
  // The plain serial path is kept for the shops that still use it, out of sight.
  pgBalanca->setTabVisible(1, false);

  auto* coluna = new QVBoxLayout(pagina);
  coluna->setContentsMargins(6, 6, 6, 6);
  coluna->addWidget(pgBalanca);
  return pagina;
}

void JanelaPrincipal::CarregarBalancaACBr() {
  const std::string ini = CaminhoIni();
  const std::string secao = "BALANCA_ACBR";
  SelecionarPosicao(cbModeloBal_, InteiroOu(LerIni(secao, "MODELO", ini, "0"), 0));
  SelecionarPosicao(cbHandshakeBal_, InteiroOu(LerIni(secao, "HANDSHAKE", ini, "0"), 0));
  SelecionarPosicao(cbParidadeBal_, InteiroOu(LerIni(secao, "PARITY", ini, "0"), 0));
  SelecionarPosicao(cbStopBal_, InteiroOu(LerIni(secao, "STOP", ini, "0"), 0));
  seDataBitsBal_->setValue(InteiroEstrito(secao, "DATA", LerIni(secao, "DATA", ini, "8"), 8));
  int velocidade = InteiroEstrito(secao, "BAUDRATE", LerIni(secao, "BAUDRATE", ini, "9600"), 9600);
  SelecionarItem(cbBaudBal_, std::to_string(velocidade), ValorAusente::Acrescentar);
  SelecionarItem(cbPortaBal_, LerIni(secao, "PORTA", ini, "COM1"), ValorAusente::Acrescentar);
  SelecionarPosicao(cbAjustaDecimal_, InteiroOu(LerIni(secao, "AJUSTA_DECIMAL", ini, "2"), 2));
}

void JanelaPrincipal::SalvarBalancaACBr() {
  const std::string ini = CaminhoIni();
  const std::string secao = "BALANCA_ACBR";
  GravarIni(secao, "MODELO", std::to_string(cbModeloBal_->currentIndex()), ini);
  GravarIni(secao, "HANDSHAKE", std::to_string(cbHandshakeBal_->currentIndex()), ini);
  GravarIni(secao, "PARITY", std::to_string(cbParidadeBal_->currentIndex()), ini);
  GravarIni(secao, "STOP", std::to_string(cbStopBal_->currentIndex()), ini);
  GravarIni(secao, "DATA", std::to_string(seDataBitsBal_->value()), ini);
  GravarIni(secao, "BAUDRATE", S(cbBaudBal_->currentText()), ini);
  GravarIni(secao, "PORTA", S(cbPortaBal_->currentText()), ini);
  GravarIni(secao, "AJUSTA_DECIMAL", std::to_string(cbAjustaDecimal_->currentIndex()), ini);
}

void JanelaPrincipal::CarregarBalancaPadrao() {
  const std::string ini = CaminhoIni();
  SelecionarPosicao(cbPortaBalPadrao_, InteiroOu(LerIni("BALANCA", "PORTA", ini, "-1"), -1));
  edtDecimalBal_->setText(Q(LerIni("BALANCA", "DECIMAL", ini, "")));
  SelecionarPosicao(cbProtocoloBal_, InteiroOu(LerIni("BALANCA", "PROTOCOLO", ini, "-1"), -1));
}

void JanelaPrincipal::SalvarBalancaPadrao() {
  const std::string ini = CaminhoIni();
  GravarIni("BALANCA", "PORTA", std::to_string(cbPortaBalPadrao_->currentIndex()), ini);
  GravarIni("BALANCA", "DECIMAL", S(edtDecimalBal_->text()), ini);
  GravarIni("BALANCA", "PROTOCOLO", std::to_string(cbProtocoloBal_->currentIndex()), ini);
}

QWidget* JanelaPrincipal::CriarAbaEtiqueta() {
  auto* pagina = new QWidget;
  pagina->setObjectName("tsEtiqueta");
  // The label printer's serial settings are edited by hand in the settings
  // file; the window only shows what it read, out of sight.
  auto* oculto = new QWidget(pagina);
  oculto->setObjectName("pnlSerialEtiqueta");
  cbPortaEtiqueta_ = NovaLista(oculto, "cbPortaEtiqueta", PortasCOM(), Edicao::SoLista);
  cbParidadeEtiqueta_ = NovaLista(oculto, "cbParidadeEtiqueta", kParidades, Edicao::SoLista);
  cbStopEtiqueta_ = NovaLista(oculto, "cbStopEtiqueta", kStopBits, Edicao::SoLista);
  edtDataEtiqueta_ = NovoTexto(oculto, "edtDataEtiqueta");
  edtBaudEtiqueta_ = NovoTexto(oculto, "edtBaudEtiqueta");
  edtReadTimeoutEtiqueta_ = NovoTexto(oculto, "edtReadTimeoutEtiqueta");
  edtWriteTimeoutEtiqueta_ = NovoTexto(oculto, "edtWriteTimeoutEtiqueta");
  edtReadTimeoutEtiqueta_->setText("2000");
  edtWriteTimeoutEtiqueta_->setText("2000");
  auto* camposOcultos = NovoFormulario();
  camposOcultos->addRow("Porta:", cbPortaEtiqueta_);
  camposOcultos->addRow("Paridade:", cbParidadeEtiqueta_);
  camposOcultos->addRow("Stop bits:", cbStopEtiqueta_);
  camposOcultos->addRow("Data bits:", edtDataEtiqueta_);
  camposOcultos->addRow("Velocidade:", edtBaudEtiqueta_);
  camposOcultos->addRow("Read timeout:", edtReadTimeoutEtiqueta_);
  camposOcultos->addRow("Write timeout:", edtWriteTimeoutEtiqueta_);
  oculto->setLayout(camposOcultos);
  oculto->hide();

  auto* btnEnviarComando = NovoBotao(pagina, "btnEnviarComando", "Enviar Comando");
  // The job goes out on the window's worker, never on the window's thread:
  // a slow or stuck port would freeze the window.
  connect(btnEnviarComando, &QPushButton::clicked, this, [this, btnEnviarComando] {
    if (!acoes_.enviarComandoEtiqueta) return;
    auto erro = std::make_shared<std::string>();
    btnEnviarComando->setEnabled(false);
    bool aceito = EmSegundoPlano(
        [this, erro] {
          try {
            acoes_.enviarComandoEtiqueta();
          } catch (const std::exception& e) {
            *erro = e.what();
          }
        },
        [this, erro, btnEnviarComando] {
          btnEnviarComando->setEnabled(true);
          if (!erro->empty()) operador_.Informar("Zandrino", *erro);
        });
    if (!aceito) btnEnviarComando->setEnabled(true);
  });
  auto* campos = NovoFormulario();
  auto* aviso = new QLabel("Envia à impressora de etiquetas o formato das etiquetas de composição.", pagina);
  aviso->setWordWrap(true);
  campos->addRow(aviso);
  MontarPagina(pagina, campos, {btnEnviarComando});
  return pagina;
}

void JanelaPrincipal::CarregarEtiqueta() {
  const std::string ini = CaminhoIni();
  SelecionarPosicao(cbPortaEtiqueta_, InteiroOu(LerIni("ETIQUETA", "PORTA", ini, "0"), 0));
  SelecionarPosicao(cbParidadeEtiqueta_, InteiroOu(LerIni("ETIQUETA", "PARITY", ini, "0"), 0));
  SelecionarPosicao(cbStopEtiqueta_, InteiroOu(LerIni("ETIQUETA", "STOP", ini, "0"), 0));
  edtDataEtiqueta_->setText(Q(LerIni("ETIQUETA", "DATA", ini, "8")));
  edtBaudEtiqueta_->setText(Q(LerIni("ETIQUETA", "BAUDRATE", ini, "9600")));
}

}  // namespace zandrino
