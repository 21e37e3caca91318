#include "cfe/controller_cfe.h"

#include "host/ultimo_contato/ultimo_contato.h"

#include <filesystem>

#include <cctype>
#include <chrono>
#include <ctime>
#include <mutex>
#include <optional>
#include <set>

#include "cfe/montagem_cfe.h"
#include "host/core/programa.h"
#include "host/core/requisicao.h"
#include "host/integration/criacao_exclusiva.h"
#include "host/integration/documentos.h"
#include "host/integration/funcao_class.h"
#include "host/integration/texto.h"
#include "host/json/mapeador.h"
#include "host/json/mensagem.h"
#include "host/settings/settings.h"
#include "host/web_api/conexao_rest.h"
#include "platform/base/arquivo_atomico.h"
#include "platform/base/erro.h"
#include "platform/base/numeros.h"
#include "platform/base/texto.h"
#include "platform/sat/codigos_sat.h"
#include "platform/sat/xml_sat.h"

namespace zandrino {
namespace {

constexpr const char* kSemResposta = "SAT não está respondendo, favor aguardar um pouco";
constexpr int kTempoAPI = 5000;

// An error the device answered: its message replaces any other.
class FalhaDispositivo : public EZandrino {
 public:
  using EZandrino::EZandrino;
};

// The first <tag>value</tag> of a device XML (local names, no namespace).
std::string ValorTag(const std::string& xml, const std::string& tag) {
  const std::string abre = "<" + tag + ">";
  size_t i = xml.find(abre);
  if (i == std::string::npos) return {};
  i += abre.size();
  size_t f = xml.find("</" + tag + ">", i);
  return f == std::string::npos ? std::string() : xml.substr(i, f - i);
}

std::string Formatar(std::time_t t, const char* formato) {
  std::tm tm{};
  localtime_r(&t, &tm);
  char s[64];
  std::strftime(s, sizeof s, formato, &tm);
  return s;
}

// Percent-encoding of a query value (RFC 3986 unreserved characters kept).
std::string CodificaConsulta(const std::string& texto) {
  static const char* kHex = "0123456789ABCDEF";
  std::string s;
  for (unsigned char c : texto) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      s += static_cast<char>(c);
    } else {
      s += '%';
      s += kHex[c >> 4];
      s += kHex[c & 15];
    }
  }
  return s;
}

// The marker of a record being issued or issued: CFE/INTEGRA/CFE_<Id>.json.
// It is created exclusively before anything else happens to the record, holds
// the session number of the sale before the device gets it, holds the answer
// once the device issued, and goes only when the device certainly did not
// issue (or the back office deleted the record).
std::string NomeMarcador(int32_t id) { return "CFE_" + std::to_string(id) + ".json"; }
std::string CaminhoMarcador(int32_t id) { return DiretorioIntegracao(TTipoArquivo::taCFE) + NomeMarcador(id); }

// Beside the marker once the issued CF-e reached the back office (or its
// integration folder).
std::string CaminhoReportado(int32_t id) {
  return DiretorioIntegracao(TTipoArquivo::taCFE) + "CFE_" + std::to_string(id) + ".reportado";
}

void GravarMarcador(const std::string& caminho, int32_t id, int sessao) {
  TGerarCFE marcador;
  marcador.FId = id;
  marcador.FNumeroSessao = sessao;
  GravarArquivoAtomico(caminho, ParaTextoJson(marcador) + "\n");
}

// The records this process is working on. A marker alone cannot tell a
// request still running from one a crash cut short; this set can, since it
// dies with the process.
class RegistroEmCurso {
 public:
  RegistroEmCurso(int32_t id, const char* mensagemOcupado) : id_(id) {
    std::lock_guard trava(Guarda());
    if (!EmCurso().insert(id).second) throw EZandrino(mensagemOcupado);
  }
  ~RegistroEmCurso() {
    std::lock_guard trava(Guarda());
    EmCurso().erase(id_);
  }
  RegistroEmCurso(const RegistroEmCurso&) = delete;
  RegistroEmCurso& operator=(const RegistroEmCurso&) = delete;

 private:
  static std::mutex& Guarda() {
    static std::mutex guarda;
    return guarda;
  }
  static std::set<int32_t>& EmCurso() {
    static std::set<int32_t> emCurso;
    return emCurso;
  }
  int32_t id_;
};

