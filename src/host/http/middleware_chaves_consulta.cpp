#include "host/http/middlewares.h"
#include "platform/base/erro.h"

namespace zandrino {
namespace {
bool EmBranco(const std::string& texto) {
  return texto.find_first_not_of(" \t\r\n") == std::string::npos;
}
}  // namespace

Middleware MiddlewareChavesConsulta() {
  return [](Requisicao& requisicao, Resposta&, const Proximo& proximo) {
    ParametrosConsulta maiusculas;
    maiusculas.reserve(requisicao.consulta.size());
    for (const auto& [chave, valor] : requisicao.consulta) {
      if (EmBranco(chave)) continue;
      std::string nova = Maiusculas(chave);
      for (const auto& existente : maiusculas)
        if (existente.first == nova) throw EZandrino("Duplicates not allowed");
      maiusculas.emplace_back(std::move(nova), valor);
    }
    requisicao.consulta = std::move(maiusculas);
    proximo();
  };
}

}  // namespace zandrino
