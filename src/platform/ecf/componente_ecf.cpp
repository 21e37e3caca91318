#include "platform/ecf/componente_ecf.h"

#include <libserialport.h>

#include <chrono>
#include <cmath>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ctime>
#include <sstream>

#include "platform/base/arquivo_atomico.h"
#include "platform/base/data_local.h"
#include "platform/ecf/limites_ecf.h"
#include "platform/ecf/modelos_ecf.h"

namespace zandrino {
namespace {

std::string SemBrancosFinais(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  return s;
}

std::string MinusculasAscii(std::string s) {
  for (auto& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

bool ComecaSemCaixa(const std::string& texto, const std::string& prefixo) {
  std::string t = MinusculasAscii(SemBrancosFinais(texto)), p = MinusculasAscii(SemBrancosFinais(prefixo));
  return t.compare(0, p.size(), p) == 0;
}

std::string Carimbo() {
  auto agora = std::chrono::system_clock::now();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(agora.time_since_epoch()).count() % 1000;
  char milesimos[8];
  std::snprintf(milesimos, sizeof milesimos, ":%03lld", static_cast<long long>(ms));
  return FormatarDataHora(agora, "%d/%m/%Y %H:%M:%S") + milesimos;
}

// Numbers of the command log, as the shop reads them.
std::string Numero(Dinheiro v) { return FormatarDinheiro(v, Separador::Virgula); }
std::string Milesimos(int64_t v) { return FormatarEscalado(v, 3, Separador::Virgula); }
std::string Centesimos(int64_t v) { return FormatarEscalado(v, 2, Separador::Virgula); }

}  // namespace

ComponenteECF::ComponenteECF() = default;

std::vector<std::string> ComponenteECF::ListarPortasSeriais(int maximo) {
  // libserialport lists the ports the system really has (a ttyS without a
  // UART behind it is left out).
  std::vector<std::string> portas;
  sp_port** lista = nullptr;
  if (sp_list_ports(&lista) == SP_OK && lista) {
    for (int i = 0; lista[i]; ++i) portas.push_back(sp_get_port_name(lista[i]));
    sp_free_port_list(lista);
  }
  // ttyS2 before ttyS10: by prefix, then by number.
  std::sort(portas.begin(), portas.end(), [](const std::string& a, const std::string& b) {
    auto corte = [](const std::string& s) { return std::min(s.find_first_of("0123456789"), s.size()); };
    std::string pa = a.substr(0, corte(a)), pb = b.substr(0, corte(b));
    if (pa != pb) return pa < pb;
    return std::atoi(a.c_str() + corte(a)) < std::atoi(b.c_str() + corte(b));
  });
  if (static_cast<int>(portas.size()) > maximo) portas.resize(static_cast<size_t>(std::max(0, maximo)));
  return portas;
}
ComponenteECF::~ComponenteECF() {
  try {
    Desativar();
  } catch (...) {
  }
}

void ComponenteECF::DefinirModelo(int numero) {
  std::lock_guard lock(guarda_);
  if (driver_) throw EECF("Não é possível mudar o modelo com o ECF ativo");
  if (NomeModeloECF(numero).empty()) throw EECF("Modelo de ECF desconhecido: " + std::to_string(numero));
  modelo_ = numero;
}
int ComponenteECF::Modelo() const {
  std::lock_guard lock(guarda_);
  return modelo_;
}
std::string ComponenteECF::NomeEnumModelo() const { return "ecf" + NomeModeloECF(Modelo()); }
void ComponenteECF::DefinirPorta(const std::string& porta) {
  std::lock_guard lock(guarda_);
  porta_ = porta;
}
std::string ComponenteECF::Porta() const {
  std::lock_guard lock(guarda_);
  return porta_;
}
void ComponenteECF::DefinirPastaBase(const std::string& pasta) {
  std::lock_guard lock(guarda_);
  pastaBase_ = pasta;
}
void ComponenteECF::DefinirTimeOut(int segundos) {
  std::lock_guard lock(guarda_);
  timeOut_ = segundos;
}
int ComponenteECF::TimeOut() const {
  std::lock_guard lock(guarda_);
  return timeOut_;
}
void ComponenteECF::DefinirBaudRate(int baud) {
  std::lock_guard lock(guarda_);
  baudRate_ = baud;
}
int ComponenteECF::BaudRate() const {
  std::lock_guard lock(guarda_);
  return baudRate_;
}
void ComponenteECF::DefinirArqLog(const std::string& arquivo) {
  std::lock_guard lock(guarda_);
  arqLog_ = arquivo;
}
std::string ComponenteECF::ArqLog() const {
  std::lock_guard lock(guarda_);
  return arqLog_;
}
void ComponenteECF::DefinirIgnorarErroSemPapel(bool ignorar) {
  std::lock_guard lock(guarda_);
  ignorarErroSemPapel_ = ignorar;
}
void ComponenteECF::AoFaltarPapel(std::function<void()> evento) {
  std::lock_guard lock(guarda_);
  aoFaltarPapel_ = std::move(evento);
}
void ComponenteECF::AoPoucoPapel(std::function<void()> evento) {
  std::lock_guard lock(guarda_);
  aoPoucoPapel_ = std::move(evento);
}

void ComponenteECF::Registrar(const std::string& linha) {
  if (arqLog_.empty()) return;
  try {
    AnexarLinha(arqLog_, Carimbo() + " " + linha);
  } catch (...) {
    // The command log is a diagnostic aid: a full disk must not stop a sale.
  }
}

void ComponenteECF::Ativar() {
  std::lock_guard lock(guarda_);
  if (driver_) return;
  auto driver = CriarDriverECF(modelo_);
  ParametrosConexaoECF p;
  p.porta = porta_;
  p.pastaBase = pastaBase_;
  p.timeOut = timeOut_;
  p.baudRate = baudRate_;
  Registrar("Ativar " + NomeEnumModelo() + " porta " + porta_);
  try {
    driver->Ativar(p);
  } catch (const std::exception& e) {
    Registrar("   <- ERRO: " + std::string(e.what()));
    throw;
  }
  espera_ = driver->EsperaAposReducaoZ();
  driver_ = std::move(driver);
  aliquotasLidas_ = formasLidas_ = cnfsLidos_ = relatoriosLidos_ = false;
}

void ComponenteECF::Desativar() {
  std::lock_guard lock(guarda_);
  if (!driver_) return;
  auto driver = std::move(driver_);
  Registrar("Desativar");
  driver->Desativar();
}

bool ComponenteECF::Ativo() const {
  std::lock_guard lock(guarda_);
  return static_cast<bool>(driver_);
}

std::chrono::milliseconds ComponenteECF::EsperaAposReducaoZ() const {
  std::lock_guard lock(guarda_);
  return espera_;
}

IDriverECF& ComponenteECF::Driver() {
  if (!driver_) throw EECF("ECF não está ativo");
  return *driver_;
}

bool ComponenteECF::PoucoPapel() {
  if (auto pouco = driver_->PoucoPapelNaUltimaResposta()) return *pouco;
  return driver_->Flags().poucoPapel;
}

template <class F>
auto ComponenteECF::Executar(const std::string& comando, Impressao impressao, F&& acao) -> decltype(acao()) {
  std::lock_guard lock(guarda_);
  Driver();
  comandoEnviado_ = comando;
  Registrar("TX -> " + comando);
  try {
    if constexpr (std::is_void_v<decltype(acao())>) {
      acao();
      respostaComando_ = "OK";
      Registrar("   <- OK");
      if (impressao == Impressao::Sim && aoPoucoPapel_ && PoucoPapel()) aoPoucoPapel_();
    } else {
      auto resultado = acao();
      respostaComando_ = "OK";
      Registrar("   <- OK");
      if (impressao == Impressao::Sim && aoPoucoPapel_ && PoucoPapel()) aoPoucoPapel_();
      return resultado;
    }
  } catch (const EECFSemPapel& e) {
    respostaComando_ = e.what();
    Registrar("   <- ERRO: " + respostaComando_);
    if (!ignorarErroSemPapel_ && aoFaltarPapel_) aoFaltarPapel_();
    throw;
  } catch (const std::exception& e) {
    respostaComando_ = e.what();
    Registrar("   <- ERRO: " + respostaComando_);
    throw;
  }
}

// --- identification, state and counters ---

IdentificacaoECF ComponenteECF::Identificacao() {
  return Executar("Identificacao", Impressao::Nao, [&] { return Driver().Identificacao(); });
}
EstadoECF ComponenteECF::Estado() {
  return Executar("Estado", Impressao::Nao, [&] { return Driver().Estado(); });
}
FlagsECF ComponenteECF::Flags() {
  return Executar("Flags", Impressao::Nao, [&] { return Driver().Flags(); });
}
DataHoraECF ComponenteECF::DataHora() {
  return Executar("DataHora", Impressao::Nao, [&] { return Driver().DataHora(); });
}
DataHoraECF ComponenteECF::DataMovimento() {
  return Executar("DataMovimento", Impressao::Nao, [&] { return Driver().DataMovimento(); });
}
std::optional<int> ComponenteECF::CooUltimoCupomFechado() {
  return Executar("Último cupom", Impressao::Nao, [&] { return Driver().CooUltimoCupomFechado(); });
}

int ComponenteECF::Contador(const std::string& nome) {
  return Executar("Contador " + nome, Impressao::Nao, [&] { return Driver().Contador(nome); });
}
DadosReducaoZECF ComponenteECF::DadosReducaoZ() {
  return Executar("DadosReducaoZ", Impressao::Nao, [&] { return Driver().DadosReducaoZ(); });
}
DadosReducaoZECF ComponenteECF::DadosUltimaReducaoZ() {
  return Executar("DadosUltimaReducaoZ", Impressao::Nao, [&] { return Driver().DadosUltimaReducaoZ(); });
}
int ComponenteECF::Colunas() {
  return Executar("Colunas", Impressao::Nao, [&] { return Driver().Identificacao().colunas; });
}

// --- fiscal coupon ---

void ComponenteECF::AbreCupom(const std::string& cpfCnpj, const std::string& nome, const std::string& endereco) {
  // Texts go to the device (and to the command log) within its field widths
  // and without control characters, whatever the model.
  const std::string documento = limites_ecf::TextoDeCampo(cpfCnpj, limites_ecf::kDocumentoConsumidor);
  const std::string nomeCampo = limites_ecf::TextoDeCampo(nome, limites_ecf::kNomeConsumidor);
  const std::string enderecoCampo = limites_ecf::TextoDeCampo(endereco, limites_ecf::kEnderecoConsumidor);
  Executar("AbreCupom(" + documento + "," + nomeCampo + "," + enderecoCampo + ")", Impressao::Sim,
           [&] { Driver().AbreCupom(documento, nomeCampo, enderecoCampo); });
}
void ComponenteECF::VendeItem(const std::string& codigo, const std::string& descricao, const std::string& aliquota,
                              int64_t quantidadeMilesimos, int64_t valorUnitarioMilesimos,
                              int64_t descontoAcrescimoCentesimos, const std::string& unidade,
                              const std::string& tipoDescontoAcrescimo, const std::string& descontoAcrescimo,
                              int codDepartamento) {
  (void)codDepartamento;  // department -1: the printers' default
  const std::string codigoCampo = limites_ecf::TextoDeCampo(codigo, limites_ecf::kCodigoItem);
  const std::string descricaoCampo = limites_ecf::TextoDeCampo(descricao, limites_ecf::kDescricaoItem);
  const std::string unidadeCampo = limites_ecf::TextoDeCampo(unidade, limites_ecf::kUnidadeItem);
  const std::string aliquotaCampo = limites_ecf::TextoDeCampo(aliquota, 8);
  Executar("VendeItem(" + codigoCampo + "," + descricaoCampo + "," + aliquotaCampo + "," + Milesimos(quantidadeMilesimos) +
               "," + Milesimos(valorUnitarioMilesimos) + "," + Centesimos(descontoAcrescimoCentesimos) + "," +
               unidadeCampo + "," +
               limites_ecf::TextoDeCampo(tipoDescontoAcrescimo, 1) + "," +
               limites_ecf::TextoDeCampo(descontoAcrescimo, 1) + ")",
           Impressao::Sim, [&] {
             Driver().VendeItem(codigoCampo, descricaoCampo, aliquotaCampo, quantidadeMilesimos,
                                valorUnitarioMilesimos, descontoAcrescimoCentesimos, unidadeCampo,
                                tipoDescontoAcrescimo, descontoAcrescimo);
           });
}
void ComponenteECF::CancelaItemVendido(int numItem) {
  Executar("CancelaItemVendido(" + std::to_string(numItem) + ")", Impressao::Sim,
           [&] { Driver().CancelaItemVendido(numItem); });
}
void ComponenteECF::SubtotalizaCupom(Dinheiro descontoAcrescimo, const std::string& mensagemRodape) {
  Executar("SubtotalizaCupom(" + Numero(descontoAcrescimo) + ")", Impressao::Sim,
           [&] { Driver().SubtotalizaCupom(descontoAcrescimo, mensagemRodape); });
}
void ComponenteECF::EfetuaPagamento(const std::string& codFormaPagto, Dinheiro valor, const std::string& observacao,
                                    bool imprimeVinculado) {
  Executar("EfetuaPagamento(" + codFormaPagto + "," + Numero(valor) + ")", Impressao::Sim,
           [&] { Driver().EfetuaPagamento(codFormaPagto, valor, observacao, imprimeVinculado); });
}
void ComponenteECF::FechaCupom(const std::string& observacao) {
  Executar("FechaCupom", Impressao::Sim, [&] { Driver().FechaCupom(observacao); });
}
void ComponenteECF::CancelaCupom() {
  Executar("CancelaCupom", Impressao::Sim, [&] { Driver().CancelaCupom(); });
}
Dinheiro ComponenteECF::Subtotal() {
  return Executar("Subtotal", Impressao::Nao, [&] { return Driver().Subtotal(); });
}
Dinheiro ComponenteECF::TotalPago() {
  return Executar("TotalPago", Impressao::Nao, [&] { return Driver().TotalPago(); });
}
void ComponenteECF::IdentificaConsumidor(const std::string& cpfCnpj, const std::string& nome,
                                         const std::string& endereco) {
  Executar("IdentificaConsumidor(" + cpfCnpj + ")", Impressao::Sim,
           [&] { Driver().IdentificaConsumidor(cpfCnpj, nome, endereco); });
}
void ComponenteECF::TestaPodeAbrirCupom() {
  Executar("TestaPodeAbrirCupom", Impressao::Nao, [&] { Driver().TestaPodeAbrirCupom(); });
}

// --- non-fiscal receipts ---

void ComponenteECF::AbreNaoFiscal(const std::string& cpfCnpj) {
  Executar("AbreNaoFiscal(" + cpfCnpj + ")", Impressao::Sim, [&] { Driver().AbreNaoFiscal(cpfCnpj); });
}
void ComponenteECF::RegistraItemNaoFiscal(const std::string& codCNF, Dinheiro valor, const std::string& observacao) {
  Executar("RegistraItemNaoFiscal(" + codCNF + "," + Numero(valor) + ")", Impressao::Sim,
           [&] { Driver().RegistraItemNaoFiscal(codCNF, valor, observacao); });
}
void ComponenteECF::SubtotalizaNaoFiscal(Dinheiro descontoAcrescimo) {
  Executar("SubtotalizaNaoFiscal(" + Numero(descontoAcrescimo) + ")", Impressao::Sim,
           [&] { Driver().SubtotalizaNaoFiscal(descontoAcrescimo); });
}
void ComponenteECF::EfetuaPagamentoNaoFiscal(const std::string& codFormaPagto, Dinheiro valor,
                                             const std::string& observacao, bool imprimeVinculado) {
  Executar("EfetuaPagamentoNaoFiscal(" + codFormaPagto + "," + Numero(valor) + ")", Impressao::Sim,
           [&] { Driver().EfetuaPagamentoNaoFiscal(codFormaPagto, valor, observacao, imprimeVinculado); });
}
void ComponenteECF::FechaNaoFiscal(const std::string& observacao) {
  Executar("FechaNaoFiscal", Impressao::Sim, [&] { Driver().FechaNaoFiscal(observacao); });
}
void ComponenteECF::CancelaNaoFiscal() {
  Executar("CancelaNaoFiscal", Impressao::Sim, [&] { Driver().CancelaNaoFiscal(); });
}

namespace {

void MovimentoDeCaixa(ComponenteECF& ecf, Dinheiro valor, const std::string& observacao,
                      const std::string& descricaoCNF, const std::string& descricaoFPG) {
  auto cnf = ecf.AchaCNFDescricao(descricaoCNF);
  if (!cnf) throw EECF("Comprovante não fiscal \"" + descricaoCNF + "\" não programado no ECF");
  auto fpg = ecf.AchaFPGDescricao(descricaoFPG);
  if (!fpg) throw EECF("Forma de pagamento \"" + descricaoFPG + "\" não programada no ECF");
  ecf.AbreNaoFiscal("");
  try {
    ecf.RegistraItemNaoFiscal(cnf->indice, valor, "");
    ecf.EfetuaPagamentoNaoFiscal(fpg->indice, valor, "", false);
    ecf.FechaNaoFiscal(observacao);
  } catch (...) {
    // Leave the printer free: a half-made cash movement is cancelled.
    try {
      ecf.CancelaNaoFiscal();
    } catch (...) {
    }
    throw;
  }
}

}  // namespace

void ComponenteECF::Sangria(Dinheiro valor, const std::string& observacao, const std::string& descricaoCNF,
                            const std::string& descricaoFPG) {
  std::lock_guard lock(guarda_);
  MovimentoDeCaixa(*this, valor, observacao, descricaoCNF, descricaoFPG);
  cnfsLidos_ = formasLidas_ = false;  // totals changed
}
void ComponenteECF::Suprimento(Dinheiro valor, const std::string& observacao, const std::string& descricaoCNF,
                               const std::string& descricaoFPG) {
  std::lock_guard lock(guarda_);
  MovimentoDeCaixa(*this, valor, observacao, descricaoCNF, descricaoFPG);
  cnfsLidos_ = formasLidas_ = false;
}

// --- gerencial reports and linked receipts ---

void ComponenteECF::AbreRelatorioGerencial(int indice) {
  Executar("AbreRelatorioGerencial(" + std::to_string(indice) + ")", Impressao::Sim,
           [&] { Driver().AbreRelatorioGerencial(indice); });
}
void ComponenteECF::LinhaRelatorioGerencial(const std::string& linha) {
  Executar("LinhaRelatorioGerencial", Impressao::Sim, [&] { Driver().LinhaRelatorioGerencial(linha); });
}
void ComponenteECF::FechaRelatorio() {
  Executar("FechaRelatorio", Impressao::Sim, [&] { Driver().FechaRelatorio(); });
}
void ComponenteECF::RelatorioGerencial(const std::vector<std::string>& linhas, int vias, int indice) {
  std::lock_guard lock(guarda_);
  for (int via = 0; via < std::max(1, vias); ++via) {
    AbreRelatorioGerencial(indice);
    for (const auto& linha : linhas) LinhaRelatorioGerencial(linha);
    FechaRelatorio();
  }
}
void ComponenteECF::AbreCupomVinculado(const std::string& coo, const std::string& codFormaPagto, Dinheiro valor) {
  Executar("AbreCupomVinculado(" + coo + "," + codFormaPagto + "," + Numero(valor) + ")", Impressao::Sim,
           [&] { Driver().AbreCupomVinculado(coo, codFormaPagto, valor); });
}
void ComponenteECF::LinhaCupomVinculado(const std::string& linha) {
  Executar("LinhaCupomVinculado", Impressao::Sim, [&] { Driver().LinhaCupomVinculado(linha); });
}
void ComponenteECF::CupomVinculado(const std::string& coo, const std::string& codFormaPagto, Dinheiro valor,
                                   const std::vector<std::string>& linhas, int vias) {
  std::lock_guard lock(guarda_);
  AbreCupomVinculado(coo, codFormaPagto, valor);
  for (const auto& linha : linhas) LinhaCupomVinculado(linha);
  FechaRelatorio();
  // A linked receipt exists once; the other copies are gerencial reports.
  if (vias > 1) RelatorioGerencial(linhas, vias - 1, 0);
}

// --- tables ---

const std::vector<AliquotaECF>& ComponenteECF::Aliquotas() {
  std::lock_guard lock(guarda_);
  if (!aliquotasLidas_) CarregaAliquotas();
  return aliquotas_;
}
void ComponenteECF::CarregaAliquotas() {
  std::lock_guard lock(guarda_);
  aliquotas_ = Executar("CarregaAliquotas", Impressao::Nao, [&] { return Driver().LerAliquotas(); });
  aliquotasLidas_ = true;
}
void ComponenteECF::LerTotaisAliquota() { CarregaAliquotas(); }
void ComponenteECF::ProgramaAliquota(int64_t aliquotaCentesimos, char tipo) {
  std::lock_guard lock(guarda_);
  Executar("ProgramaAliquota(" + Centesimos(aliquotaCentesimos) + "," + std::string(1, tipo) + ")", Impressao::Nao,
           [&] { Driver().ProgramaAliquota(aliquotaCentesimos, tipo); });
  aliquotasLidas_ = false;
}
std::optional<AliquotaECF> ComponenteECF::AchaIcmsAliquota(int64_t aliquotaCentesimos, char tipo) {
  std::lock_guard lock(guarda_);
  char t = static_cast<char>(std::toupper(static_cast<unsigned char>(tipo)));
  for (const auto& a : Aliquotas())
    if (a.aliquotaCentesimos == aliquotaCentesimos && (t == ' ' || t == '\0' || a.tipo == t))
      return a;
  return std::nullopt;
}
const std::vector<FormaPagamentoECF>& ComponenteECF::FormasPagamento() {
  std::lock_guard lock(guarda_);
  if (!formasLidas_) CarregaFormasPagamento();
  return formas_;
}
void ComponenteECF::CarregaFormasPagamento() {
  std::lock_guard lock(guarda_);
  formas_ = Executar("CarregaFormasPagamento", Impressao::Nao, [&] { return Driver().LerFormasPagamento(); });
  formasLidas_ = true;
}
void ComponenteECF::LerTotaisFormaPagamento() { CarregaFormasPagamento(); }
void ComponenteECF::ProgramaFormaPagamento(const std::string& descricao, bool permiteVinculado) {
  std::lock_guard lock(guarda_);
  Executar("ProgramaFormaPagamento(" + descricao + ")", Impressao::Nao,
           [&] { Driver().ProgramaFormaPagamento(descricao, permiteVinculado); });
  formasLidas_ = false;
}
std::optional<FormaPagamentoECF> ComponenteECF::AchaFPGDescricao(const std::string& descricao) {
  std::lock_guard lock(guarda_);
  for (const auto& f : FormasPagamento())
    if (ComecaSemCaixa(f.descricao, descricao)) return f;
  return std::nullopt;
}
const std::vector<ComprovanteNaoFiscalECF>& ComponenteECF::ComprovantesNaoFiscais() {
  std::lock_guard lock(guarda_);
  if (!cnfsLidos_) CarregaComprovantesNaoFiscais();
  return cnfs_;
}
void ComponenteECF::CarregaComprovantesNaoFiscais() {
  std::lock_guard lock(guarda_);
  cnfs_ = Executar("CarregaComprovantesNaoFiscais", Impressao::Nao,
                   [&] { return Driver().LerComprovantesNaoFiscais(); });
  cnfsLidos_ = true;
}
void ComponenteECF::LerTotaisComprovante() { CarregaComprovantesNaoFiscais(); }
void ComponenteECF::ProgramaComprovanteNaoFiscal(const std::string& descricao, const std::string& tipo) {
  std::lock_guard lock(guarda_);
  Executar("ProgramaComprovanteNaoFiscal(" + descricao + "," + tipo + ")", Impressao::Nao,
           [&] { Driver().ProgramaComprovanteNaoFiscal(descricao, tipo); });
  cnfsLidos_ = false;
}
std::optional<ComprovanteNaoFiscalECF> ComponenteECF::AchaCNFDescricao(const std::string& descricao) {
  std::lock_guard lock(guarda_);
  for (const auto& c : ComprovantesNaoFiscais())
    if (ComecaSemCaixa(c.descricao, descricao)) return c;
  return std::nullopt;
}
const std::vector<RelatorioGerencialECF>& ComponenteECF::RelatoriosGerenciais() {
  std::lock_guard lock(guarda_);
  if (!relatoriosLidos_) CarregaRelatoriosGerenciais();
  return relatorios_;
}
void ComponenteECF::CarregaRelatoriosGerenciais() {
  std::lock_guard lock(guarda_);
  relatorios_ = Executar("CarregaRelatoriosGerenciais", Impressao::Nao,
                         [&] { return Driver().LerRelatoriosGerenciais(); });
  relatoriosLidos_ = true;
}
void ComponenteECF::ProgramaRelatorioGerencial(const std::string& descricao) {
  std::lock_guard lock(guarda_);
  Executar("ProgramaRelatorioGerencial(" + descricao + ")", Impressao::Nao,
           [&] { Driver().ProgramaRelatorioGerencial(descricao); });
  relatoriosLidos_ = false;
}
std::optional<RelatorioGerencialECF> ComponenteECF::AchaRGDescricao(const std::string& descricao) {
  std::lock_guard lock(guarda_);
  std::string alvo = MinusculasAscii(SemBrancosFinais(descricao));
  for (const auto& r : RelatoriosGerenciais())
    if (MinusculasAscii(SemBrancosFinais(r.descricao)) == alvo) return r;
  return std::nullopt;
}

// --- readings, Z and fiscal files ---

void ComponenteECF::LeituraX() { Executar("LeituraX", Impressao::Sim, [&] { Driver().LeituraX(); }); }
void ComponenteECF::ReducaoZ(DataHoraECF dataHora) {
  std::lock_guard lock(guarda_);
  Executar("ReducaoZ", Impressao::Sim, [&] { Driver().ReducaoZ(dataHora); });
  aliquotasLidas_ = formasLidas_ = cnfsLidos_ = false;  // totals were zeroed
}
void ComponenteECF::LeituraMemoriaFiscal(int reducaoInicial, int reducaoFinal, bool simplificada) {
  Executar("LeituraMemoriaFiscal(" + std::to_string(reducaoInicial) + "," + std::to_string(reducaoFinal) + ")",
           Impressao::Sim, [&] { Driver().LeituraMemoriaFiscal(reducaoInicial, reducaoFinal, simplificada); });
}
void ComponenteECF::LeituraMemoriaFiscal(DataHoraECF dataInicial, DataHoraECF dataFinal, bool simplificada) {
  Executar("LeituraMemoriaFiscal(datas)", Impressao::Sim,
           [&] { Driver().LeituraMemoriaFiscal(dataInicial, dataFinal, simplificada); });
}
std::vector<std::string> ComponenteECF::LeituraMemoriaFiscalSerial(int reducaoInicial, int reducaoFinal,
                                                                   bool simplificada) {
  return Executar("LeituraMemoriaFiscalSerial(" + std::to_string(reducaoInicial) + "," +
                      std::to_string(reducaoFinal) + ")",
                  Impressao::Nao,
                  [&] { return Driver().LeituraMemoriaFiscalSerial(reducaoInicial, reducaoFinal, simplificada); });
}
std::vector<std::string> ComponenteECF::LeituraMemoriaFiscalSerial(DataHoraECF dataInicial, DataHoraECF dataFinal,
                                                                   bool simplificada) {
  return Executar("LeituraMemoriaFiscalSerial(datas)", Impressao::Nao,
                  [&] { return Driver().LeituraMemoriaFiscalSerial(dataInicial, dataFinal, simplificada); });
}
void ComponenteECF::ArquivoMFD(const PeriodoMFD& periodo, const std::string& arquivo) {
  Executar("ArquivoMFD(" + arquivo + ")", Impressao::Nao, [&] { Driver().ArquivoMFD(periodo, arquivo); });
}
void ComponenteECF::EspelhoMFD(const PeriodoMFD& periodo, const std::string& arquivo) {
  Executar("EspelhoMFD(" + arquivo + ")", Impressao::Nao, [&] { Driver().EspelhoMFD(periodo, arquivo); });
}
void ComponenteECF::ArquivoMFBinario(const std::string& arquivo) {
  Executar("ArquivoMFBinario(" + arquivo + ")", Impressao::Nao, [&] { Driver().ArquivoMFBinario(arquivo); });
}
void ComponenteECF::ArquivoMFDBinario(const std::string& arquivo) {
  Executar("ArquivoMFDBinario(" + arquivo + ")", Impressao::Nao, [&] { Driver().ArquivoMFDBinario(arquivo); });
}

// --- mechanics and raw commands ---

void ComponenteECF::PulaLinhas(int linhas) {
  Executar("PulaLinhas(" + std::to_string(linhas) + ")", Impressao::Sim, [&] { Driver().PulaLinhas(linhas); });
}
void ComponenteECF::CortaPapel(bool parcial) {
  Executar("CortaPapel", Impressao::Sim, [&] { Driver().CortaPapel(parcial); });
}
void ComponenteECF::AbreGaveta() { Executar("AbreGaveta", Impressao::Nao, [&] { Driver().AbreGaveta(); }); }
void ComponenteECF::MudaHorarioVerao() {
  Executar("MudaHorarioVerao", Impressao::Nao, [&] { Driver().MudaHorarioVerao(); });
}
void ComponenteECF::MudaArredondamento(bool arredondar) {
  Executar("MudaArredondamento", Impressao::Nao, [&] { Driver().MudaArredondamento(arredondar); });
}
void ComponenteECF::CorrigeEstadoErro(bool reducaoZ) {
  Executar("CorrigeEstadoErro", Impressao::Sim, [&] { Driver().CorrigeEstadoErro(reducaoZ); });
}
void ComponenteECF::ImprimeCheque(const std::string& banco, Dinheiro valor, const std::string& favorecido,
                                  const std::string& cidade, DataHoraECF data, const std::string& observacao) {
  Executar("ImprimeCheque(" + banco + "," + Numero(valor) + ")", Impressao::Sim,
           [&] { Driver().ImprimeCheque(banco, valor, favorecido, cidade, data, observacao); });
}
void ComponenteECF::CancelaImpressaoCheque() {
  Executar("CancelaImpressaoCheque", Impressao::Nao, [&] { Driver().CancelaImpressaoCheque(); });
}
std::string ComponenteECF::EnviaComando(const std::string& comando, int timeOutSegundos) {
  return Executar(comando, Impressao::Nao, [&] {
    return Driver().EnviaComando(comando, timeOutSegundos > 0 ? timeOutSegundos : TimeOut());
  });
}
std::string ComponenteECF::ComandoEnviado() const {
  std::lock_guard lock(guarda_);
  return comandoEnviado_;
}
std::string ComponenteECF::RespostaComando() const {
  std::lock_guard lock(guarda_);
  return respostaComando_;
}

}  // namespace zandrino
