#pragma once
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "platform/process/processos.h"

namespace zandrino::teste {

// A private CUPS server for tests. The constructor starts /usr/sbin/cupsd in a
// temporary folder on a free loopback port and points this process at it
// (CUPS_SERVER, and a client folder of its own for lpoptions); the destructor
// stops it, removes the folder and restores the environment. Printers added
// here write every job, byte for byte, to a file in that folder.
//
//   CupsTemporario cups;
//   cups.AdicionarImpressora("Recibos");
//   int id = ImprimirTexto("Recibos", "ola", "teste");
//   EXPECT_EQ(cups.AguardarSaida("Recibos", id), "ola");
//
// libcups keeps the server address per thread: create the fixture before
// starting threads that print, or those threads keep talking to an older one.
// Raises std::runtime_error with the reason when cupsd is missing or does not
// start.
class CupsTemporario {
 public:
  CupsTemporario();
  ~CupsTemporario();
  CupsTemporario(const CupsTemporario&) = delete;
  CupsTemporario& operator=(const CupsTemporario&) = delete;

  // Adds an enabled printer that accepts jobs and writes them to ArquivoSaida(nome).
  void AdicionarImpressora(const std::string& nome);
  // The file a printer writes to; each job replaces the previous one's output.
  std::string ArquivoSaida(const std::string& nome) const;

  struct Trabalho {
    int id = 0;
    std::string impressora;
    std::string titulo;
    bool concluido = false;  // completed; false when aborted, cancelled or still pending
  };

  // Waits until the job ends (completed, aborted or cancelled) and returns it.
  Trabalho AguardarTrabalho(int id, std::chrono::milliseconds limite = std::chrono::seconds(30));
  // Waits for the job and returns what the printer wrote for it.
  std::string AguardarSaida(const std::string& impressora, int id,
                            std::chrono::milliseconds limite = std::chrono::seconds(30));
  // Every job the server saw on that printer (all printers when empty), by id.
  std::vector<Trabalho> Trabalhos(const std::string& impressora = {});
  // The document of a job as it was sent (the server keeps every job's file),
  // so tests can read each of several jobs after the fact.
  std::string DocumentoTrabalho(int id) const;

  int Porta() const { return porta_; }
  std::string Servidor() const;  // "127.0.0.1:port", as CUPS_SERVER holds it
  const std::string& Pasta() const { return pasta_; }
  // The server's error log, for failure messages.
  std::string LogServidor() const;

 private:
  void Iniciar();
  void RestaurarAmbiente();

  std::string pasta_;
  int porta_ = 0;
  ProcessoFilho cupsd_;
  std::map<std::string, std::pair<bool, std::string>> ambienteAnterior_;
};

}  // namespace zandrino::teste
