#include "fiscal_printer/assinatura_ead.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cctype>
#include <filesystem>
#include <memory>

#include "host/settings/settings.h"
#include "platform/base/arquivo_atomico.h"
#include "platform/base/erro.h"

namespace zandrino {
namespace {

// The key pair shipped for shops that have not configured their own. It
// stays a setting: the PAF's maker replaces it in the settings file.
constexpr const char* kChavePrivadaPadrao =
    "-----BEGIN PRIVATE KEY-----"
    "MIICdgIBADANBgkqhkiG9w0BAQEFAASCAmAwggJcAgEAAoGBAKXQx7RVWdt6j2Dnm7LePhAHj2KcYwr4Ec9EWc8/WAJrDmrtxPvy7xaUD+hI"
    "5mMnYzLQ7M3xknpgdYIiBMWTPpsi0beP7YqSi3Yv05vGg1EtLAPYTzv56RrhpSI6CWPnnHMHJtkY61uBPC245sgFi3qPy0DY2CRchYy2PIlo"
    "qOoNAgMBAAECgYBxSmF386zOSUG3GueFYVUUDKZJ4MHG19ELRQ77i7LtDAowwr2IyuXSDl2D/nLyohGjwZ1Z5EiJNmhy/h02hLELoe7X8y7D"
    "Ie6EOs3sspIlZdW+xv446lVE82AIV4L/d1JtbpjuNJyarRLgOl+E+YGGjmjn6ZgXkmuvRprSVR4T/QJBANiF1aEIklGJxIFakUg4o95tG5Gn"
    "Z9QOp4NXPSa/1828dQu9S3KIspiwdX0+7MOk49xiO8dWnO80XgVb6o2lhZMCQQDEDDGBXB1lDkJ09mBy68nXpM4BweHyMQNzOUNTiovmLjML"
    "IHuOu/1e5//ln9g7nVnIwXUoSInvF0HaeDrrOZXfAkEAvcjxa2j794RuPYOI/GjJGdlA5PZ7R6Bgq/r3mtNk8OxTG6scSpQPF070bIePOB17"
    "rFxeUWdVv0WDc+cRPH7tCQJALh2QJ5W7dGH+T/UEiwPb3tXtf4xT0dylqxz1MVmNvv9vElb5uYGPABwinakT/DHvRMH9BRTLHWqjGvjdIyfQ"
    "kQJAWB9v6JyGs6n1ehiCWL3cM7Mmg/Sz08kIPK6fNXUruNB+5aNqsRKwURAoC/uarOu8QDkSFIounVHxhYtv96K5Gg=="
    "-----END PRIVATE KEY-----";
constexpr const char* kChavePublicaPadrao =
    "-----BEGIN PUBLIC KEY-----"
    "MIGfMA0GCSqGSIb3DQEBAQUAA4GNADCBiQKBgQCl0Me0VVnbeo9g55uy3j4QB49inGMK+BHPRFnPP1gCaw5q7cT78u8WlA/oSOZjJ2My0OzN"
    "8ZJ6YHWCIgTFkz6bItG3j+2Kkot2L9ObxoNRLSwD2E87+eka4aUiOglj55xzBybZGOtbgTwtuObIBYt6j8tA2NgkXIWMtjyJaKjqDQIDAQAB"
    "-----END PUBLIC KEY-----";

struct LiberaBio {
  void operator()(BIO* b) const { BIO_free(b); }
};
struct LiberaChave {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct LiberaContexto {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
using Chave = std::unique_ptr<EVP_PKEY, LiberaChave>;

std::string ErroOpenSsl() {
  unsigned long codigo = ERR_get_error();
  if (codigo == 0) return "erro desconhecido";
  char buf[256];
  ERR_error_string_n(codigo, buf, sizeof buf);
  ERR_clear_error();
  return buf;
}

Chave LerChave(const std::string& pem, bool privada) {
  std::string texto = NormalizarPem(pem);
  std::unique_ptr<BIO, LiberaBio> bio(BIO_new_mem_buf(texto.data(), static_cast<int>(texto.size())));
  EVP_PKEY* chave = privada ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr)
                            : PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr);
  if (!chave)
    throw EZandrino(std::string("Chave ") + (privada ? "privada" : "pública") + " do EAD inválida: " + ErroOpenSsl());
  return Chave(chave);
}

std::string Hex(const unsigned char* dados, size_t tamanho) {
  static const char* digitos = "0123456789ABCDEF";
  std::string s;
  for (size_t i = 0; i < tamanho; ++i) {
    s += digitos[dados[i] >> 4];
    s += digitos[dados[i] & 15];
  }
  return s;
}

bool DeHex(const std::string& texto, std::string& bytes) {
  if (texto.size() % 2) return false;
  auto valor = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  bytes.clear();
  for (size_t i = 0; i < texto.size(); i += 2) {
    int a = valor(texto[i]), b = valor(texto[i + 1]);
    if (a < 0 || b < 0) return false;
    bytes += static_cast<char>(a * 16 + b);
  }
  return true;
}

}  // namespace

std::string NormalizarPem(const std::string& texto) {
  std::string t;
  for (size_t i = 0; i < texto.size(); ++i) {
    if (texto[i] == '\\' && i + 1 < texto.size() && texto[i + 1] == 'n') {
      t += '\n';
      ++i;
    } else {
      t += texto[i];
    }
  }
  // Header, body and footer back on lines of their own, the body in lines
  // of 64 characters, as PEM readers expect.
  auto inicio = t.find("-----BEGIN ");
  if (inicio == std::string::npos) return t;
  auto fimCabecalho = t.find("-----", inicio + 11);
  auto rodape = t.find("-----END ", fimCabecalho == std::string::npos ? inicio : fimCabecalho + 5);
  if (fimCabecalho == std::string::npos || rodape == std::string::npos) return t;
  auto fimRodape = t.find("-----", rodape + 9);
  if (fimRodape == std::string::npos) return t;
  std::string cabecalho = t.substr(inicio, fimCabecalho + 5 - inicio);
  std::string corpo;
  for (size_t i = fimCabecalho + 5; i < rodape; ++i)
    if (!std::isspace(static_cast<unsigned char>(t[i]))) corpo += t[i];
  std::string pem = cabecalho + "\n";
  for (size_t i = 0; i < corpo.size(); i += 64) pem += corpo.substr(i, 64) + "\n";
  pem += t.substr(rodape, fimRodape + 5 - rodape) + "\n";
  return pem;
}

std::string ChavePrivadaEAD() { return LerIni("EAD", "CHAVE_PRIVADA", CaminhoIni(), kChavePrivadaPadrao); }
std::string ChavePublicaEAD() { return LerIni("EAD", "CHAVE_PUBLICA", CaminhoIni(), kChavePublicaPadrao); }

void AssinarArquivoEAD(const std::string& arquivo) { AssinarArquivoEAD(arquivo, ChavePrivadaEAD()); }

void AssinarArquivoEAD(const std::string& arquivo, const std::string& chavePrivadaPem) {
  Chave chave = LerChave(chavePrivadaPem, true);
  std::string conteudo = LerArquivo(arquivo);
  if (conteudo.empty() && !std::filesystem::exists(arquivo))
    throw EZandrino("Arquivo a assinar não encontrado: " + arquivo);
  // The EAD is a record of its own: the content ends its last line first,
  // with the line ending the file already uses.
  std::string fimLinha = conteudo.find("\r\n") != std::string::npos || conteudo.empty() ? "\r\n" : "\n";
  if (!conteudo.empty() && conteudo.back() != '\n') conteudo += fimLinha;

  std::unique_ptr<EVP_MD_CTX, LiberaContexto> ctx(EVP_MD_CTX_new());
  size_t tamanho = 0;
  if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_md5(), nullptr, chave.get()) != 1 ||
      EVP_DigestSignUpdate(ctx.get(), conteudo.data(), conteudo.size()) != 1 ||
      EVP_DigestSignFinal(ctx.get(), nullptr, &tamanho) != 1)
    throw EZandrino("Erro ao assinar o arquivo " + arquivo + ": " + ErroOpenSsl());
  std::string assinatura(tamanho, '\0');
  if (EVP_DigestSignFinal(ctx.get(), reinterpret_cast<unsigned char*>(assinatura.data()), &tamanho) != 1)
    throw EZandrino("Erro ao assinar o arquivo " + arquivo + ": " + ErroOpenSsl());
  assinatura.resize(tamanho);
  GravarArquivoAtomico(arquivo, conteudo + "EAD" +
                                    Hex(reinterpret_cast<const unsigned char*>(assinatura.data()), tamanho) +
                                    fimLinha);
}