// What the device says about a sale session, asked with ConsultarNumeroSessao.
enum class DesfechoSessao { Emitiu, NaoEmitiu, Desconhecido };
DesfechoSessao Desfecho(const RespostaSAT& r, int sessao) {
  // "Sessão não existe": the sale never reached the device.
  if (r.codigoRetorno == 11003) return DesfechoSessao::NaoEmitiu;
  // The session's own answer: a sale answer (06xxx) for that session.
  if (r.codigoRetorno / 1000 == static_cast<int>(FuncaoSAT::EnviarDadosVenda) && r.numeroSessao == sessao)
    return r.codigoRetorno == 6000 ? DesfechoSessao::Emitiu : DesfechoSessao::NaoEmitiu;
  // Busy, not activated, another function's answer, nothing: ask again later.
  return DesfechoSessao::Desconhecido;
}

}  // namespace

std::string MensagemDispositivo(const RespostaSAT& r) {
  const int erro = r.codigoErro.value_or(0);
  return "Codigo Retorno: " + std::to_string(r.codigoRetorno) + " - " + TextoCodigoRetorno(r.codigoRetorno) +
         "\r\nCodigo Status: " + std::to_string(erro) + " - " + TextoCodigoStatus(erro % 1000) +
         "\r\nCodigo Erro: " + std::to_string(erro) + " - " + TextoCodigoRejeicao(erro);
}

TControllerCFE::TControllerCFE(const std::string& aParametro, TCFE& aCFE) : FCFE(aCFE) {
  FEmpresa = aCFE.FEmpresaDao.Femp_pat;
  aCFE.FEmpresaDao.Femp_cnpj = ApenasDigitos(aCFE.FEmpresaDao.Femp_cnpj);
  FMFE = aParametro == "2" || aParametro == "4";
  FArqIni = ArquivoConfigCFE(FEmpresa);
  FUsaQuelmar = Minusculas(LerIni("CFE", "UsaQuelmar", FArqIni, "")) == "s";
  FConfigCFE.CarregaConfigCFE(FArqIni);
}

TControllerCFE::~TControllerCFE() {
  // How the device last answered this request, for the status page.
  if (!FAcbr) return;
  try {
    const RespostaSAT& r = FAcbr->UltimaResposta();
    if (r.TemRetorno())
      AnotarContato("SAT", std::string(FMFE ? "MFE" : "SAT") + " respondeu " + std::to_string(r.codigoRetorno) +
                               " " + r.mensagem);
    else if (!r.texto.empty() || FAcbr->UltimaSessao() != 0)
      AnotarContato("SAT", "sem resposta legível", {}, Alerta::Sim);
  } catch (const std::exception&) {
    // Noting is best effort: a destructor never raises.
  }
}

ComponenteSAT& TControllerCFE::Componente() {
  if (FAcbr) return *FAcbr;
  ConfiguracaoSAT c;
  if (FMFE) {
    c.biblioteca = PastaPrograma() + "libmfe.so";
  } else {
    c.biblioteca = Aparar(LerIni("CFE", "DLLSAT", FArqIni, ""));
    if (c.biblioteca.empty()) c.biblioteca = "/opt/sat/libsat.so";
    // A bare or relative name would be searched along the loader's paths.
    if (c.biblioteca.front() != '/')
      throw EZandrino("CFE/DLLSAT deve ser o caminho absoluto da biblioteca do SAT: " + c.biblioteca);
  }
  c.codigoAtivacao = FConfigCFE.FCodigoAtivacao;
  int segundos = InteiroOu(Aparar(LerIni("CFE", "TimeOutSAT", FArqIni, "30")), 30);
  if (segundos <= 0) segundos = 30;
  c.limite = std::chrono::seconds(segundos);
  c.arquivoSessoes = PastaPrograma() + "sessoes_sat.txt";
  if (FMFE) {
    c.tentativas = InteiroOu(Aparar(LerIni("CFE", "TENTATIVA", FArqIni, "3")), 3);
    c.validarSessao = IguaisSemCaixa(LerIni("CFE", "VALIDA_RESPOSTA", FArqIni, "S"), "S");
  }
  // An MFE is reached through the integrador when its folders are set.
  if (FMFE && !Aparar(FConfigCFE.FPastaEnvioMFE).empty()) {
    c.integradorEnvio = PastaCFe(FConfigCFE.FPastaEnvioMFE, "");
    c.integradorResposta = PastaCFe(FConfigCFE.FPastaRespostaMFE, "");
    c.limiteIntegrador = std::chrono::seconds(FConfigCFE.FTimeOut > 0 ? FConfigCFE.FTimeOut : 15);
  }
  FAcbr = std::make_unique<ComponenteSAT>(std::move(c));
  return *FAcbr;
}

