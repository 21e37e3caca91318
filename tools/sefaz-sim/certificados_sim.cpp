#include "certificados_sim.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>

namespace zandrino::sefaz_sim {

namespace {

using Chave = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Certificado = std::unique_ptr<X509, decltype(&X509_free)>;

Chave NovaChave() {
  Chave chave(EVP_RSA_gen(2048), EVP_PKEY_free);
  if (!chave) throw std::runtime_error("RSA key generation failed");
  return chave;
}

void Extensao(X509* certificado, X509* emissor, int nid, const char* valor) {
  X509V3_CTX contexto;
  X509V3_set_ctx_nodb(&contexto);
  X509V3_set_ctx(&contexto, emissor, certificado, nullptr, nullptr, 0);
  X509_EXTENSION* extensao = X509V3_EXT_conf_nid(nullptr, &contexto, nid, valor);
  if (!extensao) throw std::runtime_error("certificate extension failed");
  X509_add_ext(certificado, extensao, -1);
  X509_EXTENSION_free(extensao);
}

Certificado Emitir(EVP_PKEY* chave, const char* nome, X509* emissor, EVP_PKEY* chaveEmissor, bool ca) {
  Certificado certificado(X509_new(), X509_free);
  X509_set_version(certificado.get(), 2);
  unsigned char serie[16];
  RAND_bytes(serie, sizeof serie);
  serie[0] &= 0x7F;
  BIGNUM* numero = BN_bin2bn(serie, sizeof serie, nullptr);
  BN_to_ASN1_INTEGER(numero, X509_get_serialNumber(certificado.get()));
  BN_free(numero);
  X509_gmtime_adj(X509_getm_notBefore(certificado.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(certificado.get()), 365L * 24 * 3600);
  X509_set_pubkey(certificado.get(), chave);
  X509_NAME* sujeito = X509_get_subject_name(certificado.get());
  X509_NAME_add_entry_by_txt(sujeito, "C", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("BR"), -1, -1, 0);
  X509_NAME_add_entry_by_txt(sujeito, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Zandrino sefaz-sim"), -1, -1, 0);
  X509_NAME_add_entry_by_txt(sujeito, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(nome), -1, -1, 0);
  X509* raiz = emissor ? emissor : certificado.get();
  X509_set_issuer_name(certificado.get(), X509_get_subject_name(raiz));
  if (ca) {
    Extensao(certificado.get(), raiz, NID_basic_constraints, "critical,CA:TRUE");
    Extensao(certificado.get(), raiz, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    Extensao(certificado.get(), raiz, NID_basic_constraints, "CA:FALSE");
    Extensao(certificado.get(), raiz, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    Extensao(certificado.get(), raiz, NID_ext_key_usage, "serverAuth");
  }
  Extensao(certificado.get(), raiz, NID_subject_key_identifier, "hash");
  if (!X509_sign(certificado.get(), chaveEmissor, EVP_sha256())) throw std::runtime_error("certificate signing failed");
  return certificado;
}

std::string Pem(X509* certificado) {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(bio, certificado);
  char* dados = nullptr;
  long n = BIO_get_mem_data(bio, &dados);
  std::string texto(dados, n);
  BIO_free(bio);
  return texto;
}

std::string Pem(EVP_PKEY* chave) {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_PrivateKey(bio, chave, nullptr, nullptr, 0, nullptr, nullptr);
  char* dados = nullptr;
  long n = BIO_get_mem_data(bio, &dados);
  std::string texto(dados, n);
  BIO_free(bio);
  return texto;
}

}  // namespace

CertificadosSim GerarCertificados() {
  Chave chaveCa = NovaChave();
  Certificado ca = Emitir(chaveCa.get(), "sefaz-sim CA", nullptr, chaveCa.get(), true);
  Chave chaveServidor = NovaChave();
  Certificado servidor = Emitir(chaveServidor.get(), "127.0.0.1", ca.get(), chaveCa.get(), false);
  return {Pem(ca.get()), Pem(servidor.get()), Pem(chaveServidor.get())};
}

}  // namespace zandrino::sefaz_sim
