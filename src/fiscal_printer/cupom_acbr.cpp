#include "fiscal_printer/cupom_acbr.h"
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
#include "platform/ecf/modelos_ecf.h"

namespace zandrino {

// --- text and date helpers ------------------------------------------------------

std::string TextoValorZ(double valor) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.4f", valor);
  std::string s = buf;
  if (s == "-0.0000") s = "0.0000";
  // Keep at least two decimals, drop further trailing zeros.
  while (s.size() > 3 && s[s.size() - 3] != '.' && s.back() == '0') s.pop_back();
  for (auto& c : s)
    if (c == '.') c = ',';
  return s;
}

std::string TextoNumeroGeral(double valor) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", valor);
  std::string s = buf;
  if (s == "-0") s = "0";
  for (auto& c : s)
    if (c == '.') c = ',';
  return s;
}

std::string TextoEstadoECF(EstadoECF estado) {
  static const char* textos[] = {"Não Inicializada", "Desconhecido", "Livre",    "Venda",    "Pagamento",
                                 "Relatório",        "Bloqueada",    "Requer Z", "Requer X", "Nao Fiscal"};
  int n = static_cast<int>(estado);
  return n >= 0 && n < 10 ? textos[n] : "Desconhecido";
}

TDataHora ParaDataHora(DataHoraECF instante) {
  if (instante == DataHoraECF{}) return TDataHora{};
  std::time_t s = std::chrono::system_clock::to_time_t(instante);
  std::tm tm{};
  localtime_r(&s, &tm);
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
  tm.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&tm)) + std::chrono::milliseconds(p.Milissegundo);
}

namespace {

std::string Formatar(std::chrono::system_clock::time_point t, const char* formato) {
  std::time_t s = std::chrono::system_clock::to_time_t(t);
  std::tm tm{};
  localtime_r(&s, &tm);
  char buf[64];
  std::strftime(buf, sizeof buf, formato, &tm);
  return buf;
}

std::string Zeros(int n, int largura) {
  std::string s = std::to_string(n);
  if (static_cast<int>(s.size()) < largura) s.insert(0, largura - s.size(), '0');
  return s;
}

TECFAliquota ParaRegistro(const AliquotaECF& a) {
  return {a.sequencia, a.indice, a.aliquota, std::string(1, a.tipo), a.total};
}
TECFFormaPagamento ParaRegistro(const FormaPagamentoECF& f) {
  return {f.indice, f.descricao, f.permiteVinculado, f.total};
}
TECFComprovanteNaoFiscal ParaRegistro(const ComprovanteNaoFiscalECF& c) {
  return {c.indice, c.descricao, c.formaPagamento, c.total, c.contador};
}
TECFRelatorioGerencial ParaRegistro(const RelatorioGerencialECF& r) { return {r.indice, r.descricao, r.contador}; }

template <class R, class T>
std::vector<R> ParaRegistros(const std::vector<T>& lista) {
  std::vector<R> v;
  for (const auto& x : lista) v.push_back(ParaRegistro(x));
  return v;
}

}  // namespace

// --- construction ------------------------------------------------------------------

TCupomACBR::TCupomACBR(std::unique_ptr<TEquipamento> equipamento)
    : equipamento_(equipamento ? std::move(equipamento) : std::make_unique<TEquipamento>()) {
  // Our component has no automatic retry, no message pumping during device
  // I/O and no keyboard or mouse blocking, so there is nothing to turn off.
  ecf_.AoFaltarPapel([] { throw EECFSemPapel("Impressora sem papel!"); });
  ecf_.AoPoucoPapel([this] {
    if (mensagemPoucoPapel_) Operador().Perguntar("Atenção", "Detectado pouco papel", true);
  });
}

TCupomACBR::~TCupomACBR() {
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
  return informacao_ ? *informacao_ : TInformacaoECF{};
}

// --- connection --------------------------------------------------------------------

void TCupomACBR::LerInformacaoECF() {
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
  info->MarcaImpressora = (modelo == 2 || modelo == 16) ? "Bematech" : NomeModeloECF(modelo);
  info->CNPJ = id.cnpj;
  info->IE = id.ie;
  info->NrSerie = id.numSerie;
  informacao_ = std::move(info);
}