void TControllerCFE::ConsultarSAT() {
  if (Componente().ConsultarSAT().codigoRetorno != 8000) throw EZandrino(kSemResposta);
}

std::string TControllerCFE::EnviarAoBackOffice(const std::string& corpo, const std::vector<std::string>& nomes,
                                               const std::vector<std::string>& valores, int metodo, bool examinar) {
  TConexaoREST api;
  // A DELETE carries its body in the query, where "+", "&" and "=" of the
  // Base64 texts would change what the back office reads.
  const bool naConsulta = static_cast<TTipoRequisicao>(metodo) == TTipoRequisicao::ttrDelete;
  api.ConectaAPI(EnderecoAPIWeb("/quelmar/cfe/v1/cfe?"), naConsulta ? CodificaConsulta(corpo) : corpo, nomes, valores,
                 static_cast<TTipoRequisicao>(metodo), kTempoAPI);
  if (examinar && api.status() != 200) {
    TMensagem mensagem;
    std::string texto;
    try {
      DeJson(api.response(), mensagem);
      texto = mensagem.FMensagem;
    } catch (const std::exception&) {
    }
    if (texto.empty())
      texto = api.response().empty() ? "A API web não respondeu (" + (api.erro().empty() ? "status " + std::to_string(api.status()) : api.erro()) + ")"
                                      : api.response();
    throw EZandrino(texto);
  }
  return api.response();
}

std::optional<RespostaSAT> TControllerCFE::RetomarVendaPendente(const std::string& marcador) {
  TGerarCFE anterior;
  try {
    DeJson(LerArquivo(marcador), anterior);
  } catch (const std::exception&) {
    // Not ours to read: kept, as a record that may have been issued.
    throw EZandrino("CFE já Emitido!");
  }
  if (!anterior.FChaveCFE.empty()) throw EZandrino("CFE já Emitido!");
  // No session: the sale never went to the device (the marker is written
  // with the session before the call). The record is free.
  if (anterior.FNumeroSessao <= 0) {
    GravarMarcador(marcador, FCFE.FId, 0);
    return std::nullopt;
  }
  const RespostaSAT r = Componente().ConsultarNumeroSessao(anterior.FNumeroSessao);
  switch (Desfecho(r, anterior.FNumeroSessao)) {
    case DesfechoSessao::Emitiu:
      return r;
    case DesfechoSessao::NaoEmitiu:
      GravarMarcador(marcador, FCFE.FId, 0);
      return std::nullopt;  // send it now
    case DesfechoSessao::Desconhecido:
      break;
  }
  throw EZandrino("O SAT ainda não informou como terminou a venda enviada na sessão " +
                  std::to_string(anterior.FNumeroSessao) + ". Tente novamente.");
}

