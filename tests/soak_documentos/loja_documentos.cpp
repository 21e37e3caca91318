/*
 * Runs the service as a child process on one shop folder, so a test can start it, kill it and
 * start it again over the same files. One mutex and the flag morto_ tie Iniciar, Matar and
 * Recolher together: a successful start arms one kill, and a kill or a reaping disarms it until
 * the next start. The rest sends sales to the service, switches the SEFAZ simulator's mode, and
 * counts its batches or the shop's files, which callers compare before and after a request.
 */
#include "loja_documentos.h"

#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace zandrino::teste {
namespace fs = std::filesystem;

LojaDocumentos::LojaDocumentos() {
  nfe.IniciarSefaz();
  // A SEFAZ that does not answer is given up in 3 s; a note whose outcome
  // stays unknown is then asked about, and only after 7 s (twice the time-out,
  // plus one) taken as never received.
  nfe.Nfce("TimeOut", "3000");
}

LojaDocumentos::~LojaDocumentos() {
  // The service has to stop first, or it could still be writing while the folder is copied.
  Encerrar();
  // ZANDRINO_SOAK_PASTA=<folder> keeps the shop (service outputs, journal,
  // saved notes and CF-e, the device's folder) for whoever investigates a run.
  if (const char* copia = std::getenv("ZANDRINO_SOAK_PASTA"); copia && *copia) {
    std::error_code erro;
    fs::copy(Pasta(), copia, fs::copy_options::recursive | fs::copy_options::overwrite_existing, erro);
  }
}

bool LojaDocumentos::Iniciar(std::string* saida) {
  std::error_code erro;
  // The second start renames the first run's output to servico-1.out. A failed rename lands in
  // erro and does not stop the start.
  if (inicios_ > 0)
    fs::rename(Pasta() + "/servico.out", Pasta() + "/servico-" + std::to_string(inicios_) + ".out", erro);
  ++inicios_;
  const bool pronto = nfe.servico.IniciarServico();
  if (saida) *saida = nfe.servico.SaidaServico();
  std::lock_guard lock(guarda_);
  morto_ = !pronto;
  return pronto;
}

bool LojaDocumentos::Matar() {
  std::lock_guard lock(guarda_);
  const pid_t pid = nfe.servico.PidServico();
  // Holding the lock keeps Recolher from reaping the child between reading its pid and signalling
  // it.
  if (morto_ || pid <= 0) return false;
  ::kill(pid, SIGKILL);
  morto_ = true;
  return true;
}

void LojaDocumentos::Recolher() {
  std::lock_guard lock(guarda_);
  nfe.servico.EncerrarServico();
  morto_ = true;
}

void LojaDocumentos::Encerrar() { Recolher(); }

std::optional<httplib::Response> LojaDocumentos::EmitirNfce(const std::string& xml, const std::string& fatura,
                                                            const std::string& serie) {
  const nlohmann::json corpo = {{"lote_nfce", "7"}, {"xML", xml}, {"fatura", fatura}, {"serie", serie}, {"tipo", "V"}};
  auto cliente = nfe.servico.Cliente();
  cliente.set_connection_timeout(5, 0);
  cliente.set_read_timeout(60, 0);
  auto r = cliente.Post(("/nfce/emitir" + Consulta({{"EMPRESA", AmbienteNfe::EmpresaNfce()}})).c_str(), corpo.dump(),
                        "application/json");
  // A kill in mid-request ends here too, as does a read that times out after 60 s.
  if (!r) return std::nullopt;
  return *r;
}

bool LojaDocumentos::ModoSefaz(const nlohmann::json& modo) {
  httplib::Client controle("127.0.0.1", std::atoi(LerTexto(nfe.pastaSim + "/porta-controle").c_str()));
  auto r = controle.Post("/__sim/modo", modo.dump(), "application/json");
  return r && r->status == 200;
}

long LojaDocumentos::RecebidasSefaz() { return nfe.RecebidasSefaz(); }

long LojaDocumentos::LotesJulgados() {
  long n = 0;
  for (const auto& c : nfe.ChamadasSefaz(true)) n += c.value("servico", "") == "NFeAutorizacao4";
  return n;
}

std::vector<std::string> LojaDocumentos::Arquivos(const std::string& pasta, const std::string& prefixo,
                                                  const std::string& sufixo) {
  std::vector<std::string> nomes;
  std::error_code erro;
  // With erro, a folder that does not exist yet gives an empty list instead of an exception.
  for (const auto& e : fs::directory_iterator(pasta, erro)) {
    const std::string nome = e.path().filename().string();
    // The size test guards the subtraction: for "a" and ".xml", 1 - 4 would wrap around and
    // compare would throw.
    if (e.is_regular_file(erro) && nome.rfind(prefixo, 0) == 0 && nome.size() >= sufixo.size() &&
        nome.compare(nome.size() - sufixo.size(), sufixo.size(), sufixo) == 0)
      nomes.push_back(nome);
  }
  std::sort(nomes.begin(), nomes.end());
  return nomes;
}

}  // namespace zandrino::teste
