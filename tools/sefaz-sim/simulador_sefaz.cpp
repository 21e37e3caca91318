#include "simulador_sefaz.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "platform/base/erro.h"
#include "platform/nfe/assinatura_xml.h"
#include "platform/nfe/cliente_soap.h"
#include "platform/nfe/esquemas.h"
#include "platform/nfe/xml_seguro.h"

namespace zandrino::sefaz_sim {

using namespace zandrino::nfe;

namespace {

constexpr const char* kNs = "http://www.portalfiscal.inf.br/nfe";
constexpr const char* kVerAplic = "SEFAZ-SIM-1.0";

std::string Agora() {
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  char texto[40];
  std::strftime(texto, sizeof texto, "%Y-%m-%dT%H:%M:%S%z", &local);
  std::string s = texto;
  s.insert(s.size() - 2, ":");
  return s;
}

std::string Envelope(const std::string& servico, const std::string& conteudo) {
  return EnvelopeSoap(servico, conteudo, "nfeResultMsg");
}

std::string Rejeicao(const std::string& raiz, const std::string& tpAmb, int cStat, const std::string& motivo,
                     const std::string& versao = "4.00") {
  return "<" + raiz + " xmlns=\"" + kNs + "\" versao=\"" + versao + "\"><tpAmb>" + tpAmb + "</tpAmb><verAplic>" +
         kVerAplic + "</verAplic><cStat>" + std::to_string(cStat) + "</cStat><xMotivo>" + motivo +
         "</xMotivo></" + raiz + ">";
}

}  // namespace

int DigitoChave(const std::string& chave43) {
  int soma = 0, peso = 2;
  for (auto it = chave43.rbegin(); it != chave43.rend(); ++it) {
    soma += (*it - '0') * peso;
    peso = peso == 9 ? 2 : peso + 1;
  }
  int resto = soma % 11;
  return resto < 2 ? 0 : 11 - resto;
}

std::string OutraChave(const std::string& chave) {
  std::string outra = chave.substr(0, 35) + (chave.compare(35, 8, "99999999") == 0 ? "88888888" : "99999999");
  return outra + std::to_string(DigitoChave(outra));
}

SimuladorSefaz::SimuladorSefaz(std::string pastaEsquemas) : pastaEsquemas_(std::move(pastaEsquemas)) {}

void SimuladorSefaz::DefinirModo(Modo modo, int atrasoMs) {
  std::lock_guard trava(guarda_);
  modo_ = modo;
  atrasoMs_ = atrasoMs;
}

Modo SimuladorSefaz::ModoAtual() const {
  std::lock_guard trava(guarda_);
  return modo_;
}

int SimuladorSefaz::AtrasoMs() const {
  std::lock_guard trava(guarda_);
  return atrasoMs_;
}

void SimuladorSefaz::DefinirCancelamentoForaDePrazo(bool sim) {
  std::lock_guard trava(guarda_);
  foraDePrazo_ = sim;
}

std::vector<Chamada> SimuladorSefaz::Chamadas() const {
  std::lock_guard trava(guarda_);
  return chamadas_;
}

std::string SimuladorSefaz::NovoProtocolo(const std::string& cUF) {
  char texto[32];
  std::snprintf(texto, sizeof texto, "1%s26%010ld", cUF.c_str(), ++sequencia_);
  return texto;
}

Resposta SimuladorSefaz::Atender(const std::string& servico, const std::string& tipoConteudo,
                                 const std::string& corpo, const std::string& cliente) {
  const auto inicio = std::chrono::steady_clock::now();
  if (tipoConteudo.find("application/soap+xml") == std::string::npos)
    return {415, "SOAP 1.2 esperado (application/soap+xml)"};
  std::string conteudo;
  try {
    auto envelope = LerXmlSeguro(corpo);
    conteudo = TextoDocumento(ConteudoSoap(envelope.get()).get());
  } catch (const std::exception& erro) {
    return {400, Envelope(servico, Rejeicao("retorno", "2", 215, std::string("Rejeição: Falha no schema XML: ") + erro.what()))};
  }
  std::lock_guard trava(guarda_);
  int cStat = 0;
  std::string resposta;
  try {
  if (modo_ == Modo::Erro999) {
    cStat = 999;
    resposta = Rejeicao("retEnviNFe", "2", 999, "Rejeição: Erro não catalogado");
  } else if (servico == "NFeAutorizacao4") {
    resposta = Autorizacao(conteudo, cStat);
  } else if (servico == "NFeRetAutorizacao4") {
    resposta = RetAutorizacao(conteudo, cStat);
  } else if (servico == "NFeConsultaProtocolo4") {
    resposta = Consulta(conteudo, cStat);
  } else if (servico == "NFeRecepcaoEvento4" || servico == "RecepcaoEPEC") {
    resposta = Evento(conteudo, cStat, servico == "RecepcaoEPEC");
  } else if (servico == "NfeConsultaCadastro4") {
    resposta = Cadastro(conteudo, cStat);
  } else {
    return {404, "serviço desconhecido: " + servico};
  }
  } catch (const std::exception& erro) {
    return {500, EnvelopeSoap(servico, std::string("<soap12:Fault><soap12:Reason><soap12:Text>") +
                                           EscaparXml(erro.what()) + "</soap12:Text></soap12:Reason></soap12:Fault>",
                              "nfeResultMsg")};
  }
  const long duracao = static_cast<long>(
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - inicio).count());
  chamadas_.push_back({servico, conteudo, cStat, duracao, cliente});
  return {200, Envelope(servico, resposta)};
}

