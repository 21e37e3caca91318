// The wrapper's text and date helpers, its construction, the connection and
// the coupon cycle; queries and tables are in cupom_acbr_consultas.cpp, the
// other documents in cupom_acbr_documentos.cpp.
#include "fiscal_printer/cupom_acbr.h"
#include "fiscal_printer/cupom_acbr_registros.h"
#include "fiscal_printer/cupom_acbr_status.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <thread>

#include "host/core/programa.h"
#include "host/integration/pendentes.h"
#include "host/log/log.h"
#include "host/operator/operador.h"
#include "platform/base/arquivo_atomico.h"
#include "platform/base/data_local.h"
#include "platform/ecf/modelos_ecf.h"
#include "platform/serial/nome_porta_serial.h"

namespace zandrino {

using registros_ecf::Zeros;

// --- text and date helpers ------------------------------------------------------

std::string TextoValorZ(int64_t valor, int casas) {
  // With (12345000, 4) the text starts as 1234,5000 and loses two zeros, stopping at 1234,50 once
  // the comma is third from the end. That stop test needs at least two decimals, so casas must not
  // be below 2.
  std::string s = FormatarEscalado(valor, casas, Separador::Virgula);
  // Keep at least two decimals, drop further trailing zeros.
  while (s.size() > 3 && s[s.size() - 3] != ',' && s.back() == '0') s.pop_back();
  return s;
}

std::string TextoNumeroGeral(int64_t valor, int casas) {
  std::string s = FormatarEscalado(valor, casas, Separador::Virgula);
  // Without decimals there is no comma to stop the loop, and 10 would shrink to 1. With two
  // decimals, 100,00 becomes "100," and then 100, its integer zeros protected by the comma.
  if (casas > 0) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == ',') s.pop_back();
  }
  return s;
}

std::string TextoEstadoECF(EstadoECF estado) {
  static const char* textos[] = {"Não Inicializada", "Desconhecido", "Livre",    "Venda",    "Pagamento",
                                 "Relatório",        "Bloqueada",    "Requer Z", "Requer X", "Nao Fiscal"};
  // The table is indexed by the enum's numeric value, so its order must follow EstadoECF. A number
  // outside 0 to 9 reads as "Desconhecido" instead of running past the array.
  int n = static_cast<int>(estado);
  return n >= 0 && n < 10 ? textos[n] : "Desconhecido";
}

TDataHora ParaDataHora(DataHoraECF instante) {
  // A default instant stands for "no date" and becomes an empty TDataHora, not 1 January 1970.
  // DeDataHora maps it back the same way.
  if (instante == DataHoraECF{}) return TDataHora{};
  std::time_t s = std::chrono::system_clock::to_time_t(instante);
  std::tm tm{};
  localtime_r(&s, &tm);
  // The remainder is negative for instants before 1970 (-250 ms gives -250), so it is clamped to 0
  // to keep the milliseconds field in range.
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(instante.time_since_epoch()).count() % 1000;
  return TDataHora::DeComponentes(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                                  static_cast<int>(ms < 0 ? 0 : ms));
}

DataHoraECF DeDataHora(const TDataHora& dataHora) {
  if (dataHora.Vazia()) return DataHoraECF{};
  TPartesDataHora p = dataHora.Partes();
  std::tm tm{};
  tm.tm_year = p.Ano - 1900;
  tm.tm_mon = p.Mes - 1;
  tm.tm_mday = p.Dia;
  tm.tm_hour = p.Hora;
  tm.tm_min = p.Minuto;
  tm.tm_sec = p.Segundo;
  // -1 lets mktime work out whether daylight saving applied on that date; a fixed 0 would shift
  // summer times by an hour.
  tm.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&tm)) + std::chrono::milliseconds(p.Milissegundo);
}
// --- construction ------------------------------------------------------------------

TCupomACBR::TCupomACBR(std::unique_ptr<TEquipamento> equipamento)
    : equipamento_(equipamento ? std::move(equipamento) : std::make_unique<TEquipamento>()) {
  // Our component has no automatic retry, no message pumping during device
  // I/O and no keyboard or mouse blocking, so there is nothing to turn off.
  ecf_.AoFaltarPapel([] { throw EECFSemPapel("Impressora sem papel!"); });
  // The flag is read when the event fires, so switching the message on or off takes effect without
  // registering the handler again. Capturing this is sound because the wrapper cannot be copied
  // and owns ecf_.
  ecf_.AoPoucoPapel([this] {
    if (mensagemPoucoPapel_) Operador().Perguntar("Atenção", "Detectado pouco papel", true);
  });
}

