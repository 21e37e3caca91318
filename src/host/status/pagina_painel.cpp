// The status page's HTML: one document, no outside assets, Portuguese.
#include <string>

#include "host/status/painel_estado.h"

namespace zandrino {
namespace {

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

// A query value in a link: file names and folder keys are plain already
// (letters, digits, "_", "-", "."), anything else is percent-encoded.
std::string Consulta(const std::string& texto) {
  static const char* hexa = "0123456789ABCDEF";
  std::string saida;
  for (unsigned char c : texto) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.') {
      saida += static_cast<char>(c);
    } else {
      saida += '%';
      saida += hexa[c >> 4];
      saida += hexa[c & 15];
    }
  }
  return saida;
}

std::string Celula(const std::string& texto, bool alerta = false, const char* classe = nullptr) {
  std::string classes = alerta ? "alerta" : "";
  if (classe) classes += (classes.empty() ? "" : " ") + std::string(classe);
  return "<td" + (classes.empty() ? std::string() : " class=\"" + classes + "\"") + ">" + Escapar(texto) + "</td>";
}

void Dispositivos(std::string& h, const DadosPainel& dados) {
  h += "<h2>Dispositivos e serviços</h2>\n<table id=\"dispositivos\"><tr><th>Dispositivo</th><th>Estado</th>"
       "<th>Detalhe</th><th>Visto por último</th></tr>\n";
  for (const auto& d : dados.dispositivos) {
    const char* classe = d.alerta ? "alerta" : d.estado == "não configurado" ? "neutro" : "ok";
    h += "<tr>" + Celula(d.nome) + "<td class=\"" + classe + "\">" + Escapar(d.estado) + "</td>" +
         Celula(d.detalhe) + Celula(d.vistoEm.empty() ? "—" : d.vistoEm) + "</tr>\n";
  }
  h += "</table>\n";
}

void Certificados(std::string& h, const DadosPainel& dados) {
  h += "<h2>Certificados</h2>\n<table id=\"certificados\"><tr><th>Empresa</th><th>Certificado</th><th>Arquivo</th>"
       "<th>Válido até</th><th>Dias</th><th>Situação</th></tr>\n";
  if (dados.certificados.empty()) h += "<tr><td colspan=\"6\">Nenhum certificado instalado.</td></tr>\n";
  for (const auto& c : dados.certificados) {
    const bool conhecido = !c.validade.empty();
    h += std::string("<tr") + (c.alerta ? " class=\"alerta\"" : "") + ">" +
         Celula(c.empresa.empty() ? "—" : c.empresa) + Celula(c.certificado) + Celula(c.arquivo) +
         Celula(conhecido ? c.validade : "—") + Celula(conhecido ? std::to_string(c.dias) : "—", c.alerta, "num") +
         Celula(c.problema.empty() ? "válido" : c.problema, c.alerta) + "</tr>\n";
  }
  h += "</table>\n";
}

void Documentos(std::string& h, const DadosPainel& dados) {
  h += "<h2>Últimos documentos</h2>\n<table id=\"documentos\"><tr><th>Quando</th><th>Tipo</th><th>Número</th>"
       "<th>Valor (R$)</th><th>Desfecho</th><th>Arquivo</th></tr>\n";
  if (dados.documentos.empty()) h += "<tr><td colspan=\"6\">Nenhum documento.</td></tr>\n";
  for (const auto& d : dados.documentos) {
    h += "<tr>" + Celula(d.quando) + Celula(d.tipo) + Celula(d.numero) + Celula(d.valor, false, "num") +
         Celula(d.desfecho, d.alerta) + "<td>";
    if (!d.arquivo.empty())
      h += "<a href=\"/painel/documento?PASTA=" + Consulta(d.pasta) + "&amp;ARQUIVO=" + Consulta(d.arquivo) + "\">" +
           Escapar(d.arquivo) + "</a>";
    h += "</td></tr>\n";
  }
  h += "</table>\n";
}

}  // namespace

std::string PaginaPainel(const DadosPainel& dados, int segundos) {
  std::string h;
  h += "<!DOCTYPE html>\n<html lang=\"pt-BR\"><head><meta charset=\"utf-8\">";
  h += "<meta http-equiv=\"refresh\" content=\"" + std::to_string(segundos) + "\">";
  h += "<title>Zandrino: estado do serviço</title><style>"
       "body{font-family:sans-serif;margin:1.5em;color:#222}h1{font-size:1.4em}h2{font-size:1.1em;margin-top:1.5em}"
       "table{border-collapse:collapse;width:100%}td,th{border:1px solid #ccc;padding:.3em .5em;text-align:left;"
       "vertical-align:top}th{background:#eee}.alerta{color:#b00;font-weight:bold}.ok{color:#070}.neutro{color:#777}"
       "pre{white-space:pre-wrap;margin:0;font-size:.85em}.num{text-align:right}</style></head><body>\n";
  h += "<h1>Zandrino " + Escapar(dados.versao) + "</h1>\n";
  h += "<p id=\"escuta\">Escutando em: <b>";
  if (dados.enderecos.empty()) h += "<span class=\"alerta\">não está escutando</span>";
  for (size_t i = 0; i < dados.enderecos.size(); ++i) h += (i ? ", " : "") + Escapar(dados.enderecos[i]);
  h += "</b><br>Rede (Servidor/Interfaces): " + Escapar(dados.politica) +
       "<br>Origens permitidas: " + Escapar(dados.origens) + "</p>\n";

  Dispositivos(h, dados);
  Certificados(h, dados);
  Documentos(h, dados);

  h += "<h2>Últimos erros</h2>\n<table id=\"erros\"><tr><th>Quando</th><th>Erro</th></tr>\n";
  if (dados.erros.empty()) h += "<tr><td colspan=\"2\">Nenhum erro desde o início.</td></tr>\n";
  for (const auto& e : dados.erros) {
    // The message first; the stack and the request behind a fold, so the
    // list stays readable at a glance.
    const auto quebra = e.texto.find('\n');
    h += "<tr><td>" + Escapar(e.quando) + "</td><td><span class=\"alerta\">" + Escapar(e.texto.substr(0, quebra)) +
         "</span>";
    if (quebra != std::string::npos)
      h += "<details><summary>detalhes</summary><pre>" + Escapar(e.texto.substr(quebra + 1)) + "</pre></details>";
    h += "</td></tr>\n";
  }
  h += "</table>\n<p>Atualiza sozinha a cada " + std::to_string(segundos) + " s.</p></body></html>\n";
  return h;
}

}  // namespace zandrino
