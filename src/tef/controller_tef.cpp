#include "tef/controller_tef.h"

#include "host/ultimo_contato/ultimo_contato.h"
#include "platform/base/data_local.h"
#include "platform/base/texto.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "host/core/programa.h"
#include "host/log/log.h"
#include "host/settings/settings.h"
#include "platform/base/arquivo_atomico.h"
#include "platform/base/erro.h"

namespace zandrino {
namespace fs = std::filesystem;

namespace {

constexpr const char* kSecao = "TEF";
constexpr const char* kTitulo = "Atenção";
constexpr const char* kContinuar =
    "Gostaria de continuar a transação com outra(s) forma(s) de pagamento";
constexpr const char* kNaoEfetuada = "Transação não foi efetuada. Favor reter o Cupom.";
constexpr const char* kSemResposta = "Impressora não responde. Deseja tentar novamente?";

std::mutex guardaProcesso;
std::shared_ptr<TControllerTEF>& ControladorProcesso() {
  static std::shared_ptr<TControllerTEF> controlador;
  return controlador;
}

std::mutex guardaAdaptadores;
AdaptadoresTEF& Adaptadores() {
  static AdaptadoresTEF adaptadores;
  return adaptadores;
}

// Raised on use when nobody registered the adapter: a wiring fault of the
// program (or of a test), not an outcome for the operator.
[[noreturn]] void SemAdaptador(const char* qual) {
  throw std::logic_error(std::string("TEF adapter not registered (DefinirAdaptadoresTEF): ") + qual);
}

// Settings written on Windows name folders as "C:\Tef_Dial\Resp\": the same
// folder tree, from the root, on this system.
std::string PastaDasConfiguracoes(std::string pasta) {
  for (char& c : pasta)
    if (c == '\\') c = '/';
  if (pasta.size() >= 2 && std::isalpha(static_cast<unsigned char>(pasta[0])) && pasta[1] == ':')
    pasta.erase(0, 2);
  if (!pasta.empty() && pasta.back() != '/') pasta += '/';
  return pasta;
}

// Delphi's general number format in the shop's locale: no trailing zeros,
// decimal comma (10,5; 100).
std::string FormatoGeral(Dinheiro valor) {
  std::string s = FormatarDinheiro(valor, Separador::Virgula);
  while (s.back() == '0') s.pop_back();
  if (s.back() == ',') s.pop_back();
  return s;
}

bool NumeroAcimaDeZero(const std::string& texto) {
  std::string t = Aparar(texto);
  if (t.empty()) return false;
  for (char c : t)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return t.find_first_not_of('0') != std::string::npos;
}

// The sale a card belongs to, as the status page names it: the coupon's
// number, or the sale code of the key ("tef/<empresa>/<venda>/...",
// "cupom/<empresa>/<venda>").
std::string DocumentoDoCartao(const std::string& numeroCupom, const std::string& venda) {
  if (NumeroAcimaDeZero(numeroCupom)) return "cupom " + numeroCupom;
  const auto primeira = venda.find('/');
  const auto segunda = primeira == std::string::npos ? primeira : venda.find('/', primeira + 1);
  if (segunda == std::string::npos) return "";
  return "venda " + venda.substr(segunda + 1, venda.find('/', segunda + 1) - segunda - 1);
}

// Whether the fiscal printer is connected and answering (short of paper
// counts: it answers).
bool ImpressoraResponde(IImpressoraFiscalTEF& ecf) {
  try {
    ecf.Estado();
    return true;
  } catch (const std::exception&) {
  }
  try {
    return ecf.PoucoPapel();
  } catch (const std::exception&) {
    return false;
  }
}

std::string DataHoje() { return AgoraFormatado("%d%m%Y"); }

}  // namespace

std::string PastaRequisicaoTEF() {
  return PastaDasConfiguracoes(LerIni(kSecao, "TefReq", CaminhoIni(), "C:\\Tef_Dial\\Req\\"));
}

std::string PastaRespostaTEF() {
  return PastaDasConfiguracoes(LerIni(kSecao, "TefResp", CaminhoIni(), "C:\\Tef_Dial\\Resp\\"));
}

TControllerTEF::TControllerTEF(const std::string& pGerenciadorTEF,
                               std::shared_ptr<IImpressoraFiscalTEF> pCupomAcbr, DependenciasTEF dependencias)
    : dep_(std::move(dependencias)), FImpressoraFiscal(std::move(pCupomAcbr)) {
  AdaptadoresTEF adaptadores;
  {
    std::lock_guard lock(guardaAdaptadores);
    adaptadores = Adaptadores();
  }
  if (!dep_.aviso) dep_.aviso = std::make_shared<AvisoTEFSemJanela>();
  if (!dep_.imprimirTexto) dep_.imprimirTexto = adaptadores.imprimirTexto;
  if (!dep_.imprimirTexto)
    dep_.imprimirTexto = [](const std::string&, const std::string&, const std::string&) -> int {
      SemAdaptador("imprimirTexto");
    };
  if (!dep_.impressoraPadrao) dep_.impressoraPadrao = adaptadores.impressoraPadrao;
  if (!dep_.impressoraPadrao) dep_.impressoraPadrao = []() -> std::string { SemAdaptador("impressoraPadrao"); };
  if (!dep_.esperar)
    dep_.esperar = [](int ms) {
      if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    };

  const std::string ini = CaminhoIni();
  FSleep = InteiroOu(LerIni(kSecao, "TempoEsperaTEF", ini, "500"), 500);
  FResposta = PastaRespostaTEF();
  FRequisicao = PastaRequisicaoTEF();
  FTipoOperacao = LerIni(kSecao, "TipoOperacao", ini, "");
  FQtdeVias = InteiroOu(LerIni(kSecao, "QtdeVias", ini, "2"), 2);
  FCortaPapel = LerIni(kSecao, "CortaPapel", ini, "N") == "S";
  FImpressora = LerIni(kSecao, "Impressora", ini, "");
  FViaTef = LerIni(kSecao, "ViaTef", ini, "");
  FPosPrinter = std::make_unique<TControllerPosPrinter>(std::move(dep_.impressoraPos));
  FCupomAcbr = FImpressoraFiscal.get();

  FGerenciadorTEF = GerenciadorPorNome("GP" + pGerenciadorTEF);
  if (dep_.componente) {
    FACBrTEF = std::move(dep_.componente);
  } else if (FGerenciadorTEF && *FGerenciadorTEF != GerenciadorTEF::Nenhum) {
    ConfiguracaoTEF configuracao;
    configuracao.gerenciador = *FGerenciadorTEF;
    configuracao.pastaRequisicao = FRequisicao;
    configuracao.pastaResposta = FResposta;
    configuracao.pastaEstado = PastaPrograma() + "TEF/";
    configuracao.arquivoLog = PastaPrograma() + NomePrograma() + "TEF" + DataHoje() + ".LOG";
    // Neither time-out is part of the managers' settings tab; both may be
    // tuned in the file for a slow manager.
    configuracao.tempoStsMs = InteiroOu(LerIni(kSecao, "TempoStsTEF", ini, "7000"), 7000);
    configuracao.tempoRespostaMs = InteiroOu(LerIni(kSecao, "TempoRespostaTEF", ini, "600000"), 600000);
    configuracao.esperaMs = 60;
    configuracao.maxCartoes = 5;
    configuracao.numeroVias = FQtdeVias;
    bool payGo = *FGerenciadorTEF == GerenciadorTEF::PayGo;
    configuracao.viasDiferenciadas = payGo;
    // 8: the automation prints different customer and shop copies (PayGo).
    configuracao.automacao = {"VENTORO", "1.0", "", "QUELMAR SISTEMAS", payGo ? 8 : 0};
    configuracao.vendaConcluida = dep_.vendaConcluida;
    if (!adaptadores.criarComponente) SemAdaptador("criarComponente");
    FACBrTEF = adaptadores.criarComponente(configuracao);
  }
  if (FACBrTEF) {
    InstalarEventos();
    FACBrTEF->Inicializar();
  }
}

TControllerTEF::~TControllerTEF() {
  if (FACBrTEF) FACBrTEF->Desinicializar();
}

void DefinirAdaptadoresTEF(AdaptadoresTEF adaptadores) {
  std::lock_guard lock(guardaAdaptadores);
  Adaptadores() = std::move(adaptadores);
}

std::string TControllerTEF::RetornaListaTEF() { return "Nenhum\r\nTefDial\r\nPayGo"; }

std::shared_ptr<TControllerTEF> TControllerTEF::Processo() {
  std::lock_guard lock(guardaProcesso);
  return ControladorProcesso();
}

void TControllerTEF::DefinirProcesso(std::shared_ptr<TControllerTEF> controlador) {
  std::lock_guard lock(guardaProcesso);
  ControladorProcesso() = std::move(controlador);
}

std::string TControllerTEF::UltimaMensagem() const {
  std::lock_guard lock(guarda_);
  return FUltimaMensagem;
}

ITEF& TControllerTEF::Componente() {
  if (!FACBrTEF) throw EZandrino("Nenhum gerenciador TEF válido configurado.");
  return *FACBrTEF;
}

IOperador& TControllerTEF::Operador_() { return dep_.operador ? *dep_.operador : Operador(); }

void TControllerTEF::InstalarEventos() {
  EventosTEF eventos;
  eventos.exibirMensagem = [this](MensagemTEF tipo, const std::string& texto) {
    return AoExibirMensagem(tipo, texto);
  };
  eventos.comandarECF = [this](ComandoECFTEF comando) { AoComandarECF(comando); };
  eventos.imprimirVia = [this](TipoRelatorioTEF tipo, const std::vector<std::string>& linhas,
                               const RespostaGerenciador& resposta) {
    AoImprimirVia(tipo, linhas, resposta);
  };
  FACBrTEF->DefinirEventos(std::move(eventos));
}

void TControllerTEF::MostrarAviso(const std::string& texto) {
  // A blank text leaves the window as it is (and never creates it).
  if (Aparar(texto).empty()) return;
  FTEFAvisoCriado = true;
  dep_.aviso->AtualizaMensagem(texto);
}

bool TControllerTEF::AoExibirMensagem(MensagemTEF tipo, const std::string& texto) {
  FUltimaMensagem = texto;
  switch (tipo) {
    case MensagemTEF::OK:
      Operador_().Informar(kTitulo, texto);
      return true;
    case MensagemTEF::PerguntaSimNao:
      return Operador_().Perguntar(kTitulo, texto, true);
    case MensagemTEF::ExibirOperador:
      MostrarAviso(texto);
      return true;
    case MensagemTEF::RemoverOperador:
    case MensagemTEF::RemoverCliente:
      MostrarAviso("");
      return true;
    case MensagemTEF::ExibirCliente:
      MostrarAviso("Cliente: " + texto);
      return true;
    case MensagemTEF::DestacarComprovante: {
      std::string anterior = dep_.aviso->RetornaMensagem();
      for (int restante = 3000; restante > 0; restante -= 200) {
        MostrarAviso(texto + " " + std::to_string((restante + 999) / 1000));
        dep_.esperar(200);
      }
      MostrarAviso(anterior);
      return true;
    }
  }
  return true;
}

void TControllerTEF::AoComandarECF(ComandoECFTEF comando) {
  try {
    switch (comando) {
      case ComandoECFTEF::AbreRelatorio:
        if (FCupomAcbr) AbrirRelatorioFiscal(*FCupomAcbr);
        else FPosPrinter->AdicionarLinhaImpressao("</zera>");
        break;
      case ComandoECFTEF::FechaCupom:
      case ComandoECFTEF::FechaRelatorio:
        if (FCupomAcbr) {
          FCupomAcbr->FechaRelatorio();
        } else {
          FPosPrinter->PullarLinha();
          FPosPrinter->CortarImpressao();
        }
        break;
      case ComandoECFTEF::PulaLinhas:
        if (FCupomAcbr) {
          FCupomAcbr->PulaLinhasEntreCupons();
          FCupomAcbr->CortaPapel(true);
          dep_.esperar(200);
        } else {
          FPosPrinter->PullarLinha();
          FPosPrinter->CortarImpressao();
        }
        break;
      case ComandoECFTEF::SubTotaliza:
        break;
      case ComandoECFTEF::CancelaCupom:
        FACBrTEF->CancelarPendentes(FVenda);
        break;
    }
  } catch (const std::exception& erro) {
    TLog::SalvarLog(erro);
    throw;
  }
}

// Only the coupon routes connect the fiscal printer, on demand: a card
// cancellation or an administrative function from the /tef routes may be the
// first thing to reach it since the service started. Without this, the
// receipt the manager answered with could not be printed, and the manager's
// own rule then undoes the operation. A printer that cannot even report its
// state is connected once; any other refusal (a coupon open in another
// request, no paper) stands, so a live sale is never disconnected here.
void TControllerTEF::AbrirRelatorioFiscal(IImpressoraFiscalTEF& ecf) {
  try {
    ecf.AbreRelatorioGerencial(0);
    return;
  } catch (const std::exception&) {
    if (ImpressoraResponde(ecf)) throw;
  }
  ecf.Reconectar();
  ecf.AbreRelatorioGerencial(0);
}

void TControllerTEF::AoImprimirVia(TipoRelatorioTEF tipo, const std::vector<std::string>& linhas,
                                   const RespostaGerenciador& resposta) {
  if (FCupomAcbr) {
    if (tipo == TipoRelatorioTEF::Gerencial)
      FCupomAcbr->LinhaRelatorioGerencial(JuntarLinhas(linhas));
    else
      FCupomAcbr->CupomVinculado(FNumeroCupom, FCodMoeda, FValorVenda, linhas, FQtdeVias);
    return;
  }
  // PayGo prints administrative and cancellation receipts only after the
  // manager's operation ends: the answer is kept for that step.
  std::string cabecalho = resposta.Cabecalho();
  std::string arquivo = cabecalho == "CNC"   ? FResposta + "IntPos_canc.001"
                        : cabecalho == "ADM" ? FResposta + "IntPos_adm.001"
                                             : "";
  if (!arquivo.empty()) GravarArquivoAtomico(arquivo, resposta.arquivo.Bytes());
  for (const auto& linha : linhas) FPosPrinter->AdicionarLinhaImpressao(linha);
}

std::optional<TRespostaTEF> TControllerTEF::SolicitaVendaTEF(const std::string& pNumeroCupom,
                                                             const std::string& CodMoedaECF, Dinheiro pValor,
                                                             int pNumParcela, TTipoCartao pTipoCartao,
                                                             int QtdeCartao, const std::string& venda) {
  std::lock_guard lock(guarda_);
  auto& tef = Componente();
  FValorVenda = pValor;
  FNumeroCupom = pNumeroCupom;
  FCodMoeda = CodMoedaECF;
  // A stop answered in an earlier sale must not end this one.
  FUltimaMensagem.clear();
  // Instalments and card type are asked by the manager itself.
  (void)pNumParcela;
  (void)pTipoCartao;
  bool aprovada = false;
  try {
    aprovada = tef.CRT(pValor, CodMoedaECF, NumeroAcimaDeZero(pNumeroCupom) ? pNumeroCupom : "", 0, venda);
  } catch (const std::exception& erro) {
    AnotarContato("TEF", std::string("sem resposta: ") + erro.what(), {}, Alerta::Sim);
    AnotarCartao({0, "Venda", DocumentoDoCartao(pNumeroCupom, venda), "", "", pValor,
                  std::string("sem resposta: ") + erro.what(), Alerta::Sim});
    throw;
  }
  {
    // The manager answered: the status page shows the card and when.
    const RespostaGerenciador atual = tef.RespostaAtual();
    AnotarContato("TEF", "respondeu");
    const std::string mensagem = atual.MensagemOperador();
    AnotarCartao({0, "Venda", DocumentoDoCartao(pNumeroCupom, venda), atual.NSU(), atual.Rede(), pValor,
                  aprovada ? "aprovada" : "recusada" + (mensagem.empty() ? "" : ": " + mensagem),
                  aprovada ? Alerta::Nao : Alerta::Sim});
  }
  auto pendentes = tef.Pendentes(venda);
  if (pendentes.empty() || static_cast<int>(pendentes.size()) != QtdeCartao) {
    if (FUltimaMensagem.rfind(kContinuar, 0) == 0) throw EZandrino(FUltimaMensagem);
    if (aprovada) {
      // Never leave a card charged that the sale cannot account for.
      tef.CancelarPendentes(venda);
      throw EZandrino("Cartão aprovado fora da ordem da venda.");
    }
    return std::nullopt;
  }
  if (!aprovada) return std::nullopt;
  const auto& resposta = pendentes[static_cast<size_t>(QtdeCartao - 1)];
  TRespostaTEF retorno;
  retorno.FNSU = resposta.NSU();
  retorno.FBandeira = resposta.Bandeira();
  retorno.FOperador = resposta.Rede();
  retorno.FCodigoAutorizacao = resposta.CodigoAutorizacao();
  retorno.FComprovante1via = JuntarLinhas(resposta.LinhasPrimeiraVia());
  retorno.FComprovante = retorno.FComprovante1via;
  retorno.FComprovante2via = JuntarLinhas(resposta.LinhasSegundaVia());
  retorno.FComprovanteCompleto = resposta.arquivo.Texto();
  retorno.FQtdeParcela = resposta.QtdeParcelas();
  retorno.FFinalizacao = resposta.Finalizacao();
  return retorno;
}

bool TControllerTEF::EnviarCNF(const std::string&, const std::string& venda) {
  std::lock_guard lock(guarda_);
  auto& tef = Componente();
  const auto pendentes = tef.Pendentes(venda);
  tef.ConfirmarPendentes(venda);
  for (const auto& p : pendentes)
    AnotarCartao({0, "Confirmação", DocumentoDoCartao(p.DocumentoVinculado(), venda), p.NSU(), p.Rede(), p.Valor(),
                  "confirmada", Alerta::Nao});
  return true;
}

void TControllerTEF::CancelaTransacaoTEF(const std::string& venda) {
  std::lock_guard lock(guarda_);
  auto& tef = Componente();
  const auto pendentes = tef.Pendentes(venda);
  tef.CancelarPendentes(venda);
  for (const auto& p : pendentes)
    AnotarCartao({0, "Desfeita", DocumentoDoCartao(p.DocumentoVinculado(), venda), p.NSU(), p.Rede(), p.Valor(),
                  "desfeita", Alerta::Sim});
}

void TControllerTEF::CancelaPendenteTEF(const std::string&, bool) {
  std::lock_guard lock(guarda_);
  Componente().CancelarPendentes(FVenda);
}

void TControllerTEF::DesistirDaImpressao() {
  if (FACBrTEF) FACBrTEF->CancelarPendentes(FVenda);
  Operador_().Informar(kTitulo, kNaoEfetuada);
}

bool TControllerTEF::ImprimirLinhaFiscal(IImpressoraFiscalTEF& ecf, const std::string& linha) {
  for (;;) {
    try {
      ecf.LinhaRelatorioGerencial(linha);
      return true;
    } catch (const std::exception& erro) {
      TLog::SalvarLog(erro);
    }
    bool emRelatorioOuSemPapel = false;
    try {
      emRelatorioOuSemPapel = ecf.Estado() == "Relatório" || ecf.PoucoPapel();
    } catch (const std::exception&) {
      // A printer that cannot even report its state needs the reconnect.
    }
    if (!Operador_().Perguntar(kTitulo, kSemResposta, true)) {
      DesistirDaImpressao();
      return false;
    }
    if (!emRelatorioOuSemPapel) {
      try {
        ecf.Reconectar();
      } catch (const std::exception& erro) {
        TLog::SalvarLog(erro);
      }
    }
  }
}

bool TControllerTEF::ImprimirComprovante(const std::string& pNumeroCupom,
                                         const std::string& pCodMoedaPagto,
                                         const std::string& pComprovante, Dinheiro pValor,
                                         IImpressoraFiscalTEF* pCupomAcbr, bool pCancelar,
                                         bool pReimpressao, bool pADM, const std::string& venda) {
  std::lock_guard lock(guarda_);
  struct Restaurar {
    std::string& campo;
    std::string anterior;
    ~Restaurar() { campo = anterior; }
  } restaurar{FVenda, FVenda};
  FVenda = venda;
  if (pCupomAcbr) {
    try {
      pCupomAcbr->AbreCupomVinculado(pNumeroCupom, pCodMoedaPagto, pValor);
      auto linhas = DividirLinhas(pComprovante);
      bool desistiu = false;
      for (int via = 0; via < FQtdeVias && !desistiu; ++via) {
        std::string ultima;
        for (const auto& linha : linhas) {
          if (!ImprimirLinhaFiscal(*pCupomAcbr, linha)) {
            desistiu = true;
            break;
          }
          ultima = linha;
        }
        // Feeds the copy past the cutter before the next one starts.
        for (int extra = 0; extra < 3 && !desistiu && FQtdeVias > 1; ++extra)
          desistiu = !ImprimirLinhaFiscal(*pCupomAcbr, ultima);
      }
      try {
        pCupomAcbr->FechaRelatorio();
      } catch (const std::exception& erro) {
        if (!desistiu) throw;
        TLog::SalvarLog(erro);
      }
      return !desistiu;
    } catch (const std::exception& erro) {
      TLog::SalvarLog(erro);
      if (FACBrTEF) FACBrTEF->CancelarPendentes(venda);
      Operador_().Informar(kTitulo, kNaoEfetuada);
      return false;
    }
  }

  bool daRespostaAtual = pCancelar || pReimpressao || pADM;
  std::string completo, primeira, segunda;
  if (daRespostaAtual) {
    auto resposta = Componente().RespostaAtual();
    completo = resposta.arquivo.Texto();
    primeira = JuntarLinhas(resposta.LinhasPrimeiraVia());
    segunda = JuntarLinhas(resposta.LinhasSegundaVia());
  } else if (auto pendentes = Componente().Pendentes(venda); !pendentes.empty()) {
    // The card of this sale just approved: the last one pending.
    const auto& resposta = pendentes.back();
    completo = resposta.arquivo.Texto();
    primeira = JuntarLinhas(resposta.LinhasPrimeiraVia());
    segunda = JuntarLinhas(resposta.LinhasSegundaVia());
  }
  std::string texto = FViaTef == "Comprovante Completo"     ? completo
                      : FViaTef == "Primeira e Segunda Via" ? primeira + "\r\n" + segunda
                                                            : primeira;
  try {
    for (int via = 0; via < FQtdeVias; ++via) ImprimirTextoWindows(texto, pADM, daRespostaAtual);
    return true;
  } catch (const std::exception& erro) {
    TLog::SalvarLog(erro);
    return false;
  }
}

void TControllerTEF::ImprimirTextoWindows(const std::string& texto, bool pADM,
                                          bool usarRespostaAtual) {
  // The named printer is printed to directly: the system default is never
  // changed for it.
  std::string impressora = FImpressora.empty() ? dep_.impressoraPadrao() : FImpressora;
  dep_.esperar(FSleep * 4);
  int corte = -1;
  if (FCortaPapel && !pADM && FGerenciadorTEF == GerenciadorTEF::PayGo && FACBrTEF) {
    if (usarRespostaAtual) {
      corte = FACBrTEF->RespostaAtual().QtdeLinhasPrimeiraVia();
    } else {
      auto pendentes = FACBrTEF->Pendentes(FVenda);
      if (!pendentes.empty()) corte = pendentes.back().QtdeLinhasPrimeiraVia();
    }
  }
  std::string documento;
  auto enviar = [&]() {
    if (documento.empty()) return;
    try {
      dep_.imprimirTexto(impressora, documento, "Comprovante TEF");
    } catch (const std::exception& erro) {
      TLog::SalvarLog(erro);
      throw EZandrino("Error Printing text.");
    }
    documento.clear();
  };
  auto linhas = DividirLinhas(texto);
  for (size_t i = 0; i < linhas.size(); ++i) {
    if (Aparar(linhas[i]) == "<1B>w") {
      enviar();
      continue;
    }
    if (static_cast<int>(i) == corte) enviar();
    documento += linhas[i] + "\n";
  }
  enviar();
}

void TControllerTEF::ImprimirReciboArquivo(const std::string& arquivo, bool pCancelar,
                                           bool pReimpressao, bool pADM) {
  Componente().CarregarResposta(arquivo);
  ImprimirComprovante("0", "", "", Dinheiro{}, nullptr, pCancelar, pReimpressao, pADM);
  dep_.esperar(5000);
  std::error_code ignorado;
  fs::remove(arquivo, ignorado);
}

std::string TControllerTEF::TextoFinal(const std::string& pRede, const std::string& pNsu,
                                       Dinheiro pValorTotal) {
  std::string texto = "Última Transação TEF Cancelada\nRede: " + pRede + "\n";
  if (!pNsu.empty()) texto += "NSU: " + pNsu + "\n";
  if (pValorTotal > Dinheiro{}) texto += "Valor: " + FormatoGeral(pValorTotal);
  return texto;
}

// Keyboard and mouse are never blocked on this system, so the unblocking that
// precedes cancellations has nothing to undo.
std::string TControllerTEF::EnviarCNC(const std::string& pRede, const std::string& pNsu,
                                      const std::string&, const std::string&, Dinheiro pValorTotal,
                                      bool bMsgTranNaoEfetuada) {
  std::lock_guard lock(guarda_);
  std::string texto =
      bMsgTranNaoEfetuada ? "Última transação TEF não foi efetuada. Favor reter o Cupom.\r\n" : "";
  if (!Componente().CNC(pRede, pNsu, std::chrono::system_clock::now(), pValorTotal)) {
    AnotarCartao({0, "Cancelamento", "", pNsu, pRede, pValorTotal, "cancelamento recusado", Alerta::Sim});
    throw EZandrino("Não foi possível efetuar o cancelamento!");
  }
  AnotarCartao({0, "Cancelamento", "", pNsu, pRede, pValorTotal, "cancelada", Alerta::Nao});
  if (FGerenciadorTEF == GerenciadorTEF::PayGo) {
    std::string arquivo = FResposta + "IntPos_canc.001";
    if (fs::exists(arquivo))
      ImprimirReciboArquivo(arquivo, true, false, false);
    else
      texto += "Não foi possível gerar o comprovante de cancelamento!\r\n";
  }
  return texto + TextoFinal(pRede, pNsu, pValorTotal);
}

std::string TControllerTEF::EnviarNCN(const std::string& pRede, const std::string& pNsu,
                                      const std::string& pFinalizado,
                                      const std::string& pNumeroCupom, Dinheiro pValorTotal,
                                      bool bMsgTranNaoEfetuada) {
  std::lock_guard lock(guarda_);
  std::string texto =
      bMsgTranNaoEfetuada ? "Última transação TEF não foi efetuada. Favor reter o Cupom.\r\n" : "";
  Componente().NCN(pRede, pNsu, pFinalizado, pValorTotal, pNumeroCupom);
  return texto + TextoFinal(pRede, pNsu, pValorTotal);
}

void TControllerTEF::SolicitaAdm() {
  std::lock_guard lock(guarda_);
  if (!Componente().ADM()) throw EZandrino("Não foi possível efetuar o processo ADM!");
  std::string arquivo = FResposta + "IntPos_adm.001";
  if (FGerenciadorTEF == GerenciadorTEF::PayGo && fs::exists(arquivo))
    ImprimirReciboArquivo(arquivo, false, false, true);
}

void TControllerTEF::ADMTEF() {
  auto controlador = Processo();
  if (!controlador) throw EZandrino("Nenhum gerenciador TEF válido configurado.");
  std::lock_guard lock(controlador->guarda_);
  if (!controlador->Componente().ADM()) throw EZandrino("Não foi possível efetuar o processo ADM!");
}

bool TControllerTEF::PreparaReimpressaoTEF(const std::string& pComprovante) {
  std::lock_guard lock(guarda_);
  std::string texto;
  for (size_t i = 0; i < pComprovante.size(); ++i) {
    if (pComprovante[i] == '\\' && i + 1 < pComprovante.size() && pComprovante[i + 1] == 'n') {
      texto += "\r\n";
      ++i;
    } else {
      texto += pComprovante[i];
    }
  }
  std::string arquivo = FResposta + "IntPos_reimp.001";
  try {
    GravarArquivoAtomico(arquivo, Utf8ParaCp1252(texto));
  } catch (const std::exception& erro) {
    TLog::SalvarLog(erro);
    return false;
  }
  ImprimirReciboArquivo(arquivo, false, true, false);
  return true;
}

bool TControllerTEF::GPAtivo(bool, bool) {
  std::lock_guard lock(guarda_);
  bool ativo = false;
  try {
    ativo = Componente().ATV();
  } catch (const std::exception& erro) {
    AnotarContato("TEF", std::string("sem resposta: ") + erro.what(), {}, Alerta::Sim);
    throw;
  }
  if (ativo)
    AnotarContato("TEF", "respondeu");
  else
    AnotarContato("TEF", "não respondeu ao ATV", {}, Alerta::Sim);
  return true;
}

}  // namespace zandrino