TCupomACBR::~TCupomACBR() {
  // An exception leaving a destructor would end the program, so a device that fails to disconnect
  // is ignored here.
  try {
    ecf_.Desativar();
  } catch (...) {
  }
}

bool TCupomACBR::Ativo() const {
  std::lock_guard lock(guarda_);
  return ativo_;
}

TInformacaoECF TCupomACBR::InformacaoECF() const {
  std::lock_guard lock(guarda_);
  // Answers a copy, so the caller can keep it after the lock is released. Desativar does not clear
  // the record, so it still describes the last device after a disconnection.
  return informacao_ ? *informacao_ : TInformacaoECF{};
}

// --- connection --------------------------------------------------------------------

void TCupomACBR::LerInformacaoECF() {
  // The record is filled aside and stored only at the end, so an exception while reading the
  // device leaves the previous identification whole.
  auto info = std::make_unique<TInformacaoECF>();
  IdentificacaoECF id = ecf_.Identificacao();
  int modelo = ecf_.Modelo();
  // The Epson library ("DLL" port) cannot tell the software basic's date;
  // other devices may refuse it too, which is not worth failing the connection.
  if (!(modelo == 13 && equipamento_->Porta == "DLL")) {
    try {
      info->DataHoraSB = ParaDataHora(id.dataHoraSB);
    } catch (const std::exception&) {
    }
  }
  info->VersaoSB = id.versaoSB;
  info->MFAdicional = id.mfAdicional;
  info->ParamDescontoISSQN = id.paramDescontoISSQN;
  info->ModeloImpressora = id.subModelo;
  // Models 2 and 16 share one brand text; other models take theirs from NomeModeloECF.
  info->MarcaImpressora = (modelo == 2 || modelo == 16) ? "Bematech" : NomeModeloECF(modelo);
  info->CNPJ = id.cnpj;
  info->IE = id.ie;
  info->NrSerie = id.numSerie;
  informacao_ = std::move(info);
}

std::string TCupomACBR::ConectaECF() {
  // The mutex is recursive, so code already running inside ComDispositivo can call this and the
  // other operations without blocking itself.
  std::lock_guard lock(guarda_);
  TResultImpressora<std::string> r;
  if (ativo_) {
    r.FValor = informacao_ ? informacao_->NrSerie : "";
    return r.RetornaJson();
  }
  // Outside the guard, as set-up errors are the caller's to see.
  int numero = NumeroModeloECF(equipamento_->Modelo);
  // An unknown model raises, while failures inside the try below come back as stiErro with
  // "False". Callers have to handle both.
  if (numero < 0) throw EZandrino("Modelo de ECF desconhecido: \"" + equipamento_->Modelo + "\"");
  ecf_.DefinirModelo(numero);
  // "COMn" names the device of PORTAS_SERIAIS (or /dev/ttyS<n-1>); other
  // names ("DLL", "USB") are the drivers' own and pass unchanged.
  ecf_.DefinirPorta(DispositivoSerialDoIni(equipamento_->Porta, CaminhoIni(), NomeNaoSerial::Manter));
  ecf_.DefinirPastaBase(PastaPrograma());
  ecf_.DefinirTimeOut(equipamento_->TimeOut);
  ecf_.DefinirBaudRate(equipamento_->BaudRate);
  try {
    // Model 0 answers "True" without activating the component. ativo_ stays false, so VendeItem
    // and the other operations that test it behave as not connected.
    if (numero == 0) {
      r.FValor = "True";
      return r.RetornaJson();
    }
    ecf_.Ativar();
    LerInformacaoECF();
    r.FValor = informacao_->NrSerie;
    ativo_ = true;
    std::string pastaLog = PastaPrograma() + "Log";
    CriarPasta(pastaLog);
    // The name carries the day of the connection. While connected, the early return above skips
    // this line, so a session running past midnight keeps the same file.
    ecf_.DefinirArqLog(pastaLog + "/" + AgoraFormatado("%d%m%Y") + ".txt");
    ecf_.CarregaRelatoriosGerenciais();
    ecf_.CarregaFormasPagamento();
    ecf_.CarregaComprovantesNaoFiscais();
    ecf_.DefinirIgnorarErroSemPapel(false);
    ecf_.CarregaAliquotas();
    for (const auto& a : ecf_.Aliquotas()) {
      // Builds the map from rate key to totaliser code: a rate of 1800 in position 1 gives key
      // 1800 and code 01T1800.
      std::string chave = ChaveAliquota(a.aliquotaCentesimos);
      equipamento_->AddAliquota(chave, Zeros(a.sequencia, 2) + "T" + chave);
    }
    // These three keys carry no percentage, so they are added by hand after the programmed rates.
    equipamento_->AddAliquota("II", "I1");
    equipamento_->AddAliquota("NN", "N1");
    equipamento_->AddAliquota("FF", "F1");
  } catch (const std::exception& e) {
    // The failure may come after ativo_ was set, for instance while loading the payment methods,
    // so it has to be reset here.
    ativo_ = false;
    // The component must not stay half-connected behind a "not connected" wrapper.
    try {
      ecf_.Desativar();
    } catch (...) {
    }
    r.FStatus = stiErro;
    // Replaces the serial number, which may already be in FValor when a later step fails.
    r.FValor = "False";
    TLog::SalvarLog(e);
  }
  return r.RetornaJson();
}

