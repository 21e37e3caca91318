#pragma once
// A1 certificates: PKCS#12 files (.pfx, .p12) with the key that signs notes
// and opens the TLS connection to SEFAZ.
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zandrino::nfe {

struct CertificadoA1 {
  std::string arquivo;         // file name inside the store folder ("" when loaded from memory)
  std::string sujeito;         // "CN=..., OU=..., O=..., C=BR": most specific part first
  std::string numeroSerie;     // upper-case hexadecimal
  std::time_t validoAte = 0;   // notAfter, UTC
  std::string certificadoPem;  // the certificate, PEM
  std::string chavePem;        // its private key, PEM (unencrypted, kept in memory only)
};

// Why a PKCS#12 file did not open.
enum class FalhaPkcs12 {
  kConteudo,       // not PKCS#12, or without a key and a certificate
  kSenhaRecusada,  // the file's integrity check refuses the password
};

// Opens a PKCS#12 file's content. Empty when the password is wrong or the
// content is not PKCS#12; `motivo` then says why and `falha` which case it is.
std::optional<CertificadoA1> AbrirPkcs12(const std::string& conteudo, const std::string& senha,
                                          std::string* motivo = nullptr, FalhaPkcs12* falha = nullptr);

// The password of a store file by its file name; empty optional when none is set.
using SenhaCertificado = std::function<std::optional<std::string>(const std::string& arquivo)>;
// Receives a line for a file that could not be opened.
using AvisoCertificado = std::function<void(const std::string& linha)>;

// A store file that its password did not open: the certificate looked for
// may be in it, so "not found" would mislead.
struct CertificadoFechado {
  std::string arquivo;  // file name inside the store folder
  bool semSenha = false;  // no password set (otherwise the password was refused)
};

// Every certificate of the store folder (.pfx and .p12, in file-name order,
// which is the store's order). A file whose password is missing or wrong is
// skipped, reported through `aviso` and, when `fechados` is given, listed
// there. A missing folder is an empty store.
std::vector<CertificadoA1> ListarCertificados(const std::string& pasta, const SenhaCertificado& senha,
                                              const AvisoCertificado& aviso,
                                              std::vector<CertificadoFechado>* fechados = nullptr);

// The subject rule of the set-up: double quotes removed, the subject equals
// `esperado` or, from its fourth character ("CN=" skipped), starts with it.
bool SujeitoCorresponde(const std::string& sujeito, const std::string& esperado);

}  // namespace zandrino::nfe
