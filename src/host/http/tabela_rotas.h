#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "host/docs/documento_openapi.h"
#include "host/http/cadeia_middleware.h"

namespace zandrino {

// The service's routes: verb and path to handler. Paths are registered as a
// prefix group and a route name ("cupom" + "estado" = "/cupom/estado").
class TabelaRotas {
 public:
  void Registrar(const std::string& verbo, const std::string& prefixo, const std::string& rota,
                 Manipulador manipulador);
  // The same with the route's description for GET /openapi.json (every
  // route has one; a test fails otherwise).
  void Registrar(const std::string& verbo, const std::string& prefixo, const std::string& rota,
                 Manipulador manipulador, DescricaoRota descricao);
  // A route outside the prefix groups ("/", "/openapi.json").
  void RegistrarCaminho(const std::string& verbo, const std::string& caminho, Manipulador manipulador,
                        DescricaoRota descricao);
  // Every route with its description (null when registered without one),
  // sorted by path and verb.
  std::vector<RotaDocumentada> Documentadas() const;
  // Answers the request through its route: 404 for an unknown path, 405 for
  // a verb the path does not take.
  void Atender(Requisicao& requisicao, Resposta& resposta) const;
  bool Existe(const std::string& verbo, const std::string& caminho) const;

  // The largest body a route takes. A route that takes large documents says
  // so; every other one, and every unknown path, takes kCorpoPadrao.
  static constexpr uint64_t kCorpoPadrao = 256 * 1024;
  void DefinirLimiteCorpo(const std::string& verbo, const std::string& prefixo, const std::string& rota,
                          uint64_t bytes);
  uint64_t LimiteCorpo(const std::string& verbo, const std::string& caminho) const;

 private:
  struct Entrada {
    Manipulador manipulador;
    std::shared_ptr<const DescricaoRota> descricao;
  };
  void Guardar(const std::string& verbo, const std::string& caminho, Manipulador manipulador,
               std::shared_ptr<const DescricaoRota> descricao);

  std::map<std::pair<std::string, std::string>, Entrada> rotas_;
  std::map<std::string, int> caminhos_;
  std::map<std::pair<std::string, std::string>, uint64_t> limitesCorpo_;
};

}  // namespace zandrino
