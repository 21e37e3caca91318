#include "regras_ishopp.h"

#include <map>

#include "platform/base/texto.h"

namespace zandrino::sim {
namespace {

std::map<std::string, std::string> Registros(const std::string& texto) {
  std::map<std::string, std::string> registros;
  for (const auto& linha : DividirLinhas(texto))
    if (linha.size() >= 5) registros[linha.substr(0, 5)] = linha.size() > 8 ? linha.substr(8) : "";
  return registros;
}

std::string Linhas(std::initializer_list<std::string> linhas) {
  std::string texto;
  for (const auto& l : linhas) texto += l + "\r\n";
  return texto;
}

}  // namespace

std::optional<std::string> RespostaIshopp(const std::string& requisicao) {
  auto r = Registros(requisicao);
  const std::string tipo = r["00-00"];
  if (tipo == "CLIENTE") {
    const std::string documento = r["01-00"];
    if (documento == "00000000000000") return Linhas({"00-01 = 01", "00-02 = Cliente não encontrado"});
    std::string texto = Linhas({"00-01 = 00", "00-02 = ", "16-00 = 0123", "17-00 = 004567", "18-00 = 30",
                                "19-00 = 1500,00", "21-00 = Sem restrição"});
    if (!documento.empty() && documento.back() == '9') texto += Linhas({"21-01 =   Restrição: cheque devolvido  "});
    return texto;
  }
  if (tipo == "VENDA") {
    const std::string documento = r["04-00"];
    if (documento == "99999999999999") return Linhas({"00-01 = ERRO", "00-02 = Cliente com restrição no shopping"});
    if (documento == "88888888888888") return Linhas({"00-01 = erro", "00-02 = Mensagem que não vale"});
    const std::string integracao = documento == "77777777777777" ? "A&B=1" : "IS" + r["05-00"] + r["06-00"];
    return Linhas({"00-01 = OK", "00-02 = Venda recebida", "01-00 = " + integracao});
  }
  return std::nullopt;
}

}  // namespace zandrino::sim
