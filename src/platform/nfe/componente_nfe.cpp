#include "platform/nfe/componente_nfe.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <thread>

#include <openssl/evp.h>
#include <openssl/sha.h>

#include "platform/base/arquivo_atomico.h"
#include "platform/base/erro.h"
#include "platform/base/numeros.h"
#include "platform/nfe/assinatura_xml.h"
#include "platform/nfe/chave_nfe.h"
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

int Inteiro(const std::string& texto) { return static_cast<int>(LerInteiro(texto).value_or(0)); }

bool Autorizado(int cStat) { return cStat == 100 || cStat == 150; }
// Use denied (Manual de Orientação do Contribuinte: 110, 205, 301, 302).
bool Denegado(int cStat) { return cStat == 110 || cStat == 205 || cStat == 301 || cStat == 302; }
// Authorised and cancelled afterwards (NfeConsultaProtocolo4).
bool Cancelado(int cStat) { return cStat == 101 || cStat == 151 || cStat == 155; }

xmlNode* Filho(xmlNode* pai, std::string_view nome) {
  for (xmlNode* no = pai ? pai->children : nullptr; no; no = no->next)
    if (no->type == XML_ELEMENT_NODE && nome == reinterpret_cast<const char*>(no->name)) return no;
  return nullptr;
}

// An element as text that stands on its own: the namespaces it inherits are
// declared on it (a protocol taken out of SEFAZ's answer).
std::string TextoAutonomo(xmlNode* no) {
  DocumentoXml copia(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
  xmlDocSetRootElement(copia.get(), xmlDocCopyNode(no, copia.get(), 1));
  xmlReconciliateNs(copia.get(), xmlDocGetRootElement(copia.get()));
  return TextoDocumento(copia.get());
}

std::string Base64(const unsigned char* dados, std::size_t tamanho) {
  std::string texto(4 * ((tamanho + 2) / 3) + 1, '\0');
  texto.resize(static_cast<std::size_t>(
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(texto.data()), dados, static_cast<int>(tamanho))));
  return texto;
}

constexpr const char* kSemDesfecho =
    "\r\nA situação da nota será consultada na SEFAZ antes de qualquer novo envio da mesma chave.";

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
  chave_.clear();
  xmlNode* raiz = xmlDocGetRootElement(nota_.get());
  if (!xmlStrEqual(raiz->name, reinterpret_cast<const xmlChar*>("NFe")) || !ProcurarElemento(raiz, "infNFe"))
    throw EZandrino("XML não é uma NF-e: elemento raiz NFe com infNFe esperado");
}

std::string ComponenteNfe::Chave() const {
  if (!nota_) throw EZandrino("Nenhuma nota carregada");
  if (!chave_.empty()) return chave_;
  return ChaveVerificada(ProcurarElemento(xmlDocGetRootElement(nota_.get()), "infNFe"));
}

int ComponenteNfe::FormaEmissao() const {
  if (!nota_) throw EZandrino("Nenhuma nota carregada");
  return Inteiro(TextoElemento(ProcurarElemento(xmlDocGetRootElement(nota_.get()), "ide"), "tpEmis"));
}

bool ComponenteNfe::FormaRetida(int tpEmis) { return tpEmis == 4 || tpEmis == 5 || tpEmis == 9; }

std::chrono::milliseconds ComponenteNfe::EsperaReserva() const {
  // The background pass holds a key for a receipt query and a key query at most.
  return std::chrono::milliseconds(2 * std::max(configuracao_.conexao.timeoutMs, 1000L) + 1000);
}

void ComponenteNfe::ConferirForma() const {
  const int forma = FormaEmissao();
  if (configuracao_.formaExigida != 0 && forma != configuracao_.formaExigida)
    throw EZandrino("A forma de emissão da nota (tpEmis " + std::to_string(forma) +
                    ") não é a da transmissão pedida (tpEmis " + std::to_string(configuracao_.formaExigida) + ")");
}