std::string SimuladorSefaz::Protocolo(const std::string& tpAmb, const std::string& chave, const std::string& dh,
                                      const std::string& nProt, int status, const std::string& motivo) const {
  return std::string("<protNFe versao=\"4.00\"><infProt><tpAmb>") + tpAmb + "</tpAmb><verAplic>" + kVerAplic +
         "</verAplic><chNFe>" + chave + "</chNFe><dhRecbto>" + dh + "</dhRecbto>" +
         (nProt.empty() ? "" : "<nProt>" + nProt + "</nProt>") + "<cStat>" + std::to_string(status) +
         "</cStat><xMotivo>" + motivo + "</xMotivo></infProt></protNFe>";
}

std::string SimuladorSefaz::Autorizacao(const std::string& conteudo, int& cStat) {
  auto documento = LerXmlSeguro(conteudo);
  xmlNode* raiz = xmlDocGetRootElement(documento.get());
  xmlNode* inf = ProcurarElemento(raiz, "infNFe");
  const std::string tpAmb = TextoElemento(raiz, "tpAmb").empty() ? "2" : TextoElemento(raiz, "tpAmb");
  const std::string cUF = TextoElemento(raiz, "cUF");
  auto lote = [&](int status, const std::string& motivo, const std::string& extra) {
    cStat = status;
    return std::string("<retEnviNFe xmlns=\"") + kNs + "\" versao=\"4.00\"><tpAmb>" + tpAmb + "</tpAmb><verAplic>" +
           kVerAplic + "</verAplic><cStat>" + std::to_string(status) + "</cStat><xMotivo>" + motivo +
           "</xMotivo><cUF>" + cUF + "</cUF><dhRecbto>" + Agora() + "</dhRecbto>" + extra + "</retEnviNFe>";
  };
  try {
    ValidarEsquema(documento.get(), pastaEsquemas_, "enviNFe_v4.00.xsd");
  } catch (const std::exception&) {
    return lote(225, std::string("Rejeição: Falha no Schema XML do lote de NFe"), "");
  }
  const std::string id = Atributo(inf, "Id");
  const std::string chave = id.substr(3);
  // The signature is checked on the note alone, as it was signed.
  try {
    auto nota = LerXmlSeguro(TextoNo(ProcurarElemento(raiz, "NFe")));
    VerificarAssinatura(nota.get(), id);
  } catch (const std::exception&) {
    return lote(297, "Rejeição: Assinatura difere do calculado", "");
  }
  int status = 100;
  std::string motivo = "Autorizado o uso da NF-e";
  std::string nProt;
  const std::string numero = TextoElemento(raiz, "CNPJ") + "|" + TextoElemento(raiz, "mod") + "|" +
                             TextoElemento(raiz, "serie") + "|" + TextoElemento(raiz, "nNF");
  if (DigitoChave(chave.substr(0, 43)) != chave[43] - '0' || TextoElemento(raiz, "cDV") != chave.substr(43)) {
    status = 253;
    motivo = "Rejeição: Digito Verificador da chave de acesso composta inválida";
  } else if (modo_ == Modo::Duplicidade && !notas_.count(chave)) {
    // An earlier batch of this key was authorised and its answer lost.
    const std::string anterior = NovoProtocolo(cUF);
    const std::string dh = Agora();
    notas_[chave] = Nota{anterior, dh, Protocolo(tpAmb, chave, dh, anterior, 100, "Autorizado o uso da NF-e"), false, ""};
    numeracao_[numero] = chave;
    status = 204;
    motivo = "Rejeição: Duplicidade de NF-e [nProt:" + anterior + "]";
  } else if (modo_ == Modo::Duplicidade539) {
    // The number was used by another key; its protocol comes along.
    status = 539;
    motivo = "Rejeição: Duplicidade de NF-e, com diferença na Chave de Acesso [chNFe:" + OutraChave(chave) + "]";
    nProt = NovoProtocolo(cUF);
  } else if (notas_.count(chave)) {
    status = 204;
    motivo = "Rejeição: Duplicidade de NF-e [nProt:" + notas_[chave].nProt + "]";
  } else if (numeracao_.count(numero)) {
    // Same number under another key: the earlier note's protocol comes along.
    status = 539;
    motivo = "Rejeição: Duplicidade de NF-e, com diferença na Chave de Acesso [chNFe:" + numeracao_[numero] + "]";
    nProt = notas_[numeracao_[numero]].nProt;
  } else if (xmlNode* dest = ProcurarElemento(raiz, "dest");
             dest && (TextoElemento(dest, "CNPJ") + TextoElemento(dest, "CPF")).rfind("999", 0) == 0) {
    // A buyer whose document starts with 999 is irregular: use denied, with a protocol.
    status = 302;
    motivo = "Uso Denegado: Irregularidade fiscal do destinatário";
    nProt = NovoProtocolo(cUF);
    numeracao_[numero] = chave;
  } else {
    nProt = NovoProtocolo(cUF);
    numeracao_[numero] = chave;
  }
  const std::string dh = Agora();
  std::string prot = Protocolo(tpAmb, chave, dh, nProt, status, motivo);
  if (status == 100) notas_[chave] = Nota{nProt, dh, prot, false, ""};
  // The note is authorised, but the protocol answered names another key.
  if (status == 100 && modo_ == Modo::OutraChave) prot = Protocolo(tpAmb, OutraChave(chave), dh, nProt, status, motivo);
  if (TextoElemento(raiz, "indSinc") == "1") {
    std::string retorno = lote(104, "Lote processado", prot);
    cStat = status;
    return retorno;
  }
  const std::string nRec = cUF + "0000" + std::to_string(100000000 + sequencia_ * 7 + static_cast<long>(recibos_.size()));
  recibos_[nRec] = {prot, 0};
  return lote(103, "Lote recebido com sucesso",
              "<infRec><nRec>" + nRec + "</nRec><tMed>1</tMed></infRec>");
}

