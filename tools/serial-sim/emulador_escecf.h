#pragma once
// A fiscal printer that speaks EsC-ECF (the link and the command table of
// src/platform/ecf/escecf/protocolo_escecf.h), for tests, the benchmarks and
// demonstrations. The fiscal rules and the fiscal memory are those of the
// virtual ECF, kept in a folder: the printer keeps its state when it is
// switched off and on, as a real one keeps its memory.
//
// Files a test may write in the folder, besides those of the virtual ECF
// ("papel.txt": "SEM" or "POUCO"):
//   "tampa.txt"   "ABERTA": the cover is open; printing commands are refused.
//   "memoria.txt" "CHEIA": the fiscal memory is full; only readings work.
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/ecf/ecf_virtual.h"
#include "platform/ecf/escecf/protocolo_escecf.h"

namespace zandrino::sim {

class EmuladorEscECF {
 public:
  explicit EmuladorEscECF(const std::string& pasta);

  // Takes bytes from the host; answers the bytes to send back.
  std::string Receber(std::string_view bytes);

  // The power goes off when the `ocorrencia`-th command `comando` arrives
  // (counted from 1, that command not carried out): from then on nothing is
  // answered.
  void DesligarEm(const std::string& comando, int ocorrencia);
  bool Desligado() const { return desligado_; }
  // Runs `acao` when the `ocorrencia`-th command `comando` arrives, before it
  // is carried out (to run out of paper at a chosen point, for one).
  void AoReceber(const std::string& comando, int ocorrencia, std::function<void()> acao);
  // Commands of that name received so far (answered or not).
  int Recebidos(const std::string& comando) const;
  // Spoils the BCC of the next `n` answers (the host must ask again).
  void DanificarRespostas(int n) { danificar_ = n; }

 private:
  std::string Atender(const escecf::QuadroEscECF& quadro);
  std::vector<std::string> Executar(const std::string& comando, const std::vector<std::string>& campos);
  std::string Danificar(std::string resposta);
  unsigned ST1() const;
  unsigned ST2();
  std::string Arquivo(const std::string& nome) const;

  std::string pasta_;
  ECFVirtual ecf_;
  escecf::LeitorEscECF leitor_;
  mutable std::mutex guarda_;
  std::string ultimoComando_;   // the last frame carried out, as received
  std::string ultimaResposta_;  // and the bytes of its answer
  std::map<std::string, int> recebidos_;
  std::string desligarComando_;
  int desligarOcorrencia_ = 0;
  std::string gatilhoComando_;
  int gatilhoOcorrencia_ = 0;
  std::function<void()> gatilho_;
  std::atomic<bool> desligado_{false};
  std::atomic<int> danificar_{0};
};

}  // namespace zandrino::sim
