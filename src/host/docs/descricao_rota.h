#pragma once
// What one route tells integrators (GET /openapi.json): its query
// parameters, its body, each answer with its status and body, and one
// example exchange that the tests replay against the real service. Written
// beside the handler's registration, so the two change together:
//
//   rotas.Registrar("GET", "conexao", "conexao", Conexao,
//                   DescricaoRota("Confirma que o serviço local responde")
//                       .Texto(200, "Serviço no ar", "ok")
//                       .Texto(400, "Falha inesperada", "Erro ao verificar conexao")
//                       .Exemplo(200, "ok"));
#include <optional>
#include <string>
#include <vector>

#include "host/json/esquema_json.h"

namespace zandrino {

enum class Exigencia { Obrigatorio, Opcional };

// How the replay compares an example's answer: the whole text, or only its
// status and documented schema (answers with dates, numbers the device gives).
enum class Comparacao { Exata, SoEsquema };

struct ParametroDoc {
  std::string nome;  // upper case, as handlers read it
  Exigencia exigencia = Exigencia::Opcional;
  std::string descricao;
};

struct CorpoDoc {
  std::string tipoMidia;  // "application/json", "text/plain"
  JsonSaida esquema;
  std::string descricao;
};

struct ConteudoDoc {
  std::string tipoMidia;  // "text/plain", "application/json"
  JsonSaida esquema;
};

struct RespostaDoc {
  int status = 200;
  std::string descricao;
  std::vector<ConteudoDoc> conteudos;  // one per media type
};

struct ExemploDoc {
  std::string consulta;  // the query string without "?", already encoded
  std::string corpo;
  int status = 200;
  std::string resposta;
  Comparacao comparacao = Comparacao::Exata;
};

class DescricaoRota {
 public:
  explicit DescricaoRota(std::string resumo) : resumo_(std::move(resumo)) {}

  // A longer explanation (several sentences).
  DescricaoRota& Detalhe(std::string texto);
  DescricaoRota& Parametro(std::string nome, Exigencia exigencia, std::string descricao);
  // A JSON body of the given schema (EsquemaJson<T>(Sentido::Entrada)).
  DescricaoRota& CorpoJson(JsonSaida esquema, std::string descricao = "");
  // A body of plain text (Base64, "JSON=" forms, a URL-encoded text).
  DescricaoRota& CorpoTexto(std::string descricao);
  // A text/plain answer; with `fixo` its only possible text.
  DescricaoRota& Texto(int status, std::string descricao, std::optional<std::string> fixo = std::nullopt);
  // A text/plain answer whose text is JSON of the given schema (the
  // message envelope sent as text, for example).
  DescricaoRota& TextoJson(int status, std::string descricao, JsonSaida esquema);
  // An answer of another media type ("text/html").
  DescricaoRota& Conteudo(int status, std::string descricao, std::string tipoMidia, JsonSaida esquema);
  // An application/json answer of the given schema.
  DescricaoRota& Json(int status, std::string descricao, JsonSaida esquema);
  // 400 with "Parametros em branco ou não informados: " and the names, as text.
  DescricaoRota& FaltamParametros(const std::vector<std::string>& nomes);
  // 400 with the error's message as the whole text (guarded handlers).
  DescricaoRota& FalhaTexto(std::string descricao = "O motivo da falha, como texto");
  // The example exchange: the query (without "?", encoded) and body sent,
  // the status and whole text expected back.
  DescricaoRota& Exemplo(int status, std::string resposta, std::string consulta = "", std::string corpo = "");
  // The same where the answer varies (dates, device values): the replay
  // checks the status and the documented schema only.
  DescricaoRota& ExemploSoEsquema(int status, std::string consulta = "", std::string corpo = "");

  const std::string& Resumo() const { return resumo_; }
  const std::string& DetalheTexto() const { return detalhe_; }
  const std::vector<ParametroDoc>& Parametros() const { return parametros_; }
  const std::optional<CorpoDoc>& Corpo() const { return corpo_; }
  const std::vector<RespostaDoc>& Respostas() const { return respostas_; }
  const std::optional<ExemploDoc>& ExemploRota() const { return exemplo_; }

 private:
  // Answers of one status are one entry: descriptions joined, schemas of one
  // media type as anyOf.
  void Responder(int status, std::string descricao, ConteudoDoc conteudo);

  std::string resumo_;
  std::string detalhe_;
  std::vector<ParametroDoc> parametros_;
  std::optional<CorpoDoc> corpo_;
  std::vector<RespostaDoc> respostas_;
  std::optional<ExemploDoc> exemplo_;
};

// The text of the parameter check (host/http/parametros_rota.h) for these names.
std::string TextoFaltamParametros(const std::vector<std::string>& nomes);

}  // namespace zandrino
