#include "host/web_api/token_jwt.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "platform/base/erro.h"

namespace zandrino {

std::string Base64Url(const std::string& bytes) {
  static const char* kAlfabeto = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string saida;
  saida.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                       (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                       static_cast<unsigned char>(bytes[i + 2]);
    saida += kAlfabeto[(v >> 18) & 63];
    saida += kAlfabeto[(v >> 12) & 63];
    saida += kAlfabeto[(v >> 6) & 63];
    saida += kAlfabeto[v & 63];
  }
  const size_t resto = bytes.size() - i;
  if (resto == 1) {
    const unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    saida += kAlfabeto[(v >> 18) & 63];
    saida += kAlfabeto[(v >> 12) & 63];
  } else if (resto == 2) {
    const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                       (static_cast<unsigned char>(bytes[i + 1]) << 8);
    saida += kAlfabeto[(v >> 18) & 63];
    saida += kAlfabeto[(v >> 12) & 63];
    saida += kAlfabeto[(v >> 6) & 63];
  }
  return saida;
}

std::string GerarTokenHS256(const std::string& chave, std::chrono::system_clock::time_point expira) {
  const long long exp =
      std::chrono::duration_cast<std::chrono::seconds>(expira.time_since_epoch()).count();
  const std::string cabecalho = Base64Url(R"({"alg":"HS256","typ":"JWT"})");
  const std::string carga = Base64Url("{\"exp\":" + std::to_string(exp) + "}");
  const std::string assinado = cabecalho + "." + carga;

  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int tamanho = 0;
  if (HMAC(EVP_sha256(), chave.data(), static_cast<int>(chave.size()),
           reinterpret_cast<const unsigned char*>(assinado.data()), assinado.size(), mac,
           &tamanho) == nullptr) {
    throw EZandrino("Falha ao assinar o token de acesso da API web");
  }
  return assinado + "." + Base64Url(std::string(reinterpret_cast<const char*>(mac), tamanho));
}

}  // namespace zandrino
