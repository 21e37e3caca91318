/*
 * Turns the bytes of a PKCS#12 file into a CertificadoA1 made of plain strings, and does so for a
 * whole folder of them. AbrirPkcs12 decodes the content, tests the password, parses, and copies
 * subject, serial, expiry and PEM text out, so no OpenSSL object outlives the call.
 * ListarCertificados runs it over the folder's files, behind a cache shared by the process and
 * guarded by a mutex. A file that does not open gives an empty optional, or is skipped, with the
 * reason passed through optional outputs.
 */
#include "platform/nfe/certificado_a1.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>

#include "platform/base/arquivo_atomico.h"

namespace zandrino::nfe {

namespace {

// The pointer BIO_get_mem_data gives still belongs to the BIO, so the text is copied here and the
// caller must free the BIO only afterwards.
std::string TextoBio(BIO* bio) {
  char* dados = nullptr;
  long tamanho = BIO_get_mem_data(bio, &dados);
  return std::string(dados, static_cast<std::size_t>(tamanho));
}

// Most specific part first, as the Windows store shows a subject:
// "CN=..., OU=..., O=..., L=..., C=BR".
std::string Sujeito(X509* certificado) {
  X509_NAME* nome = X509_get_subject_name(certificado);
  std::string texto;
  // Walked from the last entry to the first: a name stored as C=BR, O=X, CN=Y comes out as "CN=Y,
  // O=X, C=BR".
  for (int i = X509_NAME_entry_count(nome) - 1; i >= 0; --i) {
    X509_NAME_ENTRY* entrada = X509_NAME_get_entry(nome, i);
    int nid = OBJ_obj2nid(X509_NAME_ENTRY_get_object(entrada));
    const char* curto = nid == NID_pkcs9_emailAddress ? "E" : OBJ_nid2sn(nid);
    unsigned char* utf8 = nullptr;
    int tamanho = ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(entrada));
    // A value that does not convert to UTF-8 is left out of the text; nothing was allocated for
    // it, so skipping the free is right.
    if (tamanho < 0) continue;
    if (!texto.empty()) texto += ", ";
    texto += std::string(curto ? curto : "?") + "=" + std::string(reinterpret_cast<char*>(utf8), tamanho);
    OPENSSL_free(utf8);
  }
  return texto;
}

// BN_bn2hex writes whole bytes, so a serial of 10 gives "0A", not "A".
std::string Serie(X509* certificado) {
  BIGNUM* numero = ASN1_INTEGER_to_BN(X509_get0_serialNumber(certificado), nullptr);
  char* hex = BN_bn2hex(numero);
  std::string texto = hex ? hex : "";
  OPENSSL_free(hex);
  BN_free(numero);
  return texto;
}

// Gives 0 when the date cannot be read, which compares as long expired. notAfter is in UTC, hence
// timegm: mktime would shift it by the local time zone.
std::time_t ValidoAte(X509* certificado) {
  struct tm partes {};
  if (ASN1_TIME_to_tm(X509_get0_notAfter(certificado), &partes) != 1) return 0;
  return timegm(&partes);
}

// A1 files exported by Windows or the certifying authorities are often
// protected with RC2 or 3DES, which OpenSSL 3 keeps in its legacy provider.
void CarregarProvedores() {
  // Held for the whole process (the references stay reachable).
  static OSSL_PROVIDER* legado = nullptr;
  static OSSL_PROVIDER* padrao = nullptr;
  static std::once_flag uma;
  std::call_once(uma, [] {
    legado = OSSL_PROVIDER_load(nullptr, "legacy");
    // Loading any provider explicitly turns off OpenSSL's automatic loading of the default one, so
    // without this line the ordinary algorithms would be gone.
    padrao = OSSL_PROVIDER_load(nullptr, "default");
    // The legacy module may not be installed; its load error must not linger in this thread's
    // queue and be taken for a later call's.
    ERR_clear_error();
  });
}

}  // namespace

std::optional<CertificadoA1> AbrirPkcs12(const std::string& conteudo, const std::string& senha,
                                          std::string* motivo, FalhaPkcs12* falha) {
  CarregarProvedores();
  const unsigned char* dados = reinterpret_cast<const unsigned char*>(conteudo.data());
  PKCS12* pacote = d2i_PKCS12(nullptr, &dados, static_cast<long>(conteudo.size()));
  if (!pacote) {
    if (motivo) *motivo = "o arquivo não é PKCS#12";
    if (falha) *falha = FalhaPkcs12::kConteudo;
    ERR_clear_error();
    return std::nullopt;
  }
  // The MAC over the whole file (PKCS #12, RFC 7292 section 5) is keyed by
  // the password: when it does not verify, the password is the wrong one.
  // An empty password may have been keyed as no password at all.
  const bool senhaConfere = !PKCS12_mac_present(pacote) || PKCS12_verify_mac(pacote, senha.c_str(), -1) == 1 ||
                            (senha.empty() && PKCS12_verify_mac(pacote, nullptr, 0) == 1);
  if (!senhaConfere) {
    PKCS12_free(pacote);
    ERR_clear_error();
    if (motivo) *motivo = "a senha não abre o arquivo";
    if (falha) *falha = FalhaPkcs12::kSenhaRecusada;
    return std::nullopt;
  }
  EVP_PKEY* chave = nullptr;
  X509* certificado = nullptr;
  STACK_OF(X509)* cadeia = nullptr;
  bool aberto = PKCS12_parse(pacote, senha.c_str(), &chave, &certificado, &cadeia) == 1;
  PKCS12_free(pacote);
  // The extra certificates in the file are dropped; only the key and its own certificate go on.
  sk_X509_pop_free(cadeia, X509_free);
  ERR_clear_error();
  // A parse can succeed and still find no key or no certificate, which is a content failure. A
  // failed parse is reported as a refused password, since a file without a MAC gets here with its
  // password untested.
  if (!aberto || !chave || !certificado) {
    EVP_PKEY_free(chave);
    X509_free(certificado);
    if (motivo) *motivo = aberto ? "arquivo sem chave e certificado" : "a senha não abre o arquivo";
    if (falha) *falha = aberto ? FalhaPkcs12::kConteudo : FalhaPkcs12::kSenhaRecusada;
    return std::nullopt;
  }
  CertificadoA1 a1;
  a1.sujeito = Sujeito(certificado);
  a1.numeroSerie = Serie(certificado);
  a1.validoAte = ValidoAte(certificado);
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(bio, certificado);
  a1.certificadoPem = TextoBio(bio);
  BIO_free(bio);
  bio = BIO_new(BIO_s_mem());
  // With no cipher given, the key is written without a passphrase and no callback is needed.
  PEM_write_bio_PrivateKey(bio, chave, nullptr, nullptr, 0, nullptr, nullptr);
  a1.chavePem = TextoBio(bio);
  BIO_free(bio);
  EVP_PKEY_free(chave);
  X509_free(certificado);
  return a1;
}

