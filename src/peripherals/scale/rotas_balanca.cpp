#include "peripherals/scale/rotas_balanca.h"

#include <cstdint>

#include "host/docs/descricao_rota.h"
#include "host/http/parametros_rota.h"
#include "peripherals/scale/controller_balanca.h"
#include "platform/base/erro.h"
#include "platform/base/numeros.h"

namespace zandrino {
namespace {

int InteiroOuErro(const std::string& texto) {
  auto v = LerInteiro(texto);
  if (!v || *v < INT32_MIN || *v > INT32_MAX) throw EZandrino("'" + texto + "' is not a valid integer value");
  return static_cast<int>(*v);
}

void ChamaPeso(Requisicao& requisicao, Resposta& resposta) {
  ExecutarProtegido(requisicao, resposta, [&] {
    int tipo = InteiroOuErro(requisicao.Parametro("TIPO"));
    TControllerBalanca balanca;
    resposta.Enviar(balanca.ChamaPeso(tipo, requisicao.Parametro("PARAMETRO")), 200);
  });
}

}  // namespace

void RegistrarRotasBalanca(TabelaRotas& rotas) {
  rotas.Registrar("GET", "balanca", "chamapeso", ChamaPeso,
                  DescricaoRota("Lê o peso da balança configurada")
                      .Parametro("TIPO", Exigencia::Obrigatorio, "Tipo da leitura (número inteiro)")
                      .Parametro("PARAMETRO", Exigencia::Opcional, "Parâmetro da leitura")
                      .Texto(200, "O peso lido, como texto")
                      .FalhaTexto("TIPO ilegível (\"'…' is not a valid integer value\") ou o motivo da balança")
                      .Exemplo(400, "'' is not a valid integer value"));
}

}  // namespace zandrino
