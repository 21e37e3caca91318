/*
 * Runs the real service as a child process on one program folder, next to a TEF manager on a
 * thread of this process and a back-office simulator. The constructor writes the settings and
 * starts both simulators; Iniciar then launches the service and learns the port that Post uses.
 * After Matar comes Recolher, then Iniciar again on the same folder, so a new run finds what the
 * killed one left on disk. The child's handle and the killed flag are guarded by one mutex,
 * because a kill may come from another thread than the test's.
 */
#include "loja_soak.h"

#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <regex>

namespace zandrino::teste {
namespace fs = std::filesystem;

LojaSoak::LojaSoak() {
  const std::string pasta = servico_.Pasta();
  fs::create_directories(pasta + "/tef/req");
  fs::create_directories(pasta + "/tef/resp");
  servico_.GravarIni("ECF", "Modelo", "ECFVirtual");
  servico_.GravarIni("ECF", "PortaCom", "ECFV");
  servico_.GravarIni("ECF", "PercICMS", "18");
  servico_.GravarIni("TEF", "TEF", "TefDial");
  servico_.GravarIni("TEF", "TefReq", pasta + "/tef/req/");
  servico_.GravarIni("TEF", "TefResp", pasta + "/tef/resp/");
  servico_.GravarIni("TEF", "QtdeVias", "2");
  servico_.GravarIni("TEF", "TempoStsTEF", "2000");
  servico_.GravarIni("TEF", "TempoRespostaTEF", "15000");
  tef_ = std::make_unique<SimuladorTEF>(pasta + "/tef/req/", pasta + "/tef/resp/");
  // The thread works through `this`, so the destructor has to join it before the members go away.
  threadTEF_ = std::thread([this] { tef_->Rodar(pararTEF_, 2); });
  servico_.IniciarSimulador();
}

LojaSoak::~LojaSoak() {
  Encerrar();
  // ZANDRINO_SOAK_PASTA=<folder> keeps the shop (service logs, integration
  // files, the printer's files, TEF state) for whoever investigates a run.
  if (const char* copia = std::getenv("ZANDRINO_SOAK_PASTA"); copia && *copia) {
    // With an error code a failed copy does not throw, which would end the program inside a
    // destructor.
    std::error_code erro;
    fs::copy(servico_.Pasta(), copia, fs::copy_options::recursive | fs::copy_options::overwrite_existing, erro);
  }
  pararTEF_ = true;
  if (threadTEF_.joinable()) threadTEF_.join();
}

bool LojaSoak::Iniciar(std::string* saida) {
  // Each start has its own output file (servico-1.out, servico-2.out), so the search below cannot
  // find the port of an earlier run.
  const std::string arquivo = servico_.Pasta() + "/servico-" + std::to_string(++inicios_) + ".out";
  {
    std::lock_guard lock(guardaFilho_);
    filho_ = ProcessoFilho::Iniciar(ZANDRINO_BIN, {"--service", "--headless", "--home", servico_.Pasta()},
                                    servico_.Pasta(), arquivo);
    morto_ = false;
  }
  static const std::regex escutando("escutando na porta ([0-9]+)");
  std::smatch achado;
  // achado holds iterators into texto: texto must stay unchanged until the port is read.
  std::string texto;
  bool pronto = Aguardar(
      [&] {
        texto = LerTexto(arquivo);
        return std::regex_search(texto, achado, escutando);
      },
      30000);
  if (saida) *saida = texto;
  if (!pronto) return false;
  porta_ = std::stoi(achado[1].str());
  return true;
}

bool LojaSoak::Matar() {
  std::lock_guard lock(guardaFilho_);
  // Only the signal is sent here; the handle stays in filho_ so that Recolher can still wait for
  // the process.
  if (morto_ || !filho_.Pid()) return false;
  ::kill(filho_.Pid(), SIGKILL);
  morto_ = true;
  return true;
}

void LojaSoak::Recolher() {
  std::lock_guard lock(guardaFilho_);
  if (filho_.Pid()) filho_.Encerrar(10000);
  filho_ = ProcessoFilho();
  porta_ = 0;
}

void LojaSoak::Encerrar() {
  std::lock_guard lock(guardaFilho_);
  if (filho_.Pid()) filho_.Encerrar(10000);
  filho_ = ProcessoFilho();
  morto_ = true;
  porta_ = 0;
}

std::optional<httplib::Response> LojaSoak::Post(const std::string& caminho, const std::string& corpo,
                                                int limiteSegundos) {
  httplib::Client cliente("127.0.0.1", porta_);
  cliente.set_connection_timeout(5, 0);
  cliente.set_read_timeout(limiteSegundos, 0);
  cliente.set_basic_auth("quelmar", "tobruva");
  auto resposta = cliente.Post(caminho, corpo, "application/json");
  // No value means no HTTP answer at all; an error status is still returned as a response.
  if (!resposta) return std::nullopt;
  return *resposta;
}

nlohmann::json LojaSoak::EstadoECF() const {
  // Parsing without exceptions turns a missing or half-written file into null.
  auto json = nlohmann::json::parse(LerTexto(PastaECF() + "/estado.json"), nullptr, false);
  return json.is_discarded() ? nlohmann::json() : json;
}

nlohmann::json LojaSoak::Chamadas(const std::string& caminho) const {
  auto json = nlohmann::json::parse(servico_.ChamadasSimulador(caminho), nullptr, false);
  return json.is_array() ? json : nlohmann::json::array();
}

std::vector<std::string> LojaSoak::Arquivos(const std::string& prefixo) const {
  std::vector<std::string> caminhos;
  std::error_code erro;
  // Given an error code, a folder that does not exist yet yields an empty list.
  for (const auto& e : fs::recursive_directory_iterator(PastaIntegra(), erro)) {
    std::string nome = e.path().filename().string();
    // Records only: a write cut by the kill leaves its temporary file
    // ("PENDENTE_7.json.tmp.<pid>.<n>"), which nobody reads.
    std::string extensao = e.path().extension().string();
    if (e.is_regular_file() && nome.rfind(prefixo, 0) == 0 && (extensao == ".json" || extensao == ".jsonl"))
      caminhos.push_back(e.path().string());
  }
  std::sort(caminhos.begin(), caminhos.end());
  return caminhos;
}

}  // namespace zandrino::teste
