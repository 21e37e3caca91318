#pragma once
// Our NF-e library's front: one note or one event at a time, configured per
// operation (federal unit, environment, model, certificate, addresses), that
// signs, validates, transmits and saves what it exchanged.
#include <chrono>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/nfe/certificado_a1.h"
#include "platform/nfe/cliente_soap.h"
#include "platform/base/arquivo_atomico.h"
#include "platform/nfe/diario_nfe.h"
#include "platform/nfe/qrcode_nfce.h"
#include "platform/nfe/xml_seguro.h"

namespace zandrino::nfe {

struct ConfiguracaoNfe {
  std::string uf;                  // issuer's federal unit, two letters
  int ambiente = 2;                // 1 production, 2 homologation
  int modelo = 55;                 // 55 NF-e, 65 NFC-e
  std::string contingencia;        // "", "SVC-AN" or "SVC-RS": the addresses used
  // The form of emission (tpEmis) the transmission type asks for: 5 or 9
  // (security form, NFC-e offline), 4 (EPEC); 0 leaves it to the note.
  int formaExigida = 0;
  std::string arquivoServicos;     // servicos-nfe.ini
  std::string pastaEsquemas;       // the schema package folder
  std::string pastaSalvar;         // where exchanged XML is saved; empty: nothing saved
  int tentativas = 1;              // further receipt queries while a batch is still in processing (105)
  int aguardarConsultaRetMs = 5000;  // wait before the first receipt query
  int intervaloTentativasMs = 1000;  // wait between receipt queries
  CertificadoA1 certificado;
  ConexaoSefaz conexao;            // time-out, proxy, extra chain (certificate filled from above)
  std::string idCsc, csc;          // NFC-e QR code
  int idCsrt = 0;                  // technical responsible's CSRT identifier (1 to 99); 0: none
  std::string csrt;                // and the CSRT itself (never logged)
  // The journal of sent notes (DiarioNfe); empty: notes are sent without one
  // (only the library's own tests do that).
  std::string pastaDiario;
  std::map<std::string, std::string> contexto;  // kept with each journal record
};

// Outcome of a batch: the batch's status and, when SEFAZ judged the note,
// the note's (infProt).
struct RetornoAutorizacao {
  bool sucesso = false;        // the batch was processed (cStat 104)
  int cStatLote = 0;
  std::string xMotivoLote;
  std::string nRec;            // receipt (asynchronous batches)
  int cStat = 0;               // the note's status, or the batch's when not judged
  std::string xMotivo;
  std::string chNFe, nProt, dhRecbto;
  int cMsg = 0;                // message SEFAZ returns with the receipt (MS prize programme)
  std::string xMsg;
  std::string xmlResposta;     // the last answer as received
  std::string xmlNota;         // the note as SEFAZ has it: the journal's copy when answered from it
  bool doDiario = false;       // the key had been sent before: the outcome comes from the journal
  bool recuperado = false;     // the answer was lost; the outcome comes from a query of the key
  bool retida = false;         // a contingency note kept to be sent once SEFAZ answers (cStat 0)
};

struct RetornoConsultaNfe {
  int cStat = 0;
  std::string xMotivo, nProt, dhRecbto;
  std::string xmlResposta;
};

// One registration (infCad) of a registry answer.
struct CadastroContribuinte {
  std::string ie, xNome, xFant, cSit;
};

// Taxpayer registry entry (NfeConsultaCadastro4). ie, xNome and cSit are the
// first registration's; `cadastros` lists every one, in the answer's order.
struct RetornoCadastroNfe {
  int cStat = 0;
  std::string xMotivo, ie, xNome, cSit;
  std::vector<CadastroContribuinte> cadastros;
  std::string xmlResposta;
};

struct EventoNfe {
  std::string chave;           // 44 digits
  std::string cnpj;            // issuer
  std::string dhEvento;        // "2024-05-01T10:00:00-03:00"; empty: now
  std::string tpEvento;        // "110111" cancellation, "110110" correction letter
  int nSeqEvento = 1;
  std::string nProt, xJust;    // cancellation
  std::string xCorrecao;       // correction letter
  std::string detalheEpec;     // EPEC (110140): detEvento after descEvento, built from the note
};

struct RetornoEventoNfe {
  bool sucesso = false;        // the batch was processed (cStat 128)
  int cStatLote = 0;
  std::string xMotivoLote, idLote, cOrgao;
  int tpAmb = 0;
  int cStat = 0;               // first retEvento
  std::string xMotivo, nProt, id;
  std::string arquivoSalvo;    // procEventoNFe file, when saved
  std::string xmlResposta;
};

class ComponenteNfe {
 public:
  explicit ComponenteNfe(ConfiguracaoNfe configuracao);

