#include "platform/ecf/escecf/driver_escecf.h"

#include <algorithm>
#include <random>

#include "platform/base/arquivo_atomico.h"
#include "platform/serial/porta_serial.h"

namespace zandrino {

using namespace escecf;

namespace {

// Sent again this many times after silence, a NAK or a damaged answer.
constexpr int kTentativas = 3;
// Printing a reading or the Z, or pulling the MFD, takes the device minutes.
constexpr std::chrono::milliseconds kLimiteLongo{180000};

std::vector<std::string> Dividir(const std::string& texto, char separador) {
  std::vector<std::string> partes;
  size_t inicio = 0;
  for (;;) {
    size_t p = texto.find(separador, inicio);
    partes.push_back(texto.substr(inicio, p == std::string::npos ? std::string::npos : p - inicio));
    if (p == std::string::npos) return partes;
    inicio = p + 1;
  }
}

// A text of several lines (a footer, a report's text) as one field per line:
// a field cannot hold a line break.
std::vector<std::string> CamposDeLinhas(const std::string& texto) {
  std::vector<std::string> campos;
  for (auto& linha : Dividir(texto, '\n')) {
    if (!linha.empty() && linha.back() == '\r') linha.pop_back();
    campos.push_back(CampoTexto(linha));
  }
  return campos;
}

std::vector<std::string> LinhasDeCampos(const std::vector<std::string>& campos) {
  std::vector<std::string> linhas;
  for (const auto& c : campos) linhas.push_back(LerCampoTexto(c));
  return linhas;
}

std::vector<std::string> Periodo(const PeriodoMFD& p) {
  if (p.porCOO) return {"C", CampoInteiro(p.cooInicial), CampoInteiro(p.cooFinal)};
  return {"D", CampoData(p.dataInicial), CampoData(p.dataFinal)};
}

}  // namespace

DriverEscECF::DriverEscECF() = default;
DriverEscECF::~DriverEscECF() = default;

void DriverEscECF::AbrirPorta() {
  porta_.reset();
  leitor_.Limpar();
  ConfiguracaoSerial c;
  c.dispositivo = parametros_.porta;
  c.velocidade = parametros_.baudRate;
  try {
    porta_ = AbrirPortaSerial(c);
  } catch (const std::exception& e) {
    throw EECF(std::string("ECF desligado ou desconectado: ") + e.what());
  }
}

void DriverEscECF::Ativar(const ParametrosConexaoECF& parametros) {
  if (parametros.porta.empty() || parametros.porta.front() != '/')
    throw EECF("EscECF: a porta \"" + parametros.porta + "\" não é uma porta serial");
  parametros_ = parametros;
  // A new sequence at each start, so the first command of a restarted service
  // is never taken by the device for a repetition of its last one.
  std::random_device aleatorio;
  seq_ = static_cast<char>(0x20 + aleatorio() % 0x5F);
  AbrirPorta();
  ativo_ = true;
  try {
    Executar("ESTADO", {});
  } catch (...) {
    ativo_ = false;
    porta_.reset();
    throw;
  }
}

void DriverEscECF::Desativar() {
  ativo_ = false;
  porta_.reset();
}

std::chrono::milliseconds DriverEscECF::Limite(Duracao duracao) const {
  std::chrono::milliseconds curto(std::max(1, parametros_.timeOut) * 1000);
  return duracao == Duracao::Longa ? std::max(curto, kLimiteLongo) : curto;
}

RespostaEscECF DriverEscECF::Trocar(const std::string& quadro, const std::string& comando, char seq,
                                    std::chrono::milliseconds limite) {
  // Each of silence, a NAK from the device and a damaged answer spends one
  // try: a line that keeps spoiling frames ends in an error, not a loop.
  int falhas = 0;
  bool enviar = true;
  while (falhas < kTentativas) {
    if (enviar) {
      leitor_.Limpar();
      porta_->DescartarEntrada();
      porta_->Escrever(quadro, limite);
      enviar = false;
    }
    const auto fim = std::chrono::steady_clock::now() + limite;
    bool falhou = false;
    while (!falhou) {
      auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(fim - std::chrono::steady_clock::now());
      if (resta.count() <= 0) {
        falhou = enviar = true;  // silence: the same command again
        break;
      }
      std::string lido = porta_->Ler(4096, resta, [](const std::string& s) {
        return s.find(NAK) != std::string::npos || s.find(ETX) != std::string::npos;
      });
      for (auto& evento : leitor_.Alimentar(lido)) {
        if (evento.evento == LeitorEscECF::Evento::Nak) {
          falhou = enviar = true;  // the device got our frame damaged
        } else if (evento.evento == LeitorEscECF::Evento::Danificado) {
          falhou = true;
          if (falhas + 1 < kTentativas) porta_->Escrever(std::string(1, NAK), limite);  // the answer again
        } else if (evento.quadro.seq == seq && evento.quadro.comando == comando) {
          auto resposta = LerResposta(evento.quadro);
          if (!resposta) throw EECF("Resposta do ECF fora do formato ao comando " + comando);
          return *resposta;
        }
        // An answer to another command (late, from before a time-out) is dropped.
        if (falhou) break;
      }
    }
    ++falhas;
  }
  throw EECF("ECF não respondeu ao comando " + comando + " (tempo esgotado ou linha com ruído)");
}

RespostaEscECF DriverEscECF::Executar(const std::string& comando, const std::vector<std::string>& campos,
                                      Duracao duracao) {
  if (!ativo_) throw EECF("ECF EscECF não está ativo");
  seq_ = static_cast<char>(seq_ >= 0x7E ? 0x20 : seq_ + 1);
  QuadroEscECF q{seq_, comando, campos};
  const std::string quadro = CodificarQuadro(q);
  RespostaEscECF r;
  // A port that went away is opened again once and the command sent again
  // with the same sequence: a device that had carried it out answers it again
  // without doing it twice.
  for (int aberturas = 0;; ++aberturas) {
    try {
      if (!porta_) AbrirPorta();
      r = Trocar(quadro, comando, seq_, Limite(duracao));
      break;
    } catch (const ESerial& e) {
      porta_.reset();
      if (aberturas >= 1) throw EECF(std::string("ECF desligado ou desconectado: ") + e.what());
    }
  }
  st1_ = r.st1;
  st2_ = r.st2;
  if (r.ret != 0) {
    std::string mensagem = TextoErroEscECF(r.ret);
    if (!r.campos.empty() && !r.campos.back().empty()) mensagem += ": " + LerCampoTexto(r.campos.back());
    if (r.ret == static_cast<int>(ErroEscECF::SemPapel) || (r.st1 & kSemPapel)) throw EECFSemPapel(mensagem);
    throw EECF(mensagem);
  }
  return r;
}

// ---- queries ------------------------------------------------------------------

IdentificacaoECF DriverEscECF::Identificacao() { return LerIdentificacao(Executar("IDENTIFICA", {}).campos); }

EstadoECF DriverEscECF::Estado() {
  auto r = Executar("ESTADO", {});
  if (r.campos.empty()) throw EECF("Resposta do ECF sem o estado");
  auto n = LerCampoInteiro(r.campos[0], "estado");
  if (n < 0 || n > 9) throw EECF("Resposta do ECF com estado desconhecido: " + r.campos[0]);
  return static_cast<EstadoECF>(n);
}

FlagsECF DriverEscECF::Flags() {
  auto f = LerFlags(Executar("FLAGS", {}).campos);
  f.poucoPapel = f.poucoPapel || (st1_ & kPoucoPapel);
  return f;
}

DataHoraECF DriverEscECF::DataHora() {
  auto r = Executar("DATAHORA", {});
  if (r.campos.empty()) throw EECF("Resposta do ECF sem a data");
  return LerCampoDataHora(r.campos[0], "data e hora");
}

DataHoraECF DriverEscECF::DataMovimento() {
  auto r = Executar("DATAMOVIMENTO", {});
  if (r.campos.empty()) throw EECF("Resposta do ECF sem a data de movimento");
  return LerCampoData(r.campos[0], "data de movimento");
}

int DriverEscECF::Contador(const std::string& nome) {
  auto r = Executar("CONTADOR", {CampoTexto(nome)});
  if (r.campos.empty()) throw EECF("Resposta do ECF sem o contador " + nome);
  return static_cast<int>(LerCampoInteiro(r.campos[0], "contador"));
}

std::optional<int> DriverEscECF::CooUltimoCupomFechado() {
  auto r = Executar("COOFECHADO", {});
  if (r.campos.empty() || r.campos[0].empty()) return std::nullopt;
  return static_cast<int>(LerCampoInteiro(r.campos[0], "COO"));
}

DadosReducaoZECF DriverEscECF::DadosReducaoZ() { return LerDadosReducaoZ(Executar("DADOSRZ", {}).campos); }
DadosReducaoZECF DriverEscECF::DadosUltimaReducaoZ() {
  return LerDadosReducaoZ(Executar("DADOSULTIMARZ", {}).campos);
}

// ---- fiscal coupon ------------------------------------------------------------

void DriverEscECF::AbreCupom(const std::string& cpfCnpj, const std::string& nome, const std::string& endereco) {
  Executar("ABRECUPOM", {CampoTexto(cpfCnpj), CampoTexto(nome), CampoTexto(endereco)});
}

void DriverEscECF::VendeItem(const std::string& codigo, const std::string& descricao, const std::string& aliquota,
                             int64_t quantidadeMilesimos, int64_t valorUnitarioMilesimos,
                             int64_t descontoAcrescimoCentesimos, const std::string& unidade,
                             const std::string& tipoDescontoAcrescimo, const std::string& descontoAcrescimo) {
  Executar("VENDEITEM", {CampoTexto(codigo), CampoTexto(descricao), CampoTexto(aliquota),
                         CampoInteiro(quantidadeMilesimos), CampoInteiro(valorUnitarioMilesimos),
                         CampoInteiro(descontoAcrescimoCentesimos), CampoTexto(unidade),
                         CampoTexto(tipoDescontoAcrescimo), CampoTexto(descontoAcrescimo)});
}

void DriverEscECF::CancelaItemVendido(int numItem) { Executar("CANCELAITEM", {CampoInteiro(numItem)}); }

void DriverEscECF::SubtotalizaCupom(Dinheiro descontoAcrescimo, const std::string& mensagemRodape) {
  Executar("SUBTOTALIZA", {CampoDinheiro(descontoAcrescimo), CampoTexto(mensagemRodape)});
}

void DriverEscECF::EfetuaPagamento(const std::string& codFormaPagto, Dinheiro valor, const std::string& observacao,
                                   bool imprimeVinculado) {
  Executar("PAGAMENTO",
           {CampoTexto(codFormaPagto), CampoDinheiro(valor), CampoTexto(observacao), CampoFlag(imprimeVinculado)});
}

void DriverEscECF::FechaCupom(const std::string& observacao) { Executar("FECHACUPOM", CamposDeLinhas(observacao)); }

void DriverEscECF::CancelaCupom() { Executar("CANCELACUPOM", {}); }

Dinheiro DriverEscECF::Subtotal() {
  auto r = Executar("SUBTOTAL", {});
  if (r.campos.empty()) throw EECF("Resposta do ECF sem o subtotal");
  return LerCampoDinheiro(r.campos[0], "subtotal");
}

Dinheiro DriverEscECF::TotalPago() {
  auto r = Executar("TOTALPAGO", {});
  if (r.campos.empty()) throw EECF("Resposta do ECF sem o total pago");
  return LerCampoDinheiro(r.campos[0], "total pago");
}

void DriverEscECF::IdentificaConsumidor(const std::string& cpfCnpj, const std::string& nome,
                                        const std::string& endereco) {
  Executar("CONSUMIDOR", {CampoTexto(cpfCnpj), CampoTexto(nome), CampoTexto(endereco)});
}

void DriverEscECF::TestaPodeAbrirCupom() { Executar("PODEABRIR", {}); }

// ---- non-fiscal receipts --------------------------------------------------------

void DriverEscECF::AbreNaoFiscal(const std::string& cpfCnpj) { Executar("ABRENF", {CampoTexto(cpfCnpj)}); }

void DriverEscECF::RegistraItemNaoFiscal(const std::string& codCNF, Dinheiro valor, const std::string& observacao) {
  Executar("ITEMNF", {CampoTexto(codCNF), CampoDinheiro(valor), CampoTexto(observacao)});
}

void DriverEscECF::SubtotalizaNaoFiscal(Dinheiro descontoAcrescimo) {
  Executar("SUBTOTALNF", {CampoDinheiro(descontoAcrescimo)});
}

void DriverEscECF::EfetuaPagamentoNaoFiscal(const std::string& codFormaPagto, Dinheiro valor,
                                            const std::string& observacao, bool imprimeVinculado) {
  Executar("PAGAMENTONF",
           {CampoTexto(codFormaPagto), CampoDinheiro(valor), CampoTexto(observacao), CampoFlag(imprimeVinculado)});
}

void DriverEscECF::FechaNaoFiscal(const std::string& observacao) { Executar("FECHANF", CamposDeLinhas(observacao)); }

void DriverEscECF::CancelaNaoFiscal() { Executar("CANCELANF", {}); }

// ---- reports --------------------------------------------------------------------

void DriverEscECF::AbreRelatorioGerencial(int indice) { Executar("ABREGERENCIAL", {CampoInteiro(indice)}); }

void DriverEscECF::LinhaRelatorioGerencial(const std::string& linha) {
  Executar("LINHAGERENCIAL", CamposDeLinhas(linha));
}

void DriverEscECF::AbreCupomVinculado(const std::string& coo, const std::string& codFormaPagto, Dinheiro valor) {
  Executar("ABREVINCULADO", {CampoTexto(coo), CampoTexto(codFormaPagto), CampoDinheiro(valor)});
}

void DriverEscECF::LinhaCupomVinculado(const std::string& linha) {
  Executar("LINHAVINCULADO", CamposDeLinhas(linha));
}

void DriverEscECF::FechaRelatorio() { Executar("FECHARELATORIO", {}); }

// ---- tables -----------------------------------------------------------------------

std::vector<AliquotaECF> DriverEscECF::LerAliquotas() { return escecf::LerAliquotas(Executar("ALIQUOTAS", {}).campos); }
std::vector<FormaPagamentoECF> DriverEscECF::LerFormasPagamento() { return LerFormas(Executar("FORMAS", {}).campos); }
std::vector<ComprovanteNaoFiscalECF> DriverEscECF::LerComprovantesNaoFiscais() {
  return LerCNFs(Executar("CNFS", {}).campos);
}
std::vector<RelatorioGerencialECF> DriverEscECF::LerRelatoriosGerenciais() {
  return LerRelatorios(Executar("GERENCIAIS", {}).campos);
}

void DriverEscECF::ProgramaAliquota(int64_t aliquotaCentesimos, char tipo) {
  Executar("PROGALIQUOTA", {CampoInteiro(aliquotaCentesimos), std::string(1, tipo)});
}
void DriverEscECF::ProgramaFormaPagamento(const std::string& descricao, bool permiteVinculado) {
  Executar("PROGFORMA", {CampoTexto(descricao), CampoFlag(permiteVinculado)});
}
void DriverEscECF::ProgramaComprovanteNaoFiscal(const std::string& descricao, const std::string& tipo) {
  Executar("PROGCNF", {CampoTexto(descricao), CampoTexto(tipo)});
}
void DriverEscECF::ProgramaRelatorioGerencial(const std::string& descricao) {
  Executar("PROGGERENCIAL", {CampoTexto(descricao)});
}

// ---- readings -----------------------------------------------------------------------

void DriverEscECF::LeituraX() { Executar("LEITURAX", {}, Duracao::Longa); }

void DriverEscECF::ReducaoZ(DataHoraECF dataHora) {
  Executar("REDUCAOZ", {dataHora == DataHoraECF{} ? std::string() : CampoDataHora(dataHora)}, Duracao::Longa);
}

void DriverEscECF::LeituraMemoriaFiscal(int reducaoInicial, int reducaoFinal, bool simplificada) {
  Executar("LEITURAMF", {"I", "C", CampoInteiro(reducaoInicial), CampoInteiro(reducaoFinal), CampoFlag(simplificada)},
           Duracao::Longa);
}

void DriverEscECF::LeituraMemoriaFiscal(DataHoraECF dataInicial, DataHoraECF dataFinal, bool simplificada) {
  Executar("LEITURAMF", {"I", "D", CampoData(dataInicial), CampoData(dataFinal), CampoFlag(simplificada)},
           Duracao::Longa);
}

std::vector<std::string> DriverEscECF::LeituraMemoriaFiscalSerial(int reducaoInicial, int reducaoFinal,
                                                                  bool simplificada) {
  auto r = Executar("LEITURAMF",
                    {"S", "C", CampoInteiro(reducaoInicial), CampoInteiro(reducaoFinal), CampoFlag(simplificada)},
                    Duracao::Longa);
  return LinhasDeCampos(r.campos);
}

std::vector<std::string> DriverEscECF::LeituraMemoriaFiscalSerial(DataHoraECF dataInicial, DataHoraECF dataFinal,
                                                                  bool simplificada) {
  auto r = Executar("LEITURAMF", {"S", "D", CampoData(dataInicial), CampoData(dataFinal), CampoFlag(simplificada)},
                    Duracao::Longa);
  return LinhasDeCampos(r.campos);
}

void DriverEscECF::GravarLinhas(const std::string& comando, const std::vector<std::string>& campos,
                                const std::string& arquivo) {
  auto r = Executar(comando, campos, Duracao::Longa);
  std::string texto;
  for (const auto& linha : r.campos) texto += LerCampoTexto(linha) + "\r\n";
  GravarArquivoAtomico(arquivo, texto);
}

void DriverEscECF::ArquivoMFD(const PeriodoMFD& periodo, const std::string& arquivo) {
  GravarLinhas("ARQUIVOMFD", Periodo(periodo), arquivo);
}

void DriverEscECF::EspelhoMFD(const PeriodoMFD& periodo, const std::string& arquivo) {
  GravarLinhas("ESPELHOMFD", Periodo(periodo), arquivo);
}

void DriverEscECF::ArquivoMFBinario(const std::string& arquivo) {
  auto r = Executar("MFBINARIO", {}, Duracao::Longa);
  GravarArquivoAtomico(arquivo, DeHex(r.campos.empty() ? std::string() : r.campos[0]));
}

void DriverEscECF::ArquivoMFDBinario(const std::string& arquivo) {
  auto r = Executar("MFDBINARIO", {}, Duracao::Longa);
  GravarArquivoAtomico(arquivo, DeHex(r.campos.empty() ? std::string() : r.campos[0]));
}

// ---- mechanics -----------------------------------------------------------------------

void DriverEscECF::PulaLinhas(int linhas) { Executar("PULALINHAS", {CampoInteiro(linhas)}); }
void DriverEscECF::CortaPapel(bool parcial) { Executar("CORTAPAPEL", {CampoFlag(parcial)}); }
void DriverEscECF::AbreGaveta() { Executar("ABREGAVETA", {}); }
void DriverEscECF::MudaHorarioVerao() { Executar("HORARIOVERAO", {}); }
void DriverEscECF::MudaArredondamento(bool arredondar) { Executar("ARREDONDAMENTO", {CampoFlag(arredondar)}); }
void DriverEscECF::CorrigeEstadoErro(bool reducaoZ) { Executar("CORRIGEESTADO", {CampoFlag(reducaoZ)}); }

std::string DriverEscECF::EnviaComando(const std::string& comando, int timeOutSegundos) {
  auto partes = Dividir(comando, '|');
  std::string nome = partes[0];
  std::vector<std::string> campos;
  for (size_t i = 1; i < partes.size(); ++i) campos.push_back(CampoTexto(partes[i]));
  const int guardado = parametros_.timeOut;
  if (timeOutSegundos > 0) parametros_.timeOut = timeOutSegundos;
  RespostaEscECF r;
  try {
    r = Executar(nome, campos);
  } catch (...) {
    parametros_.timeOut = guardado;
    throw;
  }
  parametros_.timeOut = guardado;
  std::string saida;
  for (size_t i = 0; i < r.campos.size(); ++i) saida += (i ? "|" : "") + LerCampoTexto(r.campos[i]);
  return saida;
}

}  // namespace zandrino
