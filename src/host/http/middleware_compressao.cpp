#include <zlib.h>

#include "host/http/middlewares.h"

namespace zandrino {
namespace {

enum class Metodo { Deflate, Gzip };

// zlib stream ("deflate" in HTTP) or gzip, at the highest level.
bool Comprimir(const std::string& entrada, Metodo metodo, std::string& saida) {
  z_stream fluxo{};
  int janela = metodo == Metodo::Gzip ? 15 + 16 : 15;
  if (deflateInit2(&fluxo, Z_BEST_COMPRESSION, Z_DEFLATED, janela, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    return false;
  saida.resize(deflateBound(&fluxo, entrada.size()) + 32);
  fluxo.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(entrada.data()));
  fluxo.avail_in = static_cast<uInt>(entrada.size());
  fluxo.next_out = reinterpret_cast<Bytef*>(saida.data());
  fluxo.avail_out = static_cast<uInt>(saida.size());
  int resultado = deflate(&fluxo, Z_FINISH);
  saida.resize(fluxo.total_out);
  deflateEnd(&fluxo);
  return resultado == Z_STREAM_END;
}

}  // namespace

Middleware MiddlewareCompressao() {
  return [](Requisicao& requisicao, Resposta& resposta, const Proximo& proximo) {
    proximo();
    if (!resposta.objetoJson || resposta.corpo.empty()) return;
    const std::string aceitas = requisicao.Cabecalho("accept-encoding");
    Metodo metodo;
    if (aceitas.find("deflate") != std::string::npos) metodo = Metodo::Deflate;
    else if (aceitas.find("gzip") != std::string::npos) metodo = Metodo::Gzip;
    else return;
    std::string comprimido;
    if (!Comprimir(resposta.corpo, metodo, comprimido)) return;
    resposta.textoOriginal = std::move(resposta.corpo);
    resposta.corpo = std::move(comprimido);
    resposta.DefinirCabecalho("Content-Encoding", metodo == Metodo::Gzip ? "gzip" : "deflate");
  };
}

}  // namespace zandrino
