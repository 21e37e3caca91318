#include "emulador_escecf.h"

#include <cstdio>
#include <set>

#include "platform/base/arquivo_atomico.h"
#include "platform/base/texto.h"

namespace zandrino::sim {

using namespace escecf;

namespace {

// A command that is refused for a reason of its own, with its error number.
struct Recusa {
  ErroEscECF erro;
  std::string texto;
};

const std::set<std::string>& ComandosQueImprimem() {
  static const std::set<std::string> c = {
      "ABRECUPOM", "VENDEITEM", "CANCELAITEM", "SUBTOTALIZA", "PAGAMENTO", "FECHACUPOM", "CANCELACUPOM",
      "CONSUMIDOR", "ABRENF", "ITEMNF", "SUBTOTALNF", "PAGAMENTONF", "FECHANF", "CANCELANF", "ABREGERENCIAL",
      "LINHAGERENCIAL", "ABREVINCULADO", "LINHAVINCULADO", "FECHARELATORIO", "LEITURAX", "REDUCAOZ",
      "LEITURAMF", "PULALINHAS", "CORTAPAPEL"};
  return c;
}

// Commands that write the fiscal memory or the MFD.
const std::set<std::string>& ComandosQueGravam() {
  static const std::set<std::string> c = {"ABRECUPOM", "ABRENF", "ABREGERENCIAL", "ABREVINCULADO", "LEITURAX",
                                          "REDUCAOZ", "PROGALIQUOTA"};
  return c;
}

const std::string& Campo(const std::vector<std::string>& c, size_t i) {
  static const std::string vazio;
  return i < c.size() ? c[i] : vazio;
}

std::string Texto(const std::vector<std::string>& c, size_t i) { return LerCampoTexto(Campo(c, i)); }

int64_t Numero(const std::vector<std::string>& c, size_t i) {
  auto v = LerInteiro(Campo(c, i));
  if (!v) throw Recusa{ErroEscECF::ParametroInvalido, "campo " + std::to_string(i + 1) + " não numérico"};
  return *v;
}

bool Flag(const std::vector<std::string>& c, size_t i) {
  if (Campo(c, i) == "S") return true;
  if (Campo(c, i) == "N") return false;
  throw Recusa{ErroEscECF::ParametroInvalido, "campo " + std::to_string(i + 1) + " deve ser S ou N"};
}

DataHoraECF Data(const std::vector<std::string>& c, size_t i) {
  try {
    return LerCampoDataHora(Campo(c, i), "data");
  } catch (const EECF&) {
    throw Recusa{ErroEscECF::ParametroInvalido, "campo " + std::to_string(i + 1) + " não é uma data"};
  }
}

// Several fields that the host split from one text: one line each.
std::string Linhas(const std::vector<std::string>& c, size_t desde) {
  std::string s;
  for (size_t i = desde; i < c.size(); ++i) s += (i > desde ? "\n" : "") + LerCampoTexto(c[i]);
  return s;
}

std::vector<std::string> CamposDeLinhas(const std::string& texto) {
  std::vector<std::string> campos;
  for (const auto& linha : DividirLinhas(texto)) campos.push_back(CampoTexto(linha));
  return campos;
}

}  // namespace

EmuladorEscECF::EmuladorEscECF(const std::string& pasta) : pasta_(pasta) {
  ParametrosConexaoECF p;
  p.porta = pasta;
  ecf_.Ativar(p);
}

std::string EmuladorEscECF::Arquivo(const std::string& nome) const {
  try {
    return Aparar(LerArquivo(pasta_ + "/" + nome));
  } catch (...) {
    return "";
  }
}

void EmuladorEscECF::DesligarEm(const std::string& comando, int ocorrencia) {
  std::lock_guard lock(guarda_);
  desligarComando_ = comando;
  desligarOcorrencia_ = ocorrencia;
}

void EmuladorEscECF::AoReceber(const std::string& comando, int ocorrencia, std::function<void()> acao) {
  std::lock_guard lock(guarda_);
  gatilhoComando_ = comando;
  gatilhoOcorrencia_ = ocorrencia;
  gatilho_ = std::move(acao);
}

int EmuladorEscECF::Recebidos(const std::string& comando) const {
  std::lock_guard lock(guarda_);
  auto it = recebidos_.find(comando);
  return it == recebidos_.end() ? 0 : it->second;
}

unsigned EmuladorEscECF::ST1() const {
  unsigned st = 0;
  std::string papel = Arquivo("papel.txt");
  if (papel == "SEM") st |= kSemPapel;
  if (papel == "POUCO") st |= kPoucoPapel;
  if (Arquivo("tampa.txt") == "ABERTA") st |= kTampaAberta;
  return st;
}

unsigned EmuladorEscECF::ST2() {
  unsigned st = 0;
  try {
    switch (ecf_.Estado()) {
      case EstadoECF::Venda: st |= kCupomAberto; break;
      case EstadoECF::Pagamento: st |= kCupomAberto | kEmPagamento; break;
      case EstadoECF::NaoFiscal: st |= kNaoFiscalAberto; break;
      case EstadoECF::Relatorio: st |= kRelatorioAberto; break;
      case EstadoECF::RequerZ: st |= kReducaoZPendente; break;
      case EstadoECF::RequerX: st |= kLeituraXPendente; break;
      case EstadoECF::Bloqueada: st |= kDiaFechado; break;
      default: break;
    }
    if (ecf_.Flags().horarioVerao) st |= kHorarioVerao;
  } catch (...) {
  }
  if (Arquivo("memoria.txt") == "CHEIA") st |= kMemoriaFiscalCheia | kMFDCheia;
  return st;
}

std::string EmuladorEscECF::Danificar(std::string resposta) {
  if (danificar_ > 0 && !resposta.empty()) {
    --danificar_;
    resposta.back() = resposta.back() == '0' ? '1' : '0';
  }
  return resposta;
}

std::string EmuladorEscECF::Receber(std::string_view bytes) {
  std::lock_guard lock(guarda_);
  if (desligado_) return "";
  std::string saida;
  for (auto& evento : leitor_.Alimentar(bytes)) {
    if (evento.evento == LeitorEscECF::Evento::Danificado) {
      saida += NAK;
    } else if (evento.evento == LeitorEscECF::Evento::Nak) {
      saida += Danificar(ultimaResposta_);  // the host asks for the last answer again
    } else {
      std::string recebido = CodificarQuadro(evento.quadro);
      ++recebidos_[evento.quadro.comando];
      if (!desligarComando_.empty() && evento.quadro.comando == desligarComando_ &&
          recebidos_[evento.quadro.comando] == desligarOcorrencia_) {
        desligado_ = true;
        return saida;
      }
      if (gatilho_ && evento.quadro.comando == gatilhoComando_ &&
          recebidos_[evento.quadro.comando] == gatilhoOcorrencia_) {
        auto acao = std::move(gatilho_);
        gatilho_ = nullptr;
        acao();
      }
      if (recebido != ultimoComando_) {
        ultimaResposta_ = Atender(evento.quadro);
        ultimoComando_ = recebido;
      }
      saida += Danificar(ultimaResposta_);
    }
  }
  return saida;
}

std::string EmuladorEscECF::Atender(const QuadroEscECF& quadro) {
  const std::string& cmd = quadro.comando;
  std::vector<std::string> campos;
  ErroEscECF erro = ErroEscECF::Nenhum;
  std::string texto;
  try {
    if (ComandosQueImprimem().count(cmd) && (ST1() & kTampaAberta))
      throw Recusa{ErroEscECF::TampaAberta, "feche a tampa"};
    if (ComandosQueGravam().count(cmd) && Arquivo("memoria.txt") == "CHEIA")
      throw Recusa{ErroEscECF::MemoriaCheia, "intervenção técnica necessária"};
    campos = Executar(cmd, quadro.campos);
  } catch (const Recusa& r) {
    erro = r.erro;
    texto = r.texto;
  } catch (const EECFSemPapel& e) {
    erro = ErroEscECF::SemPapel;
    texto = e.what();
  } catch (const std::exception& e) {
    texto = e.what();
    EstadoECF estado = EstadoECF::Desconhecido;
    try {
      estado = ecf_.Estado();
    } catch (...) {
    }
    erro = estado == EstadoECF::RequerZ     ? ErroEscECF::ReducaoZPendente
           : estado == EstadoECF::Bloqueada ? ErroEscECF::DiaFechado
                                            : ErroEscECF::EstadoInvalido;
  }
  if (erro != ErroEscECF::Nenhum) campos = {CampoTexto(texto)};
  return CodificarQuadro(QuadroResposta(quadro.seq, cmd, static_cast<int>(erro), ST1(), ST2(), campos));
}

std::vector<std::string> EmuladorEscECF::Executar(const std::string& cmd, const std::vector<std::string>& c) {
  std::vector<std::string> r;
  if (cmd == "ESTADO") return {CampoInteiro(static_cast<int>(ecf_.Estado()))};
  if (cmd == "IDENTIFICA") return EscreverIdentificacao(ecf_.Identificacao());
  if (cmd == "FLAGS") return EscreverFlags(ecf_.Flags());
  if (cmd == "DATAHORA") return {CampoDataHora(ecf_.DataHora())};
  if (cmd == "DATAMOVIMENTO") return {CampoData(ecf_.DataMovimento())};
  if (cmd == "CONTADOR") return {CampoInteiro(ecf_.Contador(Texto(c, 0)))};
  if (cmd == "COOFECHADO") {
    auto coo = ecf_.CooUltimoCupomFechado();
    return {coo ? CampoInteiro(*coo) : std::string()};
  }
  if (cmd == "DADOSRZ") return EscreverDadosReducaoZ(ecf_.DadosReducaoZ());
  if (cmd == "DADOSULTIMARZ") return EscreverDadosReducaoZ(ecf_.DadosUltimaReducaoZ());

  if (cmd == "ABRECUPOM") ecf_.AbreCupom(Texto(c, 0), Texto(c, 1), Texto(c, 2));
  else if (cmd == "VENDEITEM")
    ecf_.VendeItem(Texto(c, 0), Texto(c, 1), Texto(c, 2), Numero(c, 3), Numero(c, 4), Numero(c, 5), Texto(c, 6),
                   Texto(c, 7), Texto(c, 8));
  else if (cmd == "CANCELAITEM") ecf_.CancelaItemVendido(static_cast<int>(Numero(c, 0)));
  else if (cmd == "SUBTOTALIZA") ecf_.SubtotalizaCupom(Dinheiro::DeCentavos(Numero(c, 0)), Texto(c, 1));
  else if (cmd == "PAGAMENTO")
    ecf_.EfetuaPagamento(Texto(c, 0), Dinheiro::DeCentavos(Numero(c, 1)), Texto(c, 2), Flag(c, 3));
  else if (cmd == "FECHACUPOM") ecf_.FechaCupom(Linhas(c, 0));
  else if (cmd == "CANCELACUPOM") ecf_.CancelaCupom();
  else if (cmd == "SUBTOTAL") return {CampoDinheiro(ecf_.Subtotal())};
  else if (cmd == "TOTALPAGO") return {CampoDinheiro(ecf_.TotalPago())};
  else if (cmd == "CONSUMIDOR") ecf_.IdentificaConsumidor(Texto(c, 0), Texto(c, 1), Texto(c, 2));
  else if (cmd == "PODEABRIR") ecf_.TestaPodeAbrirCupom();
  else if (cmd == "ABRENF") ecf_.AbreNaoFiscal(Texto(c, 0));
  else if (cmd == "ITEMNF") ecf_.RegistraItemNaoFiscal(Texto(c, 0), Dinheiro::DeCentavos(Numero(c, 1)), Texto(c, 2));
  else if (cmd == "SUBTOTALNF") ecf_.SubtotalizaNaoFiscal(Dinheiro::DeCentavos(Numero(c, 0)));
  else if (cmd == "PAGAMENTONF")
    ecf_.EfetuaPagamentoNaoFiscal(Texto(c, 0), Dinheiro::DeCentavos(Numero(c, 1)), Texto(c, 2), Flag(c, 3));
  else if (cmd == "FECHANF") ecf_.FechaNaoFiscal(Linhas(c, 0));
  else if (cmd == "CANCELANF") ecf_.CancelaNaoFiscal();
  else if (cmd == "ABREGERENCIAL") ecf_.AbreRelatorioGerencial(static_cast<int>(Numero(c, 0)));
  else if (cmd == "LINHAGERENCIAL") ecf_.LinhaRelatorioGerencial(Linhas(c, 0));
  else if (cmd == "ABREVINCULADO")
    ecf_.AbreCupomVinculado(Texto(c, 0), Texto(c, 1), Dinheiro::DeCentavos(Numero(c, 2)));
  else if (cmd == "LINHAVINCULADO") ecf_.LinhaCupomVinculado(Linhas(c, 0));
  else if (cmd == "FECHARELATORIO") ecf_.FechaRelatorio();
  else if (cmd == "ALIQUOTAS") EscreverAliquotas(ecf_.LerAliquotas(), r);
  else if (cmd == "FORMAS") EscreverFormas(ecf_.LerFormasPagamento(), r);
  else if (cmd == "CNFS") EscreverCNFs(ecf_.LerComprovantesNaoFiscais(), r);
  else if (cmd == "GERENCIAIS") return EscreverRelatorios(ecf_.LerRelatoriosGerenciais());
  else if (cmd == "PROGALIQUOTA") {
    if (Campo(c, 1) != "T" && Campo(c, 1) != "S") throw Recusa{ErroEscECF::ParametroInvalido, "tipo T ou S"};
    ecf_.ProgramaAliquota(Numero(c, 0), Campo(c, 1)[0]);
  } else if (cmd == "PROGFORMA") ecf_.ProgramaFormaPagamento(Texto(c, 0), Flag(c, 1));
  else if (cmd == "PROGCNF") ecf_.ProgramaComprovanteNaoFiscal(Texto(c, 0), Texto(c, 1));
  else if (cmd == "PROGGERENCIAL") ecf_.ProgramaRelatorioGerencial(Texto(c, 0));
  else if (cmd == "LEITURAX") ecf_.LeituraX();
  else if (cmd == "REDUCAOZ") ecf_.ReducaoZ(Campo(c, 0).empty() ? DataHoraECF{} : Data(c, 0));
  else if (cmd == "LEITURAMF") {
    bool serial = Campo(c, 0) == "S";
    bool porData = Campo(c, 1) == "D";
    bool simplificada = Flag(c, 4);
    if (serial) {
      auto linhas = porData ? ecf_.LeituraMemoriaFiscalSerial(Data(c, 2), Data(c, 3), simplificada)
                            : ecf_.LeituraMemoriaFiscalSerial(static_cast<int>(Numero(c, 2)),
                                                              static_cast<int>(Numero(c, 3)), simplificada);
      for (const auto& l : linhas) r.push_back(CampoTexto(l));
    } else if (porData) {
      ecf_.LeituraMemoriaFiscal(Data(c, 2), Data(c, 3), simplificada);
    } else {
      ecf_.LeituraMemoriaFiscal(static_cast<int>(Numero(c, 2)), static_cast<int>(Numero(c, 3)), simplificada);
    }
  } else if (cmd == "ARQUIVOMFD" || cmd == "ESPELHOMFD") {
    PeriodoMFD p;
    p.porCOO = Campo(c, 0) == "C";
    if (p.porCOO) {
      p.cooInicial = static_cast<int>(Numero(c, 1));
      p.cooFinal = static_cast<int>(Numero(c, 2));
    } else {
      p.dataInicial = Data(c, 1);
      p.dataFinal = Data(c, 2);
    }
    const std::string temporario = pasta_ + "/.extracao.txt";
    if (cmd == "ARQUIVOMFD") ecf_.ArquivoMFD(p, temporario);
    else ecf_.EspelhoMFD(p, temporario);
    r = CamposDeLinhas(LerArquivo(temporario));
    std::remove(temporario.c_str());
  } else if (cmd == "MFBINARIO" || cmd == "MFDBINARIO") {
    const std::string temporario = pasta_ + "/.imagem.bin";
    if (cmd == "MFBINARIO") ecf_.ArquivoMFBinario(temporario);
    else ecf_.ArquivoMFDBinario(temporario);
    r = {ParaHex(LerArquivo(temporario))};
    std::remove(temporario.c_str());
  } else if (cmd == "PULALINHAS") ecf_.PulaLinhas(static_cast<int>(Numero(c, 0)));
  else if (cmd == "CORTAPAPEL") ecf_.CortaPapel(Flag(c, 0));
  else if (cmd == "ABREGAVETA") ecf_.AbreGaveta();
  else if (cmd == "HORARIOVERAO") ecf_.MudaHorarioVerao();
  else if (cmd == "ARREDONDAMENTO") ecf_.MudaArredondamento(Flag(c, 0));
  else if (cmd == "CORRIGEESTADO") ecf_.CorrigeEstadoErro(Flag(c, 0));
  else throw Recusa{ErroEscECF::ComandoDesconhecido, cmd};
  return r;
}

}  // namespace zandrino::sim