std::string SimuladorSefaz::RetAutorizacao(const std::string& conteudo, int& cStat) {
  auto documento = LerXmlSeguro(conteudo);
  xmlNode* raiz = xmlDocGetRootElement(documento.get());
  const std::string tpAmb = TextoElemento(raiz, "tpAmb");
  const std::string nRec = TextoElemento(raiz, "nRec");
  auto it = recibos_.find(nRec);
  if (it == recibos_.end()) {
    cStat = 106;
    return Rejeicao("retConsReciNFe", tpAmb, 106, "Rejeição: Lote não localizado");
  }
  const std::string cUF = nRec.substr(0, 2);
  std::string cabeca = std::string("<retConsReciNFe xmlns=\"") + kNs + "\" versao=\"4.00\"><tpAmb>" + tpAmb +
                       "</tpAmb><verAplic>" + kVerAplic + "</verAplic><nRec>" + nRec + "</nRec>";
  // First query: still in processing; the next ones: the result.
  if (it->second.second++ == 0) {
    cStat = 105;
    return cabeca + "<cStat>105</cStat><xMotivo>Lote em processamento</xMotivo><cUF>" + cUF +
           "</cUF></retConsReciNFe>";
  }
  cStat = 104;
  // Mato Grosso do Sul sends its prize-programme numbers with the receipt.
  std::string mensagem = cUF == "50" ? "<cMsg>200</cMsg><xMsg>Dezenas NF Premiada: 07 13 21</xMsg>" : "";
  return cabeca + "<cStat>104</cStat><xMotivo>Lote processado</xMotivo><cUF>" + cUF + "</cUF><dhRecbto>" + Agora() +
         "</dhRecbto>" + mensagem + it->second.first + "</retConsReciNFe>";
}

