#pragma once
#include <exception>
#include <string>

#include "host/core/requisicao.h"

namespace zandrino {

// The error log: one entry per caught error or notable event, written to the
// system log and, outside a debugger, sent to the Datadog log intake.
class TLog {
 public:
  // Writes one entry for the error, with the request's description when one
  // is given. Never raises.
  static void SalvarLog(const std::exception& erro, const Requisicao* requisicao = nullptr);

  // Writes one entry for a notable event given as a text (no stack).
  static void SalvarLogTexto(const std::string& texto);

  // The same for an event that is no failure (a close, a changed setting):
  // the system log keeps it as information instead of an error.
  static void SalvarLogInformacao(const std::string& texto);

  // Starts the Datadog send in the background and returns at once.
  static void enviarErroDataDog(const std::string& mensagem, const std::string& empresa,
                                const std::string& pilha);
};

// The request as the error log describes it (URL, query, body, method, memory).
std::string DescricaoRequisicao(const Requisicao& requisicao);

// Portuguese text for the database and document-library errors the log knows.
std::string TraduzMensagemErro(const std::string& mensagem);

// Appends one line to a plain text log: folder `pasta` (the program's folder
// when empty), file `nome` + ".txt" ("logs.txt" when empty), the line prefixed
// with the date and time when `comDataHora`. Errors go to the error log.
void GravaLogTexto(const std::string& texto, const std::string& nome, const std::string& pasta,
                   bool comDataHora);

}  // namespace zandrino
