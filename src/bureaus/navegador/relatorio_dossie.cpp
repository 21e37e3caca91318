#include "bureaus/navegador/relatorio_dossie.h"

#include <functional>
#include <iterator>

namespace zandrino {
namespace {

constexpr const char* CRLF = "\r\n";

// Start of the first opening element `tag` ("<TAG>" or "<TAG ...>") at or
// after `de`, and the position just past its ">"; npos when absent.
std::size_t AberturaElemento(const std::string& x, const std::string& tag, std::size_t& conteudo, std::size_t de = 0) {
  const std::string abre = "<" + tag;
  for (std::size_t pos = x.find(abre, de); pos != std::string::npos; pos = x.find(abre, pos + 1)) {
    const std::size_t depois = pos + abre.size();
    if (depois >= x.size()) break;
    const char c = x[depois];
    if (c == '>' || c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '/') {
      const std::size_t fim = x.find('>', depois);
      if (fim == std::string::npos) return std::string::npos;
      conteudo = fim + 1;
      return pos;
    }
  }
  return std::string::npos;
}

// The text between the first opening element `tag` and the next closing one;
// empty when either is missing (a self-closed element is empty too).
std::string Bloco(const std::string& x, const std::string& tag) {
  std::size_t conteudo = 0;
  const std::size_t abertura = AberturaElemento(x, tag, conteudo);
  if (abertura == std::string::npos || x[conteudo - 2] == '/') return {};
  const std::size_t fecha = x.find("</" + tag + ">", conteudo);
  return fecha == std::string::npos ? std::string() : x.substr(conteudo, fecha - conteudo);
}

std::string Codigo(const std::string& x) { return Bloco(Bloco(x, "RESULTADO"), "COD"); }

// The text after the first "</TAG>"; empty when absent.
std::string Depois(const std::string& x, const std::string& tag) {
  const std::string fecha = "</" + tag + ">";
  const std::size_t pos = x.find(fecha);
  return pos == std::string::npos ? std::string() : x.substr(pos + fecha.size());
}

// Each REGISTROS entry of `p` in order.
void ParaCadaRegistro(std::string p, const std::function<void(const std::string&)>& faca) {
  while (p.find("<REGISTROS>") != std::string::npos && p.find("</REGISTROS>") != std::string::npos) {
    faca(Bloco(p, "REGISTROS"));
    p = Depois(p, "REGISTROS");
  }
}

}  // namespace

std::string RelatorioDossieTotal(const std::string& resposta) {
  std::string r;

  const std::string h = Bloco(resposta, "HIST_PAGAMENTOS");
  r += "Histórico de pagamentos: \r\n";
  r += std::string("- A vista") + CRLF + "Quantidade: " + Bloco(h, "QTD") + CRLF;
  const std::pair<const char*, const char*> faixas[] = {{"- Pontual", "PONTUAL"},
                                                        {"- 8 à 15 dias de atraso", "OITO_QUINZE"},
                                                        {"- 16 à 30 dias de atraso", "DEZESSEIS_TRINTA"},
                                                        {"- 31 à 60 dias de atraso", "TRINTAUM_SESSENTA"},
                                                        {"- Acima de 60 dias de atraso", "SESSENTAUM_MAIS"}};
  for (std::size_t i = 0; i < std::size(faixas); ++i) {
    const auto& [rotulo, tag] = faixas[i];
    const std::string b = Bloco(h, tag);
    const bool ultima = i + 1 == std::size(faixas);
    r += std::string(rotulo) + CRLF + "  Quantidade: " + Bloco(b, "QTD") + CRLF + "  Porcentagem: " +
         Bloco(b, "PORCENTAGEM") + (ultima ? "\r\n\r\n" : CRLF);
  }

  const std::string rel = Bloco(resposta, "RELACIONAMENTO_ANTIGO");
  r += "Relacionamento mais antigo: \r\n";
  r += Codigo(rel) == "1" ? "  Dados não localizados." : "- " + Bloco(rel, "DATA") + "\r\n\r\n";

  const std::string n = Bloco(resposta, "REF_NEGOCIOS");
  r += "Referências de negócios: \r\n";
  if (Codigo(n) == "1") {
    r += "  Dados não localizados.";
  } else {
    const std::pair<const char*, const char*> referencias[] = {
        {"- Última compra", "ULTIMA_COMPRA"}, {"- Maior fatura", "MAIOR_FATURA"}, {"- Maior acumulo", "MAIOR_ACUMULO"}};
    for (const auto& [rotulo, tag] : referencias) {
      const std::string b = Bloco(n, tag);
      r += std::string(rotulo) + CRLF + "  Data potencial: " + Bloco(b, "DATA") + CRLF +
           "  Valor  potencial: R$ " + Bloco(b, "VALOR") + CRLF + "  Média potencial: R$ " + Bloco(b, "MEDIA") +
           "\r\n\r\n";
    }
  }

  std::string t;
  {
    const std::size_t inicio = resposta.find("</RESTRICOES>");
    const std::size_t fim = resposta.find("</RESPOSTA>");
    if (inicio != std::string::npos && fim != std::string::npos && fim > inicio)
      t = resposta.substr(inicio + 13, fim - inicio - 13);
  }

  const std::string pefin = Bloco(t, "PEFIN");
  r += "Pendências financeiras: \r\n";
  if (Codigo(pefin) == "1") {
    r += "  Dados não localizados.";
  } else {
    ParaCadaRegistro(pefin, [&](const std::string& g) {
      r += "  - Data: " + Bloco(g, "DATA") + CRLF + "  - Valor: R$ " + Bloco(g, "VALOR") + CRLF +
           "  - Modalidade: " + Bloco(g, "MODALIDADE") + CRLF + "  - Contrato: " + Bloco(g, "CONTRATO") + CRLF +
           "  - Origem: " + Bloco(g, "ORIGEM") + CRLF + "  - Cidade/UF: " + Bloco(g, "FILIAL") + "\r\n\r\n";
    });
  }

  const std::string protesto = Bloco(t, "PROTESTO_BR");
  r += "Protestos em cartório: \r\n";
  if (Codigo(protesto) == "1") {
    r += "  Dados não localizados.";
  } else {
    ParaCadaRegistro(protesto, [&](const std::string& g) {
      r += "  - Data: " + Bloco(g, "DATA") + CRLF + "  - Valor: R$ " + Bloco(g, "VALOR") + CRLF + "  - Cartório: " +
           Bloco(g, "CARTORIO") + CRLF + "  - Cidade/UF: " + Bloco(g, "CIDADE") + "/" + Bloco(g, "UF") + "\r\n\r\n";
    });
  }

  const std::pair<const char*, const char*> situacoes[] = {
      {"CONCORDATA", "Falência / Concordata / Recuperação Extra Judicial: \r\n"}, {"ACOES", "Ações Judiciais: \r\n"}};
  for (const auto& [tag, titulo] : situacoes) {
    r += titulo;
    r += Codigo(Bloco(t, tag)) == "1" ? "  Sem registro(s)." : "  Possui registro(s).";
    r += "\r\n\r\n";
  }

  const std::string ccf = Bloco(t, "CCF");
  r += "CCF BACEN: \r\n";
  if (Codigo(ccf) == "1") {
    r += "  Sem registro(s).\r\n\r\n";
  } else {
    ParaCadaRegistro(ccf, [&](const std::string& g) {
      r += "  - Banco: " + Bloco(g, "NUM_BANCO") + " - " + Bloco(g, "NOME_BANCO") + CRLF + "  Agência: " +
           Bloco(g, "NUM_AGENCIA") + CRLF + "  Data: " + Bloco(g, "DATA") + CRLF + "  Qtd. Cheques: " +
           Bloco(g, "QTD_CHEQUES") + "\r\n\r\n";
    });
  }

  std::string grafias = Bloco(resposta, "GRAFIAS");
  r += std::string("Outras grafias: ") + CRLF;
  if (Codigo(grafias) == "1") {
    r += "  Sem registro(s).\r\n\r\n";
  } else {
    // Each name in turn, continuing right after its closing element (so
    // adjacent <NOME> elements are all listed).
    while (grafias.find("<NOME>") != std::string::npos && grafias.find("</NOME>") != std::string::npos) {
      r += "  " + Bloco(grafias, "NOME") + CRLF;
      grafias = Depois(grafias, "NOME");
    }
  }
  return r;
}

}  // namespace zandrino
