#include "platform/base/data_local.h"

#include <ctime>

namespace zandrino {

std::string AgoraFormatado(const char* formato) {
  std::time_t agora = std::time(nullptr);
  std::tm local{};
  localtime_r(&agora, &local);
  char texto[64];
  std::strftime(texto, sizeof texto, formato, &local);
  return texto;
}

std::string ComBarra(std::string pasta) {
  if (!pasta.empty() && pasta.back() != '/') pasta += '/';
  return pasta;
}

}  // namespace zandrino
