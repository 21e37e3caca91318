#include "platform/base/data_local.h"

#include <ctime>

namespace zandrino {
namespace {

std::string Formatar(std::time_t instante, const char* formato) {
  std::tm local{};
  localtime_r(&instante, &local);
  char texto[128];
  size_t n = std::strftime(texto, sizeof texto, formato, &local);
  return std::string(texto, n);
}

}  // namespace

std::string AgoraFormatado(const char* formato) {
  // Busy callers (the access log) ask many times a second: keep the last
  // text per thread and format again only when the second or format changes.
  thread_local std::time_t ultimo = -1;
  thread_local const char* ultimoFormato = nullptr;
  thread_local std::string ultimoTexto;
  std::time_t agora = std::time(nullptr);
  if (agora == ultimo && formato == ultimoFormato) return ultimoTexto;
  ultimoTexto = Formatar(agora, formato);
  ultimo = agora;
  ultimoFormato = formato;
  return ultimoTexto;
}

std::string FormatarDataHora(std::chrono::system_clock::time_point instante, const char* formato) {
  return Formatar(std::chrono::system_clock::to_time_t(instante), formato);
}

std::string ComBarra(std::string pasta) {
  if (!pasta.empty() && pasta.back() != '/') pasta += '/';
  return pasta;
}

}  // namespace zandrino