std::string SimuladorSefaz::Consulta(const std::string& conteudo, int& cStat) {
  auto documento = LerXmlSeguro(conteudo);
  xmlNode* raiz = xmlDocGetRootElement(documento.get());
  const std::string tpAmb = TextoElemento(raiz, "tpAmb");
  const std::string chave = TextoElemento(raiz, "chNFe");
  std::string cabeca = std::string("<retConsSitNFe xmlns=\"") + kNs + "\" versao=\"4.00\"><tpAmb>" + tpAmb +
                       "</tpAmb><verAplic>" + kVerAplic + "</verAplic>";
  auto it = notas_.find(chave);
  if (it == notas_.end()) {
    cStat = 217;
    return cabeca + "<cStat>217</cStat><xMotivo>Rejeição: NF-e não consta na base de dados da SEFAZ</xMotivo><cUF>" +
           chave.substr(0, 2) + "</cUF><dhRecbto>" + Agora() + "</dhRecbto><chNFe>" + chave +
           "</chNFe></retConsSitNFe>";
  }
  cStat = it->second.cancelada ? 101 : 100;
  return cabeca + "<cStat>" + std::to_string(cStat) + "</cStat><xMotivo>" +
         (it->second.cancelada ? "Cancelamento de NF-e homologado" : "Autorizado o uso da NF-e") + "</xMotivo><cUF>" +
         chave.substr(0, 2) + "</cUF><dhRecbto>" + Agora() + "</dhRecbto><chNFe>" + chave + "</chNFe>" +
         it->second.protXml + it->second.procEventoCancelamento + "</retConsSitNFe>";
}

std::string SimuladorSefaz::Evento(const std::string& conteudo, int& cStat, bool epec) {
  auto documento = LerXmlSeguro(conteudo);
  xmlNode* raiz = xmlDocGetRootElement(documento.get());
  xmlNode* inf = ProcurarElemento(raiz, "infEvento");
  const std::string tpAmb = TextoElemento(inf, "tpAmb");
  const std::string cOrgao = TextoElemento(inf, "cOrgao");
  const std::string idLote = TextoElemento(raiz, "idLote");
  auto lote = [&](int status, const std::string& motivo, const std::string& retEvento) {
    return std::string("<retEnvEvento xmlns=\"") + kNs + "\" versao=\"1.00\"><idLote>" + idLote + "</idLote><tpAmb>" +
           tpAmb + "</tpAmb><verAplic>" + kVerAplic + "</verAplic><cOrgao>" + cOrgao + "</cOrgao><cStat>" +
           std::to_string(status) + "</cStat><xMotivo>" + motivo + "</xMotivo>" + retEvento + "</retEnvEvento>";
  };
  try {
    ValidarEsquema(documento.get(), pastaEsquemas_, epec ? "envEPEC_v1.00.xsd" : "envEvento_v1.00.xsd");
    VerificarAssinatura(documento.get(), Atributo(inf, "Id"));
  } catch (const std::exception& erro) {
    cStat = 215;
    return lote(215, std::string("Rejeição: Falha no schema XML ou assinatura: ") + EscaparXml(erro.what()), "");
  }
  const std::string chave = TextoElemento(inf, "chNFe");
  const std::string tpEvento = TextoElemento(inf, "tpEvento");
  const std::string seq = TextoElemento(inf, "nSeqEvento");
  std::string motivo;
  std::string nProt;
  auto nota = notas_.find(chave);
  if (epec || tpEvento == "110140") {
    // EPEC: only the national environment takes it, before the note exists.
    if (!epec || cOrgao != "91" || tpEvento != "110140") {
      cStat = 489;
      motivo = "Rejeição: EPEC só no Ambiente Nacional (cOrgao 91, evento 110140)";
    } else if (nota != notas_.end() || eventos_.count(chave + "|" + tpEvento + "|" + seq)) {
      cStat = 573;
      motivo = "Rejeição: Duplicidade de evento";
    } else {
      cStat = 136;
      motivo = "Evento registrado, mas não vinculado a NF-e";
      nProt = NovoProtocolo("91");
      eventos_.insert(chave + "|" + tpEvento + "|" + seq);
    }
  } else if (nota == notas_.end()) {
    cStat = 494;
    motivo = "Rejeição: Chave de Acesso inexistente";
  } else if (eventos_.count(chave + "|" + tpEvento + "|" + seq) ||
             (tpEvento == "110111" && nota->second.cancelada)) {
    cStat = 573;
    motivo = "Rejeição: Duplicidade de evento";
  } else if (tpEvento == "110111" && TextoElemento(inf, "nProt") != nota->second.nProt) {
    cStat = 222;
    motivo = "Rejeição: Protocolo de Autorização de Uso difere do cadastrado";
  } else {
    cStat = tpEvento == "110111" && foraDePrazo_ ? 155 : 135;
    motivo = cStat == 155 ? "Cancelamento homologado fora de prazo" : "Evento registrado e vinculado a NF-e";
    nProt = NovoProtocolo(chave.substr(0, 2));
    eventos_.insert(chave + "|" + tpEvento + "|" + seq);
  }
  const std::string retEvento =
      std::string("<retEvento versao=\"1.00\"><infEvento><tpAmb>") + tpAmb + "</tpAmb><verAplic>" + kVerAplic +
      "</verAplic><cOrgao>" + cOrgao + "</cOrgao><cStat>" + std::to_string(cStat) + "</cStat><xMotivo>" + motivo +
      "</xMotivo><chNFe>" + chave + "</chNFe><tpEvento>" + tpEvento + "</tpEvento><nSeqEvento>" + seq +
      "</nSeqEvento><dhRegEvento>" + Agora() + "</dhRegEvento>" + (nProt.empty() ? "" : "<nProt>" + nProt + "</nProt>") +
      "</infEvento></retEvento>";
  if (!nProt.empty() && tpEvento == "110111") {
    nota->second.cancelada = true;
    nota->second.procEventoCancelamento = std::string("<procEventoNFe versao=\"1.00\">") +
                                          TextoNo(ProcurarElemento(raiz, "evento")) + retEvento + "</procEventoNFe>";
  }
  return lote(128, "Lote de Evento Processado", retEvento);
}

