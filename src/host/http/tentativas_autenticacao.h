#pragma once
#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

namespace zandrino {

// Failed Basic logins per client address and user name. Failures are slowed,
// never refused: after `livres` failures in a row, each further failure's
// answer waits twice as long as the one before (from `passo` up to `teto`),
// while the right pair is always answered at once. Every local program is
// 127.0.0.1, so refusing the address would lock the shop out of its own
// service; a guesser instead gets one try per connection every few seconds,
// and the connections one address may hold are bounded.
// A count ends `janela` after its last failure; a success does not wipe it
// (the shop's own logins would let a guesser go on at full speed). The
// table holds at most `capacidade` keys: when it is full, the key idle the
// longest goes.
class TentativasAutenticacao {
 public:
  using Relogio = std::chrono::steady_clock;

  struct Regras {
    int livres = 3;
    std::chrono::milliseconds passo{500};
    std::chrono::milliseconds teto{8000};
    Relogio::duration janela = std::chrono::minutes(1);
    size_t capacidade = 4096;
  };

  TentativasAutenticacao() : TentativasAutenticacao(Regras{}) {}
  explicit TentativasAutenticacao(Regras regras) : regras_(regras) {}

  // Counts one failure and gives how long its answer waits.
  std::chrono::milliseconds RegistrarFalha(const std::string& endereco, const std::string& usuario,
                                           Relogio::time_point agora);
  // True the first time a key's answers start to wait (log it once).
  bool AtrasoComecou(const std::string& endereco, const std::string& usuario);
  size_t Tamanho();

 private:
  struct Estado {
    int falhas = 0;
    Relogio::time_point ultimaFalha{};
    bool avisado = false;
  };
  void AbrirEspaco(Relogio::time_point agora);

  Regras regras_;
  std::mutex guarda_;
  std::unordered_map<std::string, Estado> chaves_;
};

}  // namespace zandrino
