#include "peripherals/scale/rotas_balanca.h"

#include <cerrno>
#include <cstdlib>

#include "host/http/parametros_rota.h"
#include "peripherals/scale/controller_balanca.h"
#include "platform/base/erro.h"

namespace zandrino {
namespace {

int InteiroOuErro(const std::string& texto) {
  char* fim = nullptr;
  errno = 0;
  long v = std::strtol(texto.c_str(), &fim, 10);
  if (texto.empty() || !fim || *fim != '\0' || errno == ERANGE || v < INT32_MIN || v > INT32_MAX ||
      texto.find_first_of(" \t") != std::string::npos)
    throw EZandrino("'" + texto + "' is not a valid integer value");
  return static_cast<int>(v);
}

void ChamaPeso(Requisicao& requisicao, Resposta& resposta) {
  ExecutarProtegido(requisicao, resposta, [&] {
    int tipo = InteiroOuErro(requisicao.Parametro("TIPO"));
    TControllerBalanca balanca;
    resposta.Enviar(balanca.ChamaPeso(tipo, requisicao.Parametro("PARAMETRO")), 200);
  });
}

}  // namespace

void RegistrarRotasBalanca(TabelaRotas& rotas) { rotas.Registrar("GET", "balanca", "chamapeso", ChamaPeso); }

}  // namespace zandrino
