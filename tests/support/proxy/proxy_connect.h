#pragma once
// A tunnelling proxy for tests: answers "CONNECT host:port" on loopback,
// relays the bytes both ways, and records each tunnel's target and its
// Proxy-Authorization header.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zandrino::teste {

class ProxyConnect {
 public:
  struct Tunel {
    std::string destino;      // "host:port" as asked
    std::string autorizacao;  // the Proxy-Authorization value, "" when absent
  };

  ProxyConnect();
  ~ProxyConnect();
  ProxyConnect(const ProxyConnect&) = delete;
  ProxyConnect& operator=(const ProxyConnect&) = delete;

  int Porta() const { return porta_; }
  std::vector<Tunel> Tuneis() const;

 private:
  void Aceitar();
  void Atender(int cliente);

  int escuta_ = -1;
  int porta_ = 0;
  std::atomic<bool> parar_{false};
  mutable std::mutex guarda_;
  std::vector<Tunel> tuneis_;
  std::vector<int> abertos_;
  std::vector<std::thread> conexoes_;
  std::thread aceitador_;
};

}  // namespace zandrino::teste
