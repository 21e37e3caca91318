#include "host/status/painel_estado.h"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "host/core/programa.h"
#include "host/core/requisicao.h"
#include "host/core/versao.h"
#include "host/integration/funcao_class.h"
#include "host/json/mapeador.h"
#include "host/sale/cupom_venda.h"
#include "host/settings/settings.h"
#include "platform/base/numeros.h"

namespace zandrino {
namespace {
namespace fs = std::filesystem;

constexpr size_t kLimite = 50;

std::mutex guardaEnderecos;
std::vector<std::string> enderecosEscuta;

std::string Ini(const std::string& secao, const std::string& chave) {
  return LerIni(secao, chave, CaminhoIni(), "");
}

LinhaEstado Dispositivo(std::string nome, const std::string& configuracao, std::string detalhe) {
  const bool configurado = !configuracao.empty();
  return {std::move(nome), configurado ? "configurado" : "não configurado", configurado ? std::move(detalhe) : "",
          false};
}

std::string Escapar(const std::string& texto) {
  std::string saida;
  saida.reserve(texto.size());
  for (unsigned char c : texto) {
    switch (c) {
      case '&': saida += "&amp;"; break;
      case '<': saida += "&lt;"; break;
      case '>': saida += "&gt;"; break;
      case '"': saida += "&quot;"; break;
      case '\'': saida += "&#39;"; break;
      case '\n': saida += '\n'; break;
      default: saida += (c < 0x20 || c == 0x7f) ? ' ' : static_cast<char>(c);
    }
  }
  return saida;
}

std::string HoraArquivo(const fs::path& caminho) {
  struct stat dados {};
  if (::stat(caminho.c_str(), &dados) != 0) return "";
  std::time_t t = dados.st_mtime;
  std::tm local{};
  localtime_r(&t, &local);
  char texto[32];
  std::strftime(texto, sizeof texto, "%d/%m/%Y %H:%M:%S", &local);
  return texto;
}

// The document folders the page may link into.
std::vector<std::string> PastasDocumentos() { return {DiretorioIntegracao(TTipoArquivo::taECF)}; }

bool NomeSimples(const std::string& nome) {
  if (nome.empty() || nome.size() > 200 || nome[0] == '.') return false;
  return std::all_of(nome.begin(), nome.end(), [](unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.';
  });
}

// Coupon sale files (VENDA_*, CANCELADA_*) of the fiscal printer's folder.
std::vector<DocumentoRecente> Cupons() {
  struct Achado {
    fs::file_time_type quando;
    fs::path caminho;
  };
  std::vector<Achado> achados;
  std::error_code erro;
  const std::string pasta = DiretorioIntegracao(TTipoArquivo::taECF);
  for (const auto& entrada : fs::directory_iterator(pasta, erro)) {
    const std::string nome = entrada.path().filename().string();
    if (!entrada.is_regular_file(erro) || entrada.path().extension() != ".json") continue;
    if (nome.rfind("VENDA_", 0) != 0 && nome.rfind("CANCELADA_", 0) != 0) continue;
    achados.push_back({entrada.last_write_time(erro), entrada.path()});
  }
  std::sort(achados.begin(), achados.end(), [](const Achado& a, const Achado& b) { return a.quando > b.quando; });
  if (achados.size() > kLimite) achados.resize(kLimite);
  std::vector<DocumentoRecente> documentos;
  for (const auto& achado : achados) {
    DocumentoRecente d;
    d.arquivo = achado.caminho.filename().string();
    d.quando = HoraArquivo(achado.caminho);
    const bool cancelada = d.arquivo.rfind("CANCELADA_", 0) == 0;
    d.tipo = cancelada ? "Cupom cancelado" : "Cupom";
    std::ifstream arquivo(achado.caminho);
    std::stringstream texto;
    texto << arquivo.rdbuf();
    try {
      auto retorno = DeJson<TCupomRetorno>(texto.str());
      d.numero = retorno.FNrCupom.empty() ? "venda " + std::to_string(retorno.FCodVenda) : retorno.FNrCupom;
      const Dinheiro valor = retorno.FTotalCupom;
      d.valor = valor.Zero() ? "—" : FormatarDinheiro(valor, Separador::Virgula, '.');
      if (retorno.FErroCupom)
        d.desfecho = "com erro: " + retorno.FMensagemErro;
      else
        d.desfecho = cancelada ? "cancelado" : "emitido";
      if (!retorno.FTEF.empty()) d.desfecho += " (" + std::to_string(retorno.FTEF.size()) + " cartão(ões))";
    } catch (const std::exception&) {
      d.desfecho = "arquivo ilegível";
    }
    documentos.push_back(std::move(d));
  }
  return documentos;
}

}  // namespace

void DefinirEnderecosEscuta(std::vector<std::string> enderecos) {
  std::lock_guard trava(guardaEnderecos);
  enderecosEscuta = std::move(enderecos);
}

DadosPainel ColetarPainel() {
  DadosPainel dados;
  dados.versao = VersaoPrograma;
  {
    std::lock_guard trava(guardaEnderecos);
    dados.enderecos = enderecosEscuta;
  }
  dados.politica = Ini("Servidor", "Interfaces");
  if (dados.politica.empty()) dados.politica = "só este computador (127.0.0.1 e ::1)";
  dados.origens = Ini("Servidor", "OrigensPermitidas");
  if (dados.origens.empty()) dados.origens = "as origens da API web";

  dados.dispositivos.push_back(
      Dispositivo("Impressora fiscal (ECF)", Ini("ECF", "Modelo"), Ini("ECF", "Modelo") + " em " + Ini("ECF", "PortaCom")));
  dados.dispositivos.push_back(Dispositivo("SAT/MFE (CF-e)", Ini("CFE", "DLLSAT"), "biblioteca " + Ini("CFE", "DLLSAT")));
  dados.dispositivos.push_back(
      Dispositivo("Gerenciador TEF", Ini("TEF", "TEF"), Ini("TEF", "TEF") + ", pedidos em " + Ini("TEF", "TefReq")));
  dados.dispositivos.push_back(Dispositivo("Balança", Ini("BALANCA", "PORTA"),
                                           Ini("BALANCA_ACBR", "MODELO") + " em " + Ini("BALANCA", "PORTA")));
  dados.dispositivos.push_back(
      Dispositivo("Impressora de cheques", Ini("CHEQUE", "MODELO"), Ini("CHEQUE", "MODELO") + " em " + Ini("CHEQUE", "PORTA")));
  dados.dispositivos.push_back(Dispositivo("Impressora de etiquetas", Ini("ETIQUETA", "PORTA"), Ini("ETIQUETA", "PORTA")));
  dados.dispositivos.push_back(
      Dispositivo("Leitor RFID", Ini("EPC", "IPEPC"), Ini("EPC", "IPEPC") + ":" + Ini("EPC", "PortaEPC")));
  const std::string api = Ini("API_WEB", "servidor");
  dados.dispositivos.push_back(
      Dispositivo("API web (retaguarda)", api, (IguaisSemCaixa(Ini("API_WEB", "USA_HTTPS"), "S") ? "https://" : "http://") + api));

  dados.documentos = Cupons();
  if (auto erros = ErrosRecentes()) dados.erros = erros->Recentes();
  return dados;
}

std::string CaminhoDocumento(const std::string& nome) {
  if (!NomeSimples(nome)) return "";
  std::error_code erro;
  for (const auto& pasta : PastasDocumentos()) {
    const fs::path base = fs::weakly_canonical(pasta, erro);
    if (erro) continue;
    const fs::path caminho = fs::weakly_canonical(base / nome, erro);
    if (erro || caminho.parent_path() != base) continue;
    if (fs::is_regular_file(fs::symlink_status(caminho, erro))) return caminho.string();
  }
  return "";
}

std::string PaginaPainel(const DadosPainel& dados, int segundos) {
  std::string h;
  h += "<!DOCTYPE html>\n<html lang=\"pt-BR\"><head><meta charset=\"utf-8\">";
  h += "<meta http-equiv=\"refresh\" content=\"" + std::to_string(segundos) + "\">";
  h += "<title>Zandrino: estado do serviço</title><style>"
       "body{font-family:sans-serif;margin:1.5em;color:#222}h1{font-size:1.4em}h2{font-size:1.1em;margin-top:1.5em}"
       "table{border-collapse:collapse;width:100%}td,th{border:1px solid #ccc;padding:.3em .5em;text-align:left;"
       "vertical-align:top}th{background:#eee}.alerta{color:#b00;font-weight:bold}.ok{color:#070}"
       "pre{white-space:pre-wrap;margin:0;font-size:.85em}.num{text-align:right}</style></head><body>\n";
  h += "<h1>Zandrino " + Escapar(dados.versao) + "</h1>\n";
  h += "<p id=\"escuta\">Escutando em: <b>";
  if (dados.enderecos.empty()) h += "<span class=\"alerta\">não está escutando</span>";
  for (size_t i = 0; i < dados.enderecos.size(); ++i) h += (i ? ", " : "") + Escapar(dados.enderecos[i]);
  h += "</b><br>Rede (Servidor/Interfaces): " + Escapar(dados.politica) +
       "<br>Origens permitidas: " + Escapar(dados.origens) + "</p>\n";

  h += "<h2>Dispositivos e serviços</h2>\n<table id=\"dispositivos\"><tr><th>Dispositivo</th><th>Estado</th>"
       "<th>Detalhe</th></tr>\n";
  for (const auto& d : dados.dispositivos) {
    h += "<tr><td>" + Escapar(d.nome) + "</td><td class=\"" + (d.alerta ? "alerta" : "ok") + "\">" +
         Escapar(d.estado) + "</td><td>" + Escapar(d.detalhe) + "</td></tr>\n";
  }
  h += "</table>\n";

  h += "<h2>Últimos documentos</h2>\n<table id=\"documentos\"><tr><th>Quando</th><th>Tipo</th><th>Número</th>"
       "<th>Valor (R$)</th><th>Desfecho</th><th>Arquivo</th></tr>\n";
  if (dados.documentos.empty()) h += "<tr><td colspan=\"6\">Nenhum documento.</td></tr>\n";
  for (const auto& d : dados.documentos) {
    h += "<tr><td>" + Escapar(d.quando) + "</td><td>" + Escapar(d.tipo) + "</td><td>" + Escapar(d.numero) +
         "</td><td class=\"num\">" + Escapar(d.valor) + "</td><td" +
         (d.desfecho.rfind("com erro", 0) == 0 ? " class=\"alerta\"" : "") + ">" + Escapar(d.desfecho) +
         "</td><td><a href=\"/painel/documento?ARQUIVO=" + Escapar(d.arquivo) + "\">" + Escapar(d.arquivo) +
         "</a></td></tr>\n";
  }
  h += "</table>\n";

  h += "<h2>Últimos erros</h2>\n<table id=\"erros\"><tr><th>Quando</th><th>Erro</th></tr>\n";
  if (dados.erros.empty()) h += "<tr><td colspan=\"2\">Nenhum erro desde o início.</td></tr>\n";
  for (const auto& e : dados.erros)
    h += "<tr><td>" + Escapar(e.quando) + "</td><td class=\"alerta\"><pre>" + Escapar(e.texto) + "</pre></td></tr>\n";
  h += "</table>\n<p>Atualiza sozinha a cada " + std::to_string(segundos) + " s.</p></body></html>\n";
  return h;
}

}  // namespace zandrino
