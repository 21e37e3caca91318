#include "fixture_janela.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QDir>
#include <QElapsedTimer>
#include <QPixmap>
#include <QTimer>
#include <fstream>
#include <memory>
#include <sstream>

#include "host/core/programa.h"
#include "host/log/destinos_log.h"
#include "host/settings/settings.h"

namespace zandrino::teste {

namespace fs = std::filesystem;

bool Aguardar(const std::function<bool()>& condicao, int limiteMs) {
  QElapsedTimer relogio;
  relogio.start();
  while (!condicao()) {
    if (relogio.elapsed() > limiteMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

void AoAbrirModal(std::function<void(QWidget*)> acao) {
  auto* vigia = new QTimer(qApp);
  QObject::connect(vigia, &QTimer::timeout, vigia, [vigia, acao] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      vigia->stop();
      vigia->deleteLater();
      acao(modal);
    }
  });
  vigia->start(10);
}

void Clicar(QWidget* janela, const QString& texto) {
  for (auto* botao : janela->findChildren<QAbstractButton*>()) {
    if (botao->text() == texto || botao->objectName() == texto) {
      botao->click();
      return;
    }
  }
  ADD_FAILURE() << "sem botão " << texto.toStdString();
}

int PortaLivre() {
  int soquete = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in endereco{};
  endereco.sin_family = AF_INET;
  endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(soquete, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco);
  socklen_t tamanho = sizeof endereco;
  ::getsockname(soquete, reinterpret_cast<sockaddr*>(&endereco), &tamanho);
  ::close(soquete);
  return ntohs(endereco.sin_port);
}

void Capturar(QWidget* widget, const std::string& nome) {
  QDir().mkpath(PASTA_CAPTURAS);
  EXPECT_TRUE(widget->grab().save(QString(PASTA_CAPTURAS) + "/" + QString::fromStdString(nome) + ".png"));
}

void JanelaTest::SetUp() {
  const auto* teste = ::testing::UnitTest::GetInstance()->current_test_info();
  pasta_ = fs::temp_directory_path() /
           ("gui_" + std::to_string(::getpid()) + "_" + teste->test_suite_name() + "_" + teste->name());
  fs::remove_all(pasta_);
  fs::create_directories(pasta_);
  DefinirPrograma(pasta_.string(), "zandrino");
  registro_ = std::make_shared<RegistroEventosMemoria>();
  DefinirRegistroEventos(registro_);
  EscreverIni("");

  EtapasEscuta etapas;
  etapas.verificacoesInicio = [this](const std::string&) { return verificacoesPassam_; };
  etapas.prepararControladores = [this] {
    ++prensas_;
    if (aoPreparar_) aoPreparar_();
  };
  chave_ = std::make_unique<ChaveEscuta>(std::move(etapas));
  acoes_.listarImpressoras = [] { return std::vector<std::string>{}; };
  acoes_.impressoraPadrao = [] { return std::string(); };
}

void JanelaTest::TearDown() {
  janela_.reset();
  chave_.reset();
  AguardarEnviosDatadog(20000);
  fs::remove_all(pasta_);
}

void JanelaTest::EscreverIni(const std::string& conteudo) {
  std::string texto = "[DATADOG]\nURL=http://127.0.0.1:9/\n";
  if (conteudo.find("[API_WEB]") == std::string::npos) texto += "[API_WEB]\nservidor=127.0.0.1:9\n";
  std::ofstream(CaminhoIni(), std::ios::binary | std::ios::trunc) << texto << conteudo;
}

SecoesIni JanelaTest::LerSecoes() const {
  SecoesIni secoes;
  std::ifstream arquivo(CaminhoIni());
  std::string linha, secao;
  auto maiusculas = [](std::string texto) {
    for (char& c : texto) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return texto;
  };
  while (std::getline(arquivo, linha)) {
    if (!linha.empty() && linha.back() == '\r') linha.pop_back();
    if (linha.empty()) continue;
    if (linha.front() == '[') {
      secao = maiusculas(linha.substr(1, linha.find(']') - 1));
      secoes[secao];
      continue;
    }
    auto igual = linha.find('=');
    if (igual != std::string::npos) secoes[secao][maiusculas(linha.substr(0, igual))] = linha.substr(igual + 1);
  }
  return secoes;
}

std::vector<std::string> JanelaTest::EntradasLog() const {
  std::vector<std::string> textos;
  for (const auto& entrada : registro_->Entradas()) textos.push_back(entrada.texto);
  return textos;
}

JanelaPrincipal& JanelaTest::AbrirJanela(bool iniciarServico) {
  janela_ = std::make_unique<JanelaPrincipal>(*chave_, operador_, acoes_, iniciarServico);
  EXPECT_TRUE(Aguardar([&] { return !janela_->Ocupada(); }));
  QCoreApplication::processEvents();
  return *janela_;
}

void JanelaTest::ClicarBotao(const char* nome) {
  auto* botao = Controle<QAbstractButton>(nome);
  if (botao) botao->click();
  // Presses that reach the server or a device end on the window's worker.
  EXPECT_TRUE(Aguardar([&] { return !janela_ || !janela_->Ocupada(); }));
  QCoreApplication::processEvents();
}

}  // namespace zandrino::teste
