#pragma once
#include <httplib.h>

#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "ambiente_cfe.h"
#include "ambiente_nfe.h"

namespace zandrino::teste {

// The shop of the document soak: one program folder with company 1 set up for
// NFC-e against sefaz-sim (AmbienteNfe) and company 7 for CF-e on the
// simulated SAT (AmbienteCFe), the back-office simulator, and the real
// service as a child that may be killed at any moment and started again on
// the same folder.
class LojaDocumentos {
 public:
  LojaDocumentos();
  ~LojaDocumentos();

  // Starts the service and waits for it to listen; false (with its output in
  // `saida`) when it did not. The output of the run before is kept as
  // servico-<n>.out.
  bool Iniciar(std::string* saida);
  // SIGKILL, at most once per run of the service; true when this call killed
  // it. Safe from a watching thread while a request is in flight.
  bool Matar();
  // Whether the service still runs (reaps it when it ended).
  bool Rodando() { return nfe.servico.ServicoRodando(); }
  // Reaps a killed (or stopping) service.
  void Recolher();
  // SIGTERM and wait: the end of the soak.
  void Encerrar();

  // POST /nfce/emitir for company 1; no value when the service did not answer.
  std::optional<httplib::Response> EmitirNfce(const std::string& xml, const std::string& fatura,
                                              const std::string& serie);
  // PUT /cfe/cfe for company 7 (status 0: no answer).
  AmbienteCFe::Resultado EmitirCfe(const nlohmann::json& corpo) { return cfe.Emitir(corpo); }

  AmbienteNfe nfe;
  AmbienteCFe cfe{nfe.servico};

  // SEFAZ switches (POST /__sim/modo); false when the simulator refused.
  bool ModoSefaz(const nlohmann::json& modo);
  // Requests sefaz-sim received (answered or not); -1 when it cannot tell.
  long RecebidasSefaz();
  // Batches sefaz-sim judged (NFeAutorizacao4 calls it recorded).
  long LotesJulgados();

  // Files of the shop.
  std::string Pasta() const { return nfe.servico.Pasta(); }
  std::string ProcNfe(const std::string& chave) const { return nfe.ProcNfe(chave); }
  std::string PendenteNfe(const std::string& chave) const { return nfe.Pendente(chave); }
  std::string MarcadorCfe(int id) const { return Pasta() + "/CFE/INTEGRA/CFE_" + std::to_string(id) + ".json"; }
  std::string PastaVendasCfe() const { return Pasta() + "/CFe/Vendas"; }
  // Regular files of `pasta` whose name starts with `prefixo` and ends with
  // `sufixo` (a write cut by a kill leaves only temporary names): sorted.
  static std::vector<std::string> Arquivos(const std::string& pasta, const std::string& prefixo = "",
                                           const std::string& sufixo = "");

 private:
  std::mutex guarda_;
  bool morto_ = true;
  int inicios_ = 0;
};

}  // namespace zandrino::teste