std::string TCupomACBR::Desativar() {
  std::lock_guard lock(guarda_);
  TResultImpressora<bool> r;
  if (!ativo_) {
    r.FStatus = stiInativo;
    return r.RetornaJson();
  }
  try {
    ecf_.Desativar();
    // Reached only if the component disconnected without raising; after an error the wrapper still
    // counts as connected and Desativar can be tried again.
    ativo_ = false;
    r.FValor = true;
  } catch (const std::exception& e) {
    r.FStatus = stiErro;
    TLog::SalvarLog(e);
  }
  return r.RetornaJson();
}

std::string TCupomACBR::HabilitarMsgPoucoPapel() {
  return Status<bool>([&] { return mensagemPoucoPapel_ = true; });
}
std::string TCupomACBR::DesabilitarMsgPoucoPapel() {
  return Comando([&] {
    mensagemPoucoPapel_ = false;
  });
}

// --- the coupon cycle --------------------------------------------------------------

std::string TCupomACBR::AbreCupom(const std::string& cpfCnpj, const std::string& nome, const std::string& endereco) {
  std::lock_guard lock(guarda_);
  try {
    ecf_.AbreCupom(cpfCnpj, nome, endereco);
    // Read under the same lock as the opening, so no other operation of this wrapper can move the
    // counter in between.
    return Zeros(ecf_.Contador("COO"), 6);
  } catch (const EECFSemPapel& e) {
    TLog::SalvarLog(e);
    // Paper out keeps its own exception type so the caller can tell it from other failures, which
    // become EZandrino.
    throw EECFSemPapel("Impressora sem papel!");
  } catch (const std::exception& e) {
    TLog::SalvarLog(e);
    throw EZandrino(std::string("Erro Abrir Cupom: ") + e.what());
  }
}

std::string TCupomACBR::VendeItem(const std::string& codigo, const std::string& descricao,
                                  const std::string& aliquotaICMS, Quantidade qtd,
                                  PrecoUnitario valorUnitario, int64_t descontoAcrescimo,
                                  const std::string& unidade, const std::string& tipoDescontoAcrescimo) {
  std::lock_guard lock(guarda_);
  TResultImpressora<bool> r;
  // Not being connected is reported in the JSON status, but a device error escapes as an
  // exception. EfetuaPagamento follows the same rule.
  if (!ativo_) {
    r.FStatus = stiInativo;
    return r.RetornaJson();
  }
  std::string aliquota = aliquotaICMS;
  // Only four-character keys are treated as rates; II, NN and FF pass unchanged.
  if (aliquota.size() == 4) aliquota.insert(2, ",");  // rate key 1800 -> 18,00
  ecf_.VendeItem(codigo, descricao, aliquota, qtd.Escalado(), valorUnitario.Escalado(), descontoAcrescimo, unidade,
                 tipoDescontoAcrescimo, "D", -1);
  r.FValor = true;
  return r.RetornaJson();
}

