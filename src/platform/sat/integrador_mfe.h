#pragma once
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zandrino {

// The exchange with SEFAZ-CE's "Integrador Fiscal" through its two folders:
// a request XML written into the input folder, the answer XML that appears in
// the output folder, matched by the request's identifier (never by the
// answer's file name, which the integrador chooses).
struct PedidoIntegrador {
  std::string componente;  // "MF-e" or "VFP-e"
  std::string metodo;      // "EnviarDadosVenda", "EnviarPagamento", ...
  std::vector<std::pair<std::string, std::string>> construtor;  // VFP-e: chaveAcessoValidador
  std::vector<std::pair<std::string, std::string>> parametros;
};

struct RespostaIntegrador {
  std::string identificador;
  std::string codigo;   // IntegradorResposta/Codigo ("AP": processed)
  std::string valor;    // IntegradorResposta/Valor
  std::string retorno;  // Resposta/retorno: the SAT answer of an MF-e method
  // The elements under Resposta by name (the validator's answer fields).
  std::map<std::string, std::string> campos;
  std::string Campo(const std::string& nome) const {
    auto it = campos.find(nome);
    return it == campos.end() ? std::string() : it->second;
  }
};

// The request file's text.
std::string XmlPedidoIntegrador(const PedidoIntegrador& pedido, const std::string& identificador);
// Reads an answer file (a UTF-8 BOM is allowed); none when it is not a
// complete integrador answer, with the reason in `motivo` when the parser of
// outside XML refused it (a DOCTYPE or entity declaration, above 32 MB, not
// XML or cut short).
std::optional<RespostaIntegrador> LerRespostaIntegrador(const std::string& xml, std::string* motivo = nullptr);
// Reads a request file (the simulator's side); none when unreadable or refused.
std::optional<std::pair<std::string, PedidoIntegrador>> LerPedidoIntegrador(const std::string& xml);
// An answer file's text.
std::string XmlRespostaIntegrador(const RespostaIntegrador& resposta);

class IntegradorMFE {
 public:
  IntegradorMFE(std::string pastaEnvio, std::string pastaResposta, std::chrono::milliseconds limite);
  // Writes the request (atomically: a temporary name the integrador ignores,
  // then the rename to .xml), waits for its answer (watching the answer
  // folder) and removes that answer file. Raises EZandrino "O Integrador não
  // respondeu em N s (<metodo>)" when the time runs out (naming an answer
  // file that was refused, if any), and when the request cannot be written.
  RespostaIntegrador Enviar(const PedidoIntegrador& pedido);

 private:
  std::string pastaEnvio_;
  std::string pastaResposta_;
  std::chrono::milliseconds limite_;
};

}  // namespace zandrino
