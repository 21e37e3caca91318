// The wrapper's printer commands, gerencial reports, linked receipts and
// non-fiscal receipts.
#include "fiscal_printer/cupom_acbr.h"
#include "fiscal_printer/cupom_acbr_registros.h"
#include "fiscal_printer/cupom_acbr_status.h"

#include "host/log/log.h"

namespace zandrino {

using registros_ecf::ParaRegistro;

// --- commands ----------------------------------------------------------------------

std::string TCupomACBR::AbreGaveta() {
  // Comando answers true when the driver call returns and turns an exception into a logged
  // stiErro, so the error's text reaches the log but not the caller.
  return Comando([&] {
    ecf_.AbreGaveta();
  });
}
std::string TCupomACBR::CortaPapel(bool corteParcial) {
  return Comando([&] {
    ecf_.CortaPapel(corteParcial);
  });
}
std::string TCupomACBR::MudaHorarioVerao() {
  return Comando([&] {
    ecf_.MudaHorarioVerao();
  });
}
std::string TCupomACBR::MudaArredondamento(bool arredondar) {
  return Comando([&] {
    ecf_.MudaArredondamento(arredondar);
  });
}
std::string TCupomACBR::PreparaTEF() {
  // A TEF receipt needs a free printer: a report left open is closed.
  return Comando([&] {
    // In the other states nothing is sent and the answer is still true, so a true here does not
    // prove that a report was closed.
    if (ecf_.Estado() == EstadoECF::Relatorio) ecf_.FechaRelatorio();
  });
}
std::string TCupomACBR::CorrigeEstadoErro(bool reducaoZ) {
  return Comando([&] {
    ecf_.CorrigeEstadoErro(reducaoZ);
  });
}
std::string TCupomACBR::CancelaItemVendido(int numItem) {
  return Comando([&] {
    ecf_.CancelaItemVendido(numItem);
  });
}
std::string TCupomACBR::ImprimeCheque(const std::string& banco, Dinheiro valor, const std::string& favorecido,
                                      const std::string& cidade, const TDataHora& data,
                                      const std::string& observacao) {
  return Comando([&] {
    // DeDataHora turns the wrapper's date into the driver's own date type, the reverse of the
    // ParaDataHora used when reading.
    ecf_.ImprimeCheque(banco, valor, favorecido, cidade, DeDataHora(data), observacao);
  });
}
std::string TCupomACBR::CancelaImpressaoCheque() {
  return Comando([&] {
    ecf_.CancelaImpressaoCheque();
  });
}
std::string TCupomACBR::IdentificaConsumidor(const std::string& cpfCnpj, const std::string& nome,
                                             const std::string& endereco) {
  // StatusComPapel instead of Comando, so that running out of paper is answered as stiSemPapel and
  // the caller can ask for a new roll instead of reporting a general error.
  return StatusComPapel<bool>([&] {
    ecf_.IdentificaConsumidor(cpfCnpj, nome, endereco);
    return true;
  });
}

// --- gerencial reports and linked receipts --------------------------------------

std::string TCupomACBR::AbreRelatorioGerencial(int indice) {
  return Comando([&] {
    ecf_.AbreRelatorioGerencial(indice);
  });
}

std::string TCupomACBR::LinhaRelatorioGerencial(const std::string& linha) {
  // Status is not used because it would swallow the exception the caller relies on. Callers have
  // two failures to handle: a printer that is not active comes back as stiInativo, while a device
  // error is thrown and is not logged here.
  std::lock_guard lock(guarda_);
  TResultImpressora<bool> r;
  if (!ativo_) {
    r.FStatus = stiInativo;
    return r.RetornaJson();
  }
  ecf_.LinhaRelatorioGerencial(linha);  // errors escape: the caller retries the line
  r.FValor = true;
  return r.RetornaJson();
}

std::string TCupomACBR::FechaRelatorio() {
  return Comando([&] {
    ecf_.FechaRelatorio();
  });
}

std::string TCupomACBR::RelatorioGerencial(const std::vector<std::string>& relatorio, int vias) {
  return Comando([&] {
    // The check runs inside the action and before the report, so if it throws, nothing is printed
    // and the caller gets stiErro.
    VerificaCupomAberto();
    ecf_.RelatorioGerencial(relatorio, vias, 0);
  });
}

std::string TCupomACBR::ProgramaRelatorioGerencial(const std::string& titulo) {
  return Status<TECFRelatorioGerencial>([&] {
    // Looks the title up before programming it, so asking again for an existing report answers the
    // same record and does not program a second one.
    auto relatorio = ecf_.AchaRGDescricao(titulo);
    if (!relatorio) {
      ecf_.ProgramaRelatorioGerencial(titulo);
      // The second lookup is needed because the index and counter to be answered come from the
      // table record, not from the programming call.
      relatorio = ecf_.AchaRGDescricao(titulo);
    }
    // Thrown inside Status, so it does not leave the method: the message goes to the log and the
    // caller receives stiErro with an empty record.
    if (!relatorio) throw EECF("Relatório gerencial \"" + titulo + "\" não encontrado após a programação");
    return ParaRegistro(*relatorio);
  });
}

std::string TCupomACBR::AbreCupomVinculado(const std::string& coo, const std::string& codFormaPagto, Dinheiro valor) {
  return StatusComPapel<bool>([&] {
    ecf_.AbreCupomVinculado(coo, codFormaPagto, valor);
    return true;
  });
}

std::string TCupomACBR::LinhaCupomVinculado(const std::string& linha) {
  return StatusComPapel<bool>([&] {
    // A failed line is answered as a status here, whereas LinhaRelatorioGerencial lets the device
    // error through as an exception.
    ecf_.LinhaCupomVinculado(linha);
    return true;
  });
}

std::string TCupomACBR::CupomVinculado(const std::string& coo, const std::string& codFormaPagto, Dinheiro valor,
                                       const std::vector<std::string>& relatorio, int vias) {
  return Comando([&] {
    ecf_.CupomVinculado(coo, codFormaPagto, valor, relatorio, vias);
  });
}

// --- non-fiscal receipts -----------------------------------------------------------

std::string TCupomACBR::AbreNaoFiscal(const std::string& cpfCnpj) {
  return Comando([&] {
    ecf_.AbreNaoFiscal(cpfCnpj);
  });
}
std::string TCupomACBR::SubtotalizaNaoFiscal() {
  return Comando([&] {
    ecf_.SubtotalizaNaoFiscal(Dinheiro{});
  });
}
std::string TCupomACBR::EfetuaPagamentoNaoFiscal(const std::string& codFormaPagto, Dinheiro valor,
                                                 const std::string& observacao, bool imprimeVinculado) {
  return Comando([&] {
    ecf_.EfetuaPagamentoNaoFiscal(codFormaPagto, valor, observacao, imprimeVinculado);
  });
}
std::string TCupomACBR::FechaNaoFiscal(const std::string& observacao) {
  return Comando([&] {
    ecf_.FechaNaoFiscal(observacao);
  });
}
std::string TCupomACBR::CancelaNaoFiscal() {
  return Comando([&] {
    ecf_.CancelaNaoFiscal();
  });
}

// Answers a plain bool, not JSON. False covers an inactive printer, no open non-fiscal receipt and
// a failed cancellation; of these, only the failure leaves a log entry.
bool TCupomACBR::CancelaNaoFiscalAberto() {
  std::lock_guard lock(guarda_);
  if (!ativo_) return false;
  try {
    // Cancelling is limited to the NaoFiscal state, so a sale coupon or a report in progress is
    // left alone.
    if (ecf_.Estado() != EstadoECF::NaoFiscal) return false;
    ecf_.CancelaNaoFiscal();
    return true;
  } catch (const std::exception& e) {
    TLog::SalvarLog(e);
    return false;
  }
}

// Has no JSON answer: returning means the item was accepted, and a device error is logged and
// thrown again. The caller has to catch it and decide what happens to the open receipt.
void TCupomACBR::RegistraItemNaoFiscal(const std::string& codCNF, Dinheiro valor, const std::string& obs) {
  std::lock_guard lock(guarda_);
  try {
    ecf_.RegistraItemNaoFiscal(codCNF, valor, obs);
  } catch (const std::exception& e) {
    TLog::SalvarLog(e);
    throw;
  }
}

// Answers the bare index instead of a status JSON, so it can be used directly as a receipt code.
// An inactive printer and an unknown description are both thrown, and an empty result is not used
// to signal "not found".
std::string TCupomACBR::AchaCNFDescricao(const std::string& descricao) {
  std::lock_guard lock(guarda_);
  if (!ativo_) throw EZandrino("Impressora não está ativa, impossível continuar.");
  auto cnf = ecf_.AchaCNFDescricao(descricao);
  if (!cnf) throw EZandrino("Descrição não fiscal não encontrada");
  return cnf->indice;
}

std::string TCupomACBR::Sangria(Dinheiro valor, const std::string& obs) {
  return Comando([&] {
    // The last two texts are fixed, so callers choose just the amount and the note; Suprimento
    // works the same way.
    ecf_.Sangria(valor, obs, "SANGRIA", "DINHEIRO");
  });
}

std::string TCupomACBR::Suprimento(Dinheiro valor, const std::string& obs) {
  return Comando([&] {
    ecf_.Suprimento(valor, obs, "SUPRIMENTO", "DINHEIRO");
  });
}

std::string TCupomACBR::TestaPodeAbrirCupom() {
  std::lock_guard lock(guarda_);
  TResultImpressora<std::string> r;
  if (!ativo_) {
    r.FStatus = stiInativo;
    return r.RetornaJson();
  }
  try {
    // The driver says no by throwing. The reason is put in the value, which Status would have
    // cleared, so the caller can show why a coupon cannot be opened.
    ecf_.TestaPodeAbrirCupom();
    r.FValor = "OK";
  } catch (const std::exception& e) {
    TLog::SalvarLog(e);
    r.FStatus = stiErro;
    r.FValor = e.what();
  }
  return r.RetornaJson();
}

}  // namespace zandrino
