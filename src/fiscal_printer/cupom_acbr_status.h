#pragma once
// The status pattern shared by the wrapper's source files: status 9 when not
// connected (nothing sent), 0 with the value, 8 (2 for no paper where the
// operation tells it apart) with a log entry on a device error.
#include "fiscal_printer/cupom_acbr.h"
#include "host/log/log.h"

namespace zandrino {

template <class T, class F>
std::string TCupomACBR::Status(F&& acao) {
  std::lock_guard lock(guarda_);
  TResultImpressora<T> r;
  if (!ativo_) {
    r.FStatus = stiInativo;
    return r.RetornaJson();
  }
  try {
    r.FValor = acao();
  } catch (const std::exception& e) {
    TLog::SalvarLog(e);
    r.FStatus = stiErro;
    r.FValor = T{};
  }
  return r.RetornaJson();
}

// A command with no value of its own: true when it went through.
template <class F>
std::string TCupomACBR::Comando(F&& acao) {
  return Status<bool>([&] {
    acao();
    return true;
  });
}

template <class T, class F>
std::string TCupomACBR::StatusComPapel(F&& acao) {
  std::lock_guard lock(guarda_);
  TResultImpressora<T> r;
  if (!ativo_) {
    r.FStatus = stiInativo;
    return r.RetornaJson();
  }
  try {
    r.FValor = acao();
  } catch (const EECFSemPapel& e) {
    TLog::SalvarLog(e);
    r.FStatus = stiSemPapel;
    r.FValor = T{};
  } catch (const std::exception& e) {
    TLog::SalvarLog(e);
    r.FStatus = stiErro;
    r.FValor = T{};
  }
  return r.RetornaJson();
}

}  // namespace zandrino
