#pragma once
// The rules of our SEFAZ: what each of the five services answers, kept in
// memory. Pure: an envelope in, an envelope out; the program adds TLS.
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace zandrino::sefaz_sim {

// How the simulator behaves right now (switched by the tests). The last five
// touch NFeAutorizacao4 only; queries and events keep answering.
enum class Modo {
  Normal,
  Silencioso,      // no answer at all (nothing processed)
  Lento,           // every answer after atrasoMs (processed after the wait)
  Erro999,         // every service answers 999
  Perdida,         // the batch is processed, then the connection drops before the answer
  Atrasada,        // the batch is processed, its answer leaves atrasoMs later
  Duplicidade,     // the key is taken as authorised by an earlier batch: 204
  Duplicidade539,  // the number is taken as used by another key: 539 with that note's protocol
  OutraChave,      // authorised, but the protocol answered names another key
};

struct Chamada {
  std::string servico;
  std::string pedido;   // the request's content (enviNFe, envEvento, ...)
  int cStat = 0;        // the main status answered
  long duracaoUs = 0;   // time spent answering (rules, schema, signature), for bench/nfe
  std::string cliente;  // subject of the client certificate the call came with
};

struct Resposta {
  int statusHttp = 200;
  std::string corpo;
};

// Rules: 100 with a protocol; 204 for a key already authorised; 539 (with
// the earlier note's protocol) for its number under another key; 302 for a
// buyer whose CNPJ/CPF starts with 999; 253 for a wrong check digit; 225 and
// 297 for schema and signature; 217 for an unknown key in a query; 135/155
// and 573 for events (494 for an unknown key, 222 for another protocol);
// 136 for an EPEC of a key not yet issued, at the national environment;
// asynchronous batches answer 103, then 105, then the result.
class SimuladorSefaz {
 public:
  // `pastaEsquemas`: the schema package the requests are checked against.
  explicit SimuladorSefaz(std::string pastaEsquemas);

  // One call to /ws/<servico>; `tipoConteudo` must be SOAP 1.2.
  Resposta Atender(const std::string& servico, const std::string& tipoConteudo, const std::string& corpo,
                   const std::string& cliente = "");

  void DefinirModo(Modo modo, int atrasoMs);
  Modo ModoAtual() const;
  int AtrasoMs() const;
  // Cancellations are answered 155 (accepted out of time) instead of 135.
  void DefinirCancelamentoForaDePrazo(bool sim);
  std::vector<Chamada> Chamadas() const;

 private:
  struct Nota {
    std::string nProt, dhRecbto, protXml;
    bool cancelada = false;
    std::string procEventoCancelamento;
  };
  std::string Autorizacao(const std::string& conteudo, int& cStat);
  std::string RetAutorizacao(const std::string& conteudo, int& cStat);
  std::string Consulta(const std::string& conteudo, int& cStat);
  // `epec`: the national environment's RecepcaoEPEC (event 110140 only).
  std::string Evento(const std::string& conteudo, int& cStat, bool epec);
  std::string Cadastro(const std::string& conteudo, int& cStat);
  std::string NovoProtocolo(const std::string& cUF);
  // The protNFe of one judgement.
  std::string Protocolo(const std::string& tpAmb, const std::string& chave, const std::string& dh,
                        const std::string& nProt, int status, const std::string& motivo) const;

  const std::string pastaEsquemas_;
  mutable std::mutex guarda_;
  Modo modo_ = Modo::Normal;
  int atrasoMs_ = 0;
  bool foraDePrazo_ = false;
  long sequencia_ = 0;
  std::map<std::string, Nota> notas_;               // by key
  std::map<std::string, std::string> numeracao_;    // CNPJ|model|series|number -> key
  std::map<std::string, std::pair<std::string, int>> recibos_;  // nRec -> (protNFe, queries so far)
  std::set<std::string> eventos_;                   // key|type|seq
  std::vector<Chamada> chamadas_;
};

// Check digit of the first 43 digits of an access key (modulo 11, weights 2 to 9).
int DigitoChave(const std::string& chave43);

// Another valid key of the same issuer and number (its cNF changed).
std::string OutraChave(const std::string& chave);

}  // namespace zandrino::sefaz_sim
