#include "host/docs/documento_openapi.h"

#include <map>

#include "host/core/versao.h"
#include "platform/base/erro.h"

namespace zandrino {
namespace {

constexpr const char* kDiferencas =
    "file:///usr/share/doc/zandrino/README.md#deliberate-differences";

std::string Minusculo(std::string texto) {
  for (char& c : texto)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return texto;
}

// "/cupom/estado" -> "cupom".
std::string Grupo(const std::string& caminho) {
  const auto fim = caminho.find('/', 1);
  std::string grupo = caminho.substr(1, fim == std::string::npos ? std::string::npos : fim - 1);
  return grupo.empty() || grupo.find('.') != std::string::npos ? "servico" : grupo;
}

// "get" + "/cupom/estado" -> "get_cupom_estado".
std::string IdOperacao(const std::string& verbo, const std::string& caminho) {
  std::string id = Minusculo(verbo);
  for (char c : caminho) id += (c == '/' || c == '.') ? '_' : c;
  if (id.back() == '_') id += "raiz";
  return id;
}

// "A=1&B=x" -> {"A": "1", "B": "x"} (values as they are written).
std::map<std::string, std::string> ValoresConsulta(const std::string& consulta) {
  std::map<std::string, std::string> valores;
  size_t inicio = 0;
  while (inicio <= consulta.size() && !consulta.empty()) {
    size_t fim = consulta.find('&', inicio);
    if (fim == std::string::npos) fim = consulta.size();
    const std::string par = consulta.substr(inicio, fim - inicio);
    const size_t igual = par.find('=');
    if (!par.empty()) valores[par.substr(0, igual)] = igual == std::string::npos ? "" : par.substr(igual + 1);
    inicio = fim + 1;
  }
  return valores;
}

JsonSaida Operacao(const RotaDocumentada& rota) {
  const DescricaoRota& d = *rota.descricao;
  const std::optional<ExemploDoc>& exemplo = d.ExemploRota();
  JsonSaida op{{"operationId", IdOperacao(rota.verbo, rota.caminho)},
               {"tags", JsonSaida::array({Grupo(rota.caminho)})},
               {"summary", d.Resumo()}};
  if (!d.DetalheTexto().empty()) op["description"] = d.DetalheTexto();

  const auto valoresExemplo = exemplo ? ValoresConsulta(exemplo->consulta) : std::map<std::string, std::string>{};
  if (!d.Parametros().empty()) {
    JsonSaida parametros = JsonSaida::array();
    for (const auto& p : d.Parametros()) {
      JsonSaida parametro{{"name", p.nome},
                          {"in", "query"},
                          {"required", p.exigencia == Exigencia::Obrigatorio},
                          {"description", p.descricao},
                          {"schema", {{"type", "string"}}}};
      if (auto valor = valoresExemplo.find(p.nome); valor != valoresExemplo.end()) parametro["example"] = valor->second;
      parametros.push_back(std::move(parametro));
    }
    op["parameters"] = std::move(parametros);
  }

  if (const auto& corpo = d.Corpo()) {
    JsonSaida conteudo{{"schema", corpo->esquema}};
    if (exemplo && !exemplo->corpo.empty()) {
      JsonSaida lido;
      if (corpo->tipoMidia == "application/json")
        lido = JsonSaida::parse(exemplo->corpo, nullptr, false);
      conteudo["example"] = lido.is_discarded() || lido.is_null() ? JsonSaida(exemplo->corpo) : lido;
    }
    JsonSaida pedido{{"required", true}, {"content", {{corpo->tipoMidia, std::move(conteudo)}}}};
    if (!corpo->descricao.empty()) pedido["description"] = corpo->descricao;
    op["requestBody"] = std::move(pedido);
  }

  JsonSaida respostas = JsonSaida::object();
  for (const auto& r : d.Respostas()) {
    JsonSaida resposta{{"description", r.descricao}};
    JsonSaida conteudos = JsonSaida::object();
    for (const auto& c : r.conteudos) {
      JsonSaida conteudo{{"schema", c.esquema}};
      if (exemplo && exemplo->status == r.status && c.tipoMidia == r.conteudos.front().tipoMidia) {
        JsonSaida lido = c.tipoMidia == "application/json" ? JsonSaida::parse(exemplo->resposta, nullptr, false)
                                                           : JsonSaida(exemplo->resposta);
        conteudo["example"] = lido.is_discarded() ? JsonSaida(exemplo->resposta) : lido;
      }
      conteudos[c.tipoMidia] = std::move(conteudo);
    }
    if (!conteudos.empty()) resposta["content"] = std::move(conteudos);
    respostas[std::to_string(r.status)] = std::move(resposta);
  }
  respostas["401"] = {{"$ref", "#/components/responses/SemLogin"}};
  respostas["429"] = {{"$ref", "#/components/responses/Bloqueado"}};
  op["responses"] = std::move(respostas);

  if (exemplo) {
    op["x-exemplo"] = {{"consulta", exemplo->consulta},
                       {"corpo", exemplo->corpo},
                       {"status", exemplo->status},
                       {"resposta", exemplo->resposta},
                       {"comparacao", exemplo->comparacao == Comparacao::Exata ? "exata" : "esquema"}};
  }
  return op;
}

JsonSaida RespostaTextoFixa(const std::string& descricao) {
  return {{"description", descricao}, {"content", {{"text/plain", {{"schema", {{"type", "string"}}}}}}}};
}

}  // namespace

JsonSaida DocumentoOpenAPI(const std::vector<RotaDocumentada>& rotas) {
  JsonSaida caminhos = JsonSaida::object();
  std::map<std::string, bool> grupos;
  for (const auto& rota : rotas) {
    if (!rota.descricao) throw EZandrino("Rota sem descrição: " + rota.verbo + " " + rota.caminho);
    caminhos[rota.caminho][Minusculo(rota.verbo)] = Operacao(rota);
    grupos[Grupo(rota.caminho)] = true;
  }
  JsonSaida etiquetas = JsonSaida::array();
  for (const auto& [grupo, _] : grupos) etiquetas.push_back({{"name", grupo}});

  const std::string descricao =
      "Serviço local da loja: impressora fiscal, CF-e SAT/MFE, TEF, NF-e e NFC-e, balança, cheque, etiquetas, "
      "RFID, relatórios em PDF, iShopp, CNPJ e birôs de crédito. Toda rota exige o login básico do serviço "
      "(AUTENTICACAO/USUARIO e SENHA); as chaves da consulta são lidas sem distinção de caixa. Onde o serviço "
      "difere de propósito do comportamento original, o motivo está em \"Deliberate differences\": " +
      std::string(kDiferencas);
  return {{"openapi", "3.1.0"},
          {"info",
           {{"title", "Zandrino"},
            {"version", VersaoPrograma},
            {"description", descricao}}},
          {"externalDocs", {{"description", "Deliberate differences (README)"}, {"url", kDiferencas}}},
          {"servers", JsonSaida::array({{{"url", "/"}}})},
          {"security", JsonSaida::array({{{"basico", JsonSaida::array()}}})},
          {"tags", std::move(etiquetas)},
          {"paths", std::move(caminhos)},
          {"components",
           {{"securitySchemes", {{"basico", {{"type", "http"}, {"scheme", "basic"}}}}},
            {"responses",
             {{"SemLogin", RespostaTextoFixa("Login ausente ou errado")},
              {"Bloqueado", RespostaTextoFixa("Muitos logins errados deste endereço: aguarde o tempo de "
                                              "Retry-After (\"Too many failed authorizations\")")}}}}}};
}

}  // namespace zandrino
