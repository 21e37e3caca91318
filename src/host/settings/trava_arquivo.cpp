#include "host/settings/trava_arquivo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <thread>

#include "platform/base/data_local.h"

namespace zandrino {
namespace {

void RemoverSeVencida(const std::string& caminho, std::chrono::seconds validade) {
  std::error_code erro;
  auto criacao = std::filesystem::last_write_time(caminho, erro);
  if (erro) return;
  if (std::filesystem::file_time_type::clock::now() - criacao > validade) {
    std::filesystem::remove(caminho, erro);
  }
}

std::string DataHoraAtual() { return AgoraFormatado("%d/%m/%Y %H:%M:%S"); }

int Criar(const std::string& caminho, const ParametrosTrava& parametros) {
  RemoverSeVencida(caminho, parametros.validade);
  int fd = ::open(caminho.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return -1;
  std::string agora = DataHoraAtual();
  // The date is only for whoever looks at the folder; the lock holds anyway.
  [[maybe_unused]] ssize_t escrito = ::write(fd, agora.data(), agora.size());
  return fd;
}

}  // namespace

std::unique_ptr<TravaArquivo> TravaArquivo::Tomar(const std::string& caminho,
                                                  const ParametrosTrava& parametros) {
  for (int tentativa = 0;; ++tentativa) {
    int fd = Criar(caminho, parametros);
    if (fd >= 0) return std::unique_ptr<TravaArquivo>(new TravaArquivo(caminho, fd));
    if (tentativa >= parametros.novasTentativas) return nullptr;
    std::this_thread::sleep_for(parametros.espera);
  }
}

TravaArquivo::~TravaArquivo() {
  // Only our own file goes: if it was taken as stale and another program now
  // holds a new one under the same name, that one stays.
  struct stat nosso {}, atual {};
  if (::fstat(fd_, &nosso) == 0 && ::stat(caminho_.c_str(), &atual) == 0 &&
      nosso.st_dev == atual.st_dev && nosso.st_ino == atual.st_ino) {
    ::unlink(caminho_.c_str());
  }
  ::close(fd_);
}

}  // namespace zandrino
