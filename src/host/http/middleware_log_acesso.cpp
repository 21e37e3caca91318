#include "host/http/log_acesso.h"
#include "platform/base/data_local.h"
#include "host/http/middlewares.h"
#include "host/log/mascara_segredos.h"

namespace zandrino {
namespace {

// Built in one buffer per handler thread: the line costs no allocation once
// the thread has served a request of its size.
std::string_view Linha(const Requisicao& requisicao, const Resposta& resposta) {
  const std::string& conteudo = resposta.textoOriginal.empty() ? resposta.corpo : resposta.textoOriginal;
  thread_local std::string linha;
  linha.clear();
  // Everything the client chose is escaped: one request stays one line and
  // no terminal escape sequence reaches whoever reads the file.
  linha += EscaparControles(requisicao.ipCliente);
  linha += " [";
  linha += AgoraFormatado("%d/%m/%Y %H:%M:%S");
  linha += "] ";
  linha += EscaparControles(requisicao.Cabecalho("User-Agent"));
  linha += " \"";
  linha += EscaparControles(requisicao.metodo);
  linha += ' ';
  linha += EscaparControles(requisicao.caminho);
  linha += ' ';
  linha += EscaparControles(requisicao.versao);
  linha += "\" ";
  linha += std::to_string(resposta.status);
  linha += ' ';
  linha += std::to_string(resposta.corpo.size());
  linha += " \"Parametros: ";
  linha += EscaparControles(MascararConsulta(requisicao.consultaTexto));
  linha += "\" \"Request: ";
  linha += EscaparControles(CorpoParaLog(requisicao.corpo));
  linha += "\" \"Resposta: ";
  linha += EscaparControles(CorpoParaLog(conteudo));
  linha += '"';
  // A secret of the query may also stand in the path, the body or the answer,
  // in another encoding.
  const auto segredos = SegredosDaConsulta(requisicao.consultaTexto);
  if (!segredos.empty()) linha = SemSegredos(std::move(linha), segredos);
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
