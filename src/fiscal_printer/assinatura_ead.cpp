#include "fiscal_printer/assinatura_ead.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>

#include "host/core/programa.h"
#include "host/settings/settings.h"
#include "platform/base/arquivo_atomico.h"
#include "platform/base/erro.h"

namespace zandrino {
namespace {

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

std::string TextoDaBio(BIO* bio) {
  char* dados = nullptr;
  long tamanho = BIO_get_mem_data(bio, &dados);
  return tamanho > 0 ? std::string(dados, static_cast<size_t>(tamanho)) : std::string();
}

std::string PemPublicoDe(EVP_PKEY* chave) {
  std::unique_ptr<BIO, LiberaBio> bio(BIO_new(BIO_s_mem()));
  if (!bio || PEM_write_bio_PUBKEY(bio.get(), chave) != 1)
    throw EZandrino("Erro ao gravar a chave pública do EAD: " + ErroOpenSsl());
  return TextoDaBio(bio.get());
}

// A new RSA key pair, 1024 bits: the EAD record has room for 256 hex digits.
std::string GerarPemPrivado() {
  Chave chave(EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", static_cast<size_t>(1024)));
  if (!chave) throw EZandrino("Erro ao gerar a chave do EAD: " + ErroOpenSsl());
  std::unique_ptr<BIO, LiberaBio> bio(BIO_new(BIO_s_mem()));
  if (!bio || PEM_write_bio_PrivateKey(bio.get(), chave.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
    throw EZandrino("Erro ao gravar a chave do EAD: " + ErroOpenSsl());
  return TextoDaBio(bio.get());
}

// Writes the private key readable by its owner only, from the first byte on
// (a temporary file made 0600, flushed, then linked under its name), and
// only when no key file exists yet: false when another process was first.
bool GravarChavePrivadaNova(const std::string& caminho, const std::string& pem) {
  static std::atomic<unsigned> contador{0};
  const std::string temporario =
      caminho + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(contador++);
  int fd = ::open(temporario.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) throw EZandrino("Erro ao criar a chave do EAD \"" + caminho + "\": " + std::strerror(errno));
  bool gravado = ::fchmod(fd, 0600) == 0;
  size_t escrito = 0;
  while (gravado && escrito < pem.size()) {
    ssize_t n = ::write(fd, pem.data() + escrito, pem.size() - escrito);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) gravado = false;
    else escrito += static_cast<size_t>(n);
  }
  gravado = gravado && ::fsync(fd) == 0;
  const int erroEscrita = errno;
  ::close(fd);
  if (!gravado) {
    ::unlink(temporario.c_str());
    throw EZandrino("Erro ao gravar a chave do EAD \"" + caminho + "\": " + std::strerror(erroEscrita));
  }
  const bool criado = ::link(temporario.c_str(), caminho.c_str()) == 0;
  const int erroLink = errno;
  ::unlink(temporario.c_str());
  if (!criado && erroLink != EEXIST)
    throw EZandrino("Erro ao gravar a chave do EAD \"" + caminho + "\": " + std::strerror(erroLink));
  return criado;
}

struct ParDeChaves {
  std::string privada;
  std::string publica;
};

// The pair kept in the program's folder, made at the first need. A key file
// found readable by others is made owner-only again.
ParDeChaves ChavesGeradas() {
  static std::mutex guarda;
  std::lock_guard lock(guarda);
  const std::string caminhoPrivada = CaminhoChavePrivadaEAD();
  std::string privada = LerArquivo(caminhoPrivada);
  if (privada.empty()) {
    // When another process made it first, its key is the one used.
    GravarChavePrivadaNova(caminhoPrivada, GerarPemPrivado());
    privada = LerArquivo(caminhoPrivada);
  }
  struct stat info {};
  if (::stat(caminhoPrivada.c_str(), &info) == 0 && (info.st_mode & 077) != 0)
    ::chmod(caminhoPrivada.c_str(), 0600);
  ParDeChaves par;
  par.privada = privada;
  par.publica = PemPublicoDe(LerChave(privada, true).get());
  // The public half is for whoever checks the files (the PAF's registration).
  const std::string caminhoPublica = CaminhoChavePublicaEAD();
  if (LerArquivo(caminhoPublica) != par.publica) GravarArquivoAtomico(caminhoPublica, par.publica);
  return par;
}

}  // namespace

std::string CaminhoChavePrivadaEAD() { return PastaPrograma() + "ead_chave_privada.pem"; }
std::string CaminhoChavePublicaEAD() { return PastaPrograma() + "ead_chave_publica.pem"; }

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

std::string ChavePrivadaEAD() {
  std::string configurada = LerIni("EAD", "CHAVE_PRIVADA", CaminhoIni(), "");
  return configurada.empty() ? ChavesGeradas().privada : configurada;
}

std::string ChavePublicaEAD() {
  std::string configurada = LerIni("EAD", "CHAVE_PUBLICA", CaminhoIni(), "");
  if (!configurada.empty()) return configurada;
  // A configured private key alone: its own public half.
  std::string privada = LerIni("EAD", "CHAVE_PRIVADA", CaminhoIni(), "");
  if (!privada.empty()) return PemPublicoDe(LerChave(privada, true).get());
  return ChavesGeradas().publica;
}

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
