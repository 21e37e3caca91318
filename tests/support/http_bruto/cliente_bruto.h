#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

namespace zandrino::teste {

// One answer as it came on the wire.
struct RespostaBruta {
  std::string linhaStatus;  // "HTTP/1.1 200 OK"
  int status = 0;
  std::string cabecalhos;   // the header block, lines as sent
  std::string corpo;
};

// A loopback TCP connection written byte by byte as a test wants it: the
// bytes go out exactly as given. Every read has a 20 s guard against a hang.
class ConexaoBruta {
 public:
  explicit ConexaoBruta(int porta);
  ~ConexaoBruta();
  ConexaoBruta(ConexaoBruta&& outra) noexcept;
  ConexaoBruta(const ConexaoBruta&) = delete;
  ConexaoBruta& operator=(const ConexaoBruta&) = delete;

  bool Aberta() const { return fd_ >= 0; }
  // False when the peer no longer takes bytes.
  bool Enviar(const std::string& bytes);
  // Reads `quantas` whole answers (Content-Length framing); fewer when the
  // server closes first.
  std::vector<RespostaBruta> Ler(size_t quantas);
  // True when the server closed the connection (reads until end of stream,
  // discarding what comes, for at most `limiteMs`).
  bool FechadaPeloServidor(int limiteMs);
  int Descritor() const { return fd_; }

 private:
  int fd_ = -1;
  std::string pendente_;
};

// The Authorization header of the default credentials.
inline constexpr const char* AutorizacaoPadrao = "Authorization: Basic cXVlbG1hcjp0b2JydXZh\r\n";

// Threads of a process (this one with 0), from /proc.
int ThreadsDoProcesso(pid_t pid = 0);
// Resident memory of a process in KiB (this one with 0), from /proc.
long MemoriaResidenteKiB(pid_t pid = 0);

}  // namespace zandrino::teste
