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

// Opens a PKCS#12 file's content. Empty when the password is wrong or the
// content is not PKCS#12; `motivo` then says why.
std::optional<CertificadoA1> AbrirPkcs12(const std::string& conteudo, const std::string& senha,
                                          std::string* motivo = nullptr);

// The password of a store file by its file name; empty optional when none is set.
using SenhaCertificado = std::function<std::optional<std::string>(const std::string& arquivo)>;
// Receives a line for a file that could not be opened.
using AvisoCertificado = std::function<void(const std::string& linha)>;

// Every certificate of the store folder (.pfx and .p12, in file-name order,
// which is the store's order). A file whose password is missing or wrong is
// skipped and reported through `aviso`. A missing folder is an empty store.
std::vector<CertificadoA1> ListarCertificados(const std::string& pasta, const SenhaCertificado& senha,
                                              const AvisoCertificado& aviso);

// The subject rule of the set-up: double quotes removed, the subject equals
// `esperado` or, from its fourth character ("CN=" skipped), starts with it.
bool SujeitoCorresponde(const std::string& sujeito, const std::string& esperado);

}  // namespace zandrino::nfe