std::string TControllerCFE::Gerar(const std::string& aEmpresa, const std::string& aUsuario, const std::string&) {
  CriarPasta(PastaPrograma() + "CFE");
  TGerarCFE gerar;
  gerar.FId = FCFE.FId;
  // The guard: one request per record in this process, and one exclusive
  // marker per record, created before the device is touched, so a second
  // request finds the record taken whether the first still runs or has
  // finished. A marker no request holds was left by a cut-short attempt.
  RegistroEmCurso emCurso(FCFE.FId, "CFE já Emitido!");
  const std::string marcador = CaminhoMarcador(FCFE.FId);
  std::optional<RespostaSAT> jaEmitida;
  const std::string pastaVenda = PastaCFe(FConfigCFE.FPastaVenda, "CFe/Vendas");
  if (!integracao_detalhe::GravarNovoArquivo(marcador, ParaTextoJson(gerar) + "\n")) {
    if (auto emitido = EmitidoSemReporte(marcador)) return Reportar(*emitido, pastaVenda);
    jaEmitida = RetomarVendaPendente(marcador);
  }
  // A new record: nothing of an earlier use of its number counts.
  std::error_code semArquivo;
  std::filesystem::remove(CaminhoReportado(FCFE.FId), semArquivo);
  bool emitido = false;
  // Set once the sale went to the device: unless its answer says otherwise,
  // the device may have issued the CF-e, and the marker keeps its session.
  bool desfechoIncerto = false;
  try {
    ComponenteSAT& sat = Componente();
    if (!jaEmitida && sat.UltimaResposta().codigoRetorno != 8000 && sat.ConsultarSAT().codigoRetorno != 8000)
      throw EZandrino(kSemResposta);
    const IdentidadesCFe identidades = Identidades(FCFE, FConfigCFE, FArqIni, FMFE);
    const VendaSAT venda = MontarVendaSAT(FCFE, FConfigCFE, identidades, FMFE);
    const std::string xml = XmlVendaSAT(venda);
    RespostaSAT r;
    if (jaEmitida) {
      r = *jaEmitida;
    } else {
      if (sat.UltimaResposta().codigoRetorno != 8000) throw EZandrino(kSemResposta);
      r = sat.EnviarDadosVenda(xml, [&](int sessao) {
        GravarMarcador(marcador, FCFE.FId, sessao);
        desfechoIncerto = true;
      });
      desfechoIncerto = !r.TemRetorno();
    }
    const DadosCFeSAT dados = DadosCFe(r);
    if (r.codigoRetorno != 6000 || dados.assinaturaQRCODE.empty()) throw FalhaDispositivo(MensagemDispositivo(r));
    emitido = true;

    const std::string autorizado = DecodificaBase64(dados.arquivoCFeBase64);
    std::string chave = dados.chaveConsulta;
    if (chave.rfind("CFe", 0) == 0) chave = chave.substr(3);
    const std::string dEmi = ValorTag(autorizado, "dEmi"), hEmi = ValorTag(autorizado, "hEmi");
    gerar.FChaveCFE = chave;
    gerar.FFatura = InteiroOu(ValorTag(autorizado, "cNF"), 0);
    gerar.FModelo = InteiroOu(ValorTag(autorizado, "mod"), 59);
    gerar.FSerie = InteiroOu(ValorTag(autorizado, "nserieSAT"), 0);
    gerar.FCupom = InteiroOu(ValorTag(autorizado, "nCFe"), 0);
    if (dEmi.size() == 8 && hEmi.size() == 6)
      gerar.FEmissao = dEmi.substr(0, 4) + "-" + dEmi.substr(4, 2) + "-" + dEmi.substr(6, 2) + " " +
                       hEmi.substr(0, 2) + ":" + hEmi.substr(2, 2) + ":" + hEmi.substr(4, 2);
    else
      gerar.FEmissao = Formatar(std::time(nullptr), "%Y-%m-%d %H:%M:%S");
    // The QR-code of the receipt (SEFAZ's guide): key | date and time |
    // total | consumer document (empty when none) | device signature.
    gerar.FQrCode = chave + "|" + dEmi + hEmi + "|" + FormatarDinheiro(FCFE.FValor, Separador::Ponto) + "|" +
                    venda.documentoConsumidor + "|" + dados.assinaturaQRCODE;
    gerar.FXml = Base64(xml);
    gerar.FEmpresa = aEmpresa;
    gerar.FUsuario = aUsuario;
    gerar.FNumeroSessao = jaEmitida ? r.numeroSessao : sat.UltimaSessao();

    // The device's files: sent data and authorised CF-e.
    const std::string pastaEnvio = PastaCFe(FConfigCFE.FPastaEnvio, "CFe/Envio");
    CriarPasta(pastaVenda);
    CriarPasta(pastaEnvio);
    GravarArquivoAtomico(pastaEnvio + "CFe" + chave + "-env.xml", xml);
    GravarArquivoAtomico(pastaVenda + "CFe" + chave + ".xml", autorizado);
    // The record is issued: the marker now holds its answer.
    GravarArquivoAtomico(marcador, ParaTextoJson(gerar) + "\n");
    return Reportar(gerar, pastaVenda);
  } catch (const std::exception& erro) {
    // A CF-e the device issued keeps its marker: issuing it again would make
    // a second fiscal document for the same sale. A sale sent without an
    // answer keeps it too, with its session, so that the next attempt asks
    // the device how that session ended before sending anything.
    if (!emitido && !desfechoIncerto) DeletaArquivoIntegracao(NomeMarcador(FCFE.FId), TTipoArquivo::taCFE);
    TConexaoREST api;
    api.ConectaAPI(EnderecoAPIWeb("/quelmar/controleedicao/v1/controleedicao?"), "",
                   {"TELA", "VALOR", "USUARIO"}, {"IMPRESSAOCFE", std::to_string(FCFE.FId), aUsuario},
                   TTipoRequisicao::ttrDelete, kTempoAPI);
    if (dynamic_cast<const FalhaDispositivo*>(&erro)) throw;
    throw EZandrino(erro.what());
  }
}

