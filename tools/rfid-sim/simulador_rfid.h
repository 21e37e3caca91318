#pragma once
#include <httplib.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zandrino::sim {

// How the simulated service behaves.
enum class ModoRfid {
  Normal,          // answers the commands of both kinds
  Falha500,        // every call: 500 with a message object {"codigo":500,"mensagem":...}
  Falha500Texto,   // every call: 500 with a body that is not JSON
  Mudo,            // accepts the connection and never answers
};

// Both kinds of RFID reader service on 127.0.0.1 at a free port.
//
// ItagRFIDMonitor: GET /ItagRFIDMonitor/CarregaComando?comando=iniciar|parar|limparLeitura
// and GET /ItagRFIDMonitor/RetornaTag, which answers a JSON array of the EPCs read.
// PDV middleware: GET /middlewarespdv/readandclearbuffer|stop|clearbuffer and
// GET /middlewarespdv/buffer, which answers {"epcs":[...]}.
// Starting a reading "reads" the tags given by DefinirEtiquetas into the
// buffer; clearing empties it; stop keeps it. The root answers "rfid-sim".
// An unknown command is 400 with a message object.
class SimuladorRfid {
 public:
  SimuladorRfid();
  ~SimuladorRfid();
  SimuladorRfid(const SimuladorRfid&) = delete;
  SimuladorRfid& operator=(const SimuladorRfid&) = delete;

  int Porta() const { return porta_; }
  void DefinirModo(ModoRfid modo);
  void DefinirEtiquetas(std::vector<std::string> epcs);
  // The mensagem of the 500 answers.
  void DefinirMensagemFalha(std::string mensagem);

  // Every call received, as "GET /path?query", in order.
  std::vector<std::string> Chamadas() const;
  std::vector<std::string> Buffer() const;
  bool Lendo() const;

 private:
  void Atender(const httplib::Request& pedido, httplib::Response& resposta);

  httplib::Server servidor_;
  std::thread linha_;
  int porta_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable parar_;
  bool encerrando_ = false;
  ModoRfid modo_ = ModoRfid::Normal;
  std::vector<std::string> etiquetas_;
  std::vector<std::string> buffer_;
  std::vector<std::string> chamadas_;
  std::string mensagemFalha_ = "Leitor RFID desconectado";
  bool lendo_ = false;
};

}  // namespace zandrino::sim
