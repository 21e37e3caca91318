/*
 * Checks after a run that every NFC-e sale and CF-e record ended as one document on whose key all
 * sides agree. Conferir takes the NFC-e first, comparing each sale's answer with the calls
 * sefaz-sim recorded and with the procNFe files, then the CF-e, comparing answers and markers with
 * the device's kept answers, the saved XML and the back office's calls. Each half also goes the
 * other way, from the records back to the documents, so that a document nobody answers for is
 * found. A mismatch goes to falhas and the checks move on; contagens only holds tallies.
 */
#include "conferencia_documentos.h"

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>

namespace zandrino::teste {
namespace {

namespace fs = std::filesystem;

// An empty set reads "none", so a message such as "SEFAZ authorised none" stays readable.
std::string Lista(const std::set<std::string>& itens) {
  std::string texto;
  for (const auto& item : itens) texto += (texto.empty() ? "" : ", ") + item;
  return texto.empty() ? "none" : texto;
}

// Takes the first occurrence: "<cStat>100</cStat>" between its tags gives "100". A missing mark
// and an empty element both give an empty string, so callers cannot tell them apart. With an
// opening mark such as "<protNFe" the result starts at the element's attributes.
std::string Entre(const std::string& texto, const std::string& abre, const std::string& fecha) {
  const size_t i = texto.find(abre);
  if (i == std::string::npos) return {};
  const size_t f = texto.find(fecha, i + abre.size());
  return f == std::string::npos ? std::string() : texto.substr(i + abre.size(), f - i - abre.size());
}

// What sefaz-sim did with one key.
struct NotaSefaz {
  std::vector<std::string> conteudos;  // the <NFe> element of each batch that carried it
  std::vector<int> cStats;             // the status each of them got
  int consultas = 0;                   // NfeConsultaProtocolo4 calls about it
  // One 100 among the answers is enough: statuses 204 and 100 for the same key count as
  // authorised.
  bool Autorizada() const {
    for (int c : cStats)
      if (c == 100) return true;
    return false;
  }
};

// Groups the recorded calls by the 44-digit key. The key comes from the first Id in the request,
// so this relies on one note per batch. A key that was only consulted also gets an entry, with no
// contents and no statuses.
std::map<std::string, NotaSefaz> NotasSefaz(LojaDocumentos& loja) {
  std::map<std::string, NotaSefaz> notas;
  static const std::regex id("Id=\"NFe([0-9]{44})\"");
  static const std::regex chNFe("<chNFe>([0-9]{44})</chNFe>");
  for (const auto& c : loja.nfe.ChamadasSefaz()) {
    const std::string servico = c.value("servico", ""), pedido = c.value("pedido", "");
    std::smatch achado;
    if (servico == "NFeAutorizacao4" && std::regex_search(pedido, achado, id)) {
      auto& nota = notas[achado[1].str()];
      const size_t abre = pedido.find("<NFe"), fecha = pedido.rfind("</NFe>");
      // Cuts from the first "<NFe" through the last "</NFe>", whose 6 characters are added back.
      // Leaving out the batch around the note lets the same note compare equal when it is sent
      // again in another batch.
      nota.conteudos.push_back(abre == std::string::npos || fecha == std::string::npos
                                   ? pedido
                                   : pedido.substr(abre, fecha + 6 - abre));
      nota.cStats.push_back(c.value("cStat", 0));
    } else if (servico == "NFeConsultaProtocolo4" && std::regex_search(pedido, achado, chNFe)) {
      ++notas[achado[1].str()].consultas;
    }
  }
  return notas;
}

// A CF-e the simulated device issued, from its kept answers (respostas/).
struct CfeDispositivo {
  std::string chave, xml, sessao;
  int registro = 0;  // the record its item codes name ("R<id>"), 0 when none
};

// Each kept answer is a line of fields split at "|". Only answers with 06000 in the second field
// count as issued; the seventh holds the XML in Base64 and the ninth the key, hence the minimum of
// 9 fields.
std::vector<CfeDispositivo> CfesDoDispositivo(LojaDocumentos& loja) {
  std::vector<CfeDispositivo> emitidos;
  const std::string pasta = loja.cfe.PastaSat() + "/respostas";
  static const std::regex codigo("<cProd>R([0-9]+)</cProd>");
  for (const auto& nome : LojaDocumentos::Arquivos(pasta)) {
    if (nome.find(".tmp") != std::string::npos) continue;
    std::vector<std::string> campos;
    std::stringstream texto(LerTexto(pasta + "/" + nome));
    for (std::string campo; std::getline(texto, campo, '|');) campos.push_back(campo);
    if (campos.size() < 9 || campos[1] != "06000") continue;
    CfeDispositivo cfe;
    cfe.sessao = campos[0];
    cfe.xml = DecodificarBase64(campos[6]);
    // The "CFe" prefix is dropped so that the key compares equal to those in answers, markers and
    // file names.
    cfe.chave = campos[8].rfind("CFe", 0) == 0 ? campos[8].substr(3) : campos[8];
    std::smatch achado;
    // The first item code decides: "<cProd>R17</cProd>" gives record 17.
    if (std::regex_search(cfe.xml, achado, codigo)) cfe.registro = std::stoi(achado[1].str());
    emitidos.push_back(std::move(cfe));
  }
  return emitidos;
}

// How many sales reached the device (each call it logged).
std::map<std::string, int> SessoesDeVenda(LojaDocumentos& loja) {
  // Counted by session number: two log lines with session 123 give 2 for "123".
  std::map<std::string, int> sessoes;
  static const std::regex linha("EnviarDadosVenda sessao ([0-9]+)");
  const std::string log = LerTexto(loja.cfe.PastaSat() + "/sat.log");
  for (auto it = std::sregex_iterator(log.begin(), log.end(), linha); it != std::sregex_iterator(); ++it)
    ++sessoes[(*it)[1].str()];
  return sessoes;
}

}  // namespace

// The NFC-e text already has a phrase inside the parenthesis, so what follows needs a comma, while
// the CF-e text starts there: "NFC-e sale 12 (same note on re-send, not killed, 2 requests)"
// against "CF-e record 5 (not killed, 1 requests)".
std::string DocumentoSoak::Nome() const {
  std::string texto = tipo == TipoDocumento::Nfce ? "NFC-e sale " + std::to_string(numero) + " (" +
                                                        (notaNova ? "new note on re-send" : "same note on re-send")
                                                  : "CF-e record " + std::to_string(numero) + " (";
  if (mortes.empty()) texto += tipo == TipoDocumento::Nfce ? ", not killed" : "not killed";
  for (size_t i = 0; i < mortes.size(); ++i)
    texto += (tipo == TipoDocumento::Nfce || i > 0 ? ", killed at " : "killed at ") + mortes[i];
  // A point the attempt never reached (answered from the journal, say).
  for (const auto& ponto : poupados) texto += ", planned but not reached: " + ponto;
  return texto + ", " + std::to_string(tentativas) + " requests)";
}

ResultadoConferencia Conferir(LojaDocumentos& loja, const std::vector<DocumentoSoak>& documentos) {
  ResultadoConferencia r;
  // d is null for a mismatch that belongs to no document of the run.
  auto falha = [&](const DocumentoSoak* d, const std::string& texto) {
    r.falhas.push_back((d ? d->Nome() + ": " : std::string()) + texto);
  };

  // NFC-e against sefaz-sim and the company's save folder.
  const auto sefaz = NotasSefaz(loja);
  // Every sending of a key is compared with its first one, and the loop stops at the first
  // difference, so a key gives at most one message here.
  for (const auto& [chave, nota] : sefaz)
    for (const auto& conteudo : nota.conteudos)
      if (conteudo != nota.conteudos.front()) {
        falha(nullptr, "key " + chave + " sent " + std::to_string(nota.conteudos.size()) +
                           " times with different content");
        break;
      }
  std::set<std::string> finaisNfce;
  for (const auto& d : documentos) {
    if (d.tipo != TipoDocumento::Nfce) continue;
    std::set<std::string> autorizadas, enviadas;
    for (const auto& chave : d.chaves) {
      auto it = sefaz.find(chave);
      // A key that was only consulted is in the map without contents, so being found is not enough
      // to count as sent.
      if (it != sefaz.end() && !it->second.conteudos.empty()) enviadas.insert(chave);
      if (it != sefaz.end() && it->second.Autorizada()) autorizadas.insert(chave);
    }
    r.contagens["NFC-e notes made"] += static_cast<int>(d.chaves.size());
    // With 3 notes made and 2 of them sent, this adds 1.
    r.contagens["NFC-e notes never sent (SEFAZ has no record of them)"] +=
        static_cast<int>(d.chaves.size() - enviadas.size());
    for (const auto& chave : enviadas)
      if (sefaz.at(chave).conteudos.size() > 1) ++r.contagens["NFC-e keys SEFAZ received more than once"];
    if (autorizadas.size() > 1) falha(&d, "the sale has " + std::to_string(autorizadas.size()) +
                                              " NFC-e authorised by SEFAZ: " + Lista(autorizadas));
    auto json = nlohmann::json::parse(d.resposta, nullptr, false);
    // Without a usable answer there is no key to check. A note SEFAZ authorised for this sale is
    // then missing from finaisNfce, so it is reported again by the reverse check below.
    if (d.status != 200 || !json.is_object()) {
      falha(&d, "no final answer (last: HTTP " + std::to_string(d.status) + " " + d.resposta.substr(0, 300) +
                    "); SEFAZ authorised " + Lista(autorizadas));
      continue;
    }
    const std::string chave = json.value("chave_nfce", ""), protocolo = json.value("protocolo_nfce", "");
    // Recorded before the status is judged, so a key named in a refused answer is not reported a
    // second time as belonging to no sale.
    finaisNfce.insert(chave);
    if (json.value("cod_Status", 0) != 100 || !json.value("emitiuSucesso", false)) {
      falha(&d, "answered " + std::to_string(json.value("cod_Status", 0)) + " " + json.value("motivo", "") +
                    " instead of authorised; SEFAZ authorised " + Lista(autorizadas));
      continue;
    }
    ++r.contagens["NFC-e authorised"];
    if (std::find(d.chaves.begin(), d.chaves.end(), chave) == d.chaves.end())
      falha(&d, "answered key " + chave + ", which is not one of the sale's notes");
    // Comparing whole sets catches three cases at once: nothing authorised, another key
    // authorised, or this key plus others. The last one also gives the message about several
    // authorised notes above.
    if (autorizadas != std::set<std::string>{chave})
      falha(&d, "answered key " + chave + " authorised, SEFAZ authorised " + Lista(autorizadas));
    const std::string proc = LerTexto(loja.ProcNfe(chave));
    // The file must hold exactly one protocol, for this key, with status 100 and the protocol
    // number the sale was answered with. A missing cStat comes back empty and so fails too.
    if (proc.empty()) {
      falha(&d, "authorised key " + chave + " has no " + chave + "-procNFe.xml in DiretorioLog");
    } else if (Ocorrencias(proc, "<protNFe") != 1 || Entre(proc, "<chNFe>", "</chNFe>") != chave ||
               Entre(proc, "<cStat>", "</cStat>") != "100" || Entre(proc, "<nProt>", "</nProt>") != protocolo) {
      falha(&d, "the procNFe of " + chave + " is not its authorisation with protocol " + protocolo + ": " +
                    Entre(proc, "<protNFe", "</protNFe>").substr(0, 400));
    }
    // The note inside the procNFe is the one SEFAZ judged (its signature,
    // which covers the whole note).
    if (!proc.empty() && sefaz.count(chave)) {
      const std::string& enviada = sefaz.at(chave).conteudos.front();
      // Two missing signatures would compare equal as empty strings, so an empty one is a mismatch
      // by itself. The first sending can serve as reference because later ones that differ were
      // already reported.
      if (Entre(proc, "<SignatureValue>", "</SignatureValue>").empty() ||
          Entre(proc, "<SignatureValue>", "</SignatureValue>") !=
              Entre(enviada, "<SignatureValue>", "</SignatureValue>") ||
          Entre(proc, "<DigestValue>", "</DigestValue>") != Entre(enviada, "<DigestValue>", "</DigestValue>"))
        falha(&d, "the procNFe of " + chave + " holds another note than the one SEFAZ authorised");
    }
    // A sale that made a new note on re-send has several keys, and only the answered one may have
    // an authorisation on disk.
    for (const auto& outra : d.chaves)
      if (outra != chave && fs::exists(loja.ProcNfe(outra)))
        falha(&d, "note " + outra + " that the sale did not keep has a procNFe");
  }
  for (const auto& [chave, nota] : sefaz)
    if (nota.Autorizada() && !finaisNfce.count(chave))
      falha(nullptr, "SEFAZ authorised " + chave + ", which no sale's answer names");
  // The names are the key followed by "-procNFe.xml", so the first 44 characters are the key.
  for (const auto& nome : LojaDocumentos::Arquivos(loja.nfe.pastaXml, "", "-procNFe.xml"))
    if (!finaisNfce.count(nome.substr(0, 44))) falha(nullptr, "procNFe of no sale: " + nome);
  // Tallied for the report only; notes still pending do not fail the run.
  r.contagens["NFC-e notes left unsettled in the journal"] =
      static_cast<int>(LojaDocumentos::Arquivos(loja.Pasta() + "/NFe/diario/pendentes", "", ".xml").size());

  // CF-e against the device's kept answers, its log, the saved files and the
  // back office.
  const auto dispositivo = CfesDoDispositivo(loja);
  const auto sessoes = SessoesDeVenda(loja);
  int vendasNoDispositivo = 0;
  // Adds up the logged calls whatever came of them, so the total can be higher than the number of
  // CF-e issued.
  for (const auto& [sessao, n] : sessoes) vendasNoDispositivo += n;
  r.contagens["CF-e sales that reached the device"] = vendasNoDispositivo;
  const auto backOffice = loja.cfe.Chamadas("/quelmar/cfe/v1/cfe");
  std::set<int> registros;
  for (const auto& d : documentos) {
    if (d.tipo != TipoDocumento::Cfe) continue;
    // Filled before any `continue`, so the reverse check below also knows the records that got no
    // final answer.
    registros.insert(d.numero);
    // These point into dispositivo, which is const and outlives the loop.
    std::vector<const CfeDispositivo*> emitidos;
    for (const auto& c : dispositivo)
      if (c.registro == d.numero) emitidos.push_back(&c);
    std::set<std::string> chavesEmitidas;
    for (const auto* c : emitidos) chavesEmitidas.insert(c->chave);
    if (emitidos.size() > 1)
      falha(&d, "the device issued " + std::to_string(emitidos.size()) + " CF-e for the record: " +
                    Lista(chavesEmitidas));
    // A missing or unreadable marker is not an object after this parse and leaves chaveMarcador
    // empty.
    nlohmann::json marcador = nlohmann::json::parse(LerTexto(loja.MarcadorCfe(d.numero)), nullptr, false);
    const std::string chaveMarcador = marcador.is_object() ? marcador.value("chaveCFE", "") : "";
    std::string chave = d.chaveFinal;
    // The key comes from the answer on status 200, and from the marker when the record was
    // answered as already issued. Anything else is no final answer and ends the checks of this
    // record.
    if (d.status == 200) {
      ++r.contagens["CF-e answered with their key"];
    } else if (d.jaEmitido) {
      ++r.contagens["CF-e answered \"CFE já Emitido!\" (key from the record's marker)"];
      chave = chaveMarcador;
    } else {
      falha(&d, "no final answer (last: HTTP " + std::to_string(d.status) + " " + d.resposta.substr(0, 300) +
                    "); the device issued " + Lista(chavesEmitidas));
      continue;
    }
    if (chave.empty()) {
      falha(&d, "no key in the answer nor in the record's marker (" + LerTexto(loja.MarcadorCfe(d.numero)) +
                    "); the device issued " + Lista(chavesEmitidas));
      continue;
    }
    ++r.contagens["CF-e issued"];
    // This compares two sources only for status 200. For an already issued record the key was
    // taken from the marker, so the comparison with the device below is what tests it.
    if (chaveMarcador != chave) falha(&d, "the record's marker names " + chaveMarcador + ", the answer " + chave);
    if (chavesEmitidas != std::set<std::string>{chave})
      falha(&d, "answered key " + chave + ", the device issued " + Lista(chavesEmitidas));
    // The saved text must equal the device's XML exactly. That is compared only when the device
    // issued one CF-e, since with several there is no single document to hold it against, and that
    // case is already reported.
    const std::string salvo = LerTexto(loja.PastaVendasCfe() + "/CFe" + chave + ".xml");
    if (salvo.empty())
      falha(&d, "CF-e " + chave + " has no CFe/Vendas/CFe" + chave + ".xml");
    else if (emitidos.size() == 1 && salvo != emitidos.front()->xml)
      falha(&d, "CFe/Vendas/CFe" + chave + ".xml is not the document the device issued");
    // The key may stand anywhere in the body of a PUT. Several reports of one CF-e are accepted;
    // only none at all is a mismatch.
    int informado = 0;
    for (const auto& c : backOffice)
      if (c.value("method", "") == "PUT" && c.value("body", "").find(chave) != std::string::npos) ++informado;
    // Issued and saved, but killed before the report: the page's re-send
    // must report it, or the back office never learns of the sale.
    if (informado == 0)
      falha(&d, "CF-e " + chave + " was issued and saved, but never reached the back office (PUT /quelmar/cfe/v1/cfe)");
  }
  // The reverse check: a CF-e whose item codes name no record is looked up as record 0.
  for (const auto& c : dispositivo)
    if (!registros.count(c.registro))
      falha(nullptr, "the device issued CF-e " + c.chave + " for record " + std::to_string(c.registro) +
                         ", which is not in the run");
  std::set<std::string> chavesDispositivo;
  for (const auto& c : dispositivo) chavesDispositivo.insert(c.chave);
  // In "CFe<key>.xml" the key starts after 3 characters and is 44 long.
  for (const auto& nome : LojaDocumentos::Arquivos(loja.PastaVendasCfe(), "CFe", ".xml"))
    if (!chavesDispositivo.count(nome.substr(3, 44)))
      falha(nullptr, "CFe/Vendas/" + nome + " is no CF-e the device issued");
  return r;
}

}  // namespace zandrino::teste
