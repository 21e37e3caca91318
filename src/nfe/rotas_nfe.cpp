#include "nfe/rotas_nfe.h"

#include "host/docs/descricao_rota.h"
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
  const std::string naoObjeto = "The input value is not a valid Object";
  const auto empresa = [](const char* nome) {
    return std::string("A empresa (TEmpresa) em JSON, codificada para URL; ") + nome;
  };
  rotas.Registrar("POST", "nfe", "gerar", NfeGerar,
                  DescricaoRota("Assina, transmite e imprime a NF-e")
                      .Parametro("CLASSEEMPRESA", Exigencia::Obrigatorio, empresa("com o certificado"))
                      .Parametro("LOTE", Exigencia::Opcional, "Número do lote")
                      .CorpoTexto("O XML da NF-e")
                      .Json(200, "O retorno da SEFAZ", EsquemaJson<TRetornoNota>(Sentido::Saida))
                      .FalhaTexto("O motivo (empresa ilegível, certificado, SEFAZ)")
                      .Exemplo(400, naoObjeto));
  rotas.Registrar("POST", "nfe", "consultar", NfeConsultar,
                  DescricaoRota("Consulta a NF-e na SEFAZ")
                      .Parametro("CHAVE", Exigencia::Obrigatorio, "Chave de 44 dígitos")
                      .CorpoJson(EsquemaJson<TEmpresa>(Sentido::Entrada), "A empresa")
                      .Json(200, "A situação da nota", EsquemaJson<TRetornoConsulta>(Sentido::Saida))
                      .FalhaTexto()
                      .Exemplo(400, naoObjeto));
  rotas.Registrar("POST", "nfe", "cce", NfeCce,
                  DescricaoRota("Envia a carta de correção da NF-e")
                      .Parametro("CLASSEEMPRESA", Exigencia::Obrigatorio, empresa("com o certificado"))
                      .CorpoJson(EsquemaJson<TRetornoCce>(Sentido::Entrada), "A correção")
                      .Json(200, "A correção com o retorno da SEFAZ", EsquemaJson<TRetornoCce>(Sentido::Saida))
                      .FalhaTexto()
                      .Exemplo(400, naoObjeto));
  rotas.Registrar("POST", "nfe", "cancelar", NfeCancelar,
                  DescricaoRota("Cancela a NF-e e devolve a sua situação")
                      .Parametro("CLASSEEMPRESA", Exigencia::Obrigatorio, empresa("com o certificado"))
                      .CorpoJson(EsquemaJson<TRetornoNota>(Sentido::Entrada), "A nota, com a chave e a justificativa")
                      .Json(200, "A situação da nota depois do cancelamento", EsquemaJson<TRetornoConsulta>(Sentido::Saida))
                      .FalhaTexto()
                      .Exemplo(400, naoObjeto));
  rotas.Registrar("GET", "nfe", "consultacertificado", NfeConsultaCertificado,
                  DescricaoRota("Lista os certificados digitais instalados")
                      .Json(200, "Os sujeitos dos certificados", JsonSaida{{"type", "array"}})
                      .Texto(200, "Nenhum certificado (sem corpo)", "")
                      .FalhaTexto()
                      .ExemploSoEsquema(200));
  rotas.Registrar("POST", "nfce", "emitir", NfceEmitir,
                  DescricaoRota("Emite a NFC-e")
                      .Parametro("EMPRESA", Exigencia::Obrigatorio, empresa("com o certificado e o CSC"))
                      .CorpoJson(EsquemaJson<TGerarNFCE>(Sentido::Entrada), "A venda")
                      .Json(200, "A venda com o retorno da SEFAZ", EsquemaJson<TGerarNFCE>(Sentido::Saida))
                      .FalhaTexto()
                      .Exemplo(400, naoObjeto));
  rotas.Registrar("POST", "nfce", "consultar", NfceConsultar,
                  DescricaoRota("Consulta a NFC-e na SEFAZ")
                      .Parametro("CHAVE", Exigencia::Obrigatorio, "Chave de 44 dígitos")
                      .CorpoJson(EsquemaJson<TEmpresa>(Sentido::Entrada), "A empresa")
                      .Json(200, "A situação da nota", EsquemaJson<TRetornoConsulta>(Sentido::Saida))
                      .FalhaTexto()
                      .Exemplo(400, naoObjeto));
  rotas.Registrar("POST", "nfce", "cancelar", NfceCancelar,
                  DescricaoRota("Cancela a NFC-e e devolve a sua situação")
                      .Parametro("INFEMPRESA", Exigencia::Obrigatorio, empresa("com o certificado"))
                      .Parametro("CHAVE_NFCE", Exigencia::Obrigatorio, "Chave de 44 dígitos")
                      .Parametro("JUSTIFICATIVA", Exigencia::Obrigatorio, "Justificativa (15 a 255 caracteres)")
                      .Parametro("PROTOCOLO_NFCE", Exigencia::Opcional, "Protocolo de autorização")
                      .Parametro("LOTE_NFCE", Exigencia::Opcional, "Lote")
                      .Parametro("IMPRESSO", Exigencia::Opcional, "Se a nota foi impressa")
                      .CorpoTexto("O XML da nota, quando a SEFAZ não o tem")
                      .Json(200, "A situação da nota depois do cancelamento", EsquemaJson<TRetornoConsulta>(Sentido::Saida))
                      .FalhaTexto()
                      .Exemplo(400, naoObjeto));
  // A note of up to 990 items, as JSON (its signed XML may reach 4 MB).
  rotas.DefinirLimiteCorpo("POST", "nfe", "gerar", 8 << 20);
  rotas.DefinirLimiteCorpo("POST", "nfce", "emitir", 8 << 20);
}

}  // namespace zandrino
