#pragma once
#include <string>
#include <vector>

#include "host/status/ultimos_erros.h"

namespace zandrino {

// One configured device or peer.
struct LinhaEstado {
  std::string nome;     // "Impressora fiscal (ECF)"
  std::string estado;   // "configurado", "não configurado", ...
  std::string detalhe;  // model, port, address
  bool alerta = false;  // shown in red
};

// One saved document.
struct DocumentoRecente {
  std::string quando;    // local time of the file
  std::string tipo;      // "Cupom", "Cupom cancelado"
  std::string numero;
  std::string valor;     // "1.234,50"
  std::string desfecho;  // "emitido", "com erro: ..."
  std::string arquivo;   // file name, served by GET /painel/documento
};

struct DadosPainel {
  std::string versao;
  std::vector<std::string> enderecos;  // "127.0.0.1:211"
  std::string politica;                // Servidor/Interfaces as the listener reads it
  std::string origens;                 // Servidor/OrigensPermitidas
  std::vector<LinhaEstado> dispositivos;
  std::vector<DocumentoRecente> documentos;  // newest first, at most 50
  std::vector<ErroRecente> erros;            // newest first, at most 50
};

// Where the service listens, told after each start of the listener (kept
// here so the page never waits for the switch, which a press holds).
void DefinirEnderecosEscuta(std::vector<std::string> enderecos);

// Reads settings, document folders and the kept errors; never opens a
// device, never waits for the checkout, so a sale is never held by it.
DadosPainel ColetarPainel();

// The page: one HTML document in Portuguese, no outside assets, refreshing
// itself every `segundos`.
std::string PaginaPainel(const DadosPainel& dados, int segundos = 15);

// The full path of a document the page links to: only a plain file name
// (letters, digits, "_", "-", ".") of a file inside the service's own
// document folders; empty for anything else.
std::string CaminhoDocumento(const std::string& nome);

}  // namespace zandrino
