#include "nfe/controller_nfce.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <optional>

#include "host/log/log.h"
#include "nfe/configurar_nfe.h"
#include "nfe/notas_pendentes.h"
#include "nfe/venda_nfce.h"
#include "platform/base/arquivo_atomico.h"
#include "platform/base/data_local.h"
#include "platform/base/erro.h"
#include "platform/base/numeros.h"

namespace zandrino {

namespace fs = std::filesystem;

namespace {

TDataHora DataSefaz(const std::string& texto) {
  auto valor = TDataHora::DeIso8601(texto);
  return valor ? *valor : TDataHora();
}

std::string Aparar(const std::string& texto) {
  size_t inicio = texto.find_first_not_of(" \t\r\n");
  if (inicio == std::string::npos) return "";
  size_t fim = texto.find_last_not_of(" \t\r\n");
  return texto.substr(inicio, fim - inicio + 1);
}

std::string FormatarEmissao(std::time_t instante) {
  std::tm local{};
  localtime_r(&instante, &local);
  char texto[32];
  std::strftime(texto, sizeof texto, "%d/%m/%Y %H:%M:%S", &local);
  return texto;
}

std::string MotivoRetida(int tpEmis) {
  return "NFC-e emitida em contingência (tpEmis " + std::to_string(tpEmis) +
         "); será transmitida à SEFAZ assim que ela responder";
}

// The answer of a note that SEFAZ had already judged (answered from the
// journal, not sent again).
void PreencherDoRegistro(TGerarNFCE& pedido, const nfe::RegistroNota& registro) {
  const bool julgada =
      registro.situacao == nfe::SituacaoNota::Autorizada || registro.situacao == nfe::SituacaoNota::Denegada;
  pedido.Fchave_nfce = registro.chave;
  pedido.FEmitiuSucesso = julgada;
  pedido.Femissao_nfce = FormatarEmissao(registro.enviadaEm);
  pedido.Fprotocolo_nfce = registro.nProt;
  pedido.Frecibo_nfce = registro.nRec;
  pedido.FCod_Status = julgada ? registro.cStat : 0;
  pedido.FMotivo = julgada ? registro.xMotivo : MotivoRetida(registro.tpEmis);
  pedido.FMsgNfPremia = 0;
  pedido.FDezenasNfPremia.clear();
  pedido.FXML = registro.xmlNota;
}

// The sale has its note: judged by SEFAZ, or a contingency note that is valid
// while it waits to be sent.
bool Resolvida(const nfe::RegistroNota& registro) {
  return registro.situacao == nfe::SituacaoNota::Autorizada || registro.situacao == nfe::SituacaoNota::Denegada ||
         registro.situacao == nfe::SituacaoNota::Retida ||
         (registro.situacao == nfe::SituacaoNota::Enviada && nfe::ComponenteNfe::FormaRetida(registro.tpEmis));
}

std::string MaiusculasSemNFE(std::string id) {
  id = Maiusculas(id);
  for (size_t pos; (pos = id.find("NFE")) != std::string::npos;) id.erase(pos, 3);
  return id;
}

}  // namespace

std::string GetValueTag(const std::string& tag, const std::string& xml) {
  size_t abre = xml.find("<" + tag);
  if (abre == std::string::npos) return "";
  size_t inicio = abre + tag.size() + 2;
  size_t fecha = xml.find("</" + tag);
  if (fecha == std::string::npos || fecha < inicio) return "";
  return xml.substr(inicio, fecha - inicio);
}

std::string ObterRetornoConsultaProtocolo(const std::string& xml) {
  size_t pos = xml.find("<infProt");
  std::string parte = pos == std::string::npos ? xml : xml.substr(pos);
  std::string texto = GetValueTag("cStat", parte);
  if (parte.find("<xMotivo") != std::string::npos) texto += " - " + GetValueTag("xMotivo", parte);
  return texto;
}

void ValidarJustificativa(const std::string& justificativa) {
  if (Aparar(justificativa).empty()) throw EZandrino("Justificativa não informada");
  for (unsigned char c : justificativa) {
    bool permitido = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     std::string(" \r\n,.-:()%$").find(static_cast<char>(c)) != std::string::npos;
    if (!permitido) throw EZandrino("Justificativa não pode ter caracteres especiais. Ex:(ç#^$´~).");
  }
  if (justificativa.size() < 15) throw EZandrino("Justificativa deve ter no mínimo 15 caracteres.");
  if (justificativa.size() > 100) throw EZandrino("Justificativa deve ter no máximo 100 caracteres.");
}

std::string LoteInteiro(const std::string& lote) {
  std::string texto = Aparar(lote);
  if (!texto.empty() && texto[0] == '+') texto.erase(0, 1);
  auto valor = texto.size() <= 9 ? LerInteiro(texto) : std::nullopt;
  if (!valor) throw EZandrino("'" + lote + "' is not a valid integer value");
  return std::to_string(*valor);
}

void ArrumarCancelamento(const std::string& pasta, const std::string& chave) {
  if (pasta.empty()) return;
  const fs::path candidatos[] = {fs::path(pasta) / (chave + "11011101-procEventoNFe.xml"),
                                 fs::path(pasta) / ("110111" + chave + "-procEventoNFe.xml")};
  std::error_code erro;
  for (const auto& candidato : candidatos) {
    if (!fs::exists(candidato, erro)) continue;
    const std::string conteudo = LerArquivo(candidato.string());
    GravarArquivoAtomico((fs::path(pasta) / "XML" / (chave + "-caneve.xml")).string(), conteudo);
    GravarArquivoAtomico((fs::path(pasta) / "XML" / ("Can" + chave + ".xml")).string(), conteudo);
    fs::remove(candidato, erro);
    return;
  }
}

std::string TControllerNFCe::Emitir(TGerarNFCE& pedido) {
  pedido.FEmitiuSucesso = false;
  const TEmpresa& empresa = pedido.FEmpresa;
  nfe::ComponenteNfe componente(
      ConfigurarNFeNFCe(empresa.Femp_pat, empresa.Femp_cert, empresa.Femp_estado, 0, sincrono_));
  componente.CarregarNota(pedido.FXML);
  componente.Assinar();
  const std::string chave = componente.Chave();
  // One note per sale: a sale whose note SEFAZ authorised (or may have)
  // gets that note's outcome, never a second note.
  std::optional<nfe::ReservaChave> venda;
  std::string marcador;
  if (!Aparar(pedido.FFatura).empty()) {
    marcador = ArquivoMarcadorVenda(PastaVendasNfce(), empresa.Femp_pat, pedido.FFatura, pedido.FSerie);
    venda = nfe::ReservaChave::Tomar("venda:" + marcador);
    if (!venda)
      throw EZandrino("A NFC-e da venda " + pedido.FFatura + " já está sendo emitida por outro pedido; aguarde a resposta.");
    if (auto anterior = LerMarcadorVenda(marcador); anterior && anterior->FChave != chave) {
      auto registro = componente.Acertar(
          anterior->FChave, std::chrono::milliseconds(2 * std::max(componente.Configuracao().conexao.timeoutMs, 1000L) + 1000));
      if (registro && Resolvida(*registro)) {
        PreencherDoRegistro(pedido, *registro);
        return std::to_string(registro->cStat) + "-" + registro->xMotivo;
      }
      if (registro && registro->situacao == nfe::SituacaoNota::Enviada)
        throw EZandrino("A NFC-e " + anterior->FChave + " da venda " + pedido.FFatura +
                        " ainda não teve a situação confirmada pela SEFAZ; nenhuma outra nota foi enviada. Tente "
                        "novamente em instantes.");
      // Rejected, cancelled or never sent: this note takes the sale over.
    }
    GravarMarcadorVenda(marcador, {empresa.Femp_pat, pedido.FFatura, pedido.FSerie, chave});
  }
  if (nfe::ComponenteNfe::FormaRetida(componente.FormaEmissao())) {
    // Offline contingency: the note (with its offline QR code) is valid for
    // the sale now; it is kept and sent to SEFAZ in the background.
    nfe::RetornoAutorizacao retido = componente.Reter(pedido.Flote_nfce);
    AvisarAcertoNotas();
    if (!retido.retida) {
      if (auto registro = componente.Registro(chave)) PreencherDoRegistro(pedido, *registro);
      return std::to_string(pedido.FCod_Status) + "-" + pedido.FMotivo;
    }
    nfe::RegistroNota registro;
    registro.chave = chave;
    registro.situacao = nfe::SituacaoNota::Retida;
    registro.tpEmis = componente.FormaEmissao();
    registro.enviadaEm = std::time(nullptr);
    registro.xmlNota = retido.xmlNota;
    PreencherDoRegistro(pedido, registro);
    return "0-" + pedido.FMotivo;
  }
  try {
    nfe::RetornoAutorizacao retorno;
    std::string falha;
    try {
      retorno = componente.Enviar(pedido.Flote_nfce, sincrono_);
    } catch (const std::exception& erro) {
      TLog::SalvarLog(erro);
      falha = erro.what();
    }
    // SEFAZ answered: a good moment for notes whose outcome was left unknown,
    // and for contingency notes waiting to be sent.
    if (falha.empty()) {
      AcertarNotasPendentes(chave);
      AvisarAcertoNotas();
    }
    try {
      pedido.Fchave_nfce = MaiusculasSemNFE("NFe" + chave);
    } catch (const std::exception&) {
      pedido.Fchave_nfce.clear();
    }
    const bool transmitiu = falha.empty() && retorno.sucesso;
    pedido.FEmitiuSucesso = transmitiu;
    pedido.Femissao_nfce = AgoraFormatado("%d/%m/%Y %H:%M:%S");
    pedido.Fprotocolo_nfce = retorno.nProt;
    pedido.Frecibo_nfce = retorno.nRec;
    pedido.FCod_Status = retorno.cStat;
    pedido.FMotivo = retorno.xMotivo;
    pedido.FMsgNfPremia = 0;
    pedido.FDezenasNfPremia.clear();
    // Mato Grosso do Sul sends its invoice-prize numbers with the receipt.
    if (!sincrono_ && Maiusculas(empresa.Femp_estado) == "MS") {
      pedido.FMsgNfPremia = retorno.cMsg;
      pedido.FDezenasNfPremia = retorno.xMsg;
    }
    pedido.FXML = retorno.xmlNota.empty() ? componente.XmlNota() : retorno.xmlNota;
    const std::string texto = std::to_string(retorno.cStat) + "-" + retorno.xMotivo;
    const int status = retorno.cStat;
    const bool usoDenegado = status == 110 || status == 205 || status == 301 || status == 302;
    if (!usoDenegado && status > 199 && pedido.Fprotocolo_nfce.empty()) throw EZandrino("Inconsistência: " + texto);
    if (!transmitiu && !falha.empty()) throw EZandrino(falha);
    return texto;
  } catch (const std::exception& erro) {
    TLog::SalvarLog(erro);
    throw EZandrino(erro.what());
  }
}

TRetornoConsulta TControllerNFCe::ConsultaNFeACBr(const std::string& chave, const TEmpresa& empresa) {
  nfe::ComponenteNfe componente(
      ConfigurarNFeNFCe(empresa.Femp_pat, empresa.Femp_cert, empresa.Femp_estado, 0, sincrono_));
  nfe::RetornoConsultaNfe retorno = componente.Consultar(chave);
  TRetornoConsulta resultado;
  resultado.FcStat = retorno.cStat;
  resultado.FProtocolo = retorno.nProt;
  resultado.FDhRecbto = DataSefaz(retorno.dhRecbto);
  resultado.FxMotivo = retorno.xMotivo;
  resultado.FXml = retorno.xmlResposta;
  return resultado;
}

void TControllerNFCe::CancelarNFCe(const TEmpresa& empresa, const std::string& justificativa,
                                   const std::string& chave, const std::string& protocolo, const std::string& lote) {
  nfe::ComponenteNfe componente(
      ConfigurarNFeNFCe(empresa.Femp_pat, empresa.Femp_cert, empresa.Femp_estado, 0, sincrono_));
  ValidarJustificativa(justificativa);
  nfe::EventoNfe evento;
  evento.chave = chave;
  evento.cnpj = CnpjEvento(empresa.Femp_cnpj);
  evento.tpEvento = "110111";
  evento.xJust = justificativa;
  evento.nProt = protocolo;
  nfe::RetornoEventoNfe retorno = componente.EnviarEvento(evento, LoteInteiro(lote));
  if (!retorno.sucesso)
    throw EZandrino("Ocorreram erros ao tentar efetuar o cancelamento:\r\nLote: " + retorno.idLote +
                    "\r\nAmbiente: " + std::to_string(retorno.tpAmb) + "\r\nOrgao: " + retorno.cOrgao +
                    "\r\n\r\nStatus: " + std::to_string(retorno.cStatLote) + "\r\nMotivo: " + retorno.xMotivoLote);
  if (retorno.cStat != 135)
    throw EZandrino("Ocorreu o seguinte erro ao cancelar a nota fiscal eletrônica:\r\nCódigo:" +
                    std::to_string(retorno.cStat) + "\r\nMotivo: " + retorno.xMotivo + "\r\n");
  ArrumarCancelamento(componente.Configuracao().pastaSalvar, chave);
}

void TControllerNFCe::Cancelar(const std::string& impresso, const std::string& justificativa,
                               const std::string& chave, const std::string& lote, const std::string& xml,
                               const std::string& protocolo, const TEmpresa& empresa) {
  try {
    if (impresso == "C") throw EZandrino("Esta nota fiscal já está cancelada.");
    if (impresso == "D" || Aparar(chave).empty()) return;
    // SEFAZ's own answer decides, never the XML the caller sent along.
    const TRetornoConsulta situacao = ConsultaNFeACBr(chave, empresa);
    const int status = situacao.FcStat;
    if (status == 217) return;  // unknown to SEFAZ: nothing to cancel
    if (status != 100 && status != 150)
      throw EZandrino("Impossível cancelar a Nota Fiscal, motivo: " + std::to_string(status) + " - " +
                      situacao.FxMotivo);
    try {
      CancelarNFCe(empresa, justificativa, chave, protocolo, lote);
    } catch (const std::exception& erro) {
      throw EZandrino(erro.what());
    }
  } catch (const std::exception& erro) {
    TLog::SalvarLog(erro);
    throw EZandrino(erro.what());
  }
}

}  // namespace zandrino
