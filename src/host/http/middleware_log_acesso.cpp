#include "host/http/log_acesso.h"
#include "platform/base/data_local.h"
#include "host/http/middlewares.h"
#include "host/log/mascara_segredos.h"

namespace zandrino {
namespace {

// Keeps one request on one line of the file.
std::string NumaLinha(const std::string& texto) {
  std::string saida;
  saida.reserve(texto.size());
  for (char c : texto) {
    if (c == '\r') saida += "\\r";
    else if (c == '\n') saida += "\\n";
    else saida += c;
  }
  return saida;
}

std::string Linha(const Requisicao& requisicao, const Resposta& resposta) {
  const std::string& conteudo = resposta.textoOriginal.empty() ? resposta.corpo : resposta.textoOriginal;
  std::string linha;
  linha.reserve(160 + requisicao.corpo.size() + conteudo.size());
  linha += requisicao.ipCliente;
  linha += " [" + AgoraFormatado("%d/%m/%Y %H:%M:%S") + "] ";
  linha += requisicao.Cabecalho("User-Agent");
  linha += " \"" + requisicao.metodo + " " + requisicao.caminho + " " + requisicao.versao + "\" ";
  linha += std::to_string(resposta.status) + " " + std::to_string(resposta.corpo.size());
  linha += " \"Parametros: " + MascararConsulta(requisicao.consultaTexto) + "\"";
  linha += " \"Request: " + NumaLinha(requisicao.corpo) + "\"";
  linha += " \"Resposta: " + NumaLinha(conteudo) + "\"";
  return linha;
}

}  // namespace

Middleware MiddlewareLogAcesso(std::shared_ptr<LogAcesso> log) {
  return [log](Requisicao& requisicao, Resposta& resposta, const Proximo& proximo) {
    proximo();
    log->Registrar(Linha(requisicao, resposta));
  };
}

}  // namespace zandrino
