#pragma once
#include <map>
#include <string>
#include <vector>

#include "loja_documentos.h"

namespace zandrino::teste {

enum class TipoDocumento { Nfce, Cfe };

// One document of the soak (an NFC-e sale or a CF-e record) and what the run
// saw of it.
struct DocumentoSoak {
  TipoDocumento tipo = TipoDocumento::Nfce;
  int numero = 0;                   // NFC-e: the sale (fatura "S<numero>"); CF-e: the record id
  bool notaNova = false;            // NFC-e: the page makes a new note (number and key) for each re-send
  std::vector<std::string> chaves;  // NFC-e: the key of every note sent for the sale, in order
  std::vector<std::string> mortes;  // what the document was doing at each kill
  std::vector<std::string> poupados;  // kill points planned that their attempt never reached
  int tentativas = 0;               // requests sent
  int aguardos = 0;                 // "outcome not confirmed yet" answers, waited and sent again
  std::vector<std::string> outras;  // other answers that were not final (status and message)
  int status = 0;                   // HTTP status of the final answer (0: none came)
  std::string resposta;             // its body
  std::string chaveFinal;           // the key the final answer names
  bool jaEmitido = false;           // CF-e: answered "CFE já Emitido!" (the key is then the marker's)

  // "NFC-e sale 17 (new note on re-send, killed at 'SEFAZ holds the batch': ...)"
  std::string Nome() const;
};

struct ResultadoConferencia {
  std::vector<std::string> falhas;
  // What the service does by design but a shop would want to know (printed,
  // not failed): a CF-e whose back-office report a kill cut off.
  std::vector<std::string> avisos;
  std::map<std::string, int> contagens;
};

// Reconciles every document with what sefaz-sim and the simulated SAT
// recorded and with the files the service saved: one authorised NFC-e per
// sale, saved as <key>-procNFe.xml with its own protocol; one CF-e per
// record, saved under CFe/Vendas as the device issued it; no key sent twice
// with different content; nothing authorised or issued that no document owns.
ResultadoConferencia Conferir(LojaDocumentos& loja, const std::vector<DocumentoSoak>& documentos);

}  // namespace zandrino::teste