void ComponenteNfe::PreencherCsrt(const std::string& chave) {
  if (configuracao_.idCsrt == 0) return;
  if (configuracao_.idCsrt < 1 || configuracao_.idCsrt > 99)
    throw EZandrino("Identificador do CSRT inválido (1 a 99): " + std::to_string(configuracao_.idCsrt));
  xmlNode* respTec = Filho(ProcurarElemento(xmlDocGetRootElement(nota_.get()), "infNFe"), "infRespTec");
  // Without the technical responsible's group there is nothing to fill (the
  // page decides whether the note carries one).
  if (!respTec) return;
  for (const char* nome : {"idCSRT", "hashCSRT"})
    while (xmlNode* antigo = Filho(respTec, nome)) {
      xmlUnlinkNode(antigo);
      xmlFreeNode(antigo);
    }
  // hashCSRT = Base64(SHA-1(CSRT + access key)) (NT 2018.005).
  const std::string texto = configuracao_.csrt + chave;
  unsigned char resumo[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char*>(texto.data()), texto.size(), resumo);
  const std::string id = (configuracao_.idCsrt < 10 ? "0" : "") + std::to_string(configuracao_.idCsrt);
  const std::string hash = Base64(resumo, sizeof resumo);
  xmlNewTextChild(respTec, respTec->ns, reinterpret_cast<const xmlChar*>("idCSRT"),
                  reinterpret_cast<const xmlChar*>(id.c_str()));
  xmlNewTextChild(respTec, respTec->ns, reinterpret_cast<const xmlChar*>("hashCSRT"),
                  reinterpret_cast<const xmlChar*>(hash.c_str()));
}

void ComponenteNfe::Assinar() {
  if (!nota_) throw EZandrino("Nenhuma nota carregada");
  if (configuracao_.certificado.chavePem.empty()) throw EZandrino("Certificado não configurado");
  xmlNode* raiz = xmlDocGetRootElement(nota_.get());
  if (xmlNode* antigo = ProcurarElemento(raiz, "infNFeSupl")) {
    xmlUnlinkNode(antigo);
    xmlFreeNode(antigo);
  }
  // Nothing is signed, named or saved before the note is known to be a
  // valid note whose Id is its own key.
  const std::string id = Atributo(ProcurarElemento(raiz, "infNFe"), "Id");
  if (id.size() != 47 || id.compare(0, 3, "NFe") != 0 || !ChaveBemFormada(std::string_view(id).substr(3)))
    ChaveVerificada(ProcurarElemento(raiz, "infNFe"));  // raises, naming the Id
  xmlNode* provisoria = InserirAssinaturaProvisoria(nota_.get(), id);
  try {
    Validar();
    chave_ = ChaveVerificada(ProcurarElemento(raiz, "infNFe"));
  } catch (const EZandrino&) {
    if (provisoria) {
      xmlUnlinkNode(provisoria);
      xmlFreeNode(provisoria);
    }
    throw;
  }
  PreencherCsrt(chave_);
  AssinarElemento(nota_.get(), "NFe" + chave_, configuracao_.certificado);
  if (configuracao_.modelo == 65) {
    const std::string secao = SecaoServicos(configuracao_.uf, configuracao_.ambiente, 65);
    DadosQrCode qr;
    qr.urlQrCode = EnderecoServico(configuracao_.arquivoServicos, secao, "URL-QRCode");
    qr.urlChave = EnderecoServico(configuracao_.arquivoServicos, secao, "URL-ConsultaNFCe");
    qr.idCsc = configuracao_.idCsc;
    qr.csc = configuracao_.csc;
    InserirInfNFeSupl(nota_.get(), qr);
  }
  Validar();
}

void ComponenteNfe::Validar() {
  if (!nota_) throw EZandrino("Nenhuma nota carregada");
  ValidarEsquema(nota_.get(), configuracao_.pastaEsquemas, "nfe_v4.00.xsd");
}

std::string ComponenteNfe::XmlNota() const { return nota_ ? TextoDocumento(nota_.get()) : ""; }

