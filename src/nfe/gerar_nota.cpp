#include "nfe/gerar_nota.h"

#include <filesystem>
#include <sstream>

#include "nfe/configurar_nfe.h"
#include "nfe/controller_nfce.h"
#include "nfe/notas_pendentes.h"
#include "platform/base/arquivo_atomico.h"
#include "platform/base/erro.h"

namespace zandrino {

namespace fs = std::filesystem;

namespace {

std::string Dois(int n) { return (n >= 0 && n < 10 ? "0" : "") + std::to_string(n); }

// The event's moment as SEFAZ wants it, in the machine's zone; now when unset.
std::string DhEvento(const TDataHora& quando) {
  if (quando.Vazia()) return nfe::AgoraSefaz();
  return nfe::DataHoraSefaz(static_cast<std::time_t>(quando.Milissegundos() / 1000));
}

std::string FalhaEnvio(const char* inicio, const nfe::RetornoEventoNfe& r) {
  return std::string(inicio) + "\r\nLote: " + r.idLote + "\r\nAmbiente: " + std::to_string(r.tpAmb) +
         "\r\nOrgao: " + r.cOrgao + "\r\n\r\nStatus: " + std::to_string(r.cStatLote) + "\r\nMotivo: " + r.xMotivoLote;
}

}  // namespace

TRetornoNota TGerarNota::GerarNFeACBr(const std::string& xml, const std::string& lote, const TEmpresa& empresa) {
  nfe::ComponenteNfe componente(ConfigurarNFe(TTipoTransmissao::tpNormal, empresa, false));
  componente.CarregarNota(xml);
  componente.Assinar();
  TRetornoNota nota;
  nfe::RetornoAutorizacao retorno;
  const int forma = componente.FormaEmissao();
  if (nfe::ComponenteNfe::FormaRetida(forma)) {
    // Contingency: the note is valid for the goods now (EPEC once the national
    // environment registered it) and is sent to SEFAZ in the background.
    // A note already kept (the page asking again) is answered from the journal.
    if (forma == 4 && !componente.Registro(componente.Chave())) {
      nfe::RetornoEventoNfe epec = componente.RegistrarEpec(LoteInteiro(lote));
      if (!epec.sucesso) throw EZandrino(FalhaEnvio("Ocorreram erros ao tentar registrar o EPEC:", epec));
      if (epec.cStat != 136 && epec.cStat != 135)
        throw EZandrino("Ocorreu o seguinte erro ao registrar o EPEC da nota fiscal eletrônica:\r\nCódigo:" +
                        std::to_string(epec.cStat) + "\r\nMotivo: " + epec.xMotivo);
      retorno = componente.Reter(lote);
      if (retorno.retida) {
        retorno.cStat = epec.cStat;
        retorno.xMotivo = epec.xMotivo;
        retorno.nProt = epec.nProt;
      }
    } else {
      retorno = componente.Reter(lote);
    }
    AvisarAcertoNotas();
  } else {
    retorno = componente.Enviar(lote, true);
    // SEFAZ answers: a good moment for notes whose outcome was left unknown,
    // and for contingency notes waiting to be sent.
    AcertarNotasPendentes(componente.Chave());
    AvisarAcertoNotas();
  }
  nota.FXml = retorno.xmlNota.empty() ? componente.XmlNota() : retorno.xmlNota;
  nota.FcSat = std::to_string(retorno.cStat);
  nota.FxMotivo = retorno.xMotivo;
  nota.FChaveNFe = retorno.chNFe.empty() ? componente.Chave() : retorno.chNFe;
  nota.FProtocolo = retorno.nProt;
  nota.FRecibo = retorno.nRec;
  nota.FcMsg = retorno.cMsg;
  nota.FxMsg = retorno.xMsg;
  return nota;
}

TRetornoConsulta TGerarNota::ConsultaNFeACBr(const std::string& chave, const TEmpresa& empresa) {
  nfe::ComponenteNfe componente(ConfigurarNFe(TTipoTransmissao::tpNormal, empresa, false));
  nfe::RetornoConsultaNfe retorno = componente.Consultar(chave);
  TRetornoConsulta resultado;
  resultado.FcStat = retorno.cStat;
  resultado.FProtocolo = retorno.nProt;
  if (auto data = TDataHora::DeIso8601(retorno.dhRecbto)) resultado.FDhRecbto = *data;
  resultado.FxMotivo = retorno.xMotivo;
  resultado.FXml = retorno.xmlResposta;
  return resultado;
}

TRetornoCce& TGerarNota::GerarCCe(TRetornoCce& pedido, const TEmpresa& empresa) {
  nfe::ComponenteNfe componente(ConfigurarNFe(TTipoTransmissao::tpNormal, empresa, true));
  nfe::EventoNfe evento;
  evento.chave = pedido.FChave;
  evento.cnpj = CnpjEvento(pedido.FEmp_cnpj);
  evento.dhEvento = DhEvento(pedido.FDataHora);
  evento.tpEvento = "110110";
  evento.nSeqEvento = pedido.FSeq;
  evento.xCorrecao = pedido.FMsg;
  nfe::RetornoEventoNfe retorno = componente.EnviarEvento(evento, LoteInteiro(pedido.FLote));
  if (!retorno.sucesso) throw EZandrino(FalhaEnvio("Ocorreram erros ao tentar enviar a Carta de Correção:", retorno));
  pedido.FIdChave = retorno.id;
  if (retorno.cStat != 135)
    throw EZandrino("Ocorreu o seguinte erro ao enviar a Carta de Correção da nota fiscal eletrônica:\r\nCódigo:" +
                    std::to_string(retorno.cStat) + "\r\nMotivo: " + retorno.xMotivo);
  pedido.FProtocolo = retorno.nProt;
  const std::string pasta = componente.Configuracao().pastaSalvar;
  const std::string nome = "110110" + pedido.FChave + Dois(pedido.FSeq) + "-procEventoNFe.xml";
  pedido.FArq = pasta + "/" + nome;
  std::string linha;
  std::error_code erro;
  if (!pasta.empty() && fs::exists(pedido.FArq, erro)) {
    std::istringstream conteudo(LerArquivo(pedido.FArq));
    std::getline(conteudo, linha);
    GravarArquivoAtomico((fs::path(pasta) / "XML" / (pedido.FChave + Dois(pedido.FSeq) + "-cce.xml")).string(),
                         LerArquivo(pedido.FArq));
    fs::remove(pedido.FArq, erro);
  }
  // Status and reason of the first infEvento of the raw answer.
  std::string parte = retorno.xmlResposta;
  size_t inicio = parte.find("<infEvento");
  if (inicio != std::string::npos) {
    size_t fim = parte.find("</infEvento>", inicio);
    parte = parte.substr(inicio + 10, fim == std::string::npos ? std::string::npos : fim - inicio - 10);
    auto entre = [&](const std::string& a, const std::string& b) {
      size_t i = parte.find(a);
      size_t j = i == std::string::npos ? i : parte.find(b, i + a.size());
      return j == std::string::npos ? std::string() : parte.substr(i + a.size(), j - i - a.size());
    };
    pedido.FStat = entre("<cStat>", "</cStat>");
    pedido.FMotivo = entre("<xMotivo>", "</xMotivo>");
  }
  pedido.FXml = linha;
  return pedido;
}

void TGerarNota::CancelarNfeACBr(const TRetornoNota& pedido, const TEmpresa& empresa) {
  nfe::ComponenteNfe componente(ConfigurarNFe(TTipoTransmissao::tpNormal, empresa, false));
  nfe::EventoNfe evento;
  evento.chave = pedido.FChaveNFe;
  evento.cnpj = CnpjEvento(empresa.Femp_cnpj);
  evento.dhEvento = DhEvento(pedido.FDataHora);
  evento.tpEvento = "110111";
  evento.xJust = pedido.FJustificativa;
  evento.nProt = pedido.FProtocolo;
  nfe::RetornoEventoNfe retorno = componente.EnviarEvento(evento, LoteInteiro(pedido.FLote));
  if (!retorno.sucesso) throw EZandrino(FalhaEnvio("Ocorreram erros ao tentar efetuar o cancelamento:", retorno));
  if (retorno.cStat != 135 && retorno.cStat != 155)
    throw EZandrino("Ocorreu o seguinte erro ao cancelar a nota fiscal eletrônica:\r\nCódigo:" +
                    std::to_string(retorno.cStat) + "\r\nMotivo: " + retorno.xMotivo + "\r\n");
  ArrumarCancelamento(componente.Configuracao().pastaSalvar, evento.chave);
}

std::vector<std::string> SujeitosCertificados() {
  std::vector<std::string> sujeitos;
  for (const auto& certificado : CertificadosInstalados()) {
    std::string limpo;
    for (char c : certificado.sujeito)
      if (c != '"') limpo += c;
    sujeitos.push_back(limpo);
  }
  return sujeitos;
}

}  // namespace zandrino