std::optional<TGerarCFE> TControllerCFE::EmitidoSemReporte(const std::string& marcador) const {
  TGerarCFE emitido;
  try {
    DeJson(LerArquivo(marcador), emitido);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  std::error_code erro;
  if (emitido.FChaveCFE.empty() || std::filesystem::exists(CaminhoReportado(FCFE.FId), erro)) return std::nullopt;
  return emitido;
}

std::string TControllerCFE::Reportar(TGerarCFE gerar, const std::string& pastaVenda) {
  if (FUsaQuelmar)
    // The client sends a PUT body as the form field JSON=.
    EnviarAoBackOffice(ParaTextoJson(gerar), {}, {}, static_cast<int>(TTipoRequisicao::Put), true);
  else
    TFuncaoClass<TGerarCFE>::SalvaJsonIntegracao(gerar, NomeMarcador(FCFE.FId), TTipoArquivo::taECF);
  GravarArquivoAtomico(CaminhoReportado(FCFE.FId), gerar.FChaveCFE + "\n");
  gerar.FXmlAssinado = Base64(LerArquivo(pastaVenda + "CFe" + gerar.FChaveCFE + ".xml"));
  EnviarAoBackOffice(ParaTextoJson(gerar), {}, {}, static_cast<int>(TTipoRequisicao::Put), false);
  return ParaTextoJson(gerar);
}

std::string TControllerCFE::Cancelar(const std::string& aEmpresa, const std::string& aUsuario,
                                     const std::string& aChave) {
  ComponenteSAT& sat = Componente();
  std::string chave = aChave;
  if (chave.size() > 3 && Maiusculas(chave.substr(0, 3)) == "CFE") chave = chave.substr(3);
  if (chave.size() != 44 || ApenasDigitos(chave) != chave) throw EZandrino("Chave do CF-e inválida: " + aChave);
  // The device cancels by key and the back office by record: both must name
  // the same CF-e, the one issued for this record.
  RegistroEmCurso emCurso(FCFE.FId, "O CF-e deste registro está em processamento; tente novamente.");
  TGerarCFE emitido;
  const std::string marcador = LerArquivo(CaminhoMarcador(FCFE.FId));
  try {
    if (!marcador.empty()) DeJson(marcador, emitido);
  } catch (const std::exception&) {
  }
  if (emitido.FChaveCFE.empty())
    throw EZandrino("Nenhum CF-e emitido para o registro " + std::to_string(FCFE.FId) +
                    " neste terminal; cancelamento recusado.");
  if (emitido.FChaveCFE != chave)
    throw EZandrino("A chave " + chave + " não é a do CF-e do registro " + std::to_string(FCFE.FId) + " (" +
                    emitido.FChaveCFE + "); cancelamento recusado.");
  const std::string pastaVenda = PastaCFe(FConfigCFE.FPastaVenda, "CFe/Vendas");
  std::string arquivo = pastaVenda + FCFE.FEmpresaDao.Femp_cnpj + "/20" + chave.substr(2, 2) + chave.substr(4, 2) +
                        "/CFe" + chave + ".xml";
  std::string venda = LerArquivo(arquivo);
  if (venda.empty()) {
    arquivo = pastaVenda + "CFe" + chave + ".xml";
    venda = LerArquivo(arquivo);
  }
  if (venda.empty()) throw EZandrino("CF-e não encontrado: " + arquivo);
  std::string documento = ValorTag(ValorTag(venda, "dest"), "CPF");
  if (documento.empty()) documento = ValorTag(ValorTag(venda, "dest"), "CNPJ");
  const std::string ide = ValorTag(venda, "ide");
  const std::string xml = XmlCancelamentoSAT("CFe" + chave, ValorTag(ide, "CNPJ"), ValorTag(ide, "signAC"),
                                             InteiroOu(ValorTag(ide, "numeroCaixa"), 1), documento);
  const RespostaSAT r = sat.CancelarUltimaVenda("CFe" + chave, xml);
  const DadosCFeSAT dados = DadosCFe(r);
  if (r.codigoRetorno != 7000)
    throw EZandrino(MensagemDispositivo(r) + (r.mensagem.empty() ? "" : "\r\n" + r.mensagem));
  std::string chaveCanc = Maiusculas(dados.chaveConsulta);
  if (chaveCanc.rfind("CFE", 0) == 0) chaveCanc = chaveCanc.substr(3);
  const std::string pastaCanc = PastaCFe(FConfigCFE.FPastaCancelamento, "CFe/Cancelamentos");
  CriarPasta(pastaCanc);
  GravarArquivoAtomico(pastaCanc + "CFeCanc" + chaveCanc + ".xml", DecodificaBase64(dados.arquivoCFeBase64));

  TGerarCFE gerar;
  gerar.FChaveCFE = chaveCanc;
  gerar.FId = FCFE.FId;
  gerar.FEmpresa = aEmpresa;
  gerar.FUsuario = aUsuario;
  gerar.FXml = Base64(xml);
  gerar.FNumeroSessao = sat.UltimaSessao();
  if (!FUsaQuelmar) {
    TFuncaoClass<TGerarCFE>::SalvaJsonIntegracao(gerar, "CFE_CANC_" + std::to_string(FCFE.FId) + ".json",
                                                 TTipoArquivo::taCFE);
    return ParaTextoJson(gerar);
  }
  EnviarAoBackOffice(ParaTextoJson(gerar), {"CHAVE_CANC"}, {"NAO_APAGAR"},
                     static_cast<int>(TTipoRequisicao::ttrDelete), true);
  return chaveCanc;
}

void TControllerCFE::Excluir(const std::string& aEmpresa, const std::string& aUsuario) {
  RegistroEmCurso emCurso(FCFE.FId, "O CF-e deste registro está em processamento; tente novamente.");
  EnviarAoBackOffice("", {"ID", "EMPRESA", "USUARIO"}, {std::to_string(FCFE.FId), aEmpresa, aUsuario},
                     static_cast<int>(TTipoRequisicao::ttrDelete), true);
  // The back office has no such record any more: its number is free for a new sale.
  DeletaArquivoIntegracao(NomeMarcador(FCFE.FId), TTipoArquivo::taCFE);
  std::error_code semArquivo;
  std::filesystem::remove(CaminhoReportado(FCFE.FId), semArquivo);
}

std::string TControllerCFE::ConsultaStatusMFE() {
  const RespostaSAT r = Componente().ConsultarStatusOperacional();
  const std::string caminho = PastaPrograma() + "status.log";
  if (r.codigoRetorno == 10000) {
    const StatusOperacionalSAT s = StatusOperacional(r);
    const std::pair<const char*, std::string> linhas[] = {
        {"NSERIE.........: ", s.NSERIE},         {"LAN_MAC........: ", s.LAN_MAC},
        {"STATUS_LAN.....: ", s.STATUS_LAN},     {"NIVEL_BATERIA..: ", s.NIVEL_BATERIA},
        {"MT_TOTAL.......: ", s.MT_TOTAL},       {"MT_USADA.......: ", s.MT_USADA},
        {"DH_ATUAL.......: ", s.DH_ATUAL},       {"VER_SB.........: ", s.VER_SB},
        {"VER_LAYOUT.....: ", s.VER_LAYOUT},     {"ULTIMO_CFe.....: ", s.ULTIMO_CF_E_SAT},
        {"LISTA_INICIAL..: ", s.LISTA_INICIAL},  {"LISTA_FINAL....: ", s.LISTA_FINAL},
        {"DH_CFe.........: ", s.DH_CFe},         {"DH_ULTIMA......: ", s.DH_ULTIMA},
        {"CERT_EMISSAO...: ", s.CERT_EMISSAO},   {"CERT_VENCIMENTO: ", s.CERT_VENCIMENTO},
        {"ESTADO_OPERACAO: ", s.ESTADO_OPERACAO}};
    AnotarContato("SAT", "em operação: " + s.ESTADO_OPERACAO,
                  "série " + s.NSERIE + ", rede " + s.STATUS_LAN + ", certificado até " + s.CERT_VENCIMENTO +
                      ", último CF-e " + s.ULTIMO_CF_E_SAT + " em " + s.DH_ULTIMA);
    std::string bloco;
    for (const auto& [rotulo, valor] : linhas) bloco += rotulo + valor + "\n";
    bloco += std::string(68, '-') + "\n";
    AnexarLinha(caminho, bloco);
  }
  std::string json = caminho;
  for (char& c : json)
    if (c == '\\') c = '/';
  return "{ \"caminho\": " + TextoJson(JsonSaida(json)) + " }";
}

void TControllerCFE::GerarLog() {
  const RespostaSAT r = Componente().ExtrairLogs();
  if (r.codigoRetorno != 15000) throw EZandrino(MensagemDispositivo(r));
  GravarArquivoAtomico(PastaPrograma() + "SAT.LOG", DecodificaBase64(r.Dado(0)));
}

}  // namespace zandrino
