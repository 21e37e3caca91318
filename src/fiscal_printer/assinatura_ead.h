#pragma once
#include <string>

namespace zandrino {

// The EAD of the PAF-ECF text files: an RSA signature (PKCS #1 v1.5 over the
// MD5 digest) of the file's whole content, appended as the last record
// "EAD" + the signature in hexadecimal (256 digits with a 1024-bit key).

// Signs the file in place with the given private key (PEM). The file is
// replaced atomically. Raises EZandrino when the key or the file is unusable.
void AssinarArquivoEAD(const std::string& arquivo, const std::string& chavePrivadaPem);

// Signs with the key pair of the settings (section EAD, keys CHAVE_PRIVADA
// and CHAVE_PUBLICA of the main settings file).
void AssinarArquivoEAD(const std::string& arquivo);

// True when the file ends with an EAD record that the public key (PEM)
// verifies against everything before it.
bool VerificarArquivoEAD(const std::string& arquivo, const std::string& chavePublicaPem);

// The key texts of the settings, as PEM. A PEM kept on one settings line
// (line breaks removed or written as "\n") is accepted.
std::string ChavePrivadaEAD();
std::string ChavePublicaEAD();
std::string NormalizarPem(const std::string& texto);

}  // namespace zandrino
