#include "platform/nfe/componente_nfe.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <thread>

#include "platform/base/arquivo_atomico.h"
#include "platform/base/erro.h"
#include "platform/nfe/assinatura_xml.h"
#include "platform/nfe/esquemas.h"
#include "platform/nfe/servicos_nfe.h"

namespace zandrino::nfe {

namespace {

constexpr const char* kNs = "http://www.portalfiscal.inf.br/nfe";
// The fixed condition of use of a correction letter (schema e110110_v1.00.xsd).
constexpr const char* kCondicaoUsoCCe =
    "A Carta de Correcao e disciplinada pelo paragrafo 1o-A do art. 7o do Convenio S/N, de 15 de dezembro de "
    "1970 e pode ser utilizada para regularizacao de erro ocorrido na emissao de documento fiscal, desde que o "
    "erro nao esteja relacionado com: I - as variaveis que determinam o valor do imposto tais como: base de "
    "calculo, aliquota, diferenca de preco, quantidade, valor da operacao ou da prestacao; II - a correcao de "
    "dados cadastrais que implique mudanca do remetente ou do destinatario; III - a data de emissao ou de saida.";

int Inteiro(const std::string& texto) { return std::atoi(texto.c_str()); }

// Batch ids are 1 to 15 digits.
std::string Lote(const std::string& lote) {
  std::string digitos;
  for (char c : lote)
    if (c >= '0' && c <= '9') digitos += c;
  if (digitos.empty() || digitos.size() > 15) throw EZandrino("Número de lote inválido: \"" + lote + "\"");
  return digitos;
}

void Esperar(int ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::string Dois(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

}  // namespace

std::string AgoraSefaz() { return DataHoraSefaz(std::time(nullptr)); }

std::string DataHoraSefaz(std::time_t instante) {
  std::tm local{};
  localtime_r(&instante, &local);
  char texto[40];
  std::strftime(texto, sizeof texto, "%Y-%m-%dT%H:%M:%S%z", &local);
  std::string s = texto;
  if (s.size() >= 5) s.insert(s.size() - 2, ":");
  return s;
}

ComponenteNfe::ComponenteNfe(ConfiguracaoNfe configuracao) : configuracao_(std::move(configuracao)) {
  configuracao_.conexao.certificadoPem = configuracao_.certificado.certificadoPem;
  configuracao_.conexao.chavePem = configuracao_.certificado.chavePem;
}

void ComponenteNfe::CarregarNota(const std::string& xml) {
  nota_ = LerXmlSeguro(xml);
  xmlNode* raiz = xmlDocGetRootElement(nota_.get());
  if (!xmlStrEqual(raiz->name, reinterpret_cast<const xmlChar*>("NFe")) || !ProcurarElemento(raiz, "infNFe"))
    throw EZandrino("XML não é uma NF-e: elemento raiz NFe com infNFe esperado");
}

std::string ComponenteNfe::Chave() const {
  if (!nota_) throw EZandrino("Nenhuma nota carregada");
  std::string id = Atributo(ProcurarElemento(xmlDocGetRootElement(nota_.get()), "infNFe"), "Id");
  return id.rfind("NFe", 0) == 0 ? id.substr(3) : id;
}

void ComponenteNfe::Assinar() {
  if (!nota_) throw EZandrino("Nenhuma nota carregada");
  if (configuracao_.certificado.chavePem.empty()) throw EZandrino("Certificado não configurado");
  xmlNode* raiz = xmlDocGetRootElement(nota_.get());
  if (xmlNode* antigo = ProcurarElemento(raiz, "infNFeSupl")) {
    xmlUnlinkNode(antigo);
    xmlFreeNode(antigo);
  }
  AssinarElemento(nota_.get(), "NFe" + Chave(), configuracao_.certificado);
  if (configuracao_.modelo == 65) {
    const std::string secao = SecaoServicos(configuracao_.uf, configuracao_.ambiente, 65);
    DadosQrCode qr;
    qr.urlQrCode = EnderecoServico(configuracao_.arquivoServicos, secao, "URL-QRCode");
    qr.urlChave = EnderecoServico(configuracao_.arquivoServicos, secao, "URL-ConsultaNFCe");
    qr.idCsc = configuracao_.idCsc;
    qr.csc = configuracao_.csc;
    InserirInfNFeSupl(nota_.get(), qr);
  }
  Salvar(Chave() + "-nfe.xml", XmlNota());
}

void ComponenteNfe::Validar() {
  if (!nota_) throw EZandrino("Nenhuma nota carregada");
  ValidarEsquema(nota_.get(), configuracao_.pastaEsquemas, "nfe_v4.00.xsd");
}

std::string ComponenteNfe::XmlNota() const { return nota_ ? TextoDocumento(nota_.get()) : ""; }

DocumentoXml ComponenteNfe::Chamar(const std::string& servico, const std::string& operacao,
                                   const std::string& dados, const std::string& wsdl) {
  const std::string secao = SecaoServicos(configuracao_.uf, configuracao_.ambiente, configuracao_.modelo,
                                          configuracao_.contingencia);
  const std::string url = EnderecoServico(configuracao_.arquivoServicos, secao, servico);
  return ChamarServicoSefaz(configuracao_.conexao, url, wsdl.empty() ? servico : wsdl, operacao, dados);
}

void ComponenteNfe::Salvar(const std::string& nome, const std::string& conteudo) const {
  if (configuracao_.pastaSalvar.empty()) return;
  CriarPasta(configuracao_.pastaSalvar);
  GravarArquivoAtomico((std::filesystem::path(configuracao_.pastaSalvar) / nome).string(), conteudo);
}

RetornoAutorizacao ComponenteNfe::Enviar(const std::string& lote, bool sincrono) {
  if (!nota_) throw EZandrino("Nenhuma nota carregada");
  const std::string tpAmb = std::to_string(configuracao_.ambiente);
  const std::string envio = std::string("<enviNFe xmlns=\"") + kNs + "\" versao=\"4.00\"><idLote>" + Lote(lote) +
                            "</idLote><indSinc>" + (sincrono ? "1" : "0") + "</indSinc>" + XmlNota() +
                            "</enviNFe>";
  RetornoAutorizacao retorno;
  DocumentoXml resposta = Chamar("NFeAutorizacao4", "nfeAutorizacaoLote", envio);
  xmlNode* raiz = xmlDocGetRootElement(resposta.get());
  retorno.cStatLote = Inteiro(TextoElemento(raiz, "cStat"));
  retorno.xMotivoLote = TextoElemento(raiz, "xMotivo");
  retorno.nRec = TextoElemento(raiz, "nRec");
  retorno.xmlResposta = TextoDocumento(resposta.get());
  if (!sincrono && retorno.cStatLote == 103) {
    // Receipt queries: wait, then ask until processed or out of attempts.
    const std::string consulta = std::string("<consReciNFe xmlns=\"") + kNs + "\" versao=\"4.00\"><tpAmb>" +
                                 tpAmb + "</tpAmb><nRec>" + EscaparXml(retorno.nRec) + "</nRec></consReciNFe>";
    Esperar(configuracao_.aguardarConsultaRetMs);
    for (int tentativa = 0; tentativa <= std::max(0, configuracao_.tentativas); ++tentativa) {
      if (tentativa > 0) Esperar(configuracao_.intervaloTentativasMs);
      resposta = Chamar("NFeRetAutorizacao4", "nfeRetAutorizacaoLote", consulta);
      raiz = xmlDocGetRootElement(resposta.get());
      retorno.cStatLote = Inteiro(TextoElemento(raiz, "cStat"));
      retorno.xMotivoLote = TextoElemento(raiz, "xMotivo");
      retorno.cMsg = Inteiro(TextoElemento(raiz, "cMsg"));
      retorno.xMsg = TextoElemento(raiz, "xMsg");
      retorno.xmlResposta = TextoDocumento(resposta.get());
      if (retorno.cStatLote != 105) break;
    }
  }
  retorno.sucesso = retorno.cStatLote == 104;
  xmlNode* infProt = ProcurarElemento(raiz, "infProt");
  if (infProt) {
    retorno.cStat = Inteiro(TextoElemento(infProt, "cStat"));
    retorno.xMotivo = TextoElemento(infProt, "xMotivo");
    retorno.chNFe = TextoElemento(infProt, "chNFe");
    retorno.nProt = TextoElemento(infProt, "nProt");
    retorno.dhRecbto = TextoElemento(infProt, "dhRecbto");
  } else {
    retorno.cStat = retorno.cStatLote;
    retorno.xMotivo = retorno.xMotivoLote;
  }
  if (infProt && !retorno.nProt.empty()) {
    std::string proc = std::string("<nfeProc xmlns=\"") + kNs + "\" versao=\"4.00\">" + XmlNota() +
                       TextoNo(ProcurarElemento(raiz, "protNFe")) + "</nfeProc>";
    Salvar(Chave() + "-procNFe.xml", proc);
  }
  return retorno;
}

RetornoConsultaNfe ComponenteNfe::Consultar(const std::string& chave) {
  const std::string consulta = std::string("<consSitNFe xmlns=\"") + kNs + "\" versao=\"4.00\"><tpAmb>" +
                               std::to_string(configuracao_.ambiente) + "</tpAmb><xServ>CONSULTAR</xServ><chNFe>" +
                               EscaparXml(chave) + "</chNFe></consSitNFe>";
  DocumentoXml resposta = Chamar("NFeConsultaProtocolo4", "nfeConsultaNF", consulta);
  xmlNode* raiz = xmlDocGetRootElement(resposta.get());
  RetornoConsultaNfe retorno;
  retorno.cStat = Inteiro(TextoElemento(raiz, "cStat"));
  retorno.xMotivo = TextoElemento(raiz, "xMotivo");
  xmlNode* infProt = ProcurarElemento(raiz, "infProt");
  retorno.nProt = TextoElemento(infProt, "nProt");
  retorno.dhRecbto = TextoElemento(infProt, "dhRecbto");
  retorno.xmlResposta = TextoDocumento(resposta.get());
  return retorno;
}

RetornoCadastroNfe ComponenteNfe::ConsultarCadastro(const std::string& uf, const std::string& cnpj) {
  const std::string consulta = std::string("<ConsCad xmlns=\"") + kNs +
                               "\" versao=\"2.00\"><infCons><xServ>CONS-CAD</xServ><UF>" + EscaparXml(uf) +
                               "</UF><CNPJ>" + EscaparXml(cnpj) + "</CNPJ></infCons></ConsCad>";
  DocumentoXml resposta = Chamar("NfeConsultaCadastro4", "consultaCadastro", consulta, "CadConsultaCadastro4");
  xmlNode* raiz = xmlDocGetRootElement(resposta.get());
  RetornoCadastroNfe retorno;
  retorno.cStat = Inteiro(TextoElemento(raiz, "cStat"));
  retorno.xMotivo = TextoElemento(raiz, "xMotivo");
  xmlNode* cadastro = ProcurarElemento(raiz, "infCad");
  retorno.ie = TextoElemento(cadastro, "IE");
  retorno.xNome = TextoElemento(cadastro, "xNome");
  retorno.cSit = TextoElemento(cadastro, "cSit");
  for (xmlNode* no = cadastro; no; no = no->next) {
    if (no->type != XML_ELEMENT_NODE || std::string_view(reinterpret_cast<const char*>(no->name)) != "infCad") continue;
    retorno.cadastros.push_back({TextoElemento(no, "IE"), TextoElemento(no, "xNome"), TextoElemento(no, "xFant"),
                                 TextoElemento(no, "cSit")});
  }
  retorno.xmlResposta = TextoDocumento(resposta.get());
  return retorno;
}

std::string ComponenteNfe::NomeArquivoEvento(const EventoNfe& evento) {
  const std::string seq = Dois(evento.nSeqEvento);
  return evento.tpEvento == "110111" ? evento.chave + evento.tpEvento + seq + "-procEventoNFe.xml"
                                     : evento.tpEvento + evento.chave + seq + "-procEventoNFe.xml";
}

RetornoEventoNfe ComponenteNfe::EnviarEvento(const EventoNfe& evento, const std::string& lote) {
  if (evento.chave.size() != 44) throw EZandrino("Chave de acesso inválida: \"" + evento.chave + "\"");
  if (configuracao_.certificado.chavePem.empty()) throw EZandrino("Certificado não configurado");
  const std::string seq = Dois(evento.nSeqEvento);
  const std::string id = "ID" + evento.tpEvento + evento.chave + seq;
  std::string detalhe;
  std::string xsd;
  if (evento.tpEvento == "110111") {
    detalhe = "<descEvento>Cancelamento</descEvento><nProt>" + EscaparXml(evento.nProt) + "</nProt><xJust>" +
              EscaparXml(evento.xJust) + "</xJust>";
    xsd = "envEventoCancNFe_v1.00.xsd";
  } else if (evento.tpEvento == "110110") {
    detalhe = "<descEvento>Carta de Correcao</descEvento><xCorrecao>" + EscaparXml(evento.xCorrecao) +
              "</xCorrecao><xCondUso>" + kCondicaoUsoCCe + "</xCondUso>";
    xsd = "envCCe_v1.00.xsd";
  } else {
    throw EZandrino("Tipo de evento não suportado: " + evento.tpEvento);
  }
  const std::string idLote = Lote(lote);
  const std::string xmlEvento =
      std::string("<envEvento xmlns=\"") + kNs + "\" versao=\"1.00\"><idLote>" + idLote +
      "</idLote><evento versao=\"1.00\"><infEvento Id=\"" + id + "\"><cOrgao>" + evento.chave.substr(0, 2) +
      "</cOrgao><tpAmb>" + std::to_string(configuracao_.ambiente) + "</tpAmb><CNPJ>" + EscaparXml(evento.cnpj) +
      "</CNPJ><chNFe>" + EscaparXml(evento.chave) + "</chNFe><dhEvento>" +
      EscaparXml(evento.dhEvento.empty() ? AgoraSefaz() : evento.dhEvento) + "</dhEvento><tpEvento>" +
      evento.tpEvento + "</tpEvento><nSeqEvento>" + std::to_string(evento.nSeqEvento) +
      "</nSeqEvento><verEvento>1.00</verEvento><detEvento versao=\"1.00\">" + detalhe +
      "</detEvento></infEvento></evento></envEvento>";
  DocumentoXml documento = LerXmlSeguro(xmlEvento);
  AssinarElemento(documento.get(), id, configuracao_.certificado);
  ValidarEsquema(documento.get(), configuracao_.pastaEsquemas, xsd);
  DocumentoXml resposta = Chamar("NFeRecepcaoEvento4", "nfeRecepcaoEvento", TextoDocumento(documento.get()));
  xmlNode* raiz = xmlDocGetRootElement(resposta.get());
  RetornoEventoNfe retorno;
  retorno.id = id;
  retorno.xmlResposta = TextoDocumento(resposta.get());
  retorno.idLote = TextoElemento(raiz, "idLote");
  retorno.tpAmb = Inteiro(TextoElemento(raiz, "tpAmb"));
  retorno.cOrgao = TextoElemento(raiz, "cOrgao");
  retorno.cStatLote = Inteiro(TextoElemento(raiz, "cStat"));
  retorno.xMotivoLote = TextoElemento(raiz, "xMotivo");
  retorno.sucesso = retorno.cStatLote == 128;
  if (xmlNode* inf = ProcurarElemento(ProcurarElemento(raiz, "retEvento"), "infEvento")) {
    retorno.cStat = Inteiro(TextoElemento(inf, "cStat"));
    retorno.xMotivo = TextoElemento(inf, "xMotivo");
    retorno.nProt = TextoElemento(inf, "nProt");
    if (retorno.cStat == 135 || retorno.cStat == 136 || retorno.cStat == 155) {
      xmlNode* eventoAssinado = ProcurarElemento(xmlDocGetRootElement(documento.get()), "evento");
      std::string proc = std::string("<procEventoNFe xmlns=\"") + kNs + "\" versao=\"1.00\">" +
                         TextoNo(eventoAssinado) + TextoNo(ProcurarElemento(raiz, "retEvento")) + "</procEventoNFe>";
      if (!configuracao_.pastaSalvar.empty()) {
        retorno.arquivoSalvo =
            (std::filesystem::path(configuracao_.pastaSalvar) / NomeArquivoEvento(evento)).string();
        Salvar(NomeArquivoEvento(evento), proc);
      }
    }
  } else {
    retorno.cStat = 0;
  }
  return retorno;
}

}  // namespace zandrino::nfe
