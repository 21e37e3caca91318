#pragma once
// The simulator's own CA and server certificate, made at start.
#include <string>

namespace zandrino::sefaz_sim {

struct CertificadosSim {
  std::string caPem;        // what a client must trust (cadeia-sefaz.pem)
  std::string servidorPem;  // the server's certificate (127.0.0.1, localhost)
  std::string chavePem;     // and its key
};

// A fresh CA and a server certificate it signed, valid for a year. Raises
// std::runtime_error when OpenSSL fails.
CertificadosSim GerarCertificados();

}  // namespace zandrino::sefaz_sim
