#include "peripherals/epc/rotas_epc.h"

#include "host/docs/descricao_rota.h"
#include "host/http/parametros_rota.h"
#include "peripherals/epc/controller_epc.h"

namespace zandrino {
namespace {

// Each route creates its controller; a failure goes to the error log with the
// request and is answered 400 with its message.
void Inicia(Requisicao& requisicao, Resposta& resposta) {
  ExecutarProtegido(requisicao, resposta, [&] {
    TControllerEPC().IniciaBipagemCodigoEPC(requisicao.Parametro("INTEGRACAO"));
    resposta.Enviar("", 200);
  });
}

void Para(Requisicao& requisicao, Resposta& resposta) {
  ExecutarProtegido(requisicao, resposta, [&] {
    TControllerEPC().ParaBipagemCodigoEPC(requisicao.Parametro("INTEGRACAO"));
    resposta.Enviar("", 200);
  });
}

void Retorna(Requisicao& requisicao, Resposta& resposta) {
  ExecutarProtegido(requisicao, resposta, [&] {
    resposta.Enviar(TControllerEPC().RetornaCodigosEPC(requisicao.Parametro("INTEGRACAO")), 200);
  });
}

void Limpa(Requisicao& requisicao, Resposta& resposta) {
  ExecutarProtegido(requisicao, resposta, [&] {
    TControllerEPC().LimpaListaEPC(requisicao.Parametro("INTEGRACAO"));
    resposta.Enviar("", 200);
  });
}

}  // namespace

void RegistrarRotasEPC(TabelaRotas& rotas) {
  const auto epc = [](std::string resumo) {
    return DescricaoRota(std::move(resumo))
        .Parametro("INTEGRACAO", Exigencia::Opcional, "Identificador da integração no serviço RFID")
        .FalhaTexto("O motivo (endereço do serviço RFID ausente ou inválido, serviço fora do ar)")
        .ExemploSoEsquema(400);
  };
  rotas.Registrar("POST", "epc", "inicia", Inicia,
                  epc("Inicia a leitura de etiquetas RFID").Texto(200, "Iniciada (sem corpo)", ""));
  rotas.Registrar("PUT", "epc", "para", Para, epc("Para a leitura de etiquetas RFID").Texto(200, "Parada (sem corpo)", ""));
  rotas.Registrar("GET", "epc", "retorna", Retorna,
                  epc("Códigos EPC lidos até agora").Texto(200, "A lista do serviço RFID, como texto"));
  rotas.Registrar("DELETE", "epc", "limpa", Limpa,
                  epc("Limpa a lista de códigos lidos").Texto(200, "Limpa (sem corpo)", ""));
}

}  // namespace zandrino
