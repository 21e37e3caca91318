#pragma once
// A shop's CF-e on the real binary: CFE.ini pointing at the simulated SAT
// (tools/sat-sim, loaded by the service, its state under <program folder>/sat)
// and the requests, records and device switches the CF-e tests use.
#include <nlohmann/json.hpp>
#include <string>

#include "servico_teste.h"

namespace zandrino::teste {

class AmbienteCFe {
 public:
  // Writes the CF-e settings of company 7 into `servico`'s folder and points
  // the device library at PastaSat() (SAT_SIM_PASTA, inherited by the service).
  explicit AmbienteCFe(ServicoTeste& servico);

  // A key of the shop's CF-e settings (CFE.ini).
  void Config(const std::string& secao, const std::string& chave, const std::string& valor);
  // A switch file of the simulated device (see tools/sat-sim/sim_interno.h).
  void Chave(const std::string& nome, const std::string& conteudo = "x");
  void SemChave(const std::string& nome);
  std::string PastaSat() const { return servico_.Pasta() + "/sat"; }

  // A CF-e of record `id` with one 10,00 item (CST 00 at 18 %) paid in cash.
  static nlohmann::json Cfe(int id);
  static nlohmann::json Item(const std::string& codigo, const std::string& claTrib, double valor = 10);

  struct Resultado {
    int status = 0;  // 0: no answer (the service died or the connection failed)
    std::string corpo;
  };
  // PUT /cfe/cfe for company 7: issues the record's CF-e.
  Resultado Emitir(const nlohmann::json& cfe, const std::string& consultaExtra = "");
  Resultado Cancelar(const nlohmann::json& cfe, const std::string& chave);
  Resultado Requisitar(const std::string& metodo, const std::string& caminho, const std::string& corpo);
  // The message of a failure envelope.
  static std::string Mensagem(const Resultado& r);
  // Recorded back-office calls whose path starts with `caminho`.
  nlohmann::json Chamadas(const std::string& caminho) const;

 private:
  ServicoTeste& servico_;
};

std::string DecodificarBase64(const std::string& texto);

}  // namespace zandrino::teste