std::string TCupomACBR::ConectaECF() {
  std::lock_guard lock(guarda_);
  TResultImpressora<std::string> r;
  if (ativo_) {
    r.FValor = informacao_ ? informacao_->NrSerie : "";
    return r.RetornaJson();
  }
  // Outside the guard, as set-up errors are the caller's to see.
  int numero = NumeroModeloECF(equipamento_->Modelo);
  if (numero < 0) throw EZandrino("Modelo de ECF desconhecido: \"" + equipamento_->Modelo + "\"");
  ecf_.DefinirModelo(numero);
  ecf_.DefinirPorta(equipamento_->Porta);
  ecf_.DefinirPastaBase(PastaPrograma());
  ecf_.DefinirTimeOut(equipamento_->TimeOut);
  ecf_.DefinirBaudRate(equipamento_->BaudRate);
  try {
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
    ecf_.DefinirArqLog(pastaLog + "/" + Formatar(std::chrono::system_clock::now(), "%d%m%Y") + ".txt");
    ecf_.CarregaRelatoriosGerenciais();
    ecf_.CarregaFormasPagamento();
    ecf_.CarregaComprovantesNaoFiscais();
    ecf_.DefinirIgnorarErroSemPapel(false);
    ecf_.CarregaAliquotas();
    for (const auto& a : ecf_.Aliquotas()) {
      std::string chave = ChaveAliquota(a.aliquota);
      equipamento_->AddAliquota(chave, Zeros(a.sequencia, 2) + "T" + chave);
    }
    equipamento_->AddAliquota("II", "I1");
    equipamento_->AddAliquota("NN", "N1");
    equipamento_->AddAliquota("FF", "F1");
  } catch (const std::exception& e) {
    ativo_ = false;
    // The component must not stay half-connected behind a "not connected" wrapper.
    try {
      ecf_.Desativar();
    } catch (...) {
    }
    r.FStatus = stiErro;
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
    return Zeros(ecf_.Contador("COO"), 6);
  } catch (const EECFSemPapel& e) {
    TLog::SalvarLog(e);
    throw EECFSemPapel("Impressora sem papel!");
  } catch (const std::exception& e) {
    TLog::SalvarLog(e);
    throw EZandrino(std::string("Erro Abrir Cupom: ") + e.what());
  }
}

std::string TCupomACBR::VendeItem(const std::string& codigo, const std::string& descricao,
                                  const std::string& aliquotaICMS, double qtd, double valorUnitario,
                                  double descontoPorc, const std::string& unidade,
                                  const std::string& tipoDescontoAcrescimo) {
  std::lock_guard lock(guarda_);
  TResultImpressora<bool> r;
  if (!ativo_) {
    r.FStatus = stiInativo;
    return r.RetornaJson();
  }
  std::string aliquota = aliquotaICMS;
  if (aliquota.size() == 4) aliquota.insert(2, ",");  // rate key 1800 -> 18,00
  ecf_.VendeItem(codigo, descricao, aliquota, qtd, valorUnitario, descontoPorc, unidade, tipoDescontoAcrescimo, "D",
                 -1);
  r.FValor = true;
  return r.RetornaJson();
}

bool TCupomACBR::SubtotalizaCupom(double descontoAcrescimo, const std::string& mensagemRodape) {
  std::lock_guard lock(guarda_);
  if (!ativo_) return false;
  try {
    ecf_.SubtotalizaCupom(descontoAcrescimo, mensagemRodape);
    return true;
  } catch (const std::exception& e) {
    TLog::SalvarLog(e);
    throw;
  }
}

std::string TCupomACBR::EfetuaPagamento(const std::string& codFormaPagto, double valor,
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

double TCupomACBR::SubTotal() {
  std::lock_guard lock(guarda_);
  return ativo_ ? ecf_.Subtotal() : 0;
}

double TCupomACBR::TotalPago() {
  std::lock_guard lock(guarda_);
  return ativo_ ? ecf_.TotalPago() : 0;
}

std::optional<FormaPagamentoECF> TCupomACBR::BuscaFormaPagamentoDescricao(const std::string& descricao) {
  std::lock_guard lock(guarda_);
  try {
    return ecf_.AchaFPGDescricao(descricao);
  } catch (const std::exception& e) {
    TLog::SalvarLog(e);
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
      }
    } catch (const std::exception& e) {
      TLog::SalvarLog(e);
    }
  }
  try {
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
  return Zeros(ecf_.Contador(nome), nome == "CRO" || nome == "CRZ" || nome == "CDC" ? 4 : 6);
}

