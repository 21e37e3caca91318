#pragma once
// JSON Schema (draft 2020-12, the dialect of OpenAPI 3.1) of a model, read
// from the same field list the mapper uses (ZANDRINO_CAMPOS), so the route
// documentation cannot drift from what travels on the wire.
//
//   EsquemaJson<TCupom>(Sentido::Entrada)   what a request body may hold
//   EsquemaJson<TCupomRetorno>(Sentido::Saida)  what an answer holds
//
// An answer's object lists every field as required and no other key (the
// mapper writes exactly those); a request's object requires nothing and lets
// other keys through (the reader ignores unknown keys and keeps defaults).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/json/decimal_fixo.h"
#include "host/json/mapeador.h"

namespace zandrino {

enum class Sentido { Entrada, Saida };

template <class T>
struct EsquemaDoTipo;

template <class T>
JsonSaida EsquemaJson(Sentido sentido) {
  return EsquemaDoTipo<T>::Gerar(sentido);
}

namespace json_detalhe {

// Adds "null" to a schema's types (an empty optional or pointer is null).
inline JsonSaida PermitirNulo(JsonSaida esquema) {
  if (esquema.contains("type") && esquema["type"].is_string()) {
    esquema["type"] = JsonSaida::array({esquema["type"], "null"});
    return esquema;
  }
  return JsonSaida{{"anyOf", JsonSaida::array({esquema, JsonSaida{{"type", "null"}}})}};
}

template <class T>
struct ColetorEsquema {
  Sentido sentido;
  JsonSaida propriedades = JsonSaida::object();
  JsonSaida obrigatorios = JsonSaida::array();
  template <auto M>
  void Campo(const char* nomeCampo, const char* nomeJson) {
    const std::string chave = nomeJson ? std::string(nomeJson) : ChaveJson(nomeCampo);
    propriedades[chave] = EsquemaDoTipo<TipoMembro<T, M>>::Gerar(sentido);
    obrigatorios.push_back(chave);
  }
};

}  // namespace json_detalhe

template <ModeloJson M>
struct EsquemaDoTipo<M> {
  static JsonSaida Gerar(Sentido sentido) {
    json_detalhe::ColetorEsquema<M> coletor{sentido};
    json_detalhe::Acesso::Campos<M>(coletor);
    JsonSaida esquema{{"type", "object"}, {"properties", std::move(coletor.propriedades)}};
    if (sentido == Sentido::Saida) {
      esquema["required"] = std::move(coletor.obrigatorios);
      esquema["additionalProperties"] = false;
    }
    return esquema;
  }
};

template <>
struct EsquemaDoTipo<std::string> {
  static JsonSaida Gerar(Sentido) { return {{"type", "string"}}; }
};

template <json_detalhe::Inteiro I>
struct EsquemaDoTipo<I> {
  static JsonSaida Gerar(Sentido) { return {{"type", "integer"}}; }
};

template <std::floating_point R>
struct EsquemaDoTipo<R> {
  static JsonSaida Gerar(Sentido) { return {{"type", "number"}}; }
};

template <>
struct EsquemaDoTipo<Dinheiro> {
  static JsonSaida Gerar(Sentido) {
    return {{"type", "number"}, {"description", "valor em reais com centavos (12.5 = R$ 12,50)"}};
  }
};

template <int Casas>
struct EsquemaDoTipo<DecimalFixo<Casas>> {
  static JsonSaida Gerar(Sentido) {
    return {{"type", "number"}, {"description", "até " + std::to_string(Casas) + " casas decimais"}};
  }
};

template <>
struct EsquemaDoTipo<bool> {
  static JsonSaida Gerar(Sentido) { return {{"type", "boolean"}}; }
};

template <>
struct EsquemaDoTipo<TDataHora> {
  static JsonSaida Gerar(Sentido) {
    return {{"type", "string"}, {"description", "data e hora ISO 8601 em UTC (2024-01-15T10:20:30.000Z)"}};
  }
};

template <>
struct EsquemaDoTipo<TDataHoraLocal> {
  static JsonSaida Gerar(Sentido) {
    return {{"type", "string"}, {"description", "data e hora ISO 8601 com o fuso da loja"}};
  }
};

template <class X>
struct EsquemaDoTipo<std::vector<X>> {
  static JsonSaida Gerar(Sentido sentido) {
    JsonSaida esquema{{"type", "array"}, {"items", EsquemaDoTipo<X>::Gerar(sentido)}};
    // The reader takes null as an empty list.
    return sentido == Sentido::Entrada ? json_detalhe::PermitirNulo(std::move(esquema)) : esquema;
  }
};

template <class X>
struct EsquemaDoTipo<std::optional<X>> {
  static JsonSaida Gerar(Sentido sentido) { return json_detalhe::PermitirNulo(EsquemaDoTipo<X>::Gerar(sentido)); }
};

template <class X>
struct EsquemaDoTipo<std::unique_ptr<X>> {
  static JsonSaida Gerar(Sentido sentido) { return json_detalhe::PermitirNulo(EsquemaDoTipo<X>::Gerar(sentido)); }
};

}  // namespace zandrino
