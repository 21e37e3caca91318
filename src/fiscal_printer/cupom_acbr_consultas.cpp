// The wrapper's queries: the device's state, counters, totals and flags,
// its tables, and the component's own state and raw commands.
#include "fiscal_printer/cupom_acbr.h"
#include "fiscal_printer/cupom_acbr_registros.h"
#include "fiscal_printer/cupom_acbr_status.h"

#include "host/log/log.h"

namespace zandrino {

using registros_ecf::ParaRegistro;
using registros_ecf::ParaRegistros;
using registros_ecf::Zeros;

// --- state and counters ------------------------------------------------------------

std::string TCupomACBR::Estado() {
  // The status pattern is written out here because Status clears the value whenever it sets
  // stiErro, and this query has an error answer that carries a text.
  std::lock_guard lock(guarda_);
  TResultImpressora<std::string> r;
  if (!ativo_) {
    r.FStatus = stiInativo;
    return r.RetornaJson();
  }
  try {
    // Paper comes before state: with the low-paper flag set, the answer is stiErro with "Sem
    // Papel" and the device state is not asked for. Nothing is logged, since no call failed.
    if (ecf_.Flags().poucoPapel) {
      r.FStatus = stiErro;
      r.FValor = "Sem Papel";
    } else {
      r.FValor = TextoEstadoECF(ecf_.Estado());
    }
  } catch (const std::exception& e) {
    TLog::SalvarLog(e);
    r.FStatus = stiErro;
    // An empty value under stiErro means the query itself failed, which keeps it apart from the
    // "Sem Papel" answer.
    r.FValor.clear();
  }
  return r.RetornaJson();
}

// Answers a counter as zero-padded text, so the JSON value is a string and keeps its leading
// zeros: COO 123 becomes "000123", CRZ 45 becomes "0045".
std::string TCupomACBR::Contador(const std::string& nome) {
  static const std::pair<const char*, int> larguras[] = {{"COO", 6}, {"CCF", 6}, {"CRO", 4}, {"CRZ", 4},
                                                          {"GNF", 6}, {"GRG", 6}, {"CDC", 4}, {"COOInicial", 6}};
  // A name missing from the table is padded to six digits and still passed to the driver; the
  // table sets the width and does not restrict which counters can be asked for.
  int largura = 6;
  for (const auto& [n, l] : larguras)
    if (nome == n) largura = l;
  // Capturing the locals by reference holds because Status runs the action before it returns.
  return Status<std::string>([&] { return Zeros(ecf_.Contador(nome), largura); });
}

std::string TCupomACBR::Numcupom() { return Contador("COO"); }
std::string TCupomACBR::NumCRO() { return Contador("CRO"); }
std::string TCupomACBR::NumCRZ() { return Contador("CRZ"); }
std::string TCupomACBR::NumCOOInicial() { return Contador("COOInicial"); }
std::string TCupomACBR::NumCCF() { return Contador("CCF"); }
std::string TCupomACBR::NumGNF() { return Contador("GNF"); }
std::string TCupomACBR::NumGRG() { return Contador("GRG"); }
std::string TCupomACBR::NumCDC() { return Contador("CDC"); }
std::string TCupomACBR::NumLoja() {
  // Identification numbers are answered as the driver gives them, without the padding the counters
  // get.
  return Status<std::string>([&] { return ecf_.Identificacao().numLoja; });
}
std::string TCupomACBR::NumECF() {
  return Status<std::string>([&] { return ecf_.Identificacao().numECF; });
}
std::string TCupomACBR::NumSerie() {
  return Status<std::string>([&] { return ecf_.Identificacao().numSerie; });
}
std::string TCupomACBR::DataHora() {
  // This is the printer's clock, not the computer's. A failed read answers a default-constructed
  // date, so the status has to be checked before the value is used.
  return Status<TDataHoraLocal>([&] { return TDataHoraLocal(ParaDataHora(ecf_.DataHora())); });
}
std::string TCupomACBR::VendaBruta() {
  // Each total asks the driver for the whole Z data and keeps one field. Two totals queried in a
  // row are therefore two readings under two locks, and a sale between them can make them
  // disagree. A failure answers a zero amount, which only the status tells from a real zero.
  return Status<Dinheiro>([&] { return ecf_.DadosReducaoZ().vendaBruta; });
}
std::string TCupomACBR::GrandeTotal() {
  return Status<Dinheiro>([&] { return ecf_.DadosReducaoZ().grandeTotal; });
}
std::string TCupomACBR::TotalCancelamentos() {
  // This and the totals below answer the ICMS side alone. The ISSQN amounts are separate fields of
  // the same data, and ReducaoZ reports them under their own codes.
  return Status<Dinheiro>([&] { return ecf_.DadosReducaoZ().cancelamentoICMS; });
}
std::string TCupomACBR::TotalDescontos() {
  return Status<Dinheiro>([&] { return ecf_.DadosReducaoZ().descontoICMS; });
}
std::string TCupomACBR::TotalAcrescimos() {
  return Status<Dinheiro>([&] { return ecf_.DadosReducaoZ().acrescimoICMS; });
}
std::string TCupomACBR::TotalSubstituicaoTributaria() {
  return Status<Dinheiro>([&] { return ecf_.DadosReducaoZ().substituicaoTributariaICMS; });
}
std::string TCupomACBR::TotalNaoTributado() {
  return Status<Dinheiro>([&] { return ecf_.DadosReducaoZ().naoTributadoICMS; });
}
std::string TCupomACBR::TotalIsencao() {
  return Status<Dinheiro>([&] { return ecf_.DadosReducaoZ().isentoICMS; });
}
std::string TCupomACBR::PoucoPapel() {
  // For the flag queries, false can also be the filler value of an inactive or failed answer; it
  // means "flag not set" only with status 0.
  return Status<bool>([&] { return ecf_.Flags().poucoPapel; });
}
std::string TCupomACBR::HorarioVerao() {
  return Status<bool>([&] { return ecf_.Flags().horarioVerao; });
}
std::string TCupomACBR::Arredonda() {
  return Status<bool>([&] { return ecf_.Flags().arredonda; });
}
std::string TCupomACBR::MFD() {
  return Status<bool>([&] { return ecf_.Flags().mfd; });
}
std::string TCupomACBR::Termica() {
  return Status<bool>([&] { return ecf_.Flags().termica; });
}
std::string TCupomACBR::GavetaAberta() {
  return Status<bool>([&] { return ecf_.Flags().gavetaAberta; });
}
std::string TCupomACBR::ChequePronto() {
  return Status<bool>([&] { return ecf_.Flags().chequePronto; });
}
std::string TCupomACBR::AguardandoResposta() {
  return Status<bool>([&] { return ecf_.Flags().aguardandoResposta; });
}

// --- tables ------------------------------------------------------------------------

std::string TCupomACBR::Aliquotas() {
  // No totals are requested from the device first, unlike LerTotaisAliquota, so use that one when
  // the totals have to be fresh.
  return Status<std::vector<TECFAliquota>>([&] { return ParaRegistros<TECFAliquota>(ecf_.Aliquotas()); });
}
std::string TCupomACBR::LerTotaisAliquota() {
  return Status<std::vector<TECFAliquota>>([&] {
    // The totals are requested before the table is converted, since the records are built from the
    // list read afterwards. Both steps share one action: the lock covers them together, and a
    // failure in either answers an empty list.
    ecf_.LerTotaisAliquota();
    return ParaRegistros<TECFAliquota>(ecf_.Aliquotas());
  });
}
std::string TCupomACBR::ProgramaAliquota(int64_t aliquotaCentesimos, char tipo) {
  return Comando([&] {
    // The rate is in hundredths of a percent, so 1800 programs 18 %.
    ecf_.ProgramaAliquota(aliquotaCentesimos, tipo);
  });
}
std::string TCupomACBR::AchaIcmsAliquota(int64_t aliquotaCentesimos, char tipo) {
  return Status<std::optional<TECFAliquota>>([&]() -> std::optional<TECFAliquota> {
    auto a = ecf_.AchaIcmsAliquota(aliquotaCentesimos, tipo);
    // No match is a good answer: status 0 with an empty value. A device error also leaves the
    // value empty, so callers tell the two apart by the status.
    if (!a) return std::nullopt;
    return ParaRegistro(*a);
  });
}
std::string TCupomACBR::FormasPagamento() {
  return Status<std::vector<TECFFormaPagamento>>(
      [&] { return ParaRegistros<TECFFormaPagamento>(ecf_.FormasPagamento()); });
}
std::string TCupomACBR::LerTotaisFormaPagamento() {
  return Status<std::vector<TECFFormaPagamento>>([&] {
    // Same order as for the rates: request the totals, then convert the list.
    ecf_.LerTotaisFormaPagamento();
    return ParaRegistros<TECFFormaPagamento>(ecf_.FormasPagamento());
  });
}
std::string TCupomACBR::ProgramaFormaPagamento(const std::string& descricao, bool vinc) {
  return Comando([&] {
    ecf_.ProgramaFormaPagamento(descricao, vinc);
  });
}
std::string TCupomACBR::ComprovantesNaoFiscais() {
  return Status<std::vector<TECFComprovanteNaoFiscal>>(
      [&] { return ParaRegistros<TECFComprovanteNaoFiscal>(ecf_.ComprovantesNaoFiscais()); });
}
std::string TCupomACBR::LerTotaisComprovante() {
  return Status<std::vector<TECFComprovanteNaoFiscal>>([&] {
    ecf_.LerTotaisComprovante();
    return ParaRegistros<TECFComprovanteNaoFiscal>(ecf_.ComprovantesNaoFiscais());
  });
}
std::string TCupomACBR::ProgramaComprovante(const std::string& descricao, const std::string& tipo) {
  return Comando([&] {
    ecf_.ProgramaComprovanteNaoFiscal(descricao, tipo);
  });
}

// --- component state and raw commands ----------------------------------------------

std::string TCupomACBR::Ativar() {
  return Comando([&] {
    ecf_.Ativar();
  });
}
std::string TCupomACBR::isAtivo() {
  // Two states meet here. With ativo_ false the answer is stiInativo and the component is not
  // asked; otherwise the value is the component's own view of its connection.
  return Status<bool>([&] { return ecf_.Ativo(); });
}
std::string TCupomACBR::Colunas() {
  // Status takes guarda_ again while this lock is held, so the mutex has to be one the same thread
  // can lock twice.
  std::lock_guard lock(guarda_);
  if (!ativo_) {
    TResultImpressora<int32_t> r;
    r.FStatus = stiInativo;
    // An inactive printer answers -1 columns, where Status would leave the default value. A device
    // error still answers 0, through Status.
    r.FValor = -1;
    return r.RetornaJson();
  }
  return Status<int32_t>([&] { return ecf_.Colunas(); });
}
std::string TCupomACBR::ComandoEnviado() {
  return Status<std::string>([&] { return ecf_.ComandoEnviado(); });
}
std::string TCupomACBR::RespostaComando() {
  return Status<std::string>([&] { return ecf_.RespostaComando(); });
}
std::string TCupomACBR::Modelo() {
  return Status<std::string>([&] { return ecf_.NomeEnumModelo(); });
}
std::string TCupomACBR::Porta() {
  return Status<std::string>([&] { return ecf_.Porta(); });
}
std::string TCupomACBR::Timeout() {
  return Status<int32_t>([&] { return ecf_.TimeOut(); });
}
std::string TCupomACBR::EnviaComando(const std::string& cmd) {
  // The text goes to the driver as given, with no check here of the command or of the printer's
  // state beyond ativo_.
  return Status<std::string>([&] { return ecf_.EnviaComando(cmd); });
}
std::string TCupomACBR::EnviaComando(const std::string& cmd, int lTimeOut) {
  return Status<std::string>([&] { return ecf_.EnviaComando(cmd, lTimeOut); });
}

}  // namespace zandrino