DocumentoXml ComponenteNfe::Chamar(const std::string& servico, const std::string& operacao,
                                   const std::string& dados, const std::string& wsdl, const std::string& secaoPedida) {
  const std::string secao = !secaoPedida.empty() ? secaoPedida
                                                 : SecaoServicos(configuracao_.uf, configuracao_.ambiente,
                                                                 configuracao_.modelo, configuracao_.contingencia);
  const std::string url = EnderecoServico(configuracao_.arquivoServicos, secao, servico);
  return ChamarServicoSefaz(configuracao_.conexao, url, wsdl.empty() ? servico : wsdl, operacao, dados);
}

std::string ComponenteNfe::Salvar(const std::string& nome, const std::string& conteudo, Sincronia sincronia) const {
  if (configuracao_.pastaSalvar.empty()) return {};
  CriarPasta(configuracao_.pastaSalvar);
  const std::string caminho = (std::filesystem::path(configuracao_.pastaSalvar) / nome).string();
  GravarArquivoAtomico(caminho, conteudo, AcessoArquivo::Comum, sincronia);
  return caminho;
}

std::string ComponenteNfe::SalvarProc(const std::string& xmlNota, const std::string& protNFe,
                                      Sincronia sincronia) const {
  DocumentoXml nota = LerXmlSeguro(xmlNota);
  const std::string chave = ChaveVerificada(ProcurarElemento(xmlDocGetRootElement(nota.get()), "infNFe"));
  return Salvar(chave + "-procNFe.xml",
                std::string("<nfeProc xmlns=\"") + kNs + "\" versao=\"4.00\">" + xmlNota + protNFe + "</nfeProc>",
                sincronia);
}

