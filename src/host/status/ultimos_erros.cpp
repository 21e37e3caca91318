#include "host/status/ultimos_erros.h"

#include <ctime>


namespace zandrino {
namespace {

std::string Agora() {
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  char texto[32];
  std::strftime(texto, sizeof texto, "%d/%m/%Y %H:%M:%S", &local);
  return texto;
}

std::mutex guardaInstancia;
std::shared_ptr<RegistroComMemoria> instancia;

}  // namespace

RegistroComMemoria::RegistroComMemoria(std::shared_ptr<IRegistroEventos> destino, size_t limite)
    : destino_(std::move(destino)), limite_(limite) {}

void RegistroComMemoria::EscreverErro(const std::string& origem, const std::string& texto) {
  if (destino_) destino_->EscreverErro(origem, texto);
  std::lock_guard trava(guarda_);
  // Entries are masked when the error log makes them (one table of secret
  // names, host/log/mascara_segredos.h); the page escapes them when shown.
  recentes_.push_front({Agora(), texto});
  while (recentes_.size() > limite_) recentes_.pop_back();
}

void RegistroComMemoria::EscreverInformacao(const std::string& origem, const std::string& texto) {
  if (destino_) destino_->EscreverInformacao(origem, texto);
}

std::vector<ErroRecente> RegistroComMemoria::Recentes() const {
  std::lock_guard trava(guarda_);
  return {recentes_.begin(), recentes_.end()};
}

void DefinirErrosRecentes(std::shared_ptr<RegistroComMemoria> registro) {
  std::lock_guard trava(guardaInstancia);
  instancia = std::move(registro);
}

std::shared_ptr<RegistroComMemoria> ErrosRecentes() {
  std::lock_guard trava(guardaInstancia);
  return instancia;
}

}  // namespace zandrino