bool TCupomACBR::SubtotalizaCupom(Dinheiro descontoAcrescimo, const std::string& mensagemRodape) {
  std::lock_guard lock(guarda_);
  // False means only "not connected"; a device error is logged and raised again, as in FechaCupom.
  if (!ativo_) return false;
  try {
    ecf_.SubtotalizaCupom(descontoAcrescimo, mensagemRodape);
    return true;
  } catch (const std::exception& e) {
    TLog::SalvarLog(e);
    throw;
  }
}

std::string TCupomACBR::EfetuaPagamento(const std::string& codFormaPagto, Dinheiro valor,
                                        const std::string& observacao, bool imprimeVinculado) {
  std::lock_guard lock(guarda_);
  TResultImpressora<bool> r;
  if (!ativo_) {
    r.FStatus = stiInativo;
    return r.RetornaJson();
  }
  ecf_.EfetuaPagamento(codFormaPagto, valor, observacao, imprimeVinculado);
  r.FValor = true;
  return r.RetornaJson();
}

bool TCupomACBR::FechaCupom(const std::string& observacao) {
  std::lock_guard lock(guarda_);
  if (!ativo_) return false;
  try {
    ecf_.FechaCupom(observacao);
    return true;
  } catch (const std::exception& e) {
    TLog::SalvarLog(e);
    throw;
  }
}

Dinheiro TCupomACBR::SubTotal() {
  std::lock_guard lock(guarda_);
  // Zero is also the answer when not connected, so it does not prove an empty coupon.
  return ativo_ ? ecf_.Subtotal() : Dinheiro{};
}

Dinheiro TCupomACBR::TotalPago() {
  std::lock_guard lock(guarda_);
  return ativo_ ? ecf_.TotalPago() : Dinheiro{};
}

std::optional<FormaPagamentoECF> TCupomACBR::BuscaFormaPagamentoDescricao(const std::string& descricao) {
  std::lock_guard lock(guarda_);
  try {
    return ecf_.AchaFPGDescricao(descricao);
  } catch (const std::exception& e) {
    TLog::SalvarLog(e);
    // Unlike its neighbours, this lookup swallows the error after logging it and answers no
    // payment method.
    return std::nullopt;
  }
}

std::string TCupomACBR::CancelaCupom() {
  return Comando([&] {
    ecf_.CancelaCupom();
  });
}

bool TCupomACBR::VerificaCupomAberto() {
  std::lock_guard lock(guarda_);
  // Stays false when only a report was closed, since nothing was cancelled then.
  bool cancelado = false;
  if (ativo_) {
    try {
      EstadoECF estado = ecf_.Estado();
      if (estado == EstadoECF::Venda || estado == EstadoECF::Pagamento) {
        ecf_.CancelaCupom();
        cancelado = true;
      } else if (estado == EstadoECF::NaoFiscal) {
        ecf_.CancelaNaoFiscal();
        cancelado = true;
      } else if (estado == EstadoECF::Relatorio) {
        // A card receipt or report left open (a run killed while it printed)
        // would refuse every later document.
        ecf_.FechaRelatorio();
      }
    } catch (const std::exception& e) {
      // Logged and not raised, so the pending sales below are still handled when the printer
      // fails.
      TLog::SalvarLog(e);
    }
  }
  try {
    // Runs whether or not the printer is connected, and its own failure does not change the
    // answer.
    CancelaPendentes();
  } catch (const std::exception& e) {
    TLog::SalvarLog(e);
  }
  return cancelado;
}

std::string TCupomACBR::PulaLinhas(int numLinhas) {
  return Comando([&] {
    ecf_.PulaLinhas(numLinhas);
  });
}

TDataHora TCupomACBR::LerDataHora() {
  std::lock_guard lock(guarda_);
  return ParaDataHora(ecf_.DataHora());
}

std::string TCupomACBR::LerContador(const std::string& nome) {
  std::lock_guard lock(guarda_);
  // CRO, CRZ and CDC are padded to four digits and other counters to six, so COO 57 reads 000057.
  // CupomFechadoNaImpressora compares the parsed numbers, so the padding does not matter there.
  return Zeros(ecf_.Contador(nome), nome == "CRO" || nome == "CRZ" || nome == "CDC" ? 4 : 6);
}

}  // namespace zandrino