std::vector<CertificadoA1> ListarCertificados(const std::string& pasta, const SenhaCertificado& senha,
                                              const AvisoCertificado& aviso,
                                              std::vector<CertificadoFechado>* fechados) {
  namespace fs = std::filesystem;
  std::vector<std::string> nomes;
  std::error_code erro;
  // The error_code forms do not throw: for a missing folder the iterator starts at its end and the
  // list stays empty.
  for (fs::directory_iterator it(pasta, erro), fim; !erro && it != fim; it.increment(erro)) {
    if (!it->is_regular_file(erro)) continue;
    std::string extensao = it->path().extension().string();
    // Only the extension is lowered, so "LOJA.PFX" is accepted and keeps its own spelling in the
    // list.
    std::transform(extensao.begin(), extensao.end(), extensao.begin(), ::tolower);
    if (extensao == ".pfx" || extensao == ".p12") nomes.push_back(it->path().filename().string());
  }
  std::sort(nomes.begin(), nomes.end());
  // Opening a PKCS#12 file costs its key derivations: an opened file is kept
  // while its content and password stay the same.
  struct Aberto {
    std::string conteudo, senha;
    CertificadoA1 certificado;
  };
  // Never destroyed: request threads may read the store while the process ends.
  static auto* guarda = new std::mutex;
  // Keyed by path, so a file whose content or password changed overwrites its old entry.
  static auto* abertos = new std::map<std::string, Aberto>;
  std::vector<CertificadoA1> certificados;
  for (const auto& nome : nomes) {
    std::optional<std::string> valor = senha(nome);
    if (!valor) {
      if (aviso) aviso("Certificado " + nome + " ignorado: senha não informada em CERTIFICADOS");
      if (fechados) fechados->push_back({nome, true});
      continue;
    }
    const std::string caminho = (fs::path(pasta) / nome).string();
    // Read on each call even for a cached file, because the comparison below needs the current
    // bytes; the cache saves the key derivation, not the read.
    const std::string conteudo = LerArquivo(caminho);
    {
      // The lock covers the lookup and, further down, the store, but not the opening, so a slow
      // file does not hold up other threads. Two threads may open the same file at once; the later
      // store simply replaces the earlier.
      std::lock_guard trava(*guarda);
      auto it = abertos->find(caminho);
      if (it != abertos->end() && it->second.conteudo == conteudo && it->second.senha == *valor) {
        certificados.push_back(it->second.certificado);
        continue;
      }
    }
    std::string motivo;
    FalhaPkcs12 falha = FalhaPkcs12::kConteudo;
    auto a1 = AbrirPkcs12(conteudo, *valor, &motivo, &falha);
    if (!a1) {
      if (aviso) aviso("Certificado " + nome + " ignorado: " + motivo);
      // A file that is not PKCS#12, or has no key and certificate, is only reported through the
      // warning.
      if (fechados && falha == FalhaPkcs12::kSenhaRecusada) fechados->push_back({nome, false});
      continue;
    }
    // Set before the copy goes into the cache, so that later hits carry the file name too.
    a1->arquivo = nome;
    {
      std::lock_guard trava(*guarda);
      (*abertos)[caminho] = Aberto{conteudo, *valor, *a1};
    }
    certificados.push_back(std::move(*a1));
  }
  return certificados;
}

bool SujeitoCorresponde(const std::string& sujeito, const std::string& esperado) {
  // An empty name would match every subject; it matches none.
  if (esperado.empty()) return false;
  std::string limpo;
  // Quotes are removed from the subject alone, so an expected name containing quotes matches
  // nothing.
  for (char c : sujeito)
    if (c != '"') limpo += c;
  if (limpo == esperado) return true;
  // "CN=LOJA A:123" matches "LOJA A": from position 3 the six characters agree. "CN=LOJA" does not
  // match it, since a name with the prefix counts only when equal in full. The size test comes
  // first because compare throws when its start lies past the end.
  return limpo.size() >= 3 && limpo.compare(3, esperado.size(), esperado) == 0 &&
         limpo.size() - 3 >= esperado.size();
}

}  // namespace zandrino::nfe