RetornoAutorizacao ComponenteNfe::Transmitir(const std::string& idLote, bool sincrono, DocumentoXml& resposta,
                                             RegistroNota* registro) {
  const std::string tpAmb = std::to_string(configuracao_.ambiente);
  const std::string envio = std::string("<enviNFe xmlns=\"") + kNs + "\" versao=\"4.00\"><idLote>" + idLote +
                            "</idLote><indSinc>" + (sincrono ? "1" : "0") + "</indSinc>" + XmlNota() +
                            "</enviNFe>";
  RetornoAutorizacao retorno;
  resposta = Chamar("NFeAutorizacao4", "nfeAutorizacaoLote", envio);
  xmlNode* raiz = xmlDocGetRootElement(resposta.get());
  retorno.cStatLote = Inteiro(TextoElemento(raiz, "cStat"));
  retorno.xMotivoLote = TextoElemento(raiz, "xMotivo");
  retorno.nRec = TextoElemento(raiz, "nRec");
  retorno.xmlResposta = TextoDocumento(resposta.get());
  if (!sincrono && retorno.cStatLote == 103) {
    if (registro) registro->nRec = retorno.nRec;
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
  retorno.xmlNota = XmlNota();
  return retorno;
}

namespace {

RetornoAutorizacao RetornoDoRegistro(const RegistroNota& registro) {
  RetornoAutorizacao retorno;
  retorno.sucesso = true;
  retorno.cStatLote = 104;
  retorno.xMotivoLote = "Lote processado";
  retorno.cStat = registro.cStat;
  retorno.xMotivo = registro.xMotivo;
  retorno.chNFe = registro.chave;
  retorno.nProt = registro.nProt;
  retorno.dhRecbto = registro.dhRecbto;
  retorno.nRec = registro.nRec;
  retorno.xmlNota = registro.xmlNota;
  return retorno;
}

bool Resolvida(const RegistroNota& registro) {
  return registro.situacao == SituacaoNota::Autorizada || registro.situacao == SituacaoNota::Denegada;
}

// The answer for a contingency note that waits for SEFAZ: valid for the sale,
// no status of SEFAZ's yet.
RetornoAutorizacao RetornoRetida(const RegistroNota& registro) {
  RetornoAutorizacao retorno;
  retorno.retida = true;
  retorno.chNFe = registro.chave;
  retorno.xMotivo = "Nota emitida em contingência (tpEmis " + std::to_string(registro.tpEmis) +
                    "); será transmitida à SEFAZ assim que ela responder";
  retorno.xmlNota = registro.xmlNota;
  return retorno;
}

// Not received by SEFAZ: a contingency note waits for the next try, any
// other note may simply be sent again.
SituacaoNota NaoRecebida(const RegistroNota& registro) {
  return ComponenteNfe::FormaRetida(registro.tpEmis) ? SituacaoNota::Retida : SituacaoNota::Rejeitada;
}

}  // namespace

std::optional<RegistroNota> ComponenteNfe::Registro(const std::string& chave) const {
  if (configuracao_.pastaDiario.empty()) return std::nullopt;
  return DiarioNfe(configuracao_.pastaDiario).Ler(chave);
}

RetornoAutorizacao ComponenteNfe::Enviar(const std::string& lote, bool sincrono) {
  if (!nota_) throw EZandrino("Nenhuma nota carregada");
  const std::string chave = Chave();
  const std::string idLote = Lote(lote);
  ConferirForma();
  // A note made for the contingency authorisers (SVC-AN 6, SVC-RS 7) goes there.
  if (configuracao_.contingencia.empty() && (FormaEmissao() == 6 || FormaEmissao() == 7))
    configuracao_.contingencia = FormaEmissao() == 6 ? "SVC-AN" : "SVC-RS";
  if (!configuracao_.contingencia.empty()) configuracao_.contexto["contingencia"] = configuracao_.contingencia;
  DocumentoXml resposta;
  if (configuracao_.pastaDiario.empty()) {
    Salvar(chave + "-nfe.xml", XmlNota());
    RetornoAutorizacao retorno = Transmitir(idLote, sincrono, resposta, nullptr);
    xmlNode* protNFe = ProcurarElemento(xmlDocGetRootElement(resposta.get()), "protNFe");
    if (protNFe && retorno.chNFe != chave)
      throw EZandrino("A SEFAZ devolveu o protocolo de outra chave de acesso (" + retorno.chNFe + ") para a nota " +
                      chave);
    if (protNFe && Autorizado(retorno.cStat) && !retorno.nProt.empty()) SalvarProc(XmlNota(), TextoAutonomo(protNFe));
    return retorno;
  }
  ExigirHttps(EnderecoServico(configuracao_.arquivoServicos,
                              SecaoServicos(configuracao_.uf, configuracao_.ambiente, configuracao_.modelo,
                                            configuracao_.contingencia),
                              "NFeAutorizacao4"));
  const DiarioNfe diario(configuracao_.pastaDiario);
  auto reserva = ReservaChave::Tomar(chave, EsperaReserva());
  if (!reserva)
    throw EZandrino("A NF-e " + chave + " já está sendo transmitida por outro pedido; aguarde a resposta da SEFAZ.");
  RegistroNota registro;
  if (auto anterior = diario.Ler(chave)) {
    registro = std::move(*anterior);
    if (registro.situacao == SituacaoNota::Enviada) AcertarRegistro(registro, diario, false);
    // Never a second send of a key SEFAZ may already hold.
    if (Resolvida(registro)) {
      RetornoAutorizacao retorno = RetornoDoRegistro(registro);
      retorno.doDiario = true;
      return retorno;
    }
    if (registro.situacao == SituacaoNota::Enviada)
      throw EZandrino("A NF-e " + chave +
                      " já foi enviada e a SEFAZ ainda não confirmou o que houve com ela; nada foi enviado de novo. "
                      "Tente novamente em instantes.");
  }
  // Rejected or cancelled before, or new: recorded as sent before it leaves.
  registro.chave = chave;
  registro.situacao = SituacaoNota::Enviada;
  registro.lote = idLote;
  registro.nRec.clear();
  registro.enviadaEm = std::time(nullptr);
  registro.cStat = 0;
  registro.xMotivo.clear();
  registro.nProt.clear();
  registro.dhRecbto.clear();
  registro.protNFe.clear();
  registro.xmlNota = XmlNota();
  registro.tpEmis = FormaEmissao();
  registro.contexto = configuracao_.contexto;
  diario.Gravar(registro);
  // A copy for people: the synced journal record holds the same note.
  Salvar(chave + "-nfe.xml", registro.xmlNota, Sincronia::Adiada);
  RetornoAutorizacao retorno;
  try {
    retorno = Transmitir(idLote, sincrono, resposta, &registro);
  } catch (const EZandrino& falha) {
    if (dynamic_cast<const FalhaSemEnvio*>(&falha) && registro.nRec.empty()) {
      // Nothing left: SEFAZ does not have the note, the key may go again.
      registro.situacao = NaoRecebida(registro);
      registro.xMotivo = falha.what();
      diario.Gravar(registro);
      throw;
    }
    // The batch may have arrived and been judged: ask before anyone sends
    // the key again.
    AcertarRegistro(registro, diario, false);
    if (Resolvida(registro)) {
      retorno = RetornoDoRegistro(registro);
      retorno.recuperado = true;
      return retorno;
    }
    if (registro.situacao == SituacaoNota::Enviada) throw EZandrino(std::string(falha.what()) + kSemDesfecho);
    throw;
  }
  xmlNode* protNFe = ProcurarElemento(xmlDocGetRootElement(resposta.get()), "protNFe");
  if (protNFe && retorno.chNFe != chave) {
    // The record stays "sent": the key itself is asked about later.
    throw EZandrino("A SEFAZ devolveu o protocolo de outra chave de acesso (" + retorno.chNFe + ") para a nota " +
                    chave + kSemDesfecho);
  }
  if (protNFe && AplicarProtocolo(registro, protNFe)) {
    diario.Gravar(registro);
  } else if (retorno.cStat == 204 || retorno.cStat == 539) {
    // Duplicate key (204: this key is already there) or duplicate number
    // under another key (539, whose protocol is the other note's): the key's
    // own status is asked.
    AcertarRegistro(registro, diario, retorno.cStat == 539);
  } else if (retorno.cStatLote == 103 || retorno.cStatLote == 105) {
    // Still in processing after the receipt queries: the receipt settles it later.
    diario.Gravar(registro);
  } else if (FormaRetida(registro.tpEmis) && !protNFe && retorno.cStatLote != 104) {
    // The batch was refused as a whole (service stopped, 999): the note
    // itself was not judged and waits for the next try.
    registro.situacao = SituacaoNota::Retida;
    registro.cStat = retorno.cStat;
    registro.xMotivo = retorno.xMotivo;
    diario.Gravar(registro);
  } else {
    registro.situacao = SituacaoNota::Rejeitada;
    registro.cStat = retorno.cStat;
    registro.xMotivo = retorno.xMotivo;
    diario.Gravar(registro);
  }
  return retorno;
}

RetornoAutorizacao ComponenteNfe::Reter(const std::string& lote) {
  const std::string chave = Chave();
  const int forma = FormaEmissao();
  ConferirForma();
  if (!FormaRetida(forma)) throw EZandrino("A nota não é de contingência (tpEmis " + std::to_string(forma) + ")");
  if (configuracao_.pastaDiario.empty()) throw EZandrino("Nota em contingência sem diário onde guardá-la");
  const DiarioNfe diario(configuracao_.pastaDiario);
  auto reserva = ReservaChave::Tomar(chave, EsperaReserva());
  if (!reserva)
    throw EZandrino("A NF-e " + chave + " já está sendo transmitida por outro pedido; aguarde a resposta da SEFAZ.");
  auto anterior = diario.Ler(chave);
  if (anterior) {
    if (Resolvida(*anterior)) {
      RetornoAutorizacao retorno = RetornoDoRegistro(*anterior);
      retorno.doDiario = true;
      return retorno;
    }
    // Still waiting, or on its way: the same contingency note, kept once.
    if (anterior->situacao == SituacaoNota::Retida || anterior->situacao == SituacaoNota::Enviada) {
      RetornoAutorizacao retorno = RetornoRetida(*anterior);
      retorno.doDiario = true;
      return retorno;
    }
  }
  RegistroNota registro;
  if (anterior) registro.versao = anterior->versao;
  registro.chave = chave;
  registro.situacao = SituacaoNota::Retida;
  registro.lote = Lote(lote);
  registro.xmlNota = XmlNota();
  registro.tpEmis = forma;
  registro.contexto = configuracao_.contexto;
  diario.Gravar(registro);
  // A copy for people: the synced journal record holds the same note.
  Salvar(chave + "-nfe.xml", registro.xmlNota, Sincronia::Adiada);
  return RetornoRetida(registro);
}

RetornoEventoNfe ComponenteNfe::RegistrarEpec(const std::string& lote) {
  const std::string chave = Chave();
  if (FormaEmissao() != 4) throw EZandrino("EPEC só se registra para nota em contingência EPEC (tpEmis 4)");
  xmlNode* inf = ProcurarElemento(xmlDocGetRootElement(nota_.get()), "infNFe");
  xmlNode* ide = ProcurarElemento(inf, "ide");
  xmlNode* emit = ProcurarElemento(inf, "emit");
  xmlNode* dest = ProcurarElemento(inf, "dest");
  xmlNode* totais = ProcurarElemento(ProcurarElemento(inf, "total"), "ICMSTot");
  if (!dest) throw EZandrino("EPEC exige o destinatário da nota (dest)");
  auto elemento = [](const char* nome, const std::string& valor) {
    return std::string("<") + nome + ">" + EscaparXml(valor) + "</" + nome + ">";
  };
  std::string documento;
  for (const char* nome : {"CNPJ", "CPF", "idEstrangeiro"})
    if (Filho(dest, nome)) {
      documento = elemento(nome, TextoElemento(dest, nome));
      break;
    }
  const std::string ieDestino = TextoElemento(dest, "IE");
  EventoNfe evento;
  evento.chave = chave;
  evento.cnpj = TextoElemento(emit, "CNPJ");
  evento.tpEvento = "110140";
  evento.detalheEpec =
      elemento("cOrgaoAutor", TextoElemento(ide, "cUF")) + "<tpAutor>1</tpAutor>" +
      elemento("verAplic", TextoElemento(ide, "verProc").substr(0, 20)) + elemento("dhEmi", TextoElemento(ide, "dhEmi")) +
      elemento("tpNF", TextoElemento(ide, "tpNF")) + elemento("IE", TextoElemento(emit, "IE")) + "<dest>" +
      elemento("UF", TextoElemento(ProcurarElemento(dest, "enderDest"), "UF")) + documento +
      (ieDestino.empty() ? "" : elemento("IE", ieDestino)) + elemento("vNF", TextoElemento(totais, "vNF")) +
      elemento("vICMS", TextoElemento(totais, "vICMS")) + elemento("vST", TextoElemento(totais, "vST")) + "</dest>";
  return EnviarEvento(evento, lote);
}

bool ComponenteNfe::AplicarProtocolo(RegistroNota& registro, xmlNode* protNFe) const {
  xmlNode* infProt = ProcurarElemento(protNFe, "infProt");
  if (TextoElemento(infProt, "chNFe") != registro.chave)
    throw EZandrino("A SEFAZ devolveu o protocolo de outra chave de acesso (" + TextoElemento(infProt, "chNFe") +
                    ") para a nota " + registro.chave);
  const int cStat = Inteiro(TextoElemento(infProt, "cStat"));
  const std::string nProt = TextoElemento(infProt, "nProt");
  if (nProt.empty() || (!Autorizado(cStat) && !Denegado(cStat))) return false;
  registro.situacao = Autorizado(cStat) ? SituacaoNota::Autorizada : SituacaoNota::Denegada;
  registro.cStat = cStat;
  registro.xMotivo = TextoElemento(infProt, "xMotivo");
  registro.nProt = nProt;
  registro.dhRecbto = TextoElemento(infProt, "dhRecbto");
  registro.protNFe = TextoAutonomo(protNFe);
  // Made durable by the journal's next pass, with the outcome record.
  if (Autorizado(cStat)) registro.arquivoProc = SalvarProc(registro.xmlNota, registro.protNFe, Sincronia::Adiada);
  return true;
}

void ComponenteNfe::AcertarRegistro(RegistroNota& registro, const DiarioNfe& diario, bool recusada) {
  try {
    if (!registro.nRec.empty()) {
      const std::string consulta = std::string("<consReciNFe xmlns=\"") + kNs + "\" versao=\"4.00\"><tpAmb>" +
                                   std::to_string(configuracao_.ambiente) + "</tpAmb><nRec>" +
                                   EscaparXml(registro.nRec) + "</nRec></consReciNFe>";
      DocumentoXml recibo = Chamar("NFeRetAutorizacao4", "nfeRetAutorizacaoLote", consulta);
      xmlNode* raiz = xmlDocGetRootElement(recibo.get());
      const int cStatLote = Inteiro(TextoElemento(raiz, "cStat"));
      if (cStatLote == 105) return;  // still in processing
      if (xmlNode* protNFe = ProcurarElemento(raiz, "protNFe"); cStatLote == 104 && protNFe) {
        if (!AplicarProtocolo(registro, protNFe)) {
          xmlNode* infProt = ProcurarElemento(protNFe, "infProt");
          registro.situacao = SituacaoNota::Rejeitada;
          registro.cStat = Inteiro(TextoElemento(infProt, "cStat"));
          registro.xMotivo = TextoElemento(infProt, "xMotivo");
        }
        diario.Gravar(registro);
        return;
      }
    }
    DocumentoXml consulta = ConsultarDocumento(registro.chave);
    xmlNode* raiz = xmlDocGetRootElement(consulta.get());
    const int cStat = Inteiro(TextoElemento(raiz, "cStat"));
    xmlNode* protNFe = ProcurarElemento(raiz, "protNFe");
    if ((Autorizado(cStat) || Denegado(cStat)) && protNFe) {
      if (!AplicarProtocolo(registro, protNFe)) return;
    } else if (Cancelado(cStat)) {
      // Authorised, then cancelled: the authorisation is still the note's.
      if (protNFe && registro.situacao != SituacaoNota::Autorizada) AplicarProtocolo(registro, protNFe);
      registro.situacao = SituacaoNota::Cancelada;
      registro.cStat = cStat;
      registro.xMotivo = TextoElemento(raiz, "xMotivo");
    } else if (cStat == 217) {
      // Unknown to SEFAZ. Right after a lost answer the batch may still be on
      // its way, so only a refusal of this batch, or time, settles it as not
      // received.
      const long janela = std::max(2 * configuracao_.conexao.timeoutMs, 5000L) / 1000 + 1;
      if (!recusada && std::time(nullptr) - registro.enviadaEm < janela) return;
      registro.situacao = NaoRecebida(registro);
      registro.cStat = cStat;
      registro.xMotivo = TextoElemento(raiz, "xMotivo");
    } else {
      return;
    }
    diario.Gravar(registro);
  } catch (const std::exception&) {
    // SEFAZ could not tell: the record stays as it was, for the next try.
  }
}

std::optional<RegistroNota> ComponenteNfe::Acertar(const std::string& chave, std::chrono::milliseconds espera) {
  if (configuracao_.pastaDiario.empty()) return std::nullopt;
  const DiarioNfe diario(configuracao_.pastaDiario);
  auto reserva = ReservaChave::Tomar(chave, espera);
  auto registro = diario.Ler(chave);
  // A key another request is sending is settled by that request.
  if (!reserva || !registro || registro->situacao != SituacaoNota::Enviada) return registro;
  AcertarRegistro(*registro, diario, false);
  return registro;
}

DocumentoXml ComponenteNfe::ConsultarDocumento(const std::string& chave) {
  const std::string consulta = std::string("<consSitNFe xmlns=\"") + kNs + "\" versao=\"4.00\"><tpAmb>" +
                               std::to_string(configuracao_.ambiente) + "</tpAmb><xServ>CONSULTAR</xServ><chNFe>" +
                               EscaparXml(chave) + "</chNFe></consSitNFe>";
  DocumentoXml resposta = Chamar("NFeConsultaProtocolo4", "nfeConsultaNF", consulta);
  xmlNode* raiz = xmlDocGetRootElement(resposta.get());
  // An answer about another key is no answer about this one.
  const std::string chaveResposta = TextoElemento(raiz, "chNFe");
  if (!chaveResposta.empty() && chaveResposta != chave)
    throw EZandrino("A SEFAZ respondeu sobre outra chave de acesso (" + chaveResposta + ") à consulta da chave " +
                    chave);
  if (xmlNode* infProt = ProcurarElemento(raiz, "infProt"); infProt && TextoElemento(infProt, "chNFe") != chave)
    throw EZandrino("A SEFAZ devolveu o protocolo de outra chave de acesso (" + TextoElemento(infProt, "chNFe") +
                      ") à consulta da chave " + chave);
  return resposta;
}

RetornoConsultaNfe ComponenteNfe::Consultar(const std::string& chave) {
  DocumentoXml resposta = ConsultarDocumento(chave);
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
  // The key names the event's files.
  if (!ChaveBemFormada(evento.chave)) throw EZandrino("Chave de acesso inválida: \"" + evento.chave + "\"");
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
  } else if (evento.tpEvento == "110140") {
    detalhe = "<descEvento>EPEC</descEvento>" + evento.detalheEpec;
    xsd = "envEPEC_v1.00.xsd";
  } else {
    throw EZandrino("Tipo de evento não suportado: " + evento.tpEvento);
  }
  // EPEC goes to the national environment (organ 91), every other event to
  // the issuer's own authoriser.
  const bool epec = evento.tpEvento == "110140";
  const std::string idLote = Lote(lote);
  const std::string xmlEvento =
      std::string("<envEvento xmlns=\"") + kNs + "\" versao=\"1.00\"><idLote>" + idLote +
      "</idLote><evento versao=\"1.00\"><infEvento Id=\"" + id + "\"><cOrgao>" + (epec ? "91" : evento.chave.substr(0, 2)) +
      "</cOrgao><tpAmb>" + std::to_string(configuracao_.ambiente) + "</tpAmb><CNPJ>" + EscaparXml(evento.cnpj) +
      "</CNPJ><chNFe>" + EscaparXml(evento.chave) + "</chNFe><dhEvento>" +
      EscaparXml(evento.dhEvento.empty() ? AgoraSefaz() : evento.dhEvento) + "</dhEvento><tpEvento>" +
      evento.tpEvento + "</tpEvento><nSeqEvento>" + std::to_string(evento.nSeqEvento) +
      "</nSeqEvento><verEvento>1.00</verEvento><detEvento versao=\"1.00\">" + detalhe +
      "</detEvento></infEvento></evento></envEvento>";
  DocumentoXml documento = LerXmlSeguro(xmlEvento);
  AssinarElemento(documento.get(), id, configuracao_.certificado);
  ValidarEsquema(documento.get(), configuracao_.pastaEsquemas, xsd);
  DocumentoXml resposta =
      epec ? Chamar("RecepcaoEPEC", "nfeRecepcaoEvento", TextoDocumento(documento.get()), "RecepcaoEvento",
                    SecaoServicos("AN", configuracao_.ambiente, 55))
           : Chamar("NFeRecepcaoEvento4", "nfeRecepcaoEvento", TextoDocumento(documento.get()));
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
  // A cancelled key may be followed by another note for the same sale.
  if (evento.tpEvento == "110111" && (retorno.cStat == 135 || retorno.cStat == 155) &&
      !configuracao_.pastaDiario.empty()) {
    try {
      const DiarioNfe diario(configuracao_.pastaDiario);
      auto reserva = ReservaChave::Tomar(evento.chave);
      if (auto registro = reserva ? diario.Ler(evento.chave) : std::nullopt;
          registro && registro->situacao != SituacaoNota::Cancelada) {
        registro->situacao = SituacaoNota::Cancelada;
        registro->cStat = 101;
        registro->xMotivo = retorno.xMotivo;
        diario.Gravar(*registro);
      }
    } catch (const std::exception&) {
      // SEFAZ has cancelled it; a query of the key tells so later.
    }
  }
  return retorno;
}

}  // namespace zandrino::nfe