// Registry answers by the CNPJ asked: "99..." none (259); "88..." two
// registrations, the first disabled (cSit 0) and the second enabled (cSit 1)
// with a trade name; any other one registration.
std::string SimuladorSefaz::Cadastro(const std::string& conteudo, int& cStat) {
  auto documento = LerXmlSeguro(conteudo);
  xmlNode* raiz = xmlDocGetRootElement(documento.get());
  const std::string uf = TextoElemento(raiz, "UF");
  const std::string cnpj = TextoElemento(raiz, "CNPJ");
  auto infCad = [&](const std::string& ie, const std::string& cSit, const std::string& xNome,
                    const std::string& xFant) {
    return "<infCad><IE>" + ie + "</IE><CNPJ>" + cnpj + "</CNPJ><UF>" + uf + "</UF><cSit>" + cSit +
           "</cSit><indCredNFe>1</indCredNFe><indCredCTe>4</indCredCTe><xNome>" + xNome + "</xNome>" +
           (xFant.empty() ? "" : "<xFant>" + xFant + "</xFant>") + "</infCad>";
  };
  std::string motivo = "Consulta cadastro com uma ocorrência";
  std::string cadastros;
  cStat = 111;
  if (cnpj.rfind("99", 0) == 0) {
    cStat = 259;
    motivo = "Rejeição: CNPJ da consulta não cadastrado como contribuinte na UF";
  } else if (cnpj.rfind("88", 0) == 0) {
    cStat = 112;
    motivo = "Consulta cadastro com mais de uma ocorrência";
    cadastros = infCad("111111111111", "0", "EMPRESA SIMULADA LTDA", "") +
                infCad("222222222222", "1", "EMPRESA SIMULADA LTDA", "FANTASIA HABILITADA");
  } else {
    cadastros = infCad("123456789012", "1", "EMPRESA SIMULADA LTDA", "");
  }
  return std::string("<retConsCad xmlns=\"") + kNs + "\" versao=\"2.00\"><infCons><verAplic>" + kVerAplic +
         "</verAplic><cStat>" + std::to_string(cStat) + "</cStat><xMotivo>" + motivo + "</xMotivo><UF>" + uf +
         "</UF><CNPJ>" + cnpj + "</CNPJ><dhCons>" + Agora() + "</dhCons><cUF>35</cUF>" + cadastros +
         "</infCons></retConsCad>";
}

}  // namespace zandrino::sefaz_sim
