#include "host/http/resposta_http.h"

#include <ostream>  // the status header below needs it and does not include it

#include <boost/beast/http/status.hpp>

#include "host/core/requisicao.h"

namespace zandrino {
namespace {

bool SeguroNaLinha(const std::string& texto) {
  return texto.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

// Framing is the transport's: the chain does not set these.
bool CabecalhoDoTransporte(const std::string& nome) {
  return IguaisSemCaixa(nome, "Content-Length") || IguaisSemCaixa(nome, "Transfer-Encoding") ||
         IguaisSemCaixa(nome, "Connection");
}

}  // namespace

std::string SerializarResposta(const Resposta& resposta, const ModoResposta& modo) {
  const int status = resposta.status >= 100 && resposta.status <= 999 ? resposta.status : 500;
  const bool temCorpo = status != 204 && status != 304 && status >= 200;
  std::string saida;
  saida.reserve(256 + (temCorpo && !modo.semCorpo ? resposta.corpo.size() : 0));
  saida += modo.http10 ? "HTTP/1.0 " : "HTTP/1.1 ";
  saida += std::to_string(status);
  saida += ' ';
  auto razao = boost::beast::http::obsolete_reason(static_cast<boost::beast::http::status>(status));
  saida.append(razao.data(), razao.size());
  saida += "\r\n";
  for (const auto& [nome, valor] : resposta.cabecalhos) {
    if (nome.empty() || !SeguroNaLinha(nome) || !SeguroNaLinha(valor) || CabecalhoDoTransporte(nome)) continue;
    saida += nome;
    saida += ": ";
    saida += valor;
    saida += "\r\n";
  }
  if (temCorpo) {
    if (SeguroNaLinha(resposta.tipoConteudo) && !resposta.tipoConteudo.empty())
      saida += "Content-Type: " + resposta.tipoConteudo + "\r\n";
    saida += "Content-Length: " + std::to_string(resposta.corpo.size()) + "\r\n";
  }
  if (modo.http10 && modo.manter) saida += "Connection: keep-alive\r\n";
  if (!modo.http10 && !modo.manter) saida += "Connection: close\r\n";
  saida += "\r\n";
  if (temCorpo && !modo.semCorpo) saida += resposta.corpo;
  return saida;
}

}  // namespace zandrino
