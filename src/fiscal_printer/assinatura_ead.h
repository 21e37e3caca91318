#pragma once
#include <string>

namespace zandrino {

// The EAD of the PAF-ECF text files: an RSA signature (PKCS #1 v1.5 over the
// MD5 digest) of the file's whole content, appended as the last record
// "EAD" + the signature in hexadecimal (256 digits with a 1024-bit key).

// Signs the file in place with the given private key (PEM). The file is
// replaced atomically. Raises EZandrino when the key or the file is unusable.
void AssinarArquivoEAD(const std::string& arquivo, const std::string& chavePrivadaPem);

// Signs with the key of the settings (section EAD, key CHAVE_PRIVADA of the
// main settings file) or, when none is configured, with the program's own
// key pair: generated at the first need and kept in the program's folder,
// the private key readable by its owner only (0600).
void AssinarArquivoEAD(const std::string& arquivo);

// True when the file ends with an EAD record that the public key (PEM)
// verifies against everything before it.
bool VerificarArquivoEAD(const std::string& arquivo, const std::string& chavePublicaPem);

// The keys in use, as PEM: the configured ones (EAD/CHAVE_PRIVADA and
// EAD/CHAVE_PUBLICA; the public half of a configured private key when only
// that one is set), else the program's own pair. A PEM kept on one settings
// line (line breaks removed or written as "\n") is accepted.
std::string ChavePrivadaEAD();
std::string ChavePublicaEAD();
std::string NormalizarPem(const std::string& texto);

// Files of the program's own key pair: "ead_chave_privada.pem" (0600) and
// "ead_chave_publica.pem" in the program's folder.
std::string CaminhoChavePrivadaEAD();
std::string CaminhoChavePublicaEAD();

}  // namespace zandrino
