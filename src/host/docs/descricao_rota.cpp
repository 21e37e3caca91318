#include "host/docs/descricao_rota.h"

#include <algorithm>

namespace zandrino {

std::string TextoFaltamParametros(const std::vector<std::string>& nomes) {
  std::string texto = "Parametros em branco ou não informados: ";
  for (size_t i = 0; i < nomes.size(); ++i) texto += (i ? ", " : "") + nomes[i];
  return texto;
}

DescricaoRota& DescricaoRota::Detalhe(std::string texto) {
  detalhe_ = std::move(texto);
  return *this;
}

DescricaoRota& DescricaoRota::Parametro(std::string nome, Exigencia exigencia, std::string descricao) {
  parametros_.push_back({std::move(nome), exigencia, std::move(descricao)});
  return *this;
}

DescricaoRota& DescricaoRota::CorpoJson(JsonSaida esquema, std::string descricao) {
  corpo_ = CorpoDoc{"application/json", std::move(esquema), std::move(descricao)};
  return *this;
}

DescricaoRota& DescricaoRota::CorpoTexto(std::string descricao) {
  corpo_ = CorpoDoc{"text/plain", JsonSaida{{"type", "string"}}, std::move(descricao)};
  return *this;
}

DescricaoRota& DescricaoRota::Texto(int status, std::string descricao, std::optional<std::string> fixo) {
  JsonSaida esquema{{"type", "string"}};
  if (fixo) esquema["const"] = *fixo;
  Responder(status, std::move(descricao), {"text/plain", std::move(esquema)});
  return *this;
}

DescricaoRota& DescricaoRota::TextoJson(int status, std::string descricao, JsonSaida esquema) {
  Responder(status, std::move(descricao),
            {"text/plain", JsonSaida{{"type", "string"},
                                     {"contentMediaType", "application/json"},
                                     {"contentSchema", std::move(esquema)}}});
  return *this;
}

DescricaoRota& DescricaoRota::Json(int status, std::string descricao, JsonSaida esquema) {
  Responder(status, std::move(descricao), {"application/json", std::move(esquema)});
  return *this;
}

DescricaoRota& DescricaoRota::Conteudo(int status, std::string descricao, std::string tipoMidia,
                                       JsonSaida esquema) {
  Responder(status, std::move(descricao), {std::move(tipoMidia), std::move(esquema)});
  return *this;
}

DescricaoRota& DescricaoRota::FaltamParametros(const std::vector<std::string>& nomes) {
  return Texto(400, "Faltou parâmetro obrigatório: \"" + TextoFaltamParametros(nomes) + "\"");
}

DescricaoRota& DescricaoRota::FalhaTexto(std::string descricao) { return Texto(400, std::move(descricao)); }

DescricaoRota& DescricaoRota::Exemplo(int status, std::string resposta, std::string consulta, std::string corpo) {
  exemplo_ = ExemploDoc{std::move(consulta), std::move(corpo), status, std::move(resposta), Comparacao::Exata};
  return *this;
}

DescricaoRota& DescricaoRota::ExemploSoEsquema(int status, std::string consulta, std::string corpo) {
  exemplo_ = ExemploDoc{std::move(consulta), std::move(corpo), status, "", Comparacao::SoEsquema};
  return *this;
}

void DescricaoRota::Responder(int status, std::string descricao, ConteudoDoc conteudo) {
  auto existente = std::find_if(respostas_.begin(), respostas_.end(),
                                [&](const RespostaDoc& r) { return r.status == status; });
  if (existente == respostas_.end()) {
    respostas_.push_back({status, std::move(descricao), {std::move(conteudo)}});
    std::stable_sort(respostas_.begin(), respostas_.end(),
                     [](const RespostaDoc& a, const RespostaDoc& b) { return a.status < b.status; });
    return;
  }
  existente->descricao += "; " + descricao;
  auto mesmoTipo = std::find_if(existente->conteudos.begin(), existente->conteudos.end(),
                                [&](const ConteudoDoc& c) { return c.tipoMidia == conteudo.tipoMidia; });
  if (mesmoTipo == existente->conteudos.end()) {
    existente->conteudos.push_back(std::move(conteudo));
    return;
  }
  JsonSaida& esquema = mesmoTipo->esquema;
  if (esquema == conteudo.esquema) return;
  if (esquema.size() == 1 && esquema.contains("anyOf"))
    esquema["anyOf"].push_back(std::move(conteudo.esquema));
  else
    esquema = JsonSaida{{"anyOf", JsonSaida::array({esquema, std::move(conteudo.esquema)})}};
}

}  // namespace zandrino
