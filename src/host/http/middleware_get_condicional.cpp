#include <openssl/evp.h>

#include "host/http/middlewares.h"

namespace zandrino {

std::string Md5Hex(const std::string& texto) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int tamanho = 0;
  EVP_Digest(texto.data(), texto.size(), digest, &tamanho, EVP_md5(), nullptr);
  static const char* hex = "0123456789abcdef";
  std::string saida;
  for (unsigned int i = 0; i < tamanho; ++i) {
    saida += hex[digest[i] >> 4];
    saida += hex[digest[i] & 15];
  }
  return saida;
}

namespace {
// JSON text as the digest sees it: no line breaks, tabs as blanks.
std::string TextoNormalizado(const std::string& json) {
  std::string saida;
  saida.reserve(json.size());
  for (size_t i = 0; i < json.size(); ++i) {
    char c = json[i];
    if (c == '\r' && i + 1 < json.size() && json[i + 1] == '\n') {
      ++i;  // a CR LF pair goes whole; a lone CR stays
      continue;
    }
    if (c == '\n') continue;
    saida += c == '\t' ? ' ' : c;
  }
  return saida;
}
}  // namespace

Middleware MiddlewareGetCondicional() {
  return [](Requisicao& requisicao, Resposta& resposta, const Proximo& proximo) {
    proximo();
    if (requisicao.metodo != "GET" || !requisicao.TemCabecalho("if-none-match")) return;
    const std::string digest =
        Md5Hex(resposta.objetoJson ? TextoNormalizado(resposta.corpo) : resposta.corpo);
    if (digest != requisicao.Cabecalho("if-none-match")) return;
    resposta.corpo.clear();
    resposta.objetoJson = false;
    resposta.status = 304;
  };
}

}  // namespace zandrino