// --- state and counters ------------------------------------------------------------

std::string TCupomACBR::Estado() {
  std::lock_guard lock(guarda_);
  TResultImpressora<std::string> r;
  if (!ativo_) {
    r.FStatus = stiInativo;
    return r.RetornaJson();
  }
  try {
    if (ecf_.Flags().poucoPapel) {
      r.FStatus = stiErro;
      r.FValor = "Sem Papel";
    } else {
      r.FValor = TextoEstadoECF(ecf_.Estado());
    }
  } catch (const std::exception& e) {
    TLog::SalvarLog(e);
    r.FStatus = stiErro;
    r.FValor.clear();
  }
  return r.RetornaJson();
}

std::string TCupomACBR::Contador(const std::string& nome) {
  static const std::pair<const char*, int> larguras[] = {{"COO", 6}, {"CCF", 6}, {"CRO", 4}, {"CRZ", 4},
                                                          {"GNF", 6}, {"GRG", 6}, {"CDC", 4}, {"COOInicial", 6}};
  int largura = 6;
  for (const auto& [n, l] : larguras)
    if (nome == n) largura = l;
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
  return Status<std::string>([&] { return ecf_.Identificacao().numLoja; });
}
std::string TCupomACBR::NumECF() {
  return Status<std::string>([&] { return ecf_.Identificacao().numECF; });
}
std::string TCupomACBR::NumSerie() {
  return Status<std::string>([&] { return ecf_.Identificacao().numSerie; });
}
std::string TCupomACBR::DataHora() {
  return Status<TDataHoraLocal>([&] { return TDataHoraLocal(ParaDataHora(ecf_.DataHora())); });
}
std::string TCupomACBR::VendaBruta() {
  return Status<double>([&] { return ecf_.DadosReducaoZ().vendaBruta; });
}
std::string TCupomACBR::GrandeTotal() {
  return Status<double>([&] { return ecf_.DadosReducaoZ().grandeTotal; });
}
std::string TCupomACBR::TotalCancelamentos() {
  return Status<double>([&] { return ecf_.DadosReducaoZ().cancelamentoICMS; });
}
std::string TCupomACBR::TotalDescontos() {
  return Status<double>([&] { return ecf_.DadosReducaoZ().descontoICMS; });
}
std::string TCupomACBR::TotalAcrescimos() {
  return Status<double>([&] { return ecf_.DadosReducaoZ().acrescimoICMS; });
}
std::string TCupomACBR::TotalSubstituicaoTributaria() {
  return Status<double>([&] { return ecf_.DadosReducaoZ().substituicaoTributariaICMS; });
}
std::string TCupomACBR::TotalNaoTributado() {
  return Status<double>([&] { return ecf_.DadosReducaoZ().naoTributadoICMS; });
}
std::string TCupomACBR::TotalIsencao() {
  return Status<double>([&] { return ecf_.DadosReducaoZ().isentoICMS; });
}
std::string TCupomACBR::PoucoPapel() {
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

// --- commands ----------------------------------------------------------------------

std::string TCupomACBR::AbreGaveta() {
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
std::string TCupomACBR::ImprimeCheque(const std::string& banco, double valor, const std::string& favorecido,
                                      const std::string& cidade, const TDataHora& data,
                                      const std::string& observacao) {
  return Comando([&] {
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
  std::lock_guard lock(guarda_);
  TResultImpressora<bool> r;
  if (!ativo_) {
    r.FStatus = stiInativo;
    return r.RetornaJson();
  }
  ecf_.LinhaRelatorioGerencial(linha);  // errors escape: the caller retries the line
  return r.RetornaJson();
}

std::string TCupomACBR::FechaRelatorio() {
  return Comando([&] {
    ecf_.FechaRelatorio();
  });
}

std::string TCupomACBR::RelatorioGerencial(const std::vector<std::string>& relatorio, int vias) {
  return Comando([&] {
    VerificaCupomAberto();
    ecf_.RelatorioGerencial(relatorio, vias, 0);
  });
}

std::string TCupomACBR::ProgramaRelatorioGerencial(const std::string& titulo) {
  return Status<TECFRelatorioGerencial>([&] {
    auto relatorio = ecf_.AchaRGDescricao(titulo);
    if (!relatorio) {
      ecf_.ProgramaRelatorioGerencial(titulo);
      relatorio = ecf_.AchaRGDescricao(titulo);
    }
    if (!relatorio) throw EECF("Relatório gerencial \"" + titulo + "\" não encontrado após a programação");
    return ParaRegistro(*relatorio);
  });
}

std::string TCupomACBR::AbreCupomVinculado(const std::string& coo, const std::string& codFormaPagto, double valor) {
  return StatusComPapel<bool>([&] {
    ecf_.AbreCupomVinculado(coo, codFormaPagto, valor);
    return true;
  });
}

std::string TCupomACBR::LinhaCupomVinculado(const std::string& linha) {
  return StatusComPapel<bool>([&] {
    ecf_.LinhaCupomVinculado(linha);
    return true;
  });
}

std::string TCupomACBR::CupomVinculado(const std::string& coo, const std::string& codFormaPagto, double valor,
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
    ecf_.SubtotalizaNaoFiscal(0);
  });
}
std::string TCupomACBR::EfetuaPagamentoNaoFiscal(const std::string& codFormaPagto, double valor,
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

void TCupomACBR::RegistraItemNaoFiscal(const std::string& codCNF, double valor, const std::string& obs) {
  std::lock_guard lock(guarda_);
  try {
    ecf_.RegistraItemNaoFiscal(codCNF, valor, obs);
  } catch (const std::exception& e) {
    TLog::SalvarLog(e);
    throw;
  }
}

std::string TCupomACBR::AchaCNFDescricao(const std::string& descricao) {
  std::lock_guard lock(guarda_);
  if (!ativo_) throw EZandrino("Impressora não está ativa, impossível continuar.");
  auto cnf = ecf_.AchaCNFDescricao(descricao);
  if (!cnf) throw EZandrino("Descrição não fiscal não encontrada");
  return cnf->indice;
}

std::string TCupomACBR::Sangria(double valor, const std::string& obs) {
  return Comando([&] {
    ecf_.Sangria(valor, obs, "SANGRIA", "DINHEIRO");
  });
}

std::string TCupomACBR::Suprimento(double valor, const std::string& obs) {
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
    ecf_.TestaPodeAbrirCupom();
    r.FValor = "OK";
  } catch (const std::exception& e) {
    TLog::SalvarLog(e);
    r.FStatus = stiErro;
    r.FValor = e.what();
  }
  return r.RetornaJson();
}

// --- tables ------------------------------------------------------------------------

std::string TCupomACBR::Aliquotas() {
  return Status<std::vector<TECFAliquota>>([&] { return ParaRegistros<TECFAliquota>(ecf_.Aliquotas()); });
}
std::string TCupomACBR::LerTotaisAliquota() {
  return Status<std::vector<TECFAliquota>>([&] {
    ecf_.LerTotaisAliquota();
    return ParaRegistros<TECFAliquota>(ecf_.Aliquotas());
  });
}
std::string TCupomACBR::ProgramaAliquota(double aliq, char tipo) {
  return Comando([&] {
    ecf_.ProgramaAliquota(aliq, tipo);
  });
}
std::string TCupomACBR::AchaIcmsAliquota(double aliq, char tipo) {
  return Status<std::optional<TECFAliquota>>([&]() -> std::optional<TECFAliquota> {
    auto a = ecf_.AchaIcmsAliquota(aliq, tipo);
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
  return Status<bool>([&] { return ecf_.Ativo(); });
}
std::string TCupomACBR::Colunas() {
  std::lock_guard lock(guarda_);
  if (!ativo_) {
    TResultImpressora<int32_t> r;
    r.FStatus = stiInativo;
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
  return Status<std::string>([&] { return ecf_.EnviaComando(cmd); });
}
std::string TCupomACBR::EnviaComando(const std::string& cmd, int lTimeOut) {
  return Status<std::string>([&] { return ecf_.EnviaComando(cmd, lTimeOut); });
}

}  // namespace zandrino
