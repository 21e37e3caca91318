#include "nfe/rotas_nfe.h"

#include "host/http/parametros_rota.h"
#include "host/json/mapeador.h"
#include "nfe/controller_nfce.h"
#include "nfe/gerar_nota.h"

namespace zandrino {

namespace {

template <class T>
T Objeto(const std::string& texto) {
  T objeto;
  DeJson(texto, objeto);
  return objeto;
}

void NfeGerar(Requisicao& requisicao, Resposta& resposta) {
  ExecutarProtegido(requisicao, resposta, [&] {
    auto empresa = Objeto<TEmpresa>(requisicao.Parametro("CLASSEEMPRESA"));
    TGerarNota nota;
    resposta.EnviarJson(ParaTextoJson(nota.GerarNFeACBr(requisicao.corpo, requisicao.Parametro("LOTE"), empresa)));
  });
}

void NfeConsultar(Requisicao& requisicao, Resposta& resposta) {
  ExecutarProtegido(requisicao, resposta, [&] {
    auto empresa = Objeto<TEmpresa>(requisicao.corpo);
    TGerarNota nota;
    resposta.EnviarJson(ParaTextoJson(nota.ConsultaNFeACBr(requisicao.Parametro("CHAVE"), empresa)));
  });
}

void NfeCce(Requisicao& requisicao, Resposta& resposta) {
  ExecutarProtegido(requisicao, resposta, [&] {
    auto empresa = Objeto<TEmpresa>(requisicao.Parametro("CLASSEEMPRESA"));
    auto cce = Objeto<TRetornoCce>(requisicao.corpo);
    TGerarNota nota;
    resposta.EnviarJson(ParaTextoJson(nota.GerarCCe(cce, empresa)));
  });
}

void NfeCancelar(Requisicao& requisicao, Resposta& resposta) {
  ExecutarProtegido(requisicao, resposta, [&] {
    auto empresa = Objeto<TEmpresa>(requisicao.Parametro("CLASSEEMPRESA"));
    auto pedido = Objeto<TRetornoNota>(requisicao.corpo);
    TGerarNota nota;
    nota.CancelarNfeACBr(pedido, empresa);
    resposta.EnviarJson(ParaTextoJson(nota.ConsultaNFeACBr(pedido.FChaveNFe, empresa)));
  });
}

void NfeConsultaCertificado(Requisicao& requisicao, Resposta& resposta) {
  ExecutarProtegido(requisicao, resposta, [&] {
    auto sujeitos = SujeitosCertificados();
    if (sujeitos.empty()) {
      resposta.Enviar("");
      return;
    }
    JsonSaida lista = JsonSaida::array();
    for (const auto& sujeito : sujeitos) lista.push_back(sujeito);
    resposta.Enviar(TextoJson(lista));
    resposta.tipoConteudo = "application/json; charset=UTF-8";
  });
}

void NfceEmitir(Requisicao& requisicao, Resposta& resposta) {
  ExecutarProtegido(requisicao, resposta, [&] {
    auto empresa = Objeto<TEmpresa>(requisicao.Parametro("EMPRESA"));
    auto pedido = Objeto<TGerarNFCE>(requisicao.corpo);
    pedido.FEmpresa = empresa;
    TControllerNFCe controlador;
    controlador.Emitir(pedido);
    resposta.EnviarJson(ParaTextoJson(pedido));
  });
}

void NfceConsultar(Requisicao& requisicao, Resposta& resposta) {
  ExecutarProtegido(requisicao, resposta, [&] {
    auto empresa = Objeto<TEmpresa>(requisicao.corpo);
    TControllerNFCe controlador;
    resposta.EnviarJson(ParaTextoJson(controlador.ConsultaNFeACBr(requisicao.Parametro("CHAVE"), empresa)));
  });
}

void NfceCancelar(Requisicao& requisicao, Resposta& resposta) {
  ExecutarProtegido(requisicao, resposta, [&] {
    auto empresa = Objeto<TEmpresa>(requisicao.Parametro("INFEMPRESA"));
    const std::string chave = requisicao.Parametro("CHAVE_NFCE");
    TControllerNFCe controlador;
    controlador.Cancelar(requisicao.Parametro("IMPRESSO"), requisicao.Parametro("JUSTIFICATIVA"), chave,
                         requisicao.Parametro("LOTE_NFCE"), requisicao.corpo, requisicao.Parametro("PROTOCOLO_NFCE"),
                         empresa);
    resposta.EnviarJson(ParaTextoJson(controlador.ConsultaNFeACBr(chave, empresa)));
  });
}

}  // namespace

void RegistrarRotasNFe(TabelaRotas& rotas) {
  rotas.Registrar("POST", "nfe", "gerar", NfeGerar);
  rotas.Registrar("POST", "nfe", "consultar", NfeConsultar);
  rotas.Registrar("POST", "nfe", "cce", NfeCce);
  rotas.Registrar("POST", "nfe", "cancelar", NfeCancelar);
  rotas.Registrar("GET", "nfe", "consultacertificado", NfeConsultaCertificado);
  rotas.Registrar("POST", "nfce", "emitir", NfceEmitir);
  rotas.Registrar("POST", "nfce", "consultar", NfceConsultar);
  rotas.Registrar("POST", "nfce", "cancelar", NfceCancelar);
  // A note of up to 990 items, as JSON (its signed XML may reach 4 MB).
  rotas.DefinirLimiteCorpo("POST", "nfe", "gerar", 8 << 20);
  rotas.DefinirLimiteCorpo("POST", "nfce", "emitir", 8 << 20);
}

}  // namespace zandrino
