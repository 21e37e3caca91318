// The SCC JSON service as bureau-sim plays it, under /scc/. Login: logon
// "loja-scc" with senha "segredo-scc" gives a token; "sem-token" logs in
// without one; anything else is refused (401). Relato (Bearer token
// required): respostas/scc/<doc>.json; 00000000000191 is not found (404),
// 22222222000122 is slow (5 s), 33333333000133 answers text that is not JSON,
// 44444444000144 the usual report with unknown extra members.
#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>

#include "simuladores.h"

namespace bureau_sim {
namespace {

constexpr const char* kToken = "tok-7f3a9c";

std::string Ler(const std::string& caminho) {
  std::ifstream arquivo(caminho, std::ios::binary);
  std::ostringstream texto;
  texto << arquivo.rdbuf();
  return arquivo ? texto.str() : std::string();
}

void Json(httplib::Response& resposta, int status, const nlohmann::json& corpo) {
  resposta.status = status;
  resposta.set_content(corpo.dump(), "application/json");
}

}  // namespace

void RegistrarSCC(httplib::Server& servidor, const Registro& registrar, const std::string& respostas) {
  servidor.Post("/scc/login", [registrar](const httplib::Request& pedido, httplib::Response& resposta) {
    registrar(pedido);
    const nlohmann::json corpo = nlohmann::json::parse(pedido.body, nullptr, false);
    if (!corpo.is_object()) return Json(resposta, 400, {{"message", "Corpo inválido"}});
    const std::string logon = corpo.value("logon", ""), senha = corpo.value("senha", "");
    if (logon == "sem-token" && senha == "segredo-scc") return Json(resposta, 200, {{"sessao", "aberta"}});
    if (logon != "loja-scc" || senha != "segredo-scc")
      return Json(resposta, 401, {{"message", "Usuário ou senha inválidos"}});
    Json(resposta, 200, {{"token", kToken}, {"expires_in", 3600}});
  });
  servidor.Post("/scc/consultas/relato", [registrar, respostas](const httplib::Request& pedido,
                                                                httplib::Response& resposta) {
    registrar(pedido);
    if (pedido.get_header_value("Authorization") != std::string("Bearer ") + kToken)
      return Json(resposta, 401, {{"message", "Token inválido"}});
    const nlohmann::json corpo = nlohmann::json::parse(pedido.body, nullptr, false);
    const std::string documento = corpo.is_object() ? corpo.value("doc_consultado", "") : "";
    if (documento == "22222222000122") std::this_thread::sleep_for(std::chrono::seconds(5));
    if (documento == "33333333000133") {
      resposta.set_content("<html>Serviço em manutenção</html>", "text/html");
      return;
    }
    if (documento == "44444444000144") {
      nlohmann::json relato = nlohmann::json::parse(Ler(respostas + "/scc/12345678000195.json"), nullptr, false);
      relato["novidade"] = {{"versao", 2}, {"itens", {1, 2, 3}}};
      relato["resumo"]["detalhes"][0]["campo_novo"] = "x";
      return Json(resposta, 200, relato);
    }
    const std::string texto = documento.find('/') == std::string::npos && documento.find("..") == std::string::npos
                                  ? Ler(respostas + "/scc/" + documento + ".json")
                                  : std::string();
    if (texto.empty()) return Json(resposta, 404, {{"message", "CNPJ não encontrado na base Serasa"}});
    resposta.set_content(texto, "application/json");
  });
}

}  // namespace bureau_sim
