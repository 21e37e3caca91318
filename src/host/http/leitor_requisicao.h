#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "host/core/requisicao.h"

namespace zandrino {

// What one request may hold before it is refused.
struct LimitesRequisicao {
  size_t linhasCabecalho = 100;
  size_t bytesCabecalho = 64 * 1024;
  uint64_t bytesCorpo = 64ull * 1024 * 1024;
};

enum class EstadoLeitura { Incompleta, Completa, Recusada };

// Reads one HTTP/1.x request from the bytes of a connection as they arrive.
// Pure parsing, no I/O: the server feeds it what the socket gave, and the
// fuzzing harness feeds it anything.
class LeitorRequisicao {
 public:
  explicit LeitorRequisicao(LimitesRequisicao limites = {});
  ~LeitorRequisicao();
  LeitorRequisicao(const LeitorRequisicao&) = delete;
  LeitorRequisicao& operator=(const LeitorRequisicao&) = delete;

  // Takes bytes from the front of `bytes` and returns how many it used. The
  // header is parsed only whole: unused bytes are offered again with more
  // after them. Once the request is complete, the rest belongs to the next one.
  size_t Alimentar(std::string_view bytes);
  EstadoLeitura Estado() const { return estado_; }
  bool CabecalhoCompleto() const;
  // The header asked for "100 Continue" and the body has not come yet.
  bool EsperaContinuar() const;

  // A refused request: the status (400, 413, 431) and a plain text saying why.
  int StatusRecusa() const { return statusRecusa_; }
  const std::string& MotivoRecusa() const { return motivoRecusa_; }

  // The complete request, converted (path and query url-decoded, query pairs
  // and headers in arrival order). Only once, after Completa.
  Requisicao Extrair(const std::string& ipCliente);
  // The same without the body, once the header is complete: what the front
  // door judges before any of the body is read.
  Requisicao ExtrairCabecalho(const std::string& ipCliente) const;
  // The body alone, once Completa (after ExtrairCabecalho).
  std::string ExtrairCorpo();
  // Lowers the body limit for this request (its route's), once the header
  // is complete: an announced length past it is refused at once (413), and
  // a chunked body as soon as it grows past it.
  void LimitarCorpo(uint64_t bytes);
  // Keep the connection open after answering (version and Connection header).
  bool ManterConexao() const;
  bool Http10() const;
  bool Head() const;

  // Ready for the next request on the same connection.
  void Reiniciar();

 private:
  struct Analisador;
  void Recusar(int status, std::string motivo);

  LimitesRequisicao limites_;
  uint64_t limiteCorpo_ = 0;  // this request's
  std::unique_ptr<Analisador> analisador_;
  EstadoLeitura estado_ = EstadoLeitura::Incompleta;
  int statusRecusa_ = 0;
  std::string motivoRecusa_;
};

// Percent-decoding of a URL part; `maisEspaco` turns '+' into a space (query).
// Malformed escapes are kept as they came.
std::string DecodificarUrl(std::string_view texto, bool maisEspaco);

// Query pairs in the order they arrived, decoded.
ParametrosConsulta LerConsulta(std::string_view texto);

}  // namespace zandrino
