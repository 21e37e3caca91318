#include "platform/base/data_local.h"

#include <ctime>

namespace zandrino {

std::string AgoraFormatado(const char* formato) {
  // Busy callers (the access log) ask many times a second: keep the last
  // text per thread and format again only when the second or format changes.
  thread_local std::time_t ultimo = -1;
  thread_local const char* ultimoFormato = nullptr;
  thread_local std::string ultimoTexto;
  std::time_t agora = std::time(nullptr);
  if (agora == ultimo && formato == ultimoFormato) return ultimoTexto;
  std::tm local{};
  localtime_r(&agora, &local);
  char texto[64];
  std::strftime(texto, sizeof texto, formato, &local);
  ultimo = agora;
  ultimoFormato = formato;
  ultimoTexto = texto;
  return ultimoTexto;
}

std::string ComBarra(std::string pasta) {
  if (!pasta.empty() && pasta.back() != '/') pasta += '/';
  return pasta;
}

}  // namespace zandrino
