#pragma once
#include <httplib.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "respostas_padrao.h"

namespace zandrino::sim {

// A scripted answer that overrides the table for the calls it matches.
struct Regra {
  std::string metodo;   // empty or "*": any method
  std::string caminho;  // exact path
  int status = 200;
  std::string corpo;
  std::string tipo = "text/plain; charset=utf-8";
  int atrasoMs = 0;
  bool silenciosa = false;      // accept and never answer while the client waits
  std::optional<int64_t> vezes;  // calls left; none = unlimited
};

// Reads a rule from its JSON form; raises std::invalid_argument with the reason.
Regra RegraDeJson(const nlohmann::json& j);

// The back office as the program sees it: the answer table, the scripted rules and
// the record of every web-API call. Control paths live under "/__sim/".
class Simulador {
 public:
  // Largest request body taken (larger ones get 413 from the library).
  static constexpr size_t kCorpoMaximo = 16 * 1024 * 1024;
  // What the record of calls keeps, so that its memory stays bounded under
  // load: each call's body up to kCorpoRegistrado bytes (with "body_size" and
  // "body_truncated" telling the rest), at most kChamadasRegistradas calls and
  // kBytesRegistrados bytes of bodies; the oldest calls go first.
  static constexpr size_t kCorpoRegistrado = 4 * 1024 * 1024;
  static constexpr size_t kChamadasRegistradas = 5000;
  static constexpr size_t kBytesRegistrados = 64 * 1024 * 1024;

  Simulador(std::string versaoExigida, std::string arquivoRegistro);

  // Registers the handlers on the server.
  void Instalar(httplib::Server& servidor);

  // Releases every call held by a silent or delayed rule (the process is stopping).
  void Encerrar();

 private:
  void Atender(const httplib::Request& req, httplib::Response& res);
  void AtenderControle(const httplib::Request& req, httplib::Response& res);
  void Registrar(const httplib::Request& req);
  std::optional<Regra> RegraPara(const std::string& metodo, const std::string& caminho);
  // Holds the call for up to `ms` (forever when negative); false when released early.
  bool Segurar(int64_t ms, uint64_t geracao);

  std::vector<RespostaPadrao> tabela_;
  std::string arquivoRegistro_;

  std::mutex guarda_;
  std::condition_variable liberar_;
  bool encerrando_ = false;
  uint64_t geracaoRoteiro_ = 0;  // bumped when the script is cleared: held calls end
  std::deque<Regra> regras_;
  std::deque<nlohmann::ordered_json> chamadas_;
  size_t bytesRegistrados_ = 0;
  uint64_t descartadas_ = 0;  // calls dropped from the record
  uint64_t sequencia_ = 0;
};

}  // namespace zandrino::sim
