#include "host/status/painel_estado.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <mutex>

#include "host/core/programa.h"
#include "host/core/requisicao.h"
#include "host/core/versao.h"
#include "host/integration/funcao_class.h"
#include "host/json/mapeador.h"
#include "host/sale/cupom_venda.h"
#include "host/settings/settings.h"
#include "host/ultimo_contato/ultimo_contato.h"
#include "platform/base/arquivo_atomico.h"
#include "platform/base/numeros.h"

namespace zandrino {
namespace {
namespace fs = std::filesystem;

constexpr size_t kLimite = 50;

std::mutex guarda;
std::vector<std::string> enderecosEscuta;
FontesPainel fontesPainel;

FontesPainel Fontes() {
  std::lock_guard trava(guarda);
  return fontesPainel;
}

std::string Ini(const std::string& secao, const std::string& chave) {
  return LerIni(secao, chave, CaminhoIni(), "");
}

// A configured device, with the last contact its controller noted under `contato`.
LinhaEstado Dispositivo(std::string nome, const std::string& configuracao, std::string detalhe) {
  const bool configurado = !configuracao.empty() && configuracao != "Nenhum";
  return {std::move(nome), configurado ? "configurado" : "não configurado", configurado ? std::move(detalhe) : "",
          false, ""};
}

void Juntar(LinhaEstado& linha, const UltimoContato& contato) {
  linha.estado = contato.estado;
  if (!contato.detalhe.empty()) linha.detalhe += (linha.detalhe.empty() ? "" : "; ") + contato.detalhe;
  linha.alerta = contato.alerta == Alerta::Sim;
  linha.vistoEm = HoraLocal(contato.quando);
}

// The CF-e settings files (CFE.ini, CFE<empresa>.ini) of the program folder:
// the SAT or MFE is set up per company there.
std::string ArquivosCFe() {
  std::vector<std::string> nomes;
  std::error_code erro;
  for (fs::directory_iterator it(PastaPrograma(), erro), fim; !erro && it != fim; it.increment(erro)) {
    const std::string nome = it->path().filename().string();
    if (nome.rfind("CFE", 0) == 0 && nome.size() >= 7 && nome.compare(nome.size() - 4, 4, ".ini") == 0) nomes.push_back(nome);
  }
  std::sort(nomes.begin(), nomes.end());
  std::string lista;
  for (const auto& nome : nomes) lista += (lista.empty() ? "" : ", ") + nome;
  return lista;
}

// The settings' devices and the sources' lines (`outras`), each joined with
// what its controller last noted (a source's line by its name); contacts of
// devices none of them lists get a line of their own.
std::vector<LinhaEstado> Dispositivos(std::vector<LinhaEstado> outras) {
  struct Configurado {
    const char* contato;
    LinhaEstado linha;
  };
  const std::string api = Ini("API_WEB", "servidor");
  const std::string cfe = ArquivosCFe();
  std::vector<Configurado> configurados{
      {"ECF", Dispositivo("Impressora fiscal (ECF)", Ini("ECF", "Modelo"),
                          Ini("ECF", "Modelo") + " em " + Ini("ECF", "PortaCom"))},
      {"SAT", Dispositivo("SAT/MFE (CF-e)", cfe, "configurado em " + cfe)},
      {"TEF", Dispositivo("Gerenciador TEF", Ini("TEF", "TEF"), Ini("TEF", "TEF") + ", pedidos em " + Ini("TEF", "TefReq"))},
      {"Balança", Dispositivo("Balança", Ini("BALANCA", "PORTA"),
                              Ini("BALANCA_ACBR", "MODELO") + " em " + Ini("BALANCA", "PORTA"))},
      {"Cheque", Dispositivo("Impressora de cheques", Ini("CHEQUE", "MODELO"),
                             Ini("CHEQUE", "MODELO") + " em " + Ini("CHEQUE", "PORTA"))},
      {"Etiquetas", Dispositivo("Impressora de etiquetas", Ini("ETIQUETA", "PORTA"), Ini("ETIQUETA", "PORTA"))},
      {"RFID", Dispositivo("Leitor RFID", Ini("EPC", "IPEPC"), Ini("EPC", "IPEPC") + ":" + Ini("EPC", "PortaEPC"))},
      {"API web", Dispositivo("API web (retaguarda)", api,
                              (IguaisSemCaixa(Ini("API_WEB", "USA_HTTPS"), "S") ? "https://" : "http://") + api)},
  };
  auto contatos = ContatosAnotados();
  std::vector<LinhaEstado> linhas;
  for (auto& c : configurados) {
    if (auto it = contatos.find(c.contato); it != contatos.end()) {
      Juntar(c.linha, it->second);
      contatos.erase(it);
    }
    linhas.push_back(std::move(c.linha));
  }
  for (auto& linha : outras) {
    if (auto it = contatos.find(linha.nome); it != contatos.end()) {
      Juntar(linha, it->second);
      contatos.erase(it);
    }
    linhas.push_back(std::move(linha));
  }
  for (const auto& [nome, contato] : contatos) {
    LinhaEstado linha{nome, "", "", false, ""};
    Juntar(linha, contato);
    linhas.push_back(std::move(linha));
  }
  return linhas;
}

bool NomeSimples(const std::string& nome) {
  if (nome.empty() || nome.size() > 200 || nome[0] == '.') return false;
  return std::all_of(nome.begin(), nome.end(), [](unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.';
  });
}

std::time_t MomentoArquivo(const fs::path& caminho) {
  struct stat dados {};
  return ::stat(caminho.c_str(), &dados) == 0 ? dados.st_mtime : 0;
}

// Coupon sale files (VENDA_*, CANCELADA_*) of the fiscal printer's folder.
std::vector<DocumentoRecente> Cupons() {
  std::vector<std::pair<std::time_t, fs::path>> achados;
  std::error_code erro;
  const std::string pasta = DiretorioIntegracao(TTipoArquivo::taECF);
  for (fs::directory_iterator it(pasta, erro), fim; !erro && it != fim; it.increment(erro)) {
    const std::string nome = it->path().filename().string();
    if (it->path().extension() != ".json" || !it->is_regular_file(erro)) continue;
    if (nome.rfind("VENDA_", 0) != 0 && nome.rfind("CANCELADA_", 0) != 0) continue;
    achados.emplace_back(MomentoArquivo(it->path()), it->path());
  }
  std::sort(achados.begin(), achados.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  if (achados.size() > kLimite) achados.resize(kLimite);
  std::vector<DocumentoRecente> documentos;
  for (const auto& [momento, caminho] : achados) {
    DocumentoRecente d;
    d.momento = momento;
    d.quando = HoraLocal(momento);
    d.pasta = "cupom";
    d.arquivo = caminho.filename().string();
    const bool cancelada = d.arquivo.rfind("CANCELADA_", 0) == 0;
    d.tipo = cancelada ? "Cupom cancelado" : "Cupom";
    try {
      auto retorno = DeJson<TCupomRetorno>(LerArquivo(caminho.string()));
      d.numero = retorno.FNrCupom.empty() ? "venda " + std::to_string(retorno.FCodVenda) : retorno.FNrCupom;
      d.valor = retorno.FTotalCupom.Zero() ? "—" : FormatarDinheiro(retorno.FTotalCupom, Separador::Virgula, '.');
      if (retorno.FErroCupom)
        d.desfecho = "com erro: " + retorno.FMensagemErro;
      else
        d.desfecho = cancelada ? "cancelado" : "emitido";
      d.alerta = retorno.FErroCupom;
      if (!retorno.FTEF.empty()) d.desfecho += " (" + std::to_string(retorno.FTEF.size()) + " cartão(ões))";
    } catch (const std::exception&) {
      d.desfecho = "arquivo ilegível";
      d.alerta = true;
    }
    documentos.push_back(std::move(d));
  }
  return documentos;
}

// A source that raised shows as a red line instead of hiding the page.
template <typename Linha, typename Fonte>
void Acrescentar(std::vector<Linha>& linhas, const Fonte& fonte, const std::function<Linha(const std::string&)>& falha) {
  try {
    auto mais = fonte();
    linhas.insert(linhas.end(), std::make_move_iterator(mais.begin()), std::make_move_iterator(mais.end()));
  } catch (const std::exception& erro) {
    linhas.push_back(falha(erro.what()));
  }
}

}  // namespace

std::string HoraLocal(std::time_t momento) {
  if (momento <= 0) return "";
  std::tm local{};
  localtime_r(&momento, &local);
  char texto[32];
  std::strftime(texto, sizeof texto, "%d/%m/%Y %H:%M:%S", &local);
  return texto;
}

void DefinirFontesPainel(FontesPainel fontes) {
  std::lock_guard trava(guarda);
  fontesPainel = std::move(fontes);
}

void DefinirEnderecosEscuta(std::vector<std::string> enderecos) {
  std::lock_guard trava(guarda);
  enderecosEscuta = std::move(enderecos);
}

DadosPainel ColetarPainel() {
  DadosPainel dados;
  dados.versao = VersaoPrograma;
  {
    std::lock_guard trava(guarda);
    dados.enderecos = enderecosEscuta;
  }
  const FontesPainel fontes = Fontes();
  dados.politica = Ini("Servidor", "Interfaces");
  if (dados.politica.empty()) dados.politica = "só este computador (127.0.0.1 e ::1)";
  dados.origens = Ini("Servidor", "OrigensPermitidas");
  if (dados.origens.empty()) dados.origens = "as origens da API web";

  const std::function<LinhaEstado(const std::string&)> dispositivoFalho = [](const std::string& erro) {
    return LinhaEstado{"(estado ilegível)", "erro", erro, true, ""};
  };
  std::vector<LinhaEstado> outras;
  for (const auto& fonte : fontes.dispositivos) Acrescentar(outras, fonte, dispositivoFalho);
  dados.dispositivos = Dispositivos(std::move(outras));

  if (fontes.certificados) {
    const std::function<CertificadoPainel(const std::string&)> falho = [](const std::string& erro) {
      CertificadoPainel c;
      c.problema = "certificados ilegíveis: " + erro;
      c.alerta = true;
      return c;
    };
    Acrescentar(dados.certificados, fontes.certificados, falho);
  }

  dados.documentos = Cupons();
  const std::function<DocumentoRecente(const std::string&)> documentoFalho = [](const std::string& erro) {
    DocumentoRecente d;
    d.momento = std::time(nullptr);
    d.desfecho = "documentos ilegíveis: " + erro;
    d.alerta = true;
    return d;
  };
  for (const auto& fonte : fontes.documentos) Acrescentar(dados.documentos, fonte, documentoFalho);
  std::stable_sort(dados.documentos.begin(), dados.documentos.end(),
                   [](const DocumentoRecente& a, const DocumentoRecente& b) { return a.momento > b.momento; });
  if (dados.documentos.size() > kLimite) dados.documentos.resize(kLimite);

  if (auto erros = ErrosRecentes()) dados.erros = erros->Recentes();
  return dados;
}

std::string CaminhoDocumento(const std::string& pasta, const std::string& nome) {
  if (!NomeSimples(nome)) return "";
  std::string raiz;
  const std::string chave = pasta.empty() ? "cupom" : pasta;
  if (chave == "cupom") {
    raiz = DiretorioIntegracao(TTipoArquivo::taECF);
  } else {
    for (const auto& [outra, caminho] : Fontes().pastas)
      if (outra == chave && caminho) raiz = caminho();
  }
  if (raiz.empty()) return "";
  std::error_code erro;
  const fs::path base = fs::weakly_canonical(raiz, erro);
  if (erro) return "";
  const fs::path caminho = fs::weakly_canonical(base / nome, erro);
  if (erro || caminho.parent_path() != base) return "";
  // A link inside the folder could point anywhere: only the folder's own files.
  if (!fs::is_regular_file(fs::symlink_status(base / nome, erro))) return "";
  return caminho.string();
}

}  // namespace zandrino
