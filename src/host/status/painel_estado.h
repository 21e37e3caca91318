#pragma once
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "host/status/ultimos_erros.h"

namespace zandrino {

// One configured device or peer.
struct LinhaEstado {
  std::string nome;     // "Impressora fiscal (ECF)"
  std::string estado;   // "configurado", "não configurado", "respondeu", ...
  std::string detalhe;  // model, port, address, COO
  bool alerta = false;  // shown in red
  std::string vistoEm;  // when it last answered, local time; empty when never since the start
};

// One company's certificate (or a store certificate no company names).
struct CertificadoPainel {
  std::string empresa;      // "empresa 7 (NFCE7.ini)"; empty for a store certificate alone
  std::string certificado;  // the subject's first part, or what the company names when none matches
  std::string arquivo;      // file in the certificate store
  std::string validade;     // "dd/mm/aaaa"; empty when not known
  long dias = 0;            // days to expiry (negative once past)
  std::string problema;     // why it cannot be used ("venceu", "não abre", "não instalado")
  bool alerta = false;      // under 30 days, expired or unusable: shown in red
};

// One saved document.
struct DocumentoRecente {
  std::time_t momento = 0;  // for the order across kinds
  std::string quando;       // local time
  std::string tipo;         // "Cupom", "CF-e", "NFC-e", "NF-e", "Cartão"
  std::string numero;
  std::string valor;        // "1.234,50"
  std::string desfecho;     // "emitido", "com erro: ..."
  bool alerta = false;      // a failed or uncertain outcome
  std::string pasta;        // key of the document folder it lives in ("cupom", "cfe", "nfe")
  std::string arquivo;      // file name inside it, served by GET /painel/documento; empty: no file
};

struct DadosPainel {
  std::string versao;
  std::vector<std::string> enderecos;  // "127.0.0.1:211"
  std::string politica;                // Servidor/Interfaces as the listener reads it
  std::string origens;                 // Servidor/OrigensPermitidas
  std::vector<LinhaEstado> dispositivos;
  std::vector<CertificadoPainel> certificados;
  std::vector<DocumentoRecente> documentos;  // newest first, at most 50
  std::vector<ErroRecente> erros;            // newest first, at most 50
};

// What the parts above the host layer add to the page (the program wires
// them): each reads files and kept state only, never a device.
struct FontesPainel {
  std::function<std::vector<CertificadoPainel>()> certificados;
  std::vector<std::function<std::vector<DocumentoRecente>()>> documentos;
  std::vector<std::function<std::vector<LinhaEstado>()>> dispositivos;
  // Document folders the page may link into, by key, besides "cupom" and "cfe".
  std::vector<std::pair<std::string, std::function<std::string()>>> pastas;
};
void DefinirFontesPainel(FontesPainel fontes);

// Where the service listens, told after each start of the listener (kept
// here so the page never waits for the switch, which a press holds).
void DefinirEnderecosEscuta(std::vector<std::string> enderecos);

// Reads settings, document folders, the kept errors and the last contact the
// controllers noted; never opens a device, never waits for the checkout, so
// a sale is never held by it. A source that fails shows as a red line.
DadosPainel ColetarPainel();

// The page: one HTML document in Portuguese, no outside assets, refreshing
// itself every `segundos`.
std::string PaginaPainel(const DadosPainel& dados, int segundos = 15);

// The full path of a document the page links to: only a plain file name
// (letters, digits, "_", "-", ".") of a regular file directly inside the
// document folder of key `pasta` ("cupom" when empty); empty for anything else.
std::string CaminhoDocumento(const std::string& pasta, const std::string& nome);

// "dd/mm/aaaa hh:mm:ss", local time.
std::string HoraLocal(std::time_t momento);

}  // namespace zandrino
