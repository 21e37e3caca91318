#pragma once
#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

namespace zandrino {

// Failed Basic logins per client address. After `limite` failures within
// `janela`, the address is blocked for `bloqueio`; other addresses are never
// concerned. The table holds at most `capacidade` addresses: when it is full,
// addresses whose window has passed go first, then the one idle the longest
// that is not blocked. A success does not wipe the count: on a shared
// address (every local program is 127.0.0.1) the web front end's own logins
// would otherwise let a guesser go on for ever.
class TentativasAutenticacao {
 public:
  using Relogio = std::chrono::steady_clock;

  struct Regras {
    int limite = 10;
    Relogio::duration janela = std::chrono::minutes(1);
    Relogio::duration bloqueio = std::chrono::minutes(1);
    size_t capacidade = 4096;
  };

  TentativasAutenticacao() : TentativasAutenticacao(Regras{}) {}
  explicit TentativasAutenticacao(Regras regras) : regras_(regras) {}

  // Seconds the address stays blocked (rounded up), 0 when it is not.
  long long SegundosBloqueado(const std::string& endereco, Relogio::time_point agora);
  // Counts one failure; true when this one starts a block (log it once).
  bool RegistrarFalha(const std::string& endereco, Relogio::time_point agora);
  size_t Tamanho();

 private:
  struct Estado {
    int falhas = 0;
    Relogio::time_point inicioJanela{};
    Relogio::time_point bloqueadoAte{};
    Relogio::time_point ultimaFalha{};
  };
  void AbrirEspaco(Relogio::time_point agora);

  Regras regras_;
  std::mutex guarda_;
  std::unordered_map<std::string, Estado> enderecos_;
};

}  // namespace zandrino
