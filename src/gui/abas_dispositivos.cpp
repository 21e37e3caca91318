// The device tabs of the window: fiscal printer, TEF, reports, RFID, mall
// integration and cheque printer.
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <climits>

#include "gui/controles.h"
#include "gui/janela_principal.h"
#include "gui/lista_relatorios.h"
#include "gui/pagina.h"
#include "host/core/programa.h"
#include "host/log/log.h"
#include "host/settings/endereco_servidor.h"
#include "host/settings/settings.h"
#include "platform/base/arquivo_atomico.h"
#include "platform/base/erro.h"
#include "platform/ecf/componente_ecf.h"
#include "platform/printing/impressoras.h"
#include "platform/serial/nome_porta_serial.h"
#include "tef/controller_tef.h"

namespace zandrino {
namespace {

const QStringList kModelosECF = {"Nenhum", "Bematech", "Daruma", "Epson", "EscECF"};
const QStringList kVelocidades = {"110",   "300",   "600",   "1200",  "2400",  "4800", "9600",
                                  "14400", "19200", "38400", "56000", "57600", "115200"};
const QStringList kLayoutsVia = {"Primeira Via", "Primeira e Segunda Via", "Comprovante Completo"};
const QStringList kModelosCheque = {"chqNenhuma",  "chqImpressoraECF", "chqImpressoraComum",
                                    "chqBematech", "chqChronos",       "chqSchalter",
                                    "chqPerto",    "chqSotomaq",       "chqUrano"};

// The ports the system has, by the COM names the settings use where one
// stands for them (PORTAS_SERIAIS, or COMn for /dev/ttyS<n-1>).
QStringList PortasSeriais() {
  std::vector<std::string> portas = ComponenteECF::ListarPortasSeriais(64);
  const std::string ini = CaminhoIni();
  for (auto& porta : portas) porta = NomeCOMDoDispositivoIni(porta, ini);
  return ParaLista(portas);
}

QStringList Linhas(const std::string& texto) {
  QStringList linhas;
  for (const QString& linha : Q(texto).split('\n')) {
    QString limpa = linha;
    limpa.remove('\r');
    if (!limpa.isEmpty()) linhas << limpa;
  }
  return linhas;
}

}  // namespace

// --- ECF ---------------------------------------------------------------

QWidget* JanelaPrincipal::CriarAbaECF() {
  auto* pagina = new QWidget;
  pagina->setObjectName("tsECF");
  cbxModelo_ = NovaLista(pagina, "cbxModelo", kModelosECF, Edicao::SoLista);
  // The port is free text too: "USB", or the folder of the virtual printer.
  cbxPorta_ = NovaLista(pagina, "cbxPorta", QStringList{"Procurar"} + PortasSeriais() + QStringList{"USB"},
                        Edicao::Livre);
  seTimeOut_ = NovoNumero(pagina, "seTimeOut", 0, 999);
  seTimeOut_->setSuffix(" s");
  cbbBaudRate_ = NovaLista(pagina, "cbbBaudRate", kVelocidades, Edicao::SoLista);
  seNumLinhas_ = NovoNumero(pagina, "seNumLinhas", 0, 99);
  seNumLinhas_->setToolTip("Linhas em branco ao final de relatórios e cupons (impressoras Elgin: 10)");
  edtICMS_ = NovoTexto(pagina, "edtICMS");
  edtICMS_->setToolTip("Alíquota de ICMS padrão, usada quando o item não informa a sua (ex.: 18)");
  auto* cbPerfil = NovaLista(pagina, "cbPerfil", {"V", "W", "ND"}, Edicao::SoLista);
  cbPerfil->setCurrentIndex(0);

  auto* bAtivar = NovoBotao(pagina, "bAtivar", "Ativar");
  connect(bAtivar, &QPushButton::clicked, this, [this] { AtivarECF(); });
  auto* btnSalvarEcf = NovoBotao(pagina, "btnSalvarEcf", "Salvar INI");
  connect(btnSalvarEcf, &QPushButton::clicked, this, [this] { Tratar([this] { SalvarECF(); }); });

  auto* campos = NovoFormulario();
  campos->addRow("Modelo:", cbxModelo_);
  campos->addRow("Porta:", cbxPorta_);
  campos->addRow("Time out:", seTimeOut_);
  campos->addRow("Velocidade:", cbbBaudRate_);
  campos->addRow("Linhas ao final:", seNumLinhas_);
  campos->addRow("ICMS padrão (%):", edtICMS_);
  campos->addRow("Perfil:", cbPerfil);
  MontarPagina(pagina, campos, {bAtivar, btnSalvarEcf});
  return pagina;
}

void JanelaPrincipal::CarregarECF() {
  const std::string ini = CaminhoIni();
  edtPortaServ_->setText(Q(LerIni("Servidor", "porta", ini, "10004")));
  cbxPorta_->setCurrentText(Q(LerIni("ECF", "PortaCom", ini, "")));
  // A model this list lacks (the virtual printer) stays chosen, so saving
  // the tab never erases it.
  SelecionarItem(cbxModelo_, LerIni("ECF", "Modelo", ini, ""), ValorAusente::Acrescentar);
  seTimeOut_->setValue(InteiroOu(LerIni("ECF", "TimeOut", ini, "7"), 7));
  seNumLinhas_->setValue(InteiroOu(LerIni("ECF", "NumLinhas", ini, "3"), 3));
  SelecionarItem(cbbBaudRate_, LerIni("ECF", "BaudRate", ini, ""), ValorAusente::NadaSelecionado);
  edtICMS_->setText(Q(LerIni("ECF", "PercICMS", ini, "")));
}

void JanelaPrincipal::SalvarECF() {
  const std::string ini = CaminhoIni();
  GravarIni("Servidor", "porta", S(edtPortaServ_->text()), ini);
  GravarIni("ECF", "PortaCom", S(cbxPorta_->currentText()), ini);
  GravarIni("ECF", "Modelo", S(cbxModelo_->currentText()), ini);
  GravarIni("ECF", "TimeOut", std::to_string(seTimeOut_->value()), ini);
  GravarIni("ECF", "NumLinhas", std::to_string(seNumLinhas_->value()), ini);
  GravarIni("ECF", "BaudRate", std::to_string(InteiroOu(S(cbbBaudRate_->currentText()), 9600)), ini);
  GravarIni("ECF", "PercICMS", S(edtICMS_->text()), ini);
}

TEquipamento JanelaPrincipal::EquipamentoDaAba() const {
  TEquipamento equipamento;
  equipamento.Modelo = S(cbxModelo_->currentText());
  equipamento.Porta = S(cbxPorta_->currentText());
  equipamento.TimeOut = seTimeOut_->value();
  equipamento.BaudRate = InteiroOu(S(cbbBaudRate_->currentText()), 9600);
  equipamento.NumLinha = seNumLinhas_->value();
  equipamento.ICMSPadrao = NormalizaAliquota(S(edtICMS_->text()));
  if (LerIni("ECF", "LogECF", CaminhoIni(), "") == "S") {
    std::string pasta = PastaPrograma() + "LogLoja/";
    CriarPasta(pasta);
    equipamento.CaminhoLog = pasta + S(QDate::currentDate().toString("ddMMyyyy")) + ".txt";
  }
  return equipamento;
}

void JanelaPrincipal::AtivarECF() {
  TEquipamento equipamento;
  try {
    equipamento = EquipamentoDaAba();
  } catch (const std::exception& erro) {
    operador_.Informar("Zandrino", erro.what());
  }
  // Saved also when the connection fails: the operator's choices are kept.
  Tratar([this] {
    SalvarECF();
    CarregarECF();
  });
  if (!acoes_.ativarECF) return;
  // Connecting waits for the checkout and the device: on the worker, never
  // on this thread, where a request may be waiting for a box.
  auto* botao = findChild<QAbstractButton*>("bAtivar");
  if (botao) botao->setEnabled(false);
  auto texto = std::make_shared<std::string>();
  bool aceito = EmSegundoPlano(
      [this, equipamento, texto] {
        try {
          *texto = acoes_.ativarECF(equipamento);
        } catch (const std::exception& erro) {
          *texto = erro.what();
        }
      },
      [this, botao, texto] {
        if (botao) botao->setEnabled(true);
        operador_.Informar("Zandrino", *texto);
      });
  if (!aceito && botao) botao->setEnabled(true);
}

// --- TEF ---------------------------------------------------------------

QWidget* JanelaPrincipal::CriarAbaTEF() {
  auto* pagina = new QWidget;
  pagina->setObjectName("tsTEF");
  cbGPTEF_ = NovaLista(pagina, "cbGPTEF", {}, Edicao::SoLista);
  cbLayoutVia_ = NovaLista(pagina, "cbLayoutVia", kLayoutsVia, Edicao::SoLista);
  edtImpressora_ = NovoTexto(pagina, "edtImpressora");
  edtImpressora_->setReadOnly(true);
  auto* btn1 = NovoBotao(pagina, "btn1", "Selecionar");
  btn1->setMinimumWidth(0);
  auto* BitBtn1 = new QToolButton(pagina);
  BitBtn1->setObjectName("BitBtn1");
  BitBtn1->setText("✕");
  BitBtn1->setToolTip("Limpar impressora");
  connect(btn1, &QPushButton::clicked, this, [this] { EscolherImpressora(edtImpressora_); });
  connect(BitBtn1, &QToolButton::clicked, edtImpressora_, &QLineEdit::clear);
  auto* linhaImpressora = new QHBoxLayout;
  linhaImpressora->addWidget(edtImpressora_, 1);
  linhaImpressora->addWidget(btn1);
  linhaImpressora->addWidget(BitBtn1);
  cbCortaPapel_ = new QCheckBox("Corta Papel", pagina);
  cbCortaPapel_->setObjectName("cbCortaPapel");

  pgTEF_ = new QTabWidget(pagina);
  pgTEF_->setObjectName("pgTEF");
  auto* tsDialTEF = new QWidget;
  tsDialTEF->setObjectName("tsDialTEF");
  edtRequisicao_ = NovoTexto(tsDialTEF, "edtRequisicao");
  edtResposta_ = NovoTexto(tsDialTEF, "edtResposta");
  edtQtdeVias_ = NovoNumero(tsDialTEF, "edtQtdeVias", 0, 99);
  edtTipoOperacao_ = NovoTexto(tsDialTEF, "edtTipoOperacao");
  edtTimeoutTEF_ = NovoNumero(tsDialTEF, "edtTimeoutTEF", INT_MIN, INT_MAX);
  edtTimeoutTEF_->setSuffix(" ms");
  edtTimeoutTEF_->setToolTip("Pausa antes de preparar a TEF a cada início da escuta");
  auto* camposDial = NovoFormulario();
  camposDial->addRow("Requisição:", edtRequisicao_);
  camposDial->addRow("Resposta:", edtResposta_);
  camposDial->addRow("Qtde. vias:", edtQtdeVias_);
  camposDial->addRow("Tipo de operação:", edtTipoOperacao_);
  camposDial->addRow("Timeout:", edtTimeoutTEF_);
  tsDialTEF->setLayout(camposDial);
  pgTEF_->addTab(tsDialTEF, "TEFDial");

  auto* btnSalvarTEF = NovoBotao(pagina, "btnSalvarTEF", "Salvar");
  connect(btnSalvarTEF, &QPushButton::clicked, this, [this] { Tratar([this] { SalvarTEF(); }); });
  connect(cbGPTEF_, &QComboBox::currentIndexChanged, this, [this](int) { MudarGerenciadorTEF(); });

  auto* campos = NovoFormulario();
  campos->addRow("Gerenciador:", cbGPTEF_);
  campos->addRow("Layout da via:", cbLayoutVia_);
  campos->addRow("Impressora:", linhaImpressora);
  campos->addRow("", cbCortaPapel_);
  campos->addRow(pgTEF_);
  MontarPagina(pagina, campos, {btnSalvarTEF});

  cbGPTEF_->addItems(Linhas(TControllerTEF::RetornaListaTEF()));
  cbGPTEF_->setCurrentIndex(0);
  MudarGerenciadorTEF();
  return pagina;
}

void JanelaPrincipal::MudarGerenciadorTEF() {
  // Only the file-exchange managers have settings of their own.
  const QString gerenciador = cbGPTEF_->currentText();
  bool comPagina = gerenciador == "TefDial" || gerenciador == "PayGo";
  if (comPagina) pgTEF_->setTabText(0, gerenciador == "TefDial" ? "TEFDial" : "PayGo");
  pgTEF_->setTabVisible(0, comPagina);
  pgTEF_->setVisible(comPagina);
}

void JanelaPrincipal::CarregarTEF() {
  const std::string ini = CaminhoIni();
  SelecionarItem(cbGPTEF_, LerIni("TEF", "TEF", ini, ""), ValorAusente::NadaSelecionado);
  edtResposta_->setText(Q(LerIni("TEF", "TefResp", ini, "C:\\Tef_Dial\\Resp\\")));
  edtRequisicao_->setText(Q(LerIni("TEF", "TefReq", ini, "C:\\Tef_Dial\\Req\\")));
  edtImpressora_->setText(Q(LerIni("TEF", "Impressora", ini, "")));
  edtTipoOperacao_->setText(Q(LerIni("TEF", "TipoOperacao", ini, "")));
  edtQtdeVias_->setValue(InteiroOu(LerIni("TEF", "QtdeVias", ini, "2"), 2));
  cbCortaPapel_->setChecked(LerIni("TEF", "CortaPapel", ini, "") == "S");
  SelecionarItem(cbLayoutVia_, LerIni("TEF", "ViaTef", ini, ""), ValorAusente::Acrescentar);
  edtTimeoutTEF_->setValue(InteiroOu(LerIni("TEF", "Timeout", ini, "0"), 0));
}

void JanelaPrincipal::SalvarTEF() {
  const std::string ini = CaminhoIni();
  GravarIni("TEF", "TEF", S(cbGPTEF_->currentText()), ini);
  GravarIni("TEF", "TefResp", S(edtResposta_->text()), ini);
  GravarIni("TEF", "TefReq", S(edtRequisicao_->text()), ini);
  GravarIni("TEF", "Impressora", S(edtImpressora_->text()), ini);
  GravarIni("TEF", "TipoOperacao", S(edtTipoOperacao_->text()), ini);
  GravarIni("TEF", "QtdeVias", std::to_string(edtQtdeVias_->value()), ini);
  GravarIni("TEF", "CortaPapel", cbCortaPapel_->isChecked() ? "S" : "N", ini);
  GravarIni("TEF", "ViaTef", S(cbLayoutVia_->currentText()), ini);
  GravarIni("TEF", "Timeout", std::to_string(edtTimeoutTEF_->value()), ini);
}

void JanelaPrincipal::EscolherImpressora(QLineEdit* destino) {
  std::vector<std::string> impressoras;
  std::string padrao;
  try {
    impressoras = acoes_.listarImpressoras ? acoes_.listarImpressoras() : ListarImpressoras();
    padrao = acoes_.impressoraPadrao ? acoes_.impressoraPadrao() : ImpressoraPadrao();
  } catch (const std::exception& erro) {
    operador_.Informar("Zandrino", erro.what());
    return;
  }
  QDialog dialogo(this);
  dialogo.setObjectName("dlgImpressora");
  dialogo.setWindowTitle("Imprimir");
  auto* lista = NovaLista(&dialogo, "cbImpressoras", ParaLista(impressoras), Edicao::SoLista);
  SelecionarItem(lista, padrao, ValorAusente::NadaSelecionado);
  if (lista->currentIndex() < 0 && lista->count() > 0) lista->setCurrentIndex(0);
  auto* botoes = new QDialogButtonBox(&dialogo);
  botoes->addButton("OK", QDialogButtonBox::AcceptRole)->setObjectName("btnOK");
  botoes->addButton("Cancelar", QDialogButtonBox::RejectRole);
  connect(botoes, &QDialogButtonBox::accepted, &dialogo, &QDialog::accept);
  connect(botoes, &QDialogButtonBox::rejected, &dialogo, &QDialog::reject);
  auto* campos = new QFormLayout(&dialogo);
  campos->addRow("Impressora:", lista);
  if (impressoras.empty()) campos->addRow(new QLabel("Nenhuma impressora instalada.", &dialogo));
  campos->addRow(botoes);
  if (dialogo.exec() == QDialog::Accepted && lista->currentIndex() >= 0)
    destino->setText(lista->currentText());
}

// --- Relatórios ------------------------------------------------------------

QWidget* JanelaPrincipal::CriarAbaRelatorios() {
  auto* pagina = new QWidget;
  pagina->setObjectName("tsRelatorios");
  cbbRelatorios_ = NovaLista(pagina, "cbbRelatorios", {}, Edicao::SoLista);
  edtImpressoraRelatorio_ = NovoTexto(pagina, "edtImpressoraRelatorio");
  auto* btnImpressora = NovoBotao(pagina, "btnImpressora", "Impressora");
  connect(btnImpressora, &QPushButton::clicked, this, [this] { EscolherImpressora(edtImpressoraRelatorio_); });
  auto* linhaImpressora = new QHBoxLayout;
  linhaImpressora->addWidget(edtImpressoraRelatorio_, 1);
  linhaImpressora->addWidget(btnImpressora);
  edtPathAdobe_ = NovoTexto(pagina, "edtPathAdobe");
  edtPathAdobe_->setToolTip("Programa leitor de PDF usado na impressão dos relatórios");
  connect(cbbRelatorios_, &QComboBox::currentIndexChanged, this, [this](int) { CarregarImpressoraRelatorio(); });
  auto* btnSalvar = NovoBotao(pagina, "btnSalvar", "Salvar");
  connect(btnSalvar, &QPushButton::clicked, this, [this] { Tratar([this] { SalvarRelatorios(); }); });

  auto* campos = NovoFormulario();
  campos->addRow("Relatório:", cbbRelatorios_);
  campos->addRow("Impressora:", linhaImpressora);
  campos->addRow("Leitor de PDF:", edtPathAdobe_);
  MontarPagina(pagina, campos, {btnSalvar});
  return pagina;
}

void JanelaPrincipal::CarregarListaRelatorios() {
  cbbRelatorios_->clear();
  cbbRelatorios_->addItems(ParaLista(BuscarRelatorios()));
  cbbRelatorios_->setCurrentIndex(-1);
}

void JanelaPrincipal::CarregarImpressoraRelatorio() {
  if (cbbRelatorios_->currentIndex() < 0) return;
  edtImpressoraRelatorio_->setText(Q(LerIni("RELATORIOS", S(cbbRelatorios_->currentText()), CaminhoIni(), "")));
}

void JanelaPrincipal::SalvarRelatorios() {
  const std::string ini = CaminhoIni();
  // With no report chosen there is no key to write the printer under.
  if (cbbRelatorios_->currentIndex() >= 0)
    GravarIni("RELATORIOS", S(cbbRelatorios_->currentText()), S(edtImpressoraRelatorio_->text()), ini);
  GravarIni("ADOBE_READER", "path", S(edtPathAdobe_->text()), ini);
}

// --- EPC -------------------------------------------------------------------

QWidget* JanelaPrincipal::CriarAbaEPC() {
  auto* pagina = new QWidget;
  pagina->setObjectName("tsEPC");
  edtIpApiEPC_ = NovoTexto(pagina, "edtIpApiEPC");
  edtPortaEPC_ = NovoTexto(pagina, "edtPortaEPC");
  edtPortaEPC_->setMaximumWidth(120);
  auto* salvarIniEPC = NovoBotao(pagina, "salvarIniEPC", "Salvar INI");
  connect(salvarIniEPC, &QPushButton::clicked, this, [this] { Tratar([this] { SalvarEPC(); }); });
  auto* campos = NovoFormulario();
  campos->addRow("IP da API EPC:", edtIpApiEPC_);
  campos->addRow("Porta:", edtPortaEPC_);
  MontarPagina(pagina, campos, {salvarIniEPC});
  return pagina;
}

void JanelaPrincipal::CarregarEPC() {
  const std::string ini = CaminhoIni();
  edtIpApiEPC_->setText(Q(LerIni("EPC", "IPEPC", ini, "127.0.0.1")));
  edtPortaEPC_->setText(Q(LerIni("EPC", "PortaEPC", ini, "9093")));
}

void JanelaPrincipal::SalvarEPC() {
  const std::string ini = CaminhoIni();
  QString ip = edtIpApiEPC_->text();
  ip.remove(':');
  // Only what makes a plain host:port is saved; the bridge refuses anything else.
  const std::string endereco = S(ip) + ":" + S(edtPortaEPC_->text());
  if (!EnderecoHostPortaValido(endereco))
    throw EZandrino("Endereço da API EPC inválido: \"" + endereco + "\". Informe só o IP (ou nome) e a porta.");
  GravarIni("EPC", "IPEPC", S(ip), ini);
  GravarIni("EPC", "PortaEPC", S(edtPortaEPC_->text()), ini);
}

// --- IShopp ------------------------------------------------------------------

QWidget* JanelaPrincipal::CriarAbaIShopp() {
  auto* pagina = new QWidget;
  pagina->setObjectName("tsIShopp");
  edtDiretorioIshopp_ = NovoTexto(pagina, "edtDiretorioIshopp");
  edtDiretorioIshopp_->setToolTip("Pasta de troca de arquivos ISHOPP.ENV / ISHOPP.RET");
  auto* btnSalvaIniIshopp = NovoBotao(pagina, "btnSalvaIniIshopp", "Salvar INI");
  connect(btnSalvaIniIshopp, &QPushButton::clicked, this, [this] { Tratar([this] { SalvarIShopp(); }); });
  auto* campos = NovoFormulario();
  campos->addRow("Diretório:", edtDiretorioIshopp_);
  MontarPagina(pagina, campos, {btnSalvaIniIshopp});
  return pagina;
}

void JanelaPrincipal::CarregarIShopp() {
  edtDiretorioIshopp_->setText(Q(LerIni("ISHOPP", "DIRETORIO", CaminhoIni(), "")));
}

void JanelaPrincipal::SalvarIShopp() {
  GravarIni("ISHOPP", "DIRETORIO", S(edtDiretorioIshopp_->text()), CaminhoIni());
}

// --- Impressora Cheque ---------------------------------------------------------

QWidget* JanelaPrincipal::CriarAbaCheque() {
  auto* pagina = new QWidget;
  pagina->setObjectName("tsCheque");
  cbModelo_ = NovaLista(pagina, "cbModelo", kModelosCheque, Edicao::SoLista);
  cbPorta_ = NovaLista(pagina, "cbPorta", PortasSeriais() + QStringList{"USB"}, Edicao::Livre);
  cbBaud_ = NovaLista(pagina, "cbBaud", kVelocidades, Edicao::Livre);
  auto* btnSalvarImpCheque = NovoBotao(pagina, "btnSalvarImpCheque", "Salvar INI");
  connect(btnSalvarImpCheque, &QPushButton::clicked, this, [this] { Tratar([this] { SalvarCheque(); }); });
  auto* campos = NovoFormulario();
  campos->addRow("Modelo:", cbModelo_);
  campos->addRow("Porta:", cbPorta_);
  campos->addRow("Velocidade:", cbBaud_);
  MontarPagina(pagina, campos, {btnSalvarImpCheque});
  return pagina;
}

void JanelaPrincipal::CarregarCheque() {
  const std::string ini = CaminhoIni();
  SelecionarPosicao(cbModelo_, InteiroOu(LerIni("CHEQUE", "MODELO", ini, "-1"), -1));
  cbPorta_->setCurrentText(Q(LerIni("CHEQUE", "PORTA", ini, "")));
  cbBaud_->setCurrentText(Q(LerIni("CHEQUE", "BAUDRATE", ini, "")));
}

void JanelaPrincipal::SalvarCheque() {
  const std::string ini = CaminhoIni();
  GravarIni("CHEQUE", "MODELO", std::to_string(cbModelo_->currentIndex()), ini);
  GravarIni("CHEQUE", "PORTA", S(cbPorta_->currentText()), ini);
  GravarIni("CHEQUE", "BAUDRATE", S(cbBaud_->currentText()), ini);
}

}  // namespace zandrino
