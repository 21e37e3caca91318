#pragma once
// The journal of notes sent to SEFAZ, one record per access key. A record is
// written (atomically, synced) before the note leaves and again once its
// outcome is known, so that after a time-out, a lost answer or a crash the
// note is asked about (NfeConsultaProtocolo4) instead of sent again.
//
// Layout under the journal folder: pendentes/<key>.xml holds the notes whose
// outcome is not known yet and the contingency notes still to be sent,
// notas/<key>.xml those that are settled. A record
// carries a version; when both files of a key exist the newer one counts.
//
// The outcome of a pending note is written without waiting for the disk, and
// its pending record stays until Assentar has made the outcome and its saved
// procNFe durable: a power loss in between leaves the synced pending record,
// and the note is asked about again. The request that met SEFAZ's answer
// waits for one synced write (the record before it left), not three.
#include <chrono>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zandrino::nfe {

enum class SituacaoNota {
  Enviada,     // sent, or about to be: the outcome is not known
  Autorizada,  // 100 or 150, with its protocol
  Denegada,    // use denied (110, 205, 301, 302), with its protocol
  Rejeitada,   // rejected, or never received by SEFAZ: the key may be sent again
  Cancelada,   // authorised, then cancelled
  Retida,      // a contingency note already valid for the sale, to be sent once SEFAZ answers
};

struct RegistroNota {
  std::string chave;
  SituacaoNota situacao = SituacaoNota::Enviada;
  std::string lote;
  std::string nRec;            // receipt of an asynchronous batch still in processing
  std::time_t enviadaEm = 0;   // when the note last left
  int cStat = 0;
  std::string xMotivo, nProt, dhRecbto;
  std::string protNFe;         // the protocol element as SEFAZ sent it (authorised and denied notes)
  std::string xmlNota;         // the signed note as sent
  std::string arquivoProc;     // the saved procNFe, made durable with the outcome
  int tpEmis = 1;              // the note's form of emission; a contingency note is never dropped
  // Who sent it (company code, certificate, federal unit, model), so that a
  // later request can configure a query for it.
  std::map<std::string, std::string> contexto;
  long versao = 0;
};

const char* NomeSituacao(SituacaoNota situacao);

class DiarioNfe {
 public:
  explicit DiarioNfe(std::string pasta);

  // The key's record; none when the key was never sent. Raises EZandrino for
  // a key that is not 44 digits or a record that cannot be read. A settled
  // record left unreadable by a power loss gives way to the pending one.
  std::optional<RegistroNota> Ler(const std::string& chave) const;
  // Writes the record as its next version (registro.versao grows by one).
  // A pending record is synced at once; the outcome of a pending record is
  // synced by Assentar, which the background pass runs.
  void Gravar(RegistroNota& registro) const;
  // Keys with a pending record, oldest file first: their outcome is not known
  // yet, they wait to be sent, or their outcome waits for Assentar.
  std::vector<std::string> Pendentes() const;
  // Makes every outcome written since the last pass durable (the record and
  // its procNFe), then removes the pending records it replaces. A key that a
  // request holds is left for the next pass. Gives how many were settled.
  int Assentar() const;

  // Removes settled records last written before `limite` and gives how many
  // went. Records still pending or waiting to be sent are never removed; a
  // key whose record went is still never sent twice: SEFAZ answers 204 and
  // the key is asked about.
  int Podar(std::time_t limite) const;

  const std::string& Pasta() const { return pasta_; }

 private:
  std::string ArquivoPendente(const std::string& chave) const;
  std::string ArquivoAssentado(const std::string& chave) const;
  std::string pasta_;
};

// Marks a key as being sent or settled by this process. Only one request at
// a time may send or settle a key: a second one would read a half-known
// outcome as "not received" and send the note again.
class ReservaChave {
 public:
  // None when another request holds the key.
  static std::optional<ReservaChave> Tomar(const std::string& chave);
  // The same, waiting up to `espera` for the holder to let go (a request
  // meeting the background settling of its key).
  static std::optional<ReservaChave> Tomar(const std::string& chave, std::chrono::milliseconds espera);
  ReservaChave(ReservaChave&& outra) noexcept;
  ReservaChave& operator=(ReservaChave&& outra) noexcept;
  ~ReservaChave();

 private:
  explicit ReservaChave(std::string chave) : chave_(std::move(chave)) {}
  void Liberar() noexcept;
  std::string chave_;
};

}  // namespace zandrino::nfe
