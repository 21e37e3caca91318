#include "fiscal_printer/controller_cupom.h"

#include "host/ultimo_contato/ultimo_contato.h"
#include "platform/base/texto.h"

#include <ctime>
#include <nlohmann/json.hpp>

#include "host/core/programa.h"
#include "host/integration/documentos.h"
#include "host/integration/diario_json.h"
#include "host/integration/funcao_class.h"
#include "host/integration/pendentes.h"
#include "host/log/log.h"
#include "host/operator/operador.h"
#include "host/settings/settings.h"
#include "platform/base/arquivo_atomico.h"
#include "platform/base/data_local.h"
#include "platform/base/erro.h"

namespace zandrino {
namespace {

constexpr const char* kFormaNaoCadastrada = "Forma de Pagamento não cadastrada na ECF. Contate o Suporte Quelmar!";
// Asked when the first card of a coupon is declined: the TEF manager asks it
// itself only once another card of the coupon was approved.
constexpr const char* kContinuarOutraForma =
    "Gostaria de continuar a transação com outra(s) forma(s) de pagamento ?";

std::mutex guardaProcesso;
std::shared_ptr<TControllerCupom>& ControladorProcesso() {
  static std::shared_ptr<TControllerCupom> controlador;
  return controlador;
}

std::string Maiusculo(std::string texto) {
  for (char& c : texto) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return texto;
}

// The device's status answer as a value; raises the way the coupon cycle does.
std::string IndiceForma(TCupomACBR& ecf, const std::string& descricao) {
  std::optional<FormaPagamentoECF> forma;
  try {
    forma = ecf.BuscaFormaPagamentoDescricao(descricao);
  } catch (const std::exception& erro) {
    TLog::SalvarLog(erro);
  }
  if (!forma || forma->indice.empty()) throw EZandrino(kFormaNaoCadastrada);
  return forma->indice;
}

}  // namespace

TControllerCupom::TControllerCupom(std::unique_ptr<TEquipamento> pEquipamento, FonteTEF tef)
    : CupomAcbr_(std::make_unique<TCupomACBR>(std::move(pEquipamento))),
      impressoraTEF_(*CupomAcbr_),
      tef_(tef ? std::move(tef) : FonteTEF(PagamentosTEFDoProcesso)) {}

TControllerCupom::~TControllerCupom() = default;

std::unique_ptr<TEquipamento> TControllerCupom::EquipamentoDasConfiguracoes() {
  const std::string ini = CaminhoIni();
  auto e = std::make_unique<TEquipamento>();
  e->Modelo = LerIni("ECF", "Modelo", ini, "");
  e->Porta = LerIni("ECF", "PortaCom", ini, "");
  e->TimeOut = InteiroOu(LerIni("ECF", "TimeOut", ini, "7"), 7);
  e->BaudRate = InteiroOu(LerIni("ECF", "BaudRate", ini, "9600"), 9600);
  e->NumLinha = InteiroOu(LerIni("ECF", "NumLinhas", ini, "3"), 3);
  e->ICMSPadrao = NormalizaAliquota(LerIni("ECF", "PercICMS", ini, ""));
  if (LerIni("ECF", "LogECF", ini, "") == "S") {
    const std::string pasta = PastaPrograma() + "LogLoja/";
    try {
      CriarPasta(pasta);
    } catch (const std::exception& erro) {
      TLog::SalvarLog(erro);
    }
    e->CaminhoLog = pasta + AgoraFormatado("%d%m%Y") + ".txt";
  }
  return e;
}

void TControllerCupom::AnotarContatoECF(const char* falha, const std::string& detalhe) const {
  // The model and port come from the settings; the record keeps the coupon
  // state of the last sale step until a later one tells another.
  if (falha)
    AnotarContato("ECF", std::string("última operação falhou: ") + falha, detalhe, Alerta::Sim);
  else
    AnotarContato("ECF", "respondeu", detalhe);
}

std::shared_ptr<TControllerCupom> TControllerCupom::Processo() {
  std::lock_guard lock(guardaProcesso);
  return ControladorProcesso();
}

void TControllerCupom::DefinirProcesso(std::shared_ptr<TControllerCupom> controlador) {
  std::lock_guard lock(guardaProcesso);
  ControladorProcesso() = std::move(controlador);
}

std::string TControllerCupom::ChaveVenda(const std::string& pEmpresa, int32_t codVenda) {
  return "cupom/" + pEmpresa + "/" + std::to_string(codVenda);
}

std::shared_ptr<IPagamentosTEF> TControllerCupom::TEF() {
  auto tef = tef_();
  if (!tef) throw EZandrino(kGerenciadorTEFInativo);
  return tef;
}

void TControllerCupom::Anotar(const nlohmann::ordered_json& mudanca) {
  if (FArquivoPendente.empty()) return;
  try {
    AnexarDiario(FArquivoPendente, mudanca);
  } catch (const std::exception& erro) {
    TLog::SalvarLog(erro);
  }
}

std::string TControllerCupom::ImprimeCupomFiscal(const TCupom& Cupom, const std::string& pEmpresa,
                                                 const std::string& usuario) {
  std::lock_guard lock(venda_);
  try {
    SalvarJsonVenda(ParaTextoJson(Cupom), std::to_string(Cupom.FCodVenda));
  } catch (const std::exception&) {
    // The copy is a convenience; the sale goes on without it.
  }
  CupomAcbr_->VerificaCupomAberto();
  FRetornoCupom = std::make_unique<TCupomRetorno>();
  FArquivoPendente.clear();
  auto& r = *FRetornoCupom;
  r.FCodVenda = Cupom.FCodVenda;
  r.FEmpresa = pEmpresa;
  try {
    r.FNrSerie = CupomAcbr_->InformacaoECF().NrSerie;
    r.FTotalCupom = Dinheiro{};
    r.FErroCupom = false;
    // The journal exists before the coupon opens: a run killed while it opens
    // still leaves the sale to be cancelled, not forgotten.
    const std::string pendente = CaminhoPendente(Cupom.FCodVenda);
    IniciarDiario(pendente, nlohmann::ordered_json::parse(ParaTextoJson(r)));
    FArquivoPendente = pendente;
    Anotar({{"marca", "usuario:" + usuario}});
    if (ValidaCPFCNPJ(Cupom.FCNPJ))
      r.FNrCupom = CupomAcbr_->AbreCupom(Cupom.FCNPJ, Cupom.FNome, Cupom.FEndereco);
    else
      r.FNrCupom = CupomAcbr_->AbreCupom("", "", "");
    r.FNrCCF = CupomAcbr_->LerContador("CCF");
    r.FDtHora = CupomAcbr_->LerDataHora();
    auto cabecalho = nlohmann::ordered_json::parse(ParaTextoJson(r));
    for (const char* campo : {"nrCupom", "nrCCF", "dtHora"}) Anotar({{"=", campo}, {"valor", cabecalho[campo]}});
    for (const auto& item : Cupom.FItens) {
      std::string aliquota =
          item.FICMS.empty() ? CupomAcbr_->Equipamento().ICMSPadrao : NormalizaAliquota(item.FICMS);
      // A sale on a printer that is not connected must stop here, not print nothing.
      ExigirStatusOk(CupomAcbr_->VendeItem(item.FCodigo, item.FDescricao, aliquota, item.FQuantidade,
                                           item.FValor, item.FDesconto.Centavos(), item.FUnidade, "$"),
                     "Vender item");
      TItensRetorno retorno;
      retorno.FCodITVenda = item.FCodITVenda;
      // The rate key is the rate in hundredths ("1800" is 18 %); a letter
      // code ("FF") has none.
      retorno.FPercICMS = AliquotaPercentual::DeEscalado(LerEscaladoLivre(aliquota, 0).value_or(0));
      retorno.FCodICMSECF = CupomAcbr_->Equipamento().RetornaCodAli(aliquota);
      // One line per item, on disk before the next item prints.
      AnexarDiario(pendente, {{"+", "itens"}, {"valor", nlohmann::ordered_json::parse(ParaTextoJson(retorno))}});
      r.AddItem(std::move(retorno));
    }
    AnotarContatoECF(nullptr, "COO " + r.FNrCupom + ", cupom aberto (venda " + std::to_string(r.FCodVenda) + ")");
  } catch (const std::exception& erro) {
    r.FErroCupom = true;
    r.FMensagemErro = erro.what();
    AnotarContatoECF(erro.what());
    Anotar({{"marca", "cancelando"}});
    CupomAcbr_->VerificaCupomAberto();
    CancelaPendente(Cupom.FCodVenda);
    TLog::SalvarLog(erro);
  }
  std::string resposta = ParaTextoJson(r);
  if (r.FErroCupom) {
    FRetornoCupom.reset();
    FArquivoPendente.clear();
  }
  return resposta;
}

bool TControllerCupom::PrimeiraEtapaDe(int32_t codVenda, const std::string& pEmpresa) const {
  std::lock_guard lock(venda_);
  return FRetornoCupom && FRetornoCupom->FCodVenda == codVenda && FRetornoCupom->FEmpresa == pEmpresa;
}

void TControllerCupom::AbandonaCupomFiscal(int32_t codVenda, const std::string& pEmpresa) {
  std::lock_guard lock(venda_);
  if (!PrimeiraEtapaDe(codVenda, pEmpresa)) return;
  Anotar({{"marca", "cancelando"}});
  CupomAcbr_->VerificaCupomAberto();
  CancelaPendente(codVenda);
  FRetornoCupom.reset();
  FArquivoPendente.clear();
}

std::string TControllerCupom::FinalizaCupomFiscal(TCupom& Cupom, const std::string& pEmpresa) {
  std::lock_guard lock(venda_);
  if (!PrimeiraEtapaDe(Cupom.FCodVenda, pEmpresa)) {
    // Finishing would close whatever coupon is open, maybe another sale's.
    TCupomRetorno recusa;
    recusa.FCodVenda = Cupom.FCodVenda;
    recusa.FEmpresa = pEmpresa;
    recusa.FErroCupom = true;
    recusa.FMensagemErro = kSemPrimeiraEtapa;
    return ParaTextoJson(recusa);
  }
  FinalizarNoRegistro(Cupom, ChaveVenda(pEmpresa, Cupom.FCodVenda));
  std::string resposta = ParaTextoJson(*FRetornoCupom);
  FRetornoCupom.reset();
  FArquivoPendente.clear();
  return resposta;
}

void TControllerCupom::FinalizarNoRegistro(TCupom& Cupom, const std::string& chave) {
  auto& r = *FRetornoCupom;
  bool cartaoAberto = false;
  std::shared_ptr<IPagamentosTEF> tef;
  try {
    auto& ecf = *CupomAcbr_;
    ecf.SubtotalizaCupom(Cupom.FValorDescAcresc, "");
    // Only the first cash payment carries the change.
    bool trocoPendente = !Cupom.FValorTroco.Zero();
    for (auto& pagamento : Cupom.FFormaPagamento) {
      if (pagamento.FCodMoedaECF.empty()) pagamento.FCodMoedaECF = IndiceForma(ecf, pagamento.FDescricaoMoeda);
      Dinheiro valor = pagamento.FValor;
      if (trocoPendente && Maiusculo(pagamento.FDescricaoMoeda).substr(0, 8) == "DINHEIRO") {
        valor += Cupom.FValorTroco;
        trocoPendente = false;
      }
      ExigirStatusOk(ecf.EfetuaPagamento(pagamento.FCodMoedaECF, valor, "", false), "Efetuar pagamento");
    }
    const Dinheiro subtotal = ecf.SubTotal();
    // The sale's total as the ECF computed it (items, item discounts and the
    // coupon's discount or surcharge): the sale file and the status page show it.
    r.FTotalCupom = subtotal;
    Anotar({{"=", "totalCupom"}, {"valor", nlohmann::ordered_json::parse(ParaTextoJson(r))["totalCupom"]}});
    const Dinheiro pago = ecf.TotalPago() - Cupom.FValorTroco;
    if (subtotal != pago)
      throw EZandrino("Valor SubTotal: " + TextoNumeroGeral(subtotal) + " Valor Total Pago: " +
                      TextoNumeroGeral(pago) + "\r\nFavor Reimprimir o Cupom!");

    int cartao = 1;
    for (auto& pagamento : Cupom.FFormaPagamento) {
      if (!pagamento.FUsaTEF) continue;
      if (pagamento.FCodMoedaECF.empty()) pagamento.FCodMoedaECF = IndiceForma(ecf, pagamento.FDescricaoMoeda);
      if (!tef) tef = TEF();
      std::optional<TRespostaTEF> aprovado;
      while (!(aprovado = tef->SolicitaVendaTEF(r.FNrCupom, pagamento.FCodMoedaECF, pagamento.FValor,
                                                pagamento.FQtde_Parcela,
                                                static_cast<TTipoCartao>(pagamento.FTipo_Cartao), cartao, chave))) {
        // With no card approved yet the manager does not ask; without a
        // question here a card that keeps being declined would hold the
        // printer for ever.
        if (cartao == 1 && !Operador().Perguntar("Atenção", kContinuarOutraForma, true)) {
          std::string motivo = tef->UltimaMensagem();
          throw EZandrino(motivo.empty() ? "Transação não aprovada." : motivo);
        }
      }
      cartaoAberto = true;
      aprovado->FCodCondiVenda = pagamento.FCodCondivenda;
      aprovado->FCodMoedaECF = pagamento.FCodMoedaECF;
      aprovado->FValor = pagamento.FValor;
      Anotar({{"+", "tEF"}, {"valor", nlohmann::ordered_json::parse(ParaTextoJson(*aprovado))}});
      r.AddTEF(std::move(*aprovado));
      ++cartao;
    }

    if (ecf.FechaCupom(Cupom.FMensagem) && ecf.Equipamento().Modelo != "Bematech")
      ecf.PulaLinhas(ecf.Equipamento().NumLinha);
    Anotar({{"marca", "fechado"}});

    for (const auto& cartaoAprovado : r.FTEF) {
      if (!tef->ImprimirComprovante(r.FNrCupom, cartaoAprovado.FCodMoedaECF, cartaoAprovado.FComprovante,
                                    cartaoAprovado.FValor, &impressoraTEF_, false, false, false, chave)) {
        Anotar({{"marca", "cancelando"}});
        tef->CancelaTransacaoTEF(chave);
        cartaoAberto = false;
        throw EZandrino("Erro ao Imprimir TEF");
      }
    }
    if (!r.FTEF.empty()) {
      // Written before the confirmation goes out: a run killed from here on
      // confirms these cards at start and reports the sale.
      Anotar({{"marca", "confirmando"}});
      tef->EnviarCNF(r.FNrCupom, chave);
    }
    AnotarContatoECF(nullptr, "COO " + r.FNrCupom + ", nenhum documento aberto");
  } catch (const std::exception& erro) {
    r.FErroCupom = true;
    r.FMensagemErro = erro.what();
    AnotarContatoECF(erro.what());
    TLog::SalvarLog(erro);
    Anotar({{"marca", "cancelando"}});
    if (cartaoAberto && tef) {
      try {
        tef->CancelaTransacaoTEF(chave);
      } catch (const std::exception& e) {
        TLog::SalvarLog(e);
      }
    }
    CupomAcbr_->VerificaCupomAberto();
  }
}

std::string TControllerCupom::LeituraX() {
  std::lock_guard lock(venda_);
  CupomAcbr_->VerificaCupomAberto();
  return CupomAcbr_->LeituraX();
}

std::string TControllerCupom::ReducaoZ(const std::string& pEmpresa, const TDataHora& DataHora) {
  std::lock_guard lock(venda_);
  CupomAcbr_->VerificaCupomAberto();
  return CupomAcbr_->ReducaoZ(pEmpresa, DataHora);
}

// Forwarded one at a time: a reading never interleaves with a coupon step.
std::string TControllerCupom::ConectaECF() {
  return Repassar([&](TCupomACBR& ecf) { return ecf.ConectaECF(); });
}
std::string TControllerCupom::Desativar() {
  return Repassar([&](TCupomACBR& ecf) { return ecf.Desativar(); });
}
std::string TControllerCupom::CancelaCupom() {
  return Repassar([&](TCupomACBR& ecf) { return ecf.CancelaCupom(); });
}
std::string TControllerCupom::Estado() {
  return Repassar([&](TCupomACBR& ecf) { return ecf.Estado(); });
}
std::string TControllerCupom::Numcupom() {
  return Repassar([&](TCupomACBR& ecf) { return ecf.Numcupom(); });
}
std::string TControllerCupom::Sangria(Dinheiro Valor, const std::string& Obs) {
  return Repassar([&](TCupomACBR& ecf) { return ecf.Sangria(Valor, Obs); });
}
std::string TControllerCupom::Suprimento(Dinheiro Valor, const std::string& Obs) {
  return Repassar([&](TCupomACBR& ecf) { return ecf.Suprimento(Valor, Obs); });
}
std::string TControllerCupom::FechaRelatorio() {
  return Repassar([&](TCupomACBR& ecf) { return ecf.FechaRelatorio(); });
}
std::string TControllerCupom::RelatorioGerencial(const std::vector<std::string>& Relatorio, int Vias) {
  return Repassar([&](TCupomACBR& ecf) { return ecf.RelatorioGerencial(Relatorio, Vias); });
}
std::string TControllerCupom::LinhaRelatorioGerencial(const std::string& Linha) {
  return Repassar([&](TCupomACBR& ecf) { return ecf.LinhaRelatorioGerencial(Linha); });
}
std::string TControllerCupom::AbreRelatorioGerencial(int Indice) {
  return Repassar([&](TCupomACBR& ecf) { return ecf.AbreRelatorioGerencial(Indice); });
}
std::string TControllerCupom::ProgramaRelatorioGerencial(const std::string& Titulo) {
  return Repassar([&](TCupomACBR& ecf) { return ecf.ProgramaRelatorioGerencial(Titulo); });
}
bool TControllerCupom::VerificaCupomAberto() {
  return Repassar([&](TCupomACBR& ecf) { return ecf.VerificaCupomAberto(); });
}
std::string TControllerCupom::LeituraMemoriaFiscal(int inicial, int final, bool simplificada) {
  return Repassar([&](TCupomACBR& ecf) { return ecf.LeituraMemoriaFiscal(inicial, final, simplificada); });
}
std::string TControllerCupom::LeituraMemoriaFiscalData(const TDataHora& inicial, const TDataHora& final,
                                                       bool simplificada) {
  return Repassar([&](TCupomACBR& ecf) { return ecf.LeituraMemoriaFiscalData(inicial, final, simplificada); });
}
std::string TControllerCupom::LeituraMemoriaFiscalSerial(int inicial, int final, bool simplificada) {
  return Repassar([&](TCupomACBR& ecf) { return ecf.LeituraMemoriaFiscalSerial(inicial, final, simplificada); });
}
std::string TControllerCupom::LeituraMemoriaFiscalSerialData(const TDataHora& inicial, const TDataHora& final,
                                                             bool simplificada) {
  return Repassar([&](TCupomACBR& ecf) { return ecf.LeituraMemoriaFiscalSerialData(inicial, final, simplificada); });
}
std::string TControllerCupom::ArquivoMFDData(const TDataHora& inicial, const TDataHora& final, bool ato1704) {
  return Repassar([&](TCupomACBR& ecf) { return ecf.ArquivoMFDData(inicial, final, ato1704); });
}
std::string TControllerCupom::ArquivoMFDCOO(int inicial, int final, bool ato1704) {
  return Repassar([&](TCupomACBR& ecf) { return ecf.ArquivoMFDCOO(inicial, final, ato1704); });
}
std::string TControllerCupom::ArquivoMFD_DLL2(const std::string& Arquivo) {
  return Repassar([&](TCupomACBR& ecf) { return ecf.ArquivoMFD_DLL2(Arquivo); });
}
std::string TControllerCupom::ArquivoMF_DLL(const std::string& Arquivo) {
  return Repassar([&](TCupomACBR& ecf) { return ecf.ArquivoMF_DLL(Arquivo); });
}
std::string TControllerCupom::EspelhoMFDDLLData(const TDataHora& inicial, const TDataHora& final) {
  return Repassar([&](TCupomACBR& ecf) { return ecf.EspelhoMFDDLLData(inicial, final); });
}
std::string TControllerCupom::EspelhoMFDDLLCOO(int inicial, int final) {
  return Repassar([&](TCupomACBR& ecf) { return ecf.EspelhoMFDDLLCOO(inicial, final); });
}


void TControllerCupom::RelatorioNaoFiscal(const TNaoFiscal& pNaoFiscal) {
  std::lock_guard lock(venda_);
  auto& ecf = *CupomAcbr_;
  try {
    if (ValidaCPFCNPJ(SomenteNumeros(pNaoFiscal.FCNPJ)))
      ExigirStatusOk(ecf.AbreNaoFiscal(pNaoFiscal.FCNPJ), "Abrir comprovante não fiscal");
    else
      ExigirStatusOk(ecf.AbreNaoFiscal(""), "Abrir comprovante não fiscal");
    ecf.RegistraItemNaoFiscal(ecf.AchaCNFDescricao("RECEBIMENTO"), pNaoFiscal.FValor, "");
    for (const auto& pagamento : pNaoFiscal.FFormaPagamento) {
      std::string indice = pagamento.FIndice.empty() ? IndiceForma(ecf, pagamento.FDescricao) : pagamento.FIndice;
      ExigirStatusOk(ecf.EfetuaPagamentoNaoFiscal(indice, pagamento.FValor, "", false), "Pagamento não fiscal");
    }
    ExigirStatusOk(ecf.FechaNaoFiscal(pNaoFiscal.FObservacao), "Fechar comprovante não fiscal");
  } catch (const std::exception& erro) {
    TLog::SalvarLog(erro);
    ecf.CancelaNaoFiscalAberto();  // a receipt left open would block cash in and out
    throw EZandrino(erro.what());
  }
}

void TControllerCupom::RelatorioNaoFiscalRec(const TDadosBaixa& pDadosBaixa) {
  std::lock_guard lock(venda_);
  auto& ecf = *CupomAcbr_;
  try {
    std::string fechamento = pDadosBaixa.Flista.empty() ? "" : pDadosBaixa.Flista[0];
    if (ValidaCPFCNPJ(SomenteNumeros(pDadosBaixa.Fcnpj)))
      ExigirStatusOk(ecf.AbreNaoFiscal(pDadosBaixa.Fcnpj), "Abrir comprovante não fiscal");
    else
      ExigirStatusOk(ecf.AbreNaoFiscal(""), "Abrir comprovante não fiscal");
    ecf.RegistraItemNaoFiscal(ecf.AchaCNFDescricao("RECEBIMENTO"), pDadosBaixa.FvalPago, "");
    ExigirStatusOk(ecf.EfetuaPagamentoNaoFiscal(IndiceForma(ecf, pDadosBaixa.FdescMoeda), pDadosBaixa.FvalPago, "",
                                                false),
                   "Pagamento não fiscal");
    ExigirStatusOk(ecf.FechaNaoFiscal(fechamento), "Fechar comprovante não fiscal");
    if (pDadosBaixa.Flista.size() == 2) {
      ExigirStatusOk(ecf.RelatorioGerencial(DividirLinhas(pDadosBaixa.Flista[1]), 1), "Relatório gerencial");
    }
  } catch (const std::exception& erro) {
    TLog::SalvarLog(erro);
    ecf.CancelaNaoFiscalAberto();  // a receipt left open would block cash in and out
    throw EZandrino(erro.what());
  }
}

}  // namespace zandrino
