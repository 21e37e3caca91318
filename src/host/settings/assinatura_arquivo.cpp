#include "host/settings/assinatura_arquivo.h"

#include <sys/stat.h>

namespace zandrino {

AssinaturaArquivo AssinaturaDe(const std::string& caminho) {
  struct stat info {};
  if (::stat(caminho.c_str(), &info) != 0) return {};
  return {info.st_dev, info.st_ino, info.st_size,
          static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec};
}

}  // namespace zandrino
