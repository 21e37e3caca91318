#include "host/http/log_acesso.h"
#include "platform/base/data_local.h"
#include "host/http/middlewares.h"
#include "host/log/mascara_segredos.h"

namespace zandrino {
namespace {

std::string Linha(const Requisicao& requisicao, const Resposta& resposta) {
  const std::string& conteudo = resposta.textoOriginal.empty() ? resposta.corpo : resposta.textoOriginal;
  std::string linha;
  linha.reserve(256 + 2 * kLimiteCorpoLog);
  // Everything the client chose is escaped: one request stays one line and
  // no terminal escape sequence reaches whoever reads the file.
  linha += EscaparControles(requisicao.ipCliente);
  linha += " [" + AgoraFormatado("%d/%m/%Y %H:%M:%S") + "] ";
  linha += EscaparControles(requisicao.Cabecalho("User-Agent"));
  linha += " \"" + EscaparControles(requisicao.metodo) + " " + EscaparControles(requisicao.caminho) + " " +
           EscaparControles(requisicao.versao) + "\" ";
  linha += std::to_string(resposta.status) + " " + std::to_string(resposta.corpo.size());
  linha += " \"Parametros: " + EscaparControles(MascararConsulta(requisicao.consultaTexto)) + "\"";
  linha += " \"Request: " + EscaparControles(CorpoParaLog(requisicao.corpo)) + "\"";
  linha += " \"Resposta: " + EscaparControles(CorpoParaLog(conteudo)) + "\"";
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
