#include "support_fiscal.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <unistd.h>

#include <filesystem>

#include "host/core/programa.h"
#include "host/log/destinos_log.h"
#include "host/settings/settings.h"
#include "platform/base/arquivo_atomico.h"

namespace zandrino {
namespace {

class AmbienteFiscal : public ::testing::Environment {
 public:
  void SetUp() override {
    std::filesystem::remove_all(PastaProgramaTeste());
    CriarPasta(PastaProgramaTeste());
    DefinirPrograma(PastaProgramaTeste(), "zandrino");
    GravarIni("DATADOG", "URL", "http://127.0.0.1:9/v1/input", CaminhoIni());
  }
  void TearDown() override {
    AguardarEnviosDatadog(5000);
    std::filesystem::remove_all(PastaProgramaTeste());
  }
};

[[maybe_unused]] const auto* ambiente = ::testing::AddGlobalTestEnvironment(new AmbienteFiscal);

std::string Pem(EVP_PKEY* chave, bool privada) {
  BIO* bio = BIO_new(BIO_s_mem());
  if (privada)
    PEM_write_bio_PrivateKey(bio, chave, nullptr, nullptr, 0, nullptr, nullptr);
  else
    PEM_write_bio_PUBKEY(bio, chave);
  char* dados = nullptr;
  long n = BIO_get_mem_data(bio, &dados);
  std::string texto(dados, static_cast<size_t>(n));
  BIO_free(bio);
  return texto;
}

}  // namespace

std::string PastaProgramaTeste() {
  return (std::filesystem::temp_directory_path() / ("zandrino_fiscal_" + std::to_string(::getpid()))).string() +
         "/";
}

ParChavesTeste GerarParChaves() {
  EVP_PKEY* chave = EVP_RSA_gen(1024);
  ParChavesTeste par{Pem(chave, true), Pem(chave, false)};
  EVP_PKEY_free(chave);
  return par;
}

}  // namespace zandrino
