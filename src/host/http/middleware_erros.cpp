#include <algorithm>

#include "host/http/middlewares.h"
#include "host/log/log.h"

namespace zandrino {

Middleware MiddlewareErros() {
  return [](Requisicao& requisicao, Resposta& resposta, const Proximo& proximo) {
    try {
      proximo();
    } catch (const std::exception& erro) {
      TLog::SalvarLog(erro, &requisicao);
      resposta.cabecalhos.erase(
          std::remove_if(resposta.cabecalhos.begin(), resposta.cabecalhos.end(),
                         [](const auto& c) { return IguaisSemCaixa(c.first, "Content-Encoding"); }),
          resposta.cabecalhos.end());
      resposta.textoOriginal.clear();
      resposta.Enviar(erro.what(), 400);
    }
  };
}

}  // namespace zandrino
