#include "app/painel/documentos_painel.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "cfe/modelo_cfe.h"
#include "host/core/programa.h"
#include "host/integration/funcao_class.h"
#include "host/settings/settings.h"
#include "host/json/mapeador.h"
#include "host/ultimo_contato/ultimo_contato.h"
#include "nfe/configurar_nfe.h"
#include "platform/base/arquivo_atomico.h"
#include "platform/base/numeros.h"
#include "platform/base/texto.h"
#include "platform/ini/ini_profile.h"
#include "platform/nfe/chave_nfe.h"
#include "platform/nfe/diario_nfe.h"
#include "platform/nfe/xml_seguro.h"

namespace zandrino {
namespace {
namespace fs = std::filesystem;

constexpr size_t kLimite = 50;
// Enough of the newest journal records to meet every company that issues.
constexpr size_t kRegistrosSefaz = 200;

std::time_t MomentoArquivo(const fs::path& caminho) {
  struct stat dados {};
  return ::stat(caminho.c_str(), &dados) == 0 ? dados.st_mtime : 0;
}

// Files of `pasta` whose name passes `aceita`, newest first, at most `limite`.
std::vector<std::pair<std::time_t, fs::path>> Recentes(const fs::path& pasta, size_t limite,
                                                       const std::function<bool(const std::string&)>& aceita) {
  std::vector<std::pair<std::time_t, fs::path>> achados;
  std::error_code erro;
  for (fs::directory_iterator it(pasta, erro), fim; !erro && it != fim; it.increment(erro)) {
    if (!aceita(it->path().filename().string()) || !it->is_regular_file(erro)) continue;
    achados.emplace_back(MomentoArquivo(it->path()), it->path());
  }
  std::sort(achados.begin(), achados.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  if (achados.size() > limite) achados.resize(limite);
  return achados;
}

std::string Valor(Dinheiro valor) { return FormatarDinheiro(valor, Separador::Virgula, '.'); }

// The total of a CF-e as its QR code carries it: key | date | total | ...
std::string TotalDoQrCode(const std::string& qrCode) {
  const auto primeira = qrCode.find('|');
  const auto segunda = primeira == std::string::npos ? primeira : qrCode.find('|', primeira + 1);
  const auto terceira = segunda == std::string::npos ? segunda : qrCode.find('|', segunda + 1);
  if (terceira == std::string::npos) return "—";
  auto valor = LerDinheiro(qrCode.substr(segunda + 1, terceira - segunda - 1));
  return valor ? Valor(*valor) : "—";
}

// A journal record as a page line: NF-e or NFC-e, series and number from the key.
DocumentoRecente DocumentoNota(const nfe::RegistroNota& r, std::time_t momento, const std::string& pasta) {
  DocumentoRecente d;
  d.momento = r.enviadaEm > 0 ? r.enviadaEm : momento;
  d.quando = HoraLocal(d.momento);
  const std::string modelo = r.chave.size() == 44 ? r.chave.substr(20, 2) : "";
  d.tipo = modelo == "65" ? "NFC-e" : "NF-e";
  if (r.chave.size() == 44)
    d.numero = std::to_string(InteiroOu(r.chave.substr(25, 9), 0)) + " série " +
               std::to_string(InteiroOu(r.chave.substr(22, 3), 0));
  d.valor = "—";
  try {
    auto documento = nfe::LerXmlSeguro(r.xmlNota);
    const std::string total = nfe::TextoElemento(xmlDocGetRootElement(documento.get()), "vNF");
    if (auto valor = LerDinheiro(total)) d.valor = Valor(*valor);
  } catch (const std::exception&) {
    // A note that does not read shows without its value.
  }
  d.desfecho = nfe::NomeSituacao(r.situacao);
  if (r.cStat != 0) d.desfecho += " (" + std::to_string(r.cStat) + " " + r.xMotivo + ")";
  d.alerta = r.situacao == nfe::SituacaoNota::Enviada || r.situacao == nfe::SituacaoNota::Rejeitada ||
             r.situacao == nfe::SituacaoNota::Denegada || r.situacao == nfe::SituacaoNota::Retida;
  d.pasta = pasta;
  d.arquivo = r.chave + ".xml";
  return d;
}

struct NotaLida {
  std::time_t momento;
  std::string pasta;  // "nfe-notas" or "nfe-pendentes"
  nfe::RegistroNota registro;
};

// The newest journal records (a key in both folders counts once, the newer).
std::vector<NotaLida> NotasRecentes(size_t limite) {
  std::vector<std::tuple<std::time_t, fs::path, std::string>> arquivos;
  for (const char* sub : {"pendentes", "notas"}) {
    for (auto& [momento, caminho] :
         Recentes(fs::path(PastaDiarioNfe()) / sub, limite, [](const std::string& nome) {
           return nome.size() == 48 && nome.compare(44, 4, ".xml") == 0 && nfe::ChaveBemFormada(nome.substr(0, 44));
         }))
      arquivos.emplace_back(momento, caminho, std::string("nfe-") + sub);
  }
  std::sort(arquivos.begin(), arquivos.end(), [](const auto& a, const auto& b) { return std::get<0>(a) > std::get<0>(b); });
  const nfe::DiarioNfe diario(PastaDiarioNfe());
  std::set<std::string> lidas;
  std::vector<NotaLida> notas;
  for (const auto& [momento, caminho, pasta] : arquivos) {
    if (notas.size() >= limite) break;
    const std::string chave = caminho.stem().string();
    if (!lidas.insert(chave).second) continue;
    try {
      // Read without removing anything: the page never changes the journal.
      if (auto registro = diario.Ler(chave)) notas.push_back({momento, pasta, std::move(*registro)});
    } catch (const std::exception&) {
      nfe::RegistroNota ilegivel;
      ilegivel.chave = chave;
      ilegivel.xMotivo = "registro ilegível";
      notas.push_back({momento, pasta, std::move(ilegivel)});
    }
  }
  return notas;
}

}  // namespace

std::vector<DocumentoRecente> DocumentosCFe() {
  const std::string pasta = DiretorioIntegracao(TTipoArquivo::taCFE);
  std::vector<DocumentoRecente> documentos;
  for (const auto& [momento, caminho] : Recentes(pasta, kLimite, [](const std::string& nome) {
         return nome.rfind("CFE_", 0) == 0 && nome.size() > 9 && nome.compare(nome.size() - 5, 5, ".json") == 0;
       })) {
    DocumentoRecente d;
    d.momento = momento;
    d.quando = HoraLocal(momento);
    d.tipo = "CF-e";
    d.pasta = "cfe";
    d.arquivo = caminho.filename().string();
    try {
      const auto cfe = DeJson<TGerarCFE>(LerArquivo(caminho.string()));
      if (cfe.FChaveCFE.empty()) {
        d.numero = "registro " + std::to_string(cfe.FId);
        d.valor = "—";
        d.desfecho = cfe.FNumeroSessao != 0
                         ? "enviado ao SAT sem resposta (sessão " + std::to_string(cfe.FNumeroSessao) + ")"
                         : "em emissão";
        d.alerta = true;
      } else {
        d.numero = std::to_string(cfe.FCupom) + " (SAT " + std::to_string(cfe.FSerie) + ")";
        d.valor = TotalDoQrCode(cfe.FQrCode);
        std::error_code erro;
        const bool reportado = fs::exists(pasta + "CFE_" + std::to_string(cfe.FId) + ".reportado", erro);
        d.desfecho = reportado ? "emitido" : "emitido, ainda não entregue à retaguarda";
        d.alerta = !reportado;
      }
    } catch (const std::exception&) {
      d.desfecho = "arquivo ilegível";
      d.alerta = true;
    }
    documentos.push_back(std::move(d));
  }
  return documentos;
}

std::vector<DocumentoRecente> DocumentosNFe() {
  std::vector<DocumentoRecente> documentos;
  for (const auto& nota : NotasRecentes(kLimite)) documentos.push_back(DocumentoNota(nota.registro, nota.momento, nota.pasta));
  // Files written in the same second keep no order of their own: the record's time does.
  std::stable_sort(documentos.begin(), documentos.end(),
                   [](const DocumentoRecente& a, const DocumentoRecente& b) { return a.momento > b.momento; });
  return documentos;
}

std::vector<DocumentoRecente> DocumentosCartao() {
  std::vector<DocumentoRecente> documentos;
  for (const auto& c : CartoesRecentes()) {
    DocumentoRecente d;
    d.momento = c.quando;
    d.quando = HoraLocal(c.quando);
    d.tipo = "Cartão: " + c.operacao;
    // The sale it belongs to, then the manager's NSU and network when it gave them.
    d.numero = c.documento;
    if (!c.nsu.empty()) d.numero += (d.numero.empty() ? "" : ", ") + std::string("NSU ") + c.nsu;
    if (!c.rede.empty()) d.numero += " " + c.rede;
    if (d.numero.empty()) d.numero = "—";
    d.valor = Valor(c.valor);
    d.desfecho = c.desfecho;
    d.alerta = c.alerta == Alerta::Sim;
    documentos.push_back(std::move(d));
  }
  return documentos;
}

std::vector<LinhaEstado> EstadoSefaz() {
  // (company, model) -> its newest record.
  std::map<std::pair<std::string, std::string>, const NotaLida*> porEmpresa;
  const auto notas = NotasRecentes(kRegistrosSefaz);
  const auto momento = [](const NotaLida& nota) {
    return nota.registro.enviadaEm > 0 ? nota.registro.enviadaEm : nota.momento;
  };
  for (const auto& nota : notas) {
    auto contexto = nota.registro.contexto;
    auto [it, nova] = porEmpresa.emplace(std::make_pair(contexto["emp_pat"], contexto["modelo"]), &nota);
    if (!nova && momento(nota) > momento(*it->second)) it->second = &nota;
  }
  std::vector<LinhaEstado> linhas;
  for (const auto& [empresa, nota] : porEmpresa) {
    const auto& r = nota->registro;
    auto contexto = r.contexto;
    LinhaEstado linha;
    linha.nome = "SEFAZ " + std::string(empresa.second == "65" ? "NFC-e" : "NF-e") + " empresa " +
                 (empresa.first.empty() ? "padrão" : empresa.first) + " (" + contexto["emp_estado"] + ")";
    if (r.situacao == nfe::SituacaoNota::Enviada) {
      linha.estado = "sem resposta à última nota";
      linha.alerta = true;
    } else if (r.cStat == 0) {
      linha.estado = "não recebeu a última nota";
      linha.alerta = true;
    } else {
      linha.estado = "respondeu " + std::to_string(r.cStat);
      linha.alerta = r.situacao != nfe::SituacaoNota::Autorizada && r.situacao != nfe::SituacaoNota::Cancelada;
    }
    linha.detalhe = r.xMotivo.empty() ? "nota " + r.chave : r.xMotivo;
    linha.vistoEm = HoraLocal(momento(*nota));
    linhas.push_back(std::move(linha));
  }
  return linhas;
}

std::vector<LinhaEstado> ImpressorasRelatorio() {
  const std::string ini = CaminhoIni();
  std::map<std::string, std::string> relatoriosPorImpressora;
  for (const auto& relatorio : ChavesPerfilIni(ini, "RELATORIOS")) {
    const std::string impressora = Aparar(LerIni("RELATORIOS", relatorio, ini, ""));
    if (impressora.empty()) continue;
    auto& lista = relatoriosPorImpressora[impressora];
    lista += (lista.empty() ? "" : ", ") + relatorio;
  }
  std::vector<LinhaEstado> linhas;
  for (const auto& [impressora, relatorios] : relatoriosPorImpressora)
    linhas.push_back({"Impressora " + impressora + " (CUPS)", "configurada", "relatórios " + relatorios, false, ""});
  return linhas;
}

}  // namespace zandrino
