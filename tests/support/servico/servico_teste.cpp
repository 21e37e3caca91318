#include "servico_teste.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ctime>
#include <regex>
#include <sstream>
#include <thread>

#include "support/ci/ambiente_ci.h"
#include "host/core/programa.h"
#include "tela_virtual.h"
#include "host/settings/settings.h"

namespace zandrino::teste {

std::string LerTexto(const std::string& caminho) {
  std::ifstream arquivo(caminho, std::ios::binary);
  std::ostringstream texto;
  texto << arquivo.rdbuf();
  return texto.str();
}

bool Aguardar(const std::function<bool()>& condicao, int limiteMs) {
  auto fim = std::chrono::steady_clock::now() + std::chrono::milliseconds(limiteMs);
  while (std::chrono::steady_clock::now() < fim) {
    if (condicao()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return condicao();
}

ServicoTeste::ServicoTeste() {
  char modelo[] = "/tmp/zandrino-e2e-XXXXXX";
  pasta_ = mkdtemp(modelo);
  GravarIni("Servidor", "porta", "0");
  // Nothing leaves the machine: errors go to the simulator's intake.
  GravarIni("DATADOG", "URL", "http://127.0.0.1:9/v1/input");
}

ServicoTeste::~ServicoTeste() {
  if (servico_.Pid()) servico_.Encerrar(5000);
  if (simulador_.Pid()) simulador_.Encerrar(5000);
  std::error_code erro;
  std::filesystem::remove_all(pasta_, erro);
}

void ServicoTeste::GravarIni(const std::string& secao, const std::string& chave, const std::string& valor) {
  zandrino::GravarIni(secao, chave, valor, CaminhoIni());
}

void ServicoTeste::IniciarSimulador() {
  const std::string arquivoPorta = pasta_ + "/sim.port";
  simulador_ = ProcessoFilho::Iniciar(binarioSimulador_, {"--port", "0", "--port-file", arquivoPorta},
                                      pasta_, pasta_ + "/sim.out");
  Aguardar([&] { return !LerTexto(arquivoPorta).empty(); });
  portaSimulador_ = std::atoi(LerTexto(arquivoPorta).c_str());
  const std::string endereco = "127.0.0.1:" + std::to_string(portaSimulador_);
  GravarIni("API_WEB", "servidor", endereco);
  GravarIni("DATADOG", "URL", "http://" + endereco + "/v1/input");
  GravarIni("DATADOG", "API_KEY", "chave-de-teste");
}

httplib::Client ServicoTeste::ClienteSimulador() const {
  httplib::Client cliente("127.0.0.1", portaSimulador_);
  cliente.set_read_timeout(10, 0);
  return cliente;
}

std::string ServicoTeste::ChamadasSimulador(const std::string& prefixo) const {
  auto resposta = ClienteSimulador().Get(("/__sim/calls?path=" + prefixo).c_str());
  return resposta ? resposta->body : std::string();
}

void ServicoTeste::RoteiroSimulador(const std::string& regraJson) const {
  ClienteSimulador().Post("/__sim/script", regraJson, "application/json");
}

bool ModoJanela() { return std::getenv("ZANDRINO_TESTE_JANELA") != nullptr; }

namespace {

// One virtual screen for the whole test program, started at the first
// service that needs it and stopped when the program ends (its services
// have been stopped by their fixtures by then).
TelaVirtual& TelaDaJanela() {
  static TelaVirtual tela;
  return tela;
}

// The desktop's locale and time zone, from ZANDRINO_TESTE_JANELA
// ("pt_BR.UTF-8@America/Sao_Paulo"), for the service and whatever else the
// test starts; this process never calls setlocale, so its own numbers stay C.
void AmbienteDaJanela() {
  const std::string valor = std::getenv("ZANDRINO_TESTE_JANELA");
  const auto arroba = valor.find('@');
  const std::string locale = valor.substr(0, arroba);
  if (!locale.empty() && locale != "1") {
    setenv("LANG", locale.c_str(), 1);
    setenv("LC_ALL", locale.c_str(), 1);
  }
  if (arroba != std::string::npos) {
    setenv("TZ", valor.substr(arroba + 1).c_str(), 1);
    // The simulators inside this process (the TEF manager's dates) keep the
    // same clock as the service: localtime_r reads TZ again only after tzset.
    tzset();
  }
}

// The desktop run: the same arguments less "--headless", so the service
// builds its window (and Qt sets the desktop's locale) on a screen of ours.
std::vector<std::string> ArgumentosDoModo(const std::vector<std::string>& argumentos) {
  if (!ModoJanela()) return argumentos;
  AmbienteDaJanela();
  TelaVirtual& tela = TelaDaJanela();
  if (!tela.Iniciada()) {
    ADD_FAILURE() << ProgramaAusente("Xvfb", tela.Erro());
    return argumentos;
  }
  std::vector<std::string> semHeadless;
  for (const auto& a : argumentos)
    if (a != "--headless") semHeadless.push_back(a);
  return semHeadless;
}

}  // namespace

bool ServicoTeste::IniciarServico(const std::vector<std::string>& argumentos) {
  std::vector<std::string> todos = ArgumentosDoModo(argumentos);
  todos.push_back("--home");
  todos.push_back(pasta_);
  servico_ = ProcessoFilho::Iniciar(binario_, todos, pasta_, pasta_ + "/servico.out");
  static const std::regex escutando("escutando na porta ([0-9]+)");
  std::smatch achado;
  bool pronto = Aguardar([&] {
    std::string saida = SaidaServico();
    if (std::regex_search(saida, achado, escutando)) return true;
    return !servico_.Rodando();
  }, 30000);
  std::string saida = SaidaServico();
  if (!pronto || !std::regex_search(saida, achado, escutando)) return false;
  portaServico_ = std::stoi(achado[1].str());
  if (ModoJanela()) {
    // The desktop run proves nothing unless the service really got the locale.
    const std::string ambiente = LerTexto("/proc/" + std::to_string(servico_.Pid()) + "/environ");
    const char* lcAll = std::getenv("LC_ALL");
    if (lcAll && ambiente.find(std::string("LC_ALL=") + lcAll + '\0') == std::string::npos)
      ADD_FAILURE() << "o serviço não recebeu LC_ALL=" << lcAll;
  }
  return true;
}

std::string ServicoTeste::BinarioPadrao() { return ZANDRINO_BIN; }

std::string ServicoTeste::SimuladorPadrao() { return BACKOFFICE_SIM_BIN; }

int ServicoTeste::EncerrarServico() { return servico_.Encerrar(10000); }

bool ServicoTeste::ServicoRodando() { return servico_.Rodando(); }

std::string ServicoTeste::SaidaServico() const { return LerTexto(pasta_ + "/servico.out"); }

httplib::Client ServicoTeste::Cliente(bool comCredenciais) const {
  httplib::Client cliente("127.0.0.1", portaServico_);
  cliente.set_read_timeout(30, 0);
  if (comCredenciais) cliente.set_basic_auth("quelmar", "tobruva");
  return cliente;
}

}  // namespace zandrino::teste
