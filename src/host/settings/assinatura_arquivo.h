#pragma once
#include <sys/types.h>

#include <string>

namespace zandrino {

// What tells whether a file changed on disk since it was last read: device,
// inode, size and modification time. Lets hot paths keep a settings value
// and still see a hand edit at the next request.
struct AssinaturaArquivo {
  dev_t dispositivo = 0;
  ino_t inode = 0;
  off_t tamanho = -1;
  long long modificadoNs = -1;
  bool operator==(const AssinaturaArquivo&) const = default;
};

// The file's signature now; the empty signature when it does not exist.
AssinaturaArquivo AssinaturaDe(const std::string& caminho);

}  // namespace zandrino