bool VerificarArquivoEAD(const std::string& arquivo, const std::string& chavePublicaPem) {
  Chave chave = LerChave(chavePublicaPem, false);
  std::string conteudo = LerArquivo(arquivo);
  while (!conteudo.empty() && (conteudo.back() == '\n' || conteudo.back() == '\r')) conteudo.pop_back();
  auto quebra = conteudo.find_last_of('\n');
  size_t inicioEad = quebra == std::string::npos ? 0 : quebra + 1;
  if (conteudo.compare(inicioEad, 3, "EAD") != 0) return false;
  std::string assinatura;
  if (!DeHex(conteudo.substr(inicioEad + 3), assinatura) || assinatura.empty()) return false;
  std::string assinado = conteudo.substr(0, inicioEad);
  std::unique_ptr<EVP_MD_CTX, LiberaContexto> ctx(EVP_MD_CTX_new());
  bool ok = ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_md5(), nullptr, chave.get()) == 1 &&
            EVP_DigestVerifyUpdate(ctx.get(), assinado.data(), assinado.size()) == 1 &&
            EVP_DigestVerifyFinal(ctx.get(), reinterpret_cast<const unsigned char*>(assinatura.data()),
                                  assinatura.size()) == 1;
  ERR_clear_error();
  return ok;
}

}  // namespace zandrino