  // Loads a note (NFe element, unsigned or signed), parsed as untrusted input.
  void CarregarNota(const std::string& xml);
  // Validates the note against the schema (with a placeholder signature when
  // unsigned), checks its key, fills the technical responsible's CSRT hash,
  // signs infNFe, adds infNFeSupl to an NFC-e, and validates again.
  void Assinar();
  // Validates the loaded note against nfe_v4.00.xsd of the package.
  void Validar();
  std::string XmlNota() const;
  // The 44-digit key of the note's Id, once checked against the note's
  // fields (ChaveVerificada); raises EZandrino when they disagree.
  std::string Chave() const;
  // The loaded note's form of emission (ide/tpEmis).
  int FormaEmissao() const;
  // Forms whose note is valid before SEFAZ sees it, and so is kept and sent
  // later: EPEC (4), security form (5), NFC-e offline (9).
  static bool FormaRetida(int tpEmis);
  // Keeps the signed contingency note in the journal (pendentes/) and saves
  // it; Enviar sends it once SEFAZ answers. A key already in the journal is
  // answered from its record.
  RetornoAutorizacao Reter(const std::string& lote);
  // Registers the signed EPEC note (tpEmis 4) with the national environment
  // (event 110140, RecepcaoEPEC); SEFAZ answers 136 when it is registered.
  RetornoEventoNfe RegistrarEpec(const std::string& lote);

  // Sends the loaded note in batch `lote`; an asynchronous batch is queried
  // for its receipt as configured. With a journal: a key already authorised
  // or denied is answered from the journal and not sent again; a key whose
  // outcome is unknown is queried first; a time-out or a lost answer is
  // followed by a query of the key, and an authorisation found so is the
  // answer. Communication failures that leave the outcome unknown raise
  // EZandrino, as does a protocol of another key.
  RetornoAutorizacao Enviar(const std::string& lote, bool sincrono);
  // Settles a key of the journal whose outcome is unknown by querying SEFAZ
  // (the receipt, then the key); an authorisation gets its procNFe saved.
  // Gives the key's record afterwards; none without journal or record. A
  // failed query leaves the record as it was.
  // `espera`: how long a request waits for another holder of the key (the
  // background pass) before taking the record as it is.
  std::optional<RegistroNota> Acertar(const std::string& chave,
                                      std::chrono::milliseconds espera = std::chrono::milliseconds(0));
  // The journal's record of a key (none without journal or record).
  std::optional<RegistroNota> Registro(const std::string& chave) const;
  // Raises EZandrino when the answer carries a protocol of another key.
  RetornoConsultaNfe Consultar(const std::string& chave);
  RetornoEventoNfe EnviarEvento(const EventoNfe& evento, const std::string& lote);
  // The registry entry of a CNPJ in a federal unit.
  RetornoCadastroNfe ConsultarCadastro(const std::string& uf, const std::string& cnpj);

  const ConfiguracaoNfe& Configuracao() const { return configuracao_; }

  // Event file name of the library: "<key><type><seq>-procEventoNFe.xml" for
  // a cancellation, "<type><key><seq>-procEventoNFe.xml" for other events.
  static std::string NomeArquivoEvento(const EventoNfe& evento);

 private:
  // `servico` names the table key; `wsdl` the service's namespace when it differs.
  // `secao` names the address table's section when it is not the issuer's own.
  DocumentoXml Chamar(const std::string& servico, const std::string& operacao, const std::string& dados,
                      const std::string& wsdl = "", const std::string& secao = "");
  // Raises when the note's form is not the one the transmission type asks for.
  void ConferirForma() const;
  // How long a request waits for the background pass to let go of a key.
  std::chrono::milliseconds EsperaReserva() const;
  // Saves a file in the save folder and gives its path (empty when nothing
  // is saved). Sincronia::Adiada only for what the journal can make again.
  std::string Salvar(const std::string& nome, const std::string& conteudo,
                     Sincronia sincronia = Sincronia::Imediata) const;
  std::string SalvarProc(const std::string& xmlNota, const std::string& protNFe,
                         Sincronia sincronia = Sincronia::Imediata) const;
  void PreencherCsrt(const std::string& chave);
  // The batch exchange itself (send and receipt queries); `resposta` keeps
  // the last answer, `registro` learns the receipt as soon as it is known.
  RetornoAutorizacao Transmitir(const std::string& idLote, bool sincrono, DocumentoXml& resposta,
                                RegistroNota* registro);
  DocumentoXml ConsultarDocumento(const std::string& chave);
  // Queries SEFAZ about a journal record whose outcome is unknown and writes
  // what it learns. `recusada`: SEFAZ has just refused this very batch, so a
  // key unknown to it was not received. Never raises for a failed query.
  void AcertarRegistro(RegistroNota& registro, const DiarioNfe& diario, bool recusada);
  // Applies a protocol (protNFe) to the record: authorised or denied.
  bool AplicarProtocolo(RegistroNota& registro, xmlNode* protNFe) const;
  ConfiguracaoNfe configuracao_;
  DocumentoXml nota_;
  std::string chave_;  // the checked key of nota_
};

// "2024-05-01T10:00:00-03:00" for now, in the machine's time zone.
std::string AgoraSefaz();
// The same for a given instant.
std::string DataHoraSefaz(std::time_t instante);

}  // namespace zandrino::nfe
