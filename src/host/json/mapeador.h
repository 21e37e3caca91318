#pragma once
// The one object-to-JSON mapper of the system. A model lists its fields once:
//
//   struct TMensagem {
//     int32_t FCodigo = 0;
//     std::string FMensagem;
//     ZANDRINO_CAMPOS(TMensagem, FCodigo, FMensagem)
//   };
//
// and travels as {"codigo":0,"mensagem":""}: every listed field in declaration
// order, the key being the field name without its leading F (either case) and
// with the first remaining letter in lower case. ZANDRINO_NOME(FCampo, "nome")
// in the list gives one field an explicit key. A derived model lists its own
// fields with ZANDRINO_CAMPOS_DERIVADO(TFilho, TPai, ...) and its JSON starts
// with the ancestor's fields. Fields may be private: the macro befriends the
// mapper. Supported field types: std::string, integers, double/float, Dinheiro, bool,
// TDataHora and TDataHoraLocal, nested models, std::optional and
// std::unique_ptr of any of these (null when empty) and std::vector of any of
// these. Another type joins by specialising ConversorJson.
#include <concepts>
#include <cstdint>
#include <exception>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/json/data_hora.h"
#include "host/json/macros_campos.h"
#include "platform/base/erro.h"
#include "platform/base/numeros.h"

namespace zandrino {

// What the mapper writes: objects keep the declaration order of the fields.
using JsonSaida = nlohmann::ordered_json;
// What the mapper reads: key order of the input does not matter, and a sorted
// map keeps parsing of objects with very many keys from going quadratic.
using JsonEntrada = nlohmann::json;

namespace json_detalhe {
struct Acesso;
}  // namespace json_detalhe

}  // namespace zandrino

// Lists the fields of a model, in declaration order (see the top of the file).
#define ZANDRINO_CAMPOS(Tipo, ...)                                             \
  friend struct ::zandrino::json_detalhe::Acesso;                              \
  using ZandrinoModelo = Tipo;                                                 \
  template <class ZandrinoVisitante>                                           \
  static void ZandrinoCampos([[maybe_unused]] ZandrinoVisitante& zv) {         \
    ZD_PARA_CADA(Tipo, __VA_ARGS__)                                            \
  }

// The same for a model derived from another model: the ancestor's fields come
// first.
#define ZANDRINO_CAMPOS_DERIVADO(Tipo, Pai, ...)                               \
  friend struct ::zandrino::json_detalhe::Acesso;                              \
  using ZandrinoModelo = Tipo;                                                 \
  template <class ZandrinoVisitante>                                           \
  static void ZandrinoCampos([[maybe_unused]] ZandrinoVisitante& zv) {         \
    ::zandrino::json_detalhe::Acesso::Campos<Pai>(zv);                         \
    ZD_PARA_CADA(Tipo, __VA_ARGS__)                                            \
  }

// One field with an explicit JSON key, inside the list of ZANDRINO_CAMPOS.
#define ZANDRINO_NOME(campo, nome) (campo, nome)

namespace zandrino {

// Raised inside a converter when a JSON value has the wrong kind for its
// field; the mapper adds the path of the field on the way out and DeJson turns
// it into an EZandrino with a readable message.
class FalhaConversaoJson : public std::exception {
 public:
  explicit FalhaConversaoJson(std::string motivo) : motivo_(std::move(motivo)) {}
  const char* what() const noexcept override { return motivo_.c_str(); }
  const std::string& Caminho() const { return caminho_; }
  const std::string& Motivo() const { return motivo_; }
  // "itens" + "[1].quantidade" -> "itens[1].quantidade".
  void Prefixar(std::string_view parte);
  std::string Mensagem() const;

 private:
  std::string caminho_;
  std::string motivo_;
};

// Raises FalhaConversaoJson: "esperado <esperado>, recebido <kind of value>".
// The value itself is not repeated: it may be a secret and ends in the log.
[[noreturn]] void FalharConversao(std::string_view esperado, const JsonEntrada& recebido);

// The wire key of a field name: "FCodigo" -> "codigo", "Femp_cnpj" -> "emp_cnpj".
std::string ChaveJson(std::string_view nomeCampo);

// Compact JSON text; invalid UTF-8 in a text field (device answers) is written
// as U+FFFD instead of failing.
std::string TextoJson(const JsonSaida& json);

// Parses a JSON text. Invalid UTF-8 is read as U+FFFD. False when the text is
// not JSON.
bool AnalisarJson(std::string_view texto, JsonEntrada& destino);

// How one C++ type travels. Specialise it for a new field type:
//   static JsonSaida Escrever(const T&);
//   static void Ler(const JsonEntrada&, T&);  // raises via FalharConversao
template <class T>
struct ConversorJson;

namespace json_detalhe {

struct Acesso {
  template <class T, class V>
  static void Campos(V& visitante) {
    T::ZandrinoCampos(visitante);
  }
  template <class T>
  static constexpr bool EhModelo() {
    if constexpr (requires { typename T::ZandrinoModelo; })
      return std::is_same_v<typename T::ZandrinoModelo, T>;
    else
      return false;
  }
};

}  // namespace json_detalhe

// A type that lists its own fields with ZANDRINO_CAMPOS(_DERIVADO).
template <class T>
concept ModeloJson = json_detalhe::Acesso::EhModelo<T>();

namespace json_detalhe {

using EscritorCampo = JsonSaida (*)(const void* objeto);
using LeitorCampo = void (*)(void* objeto, const JsonEntrada& valor);

struct InfoCampo {
  std::string chave;
  EscritorCampo escrever;
  LeitorCampo ler;
};

// The fields of one model with their keys, built once per type.
class TabelaCampos {
 public:
  void Adicionar(const char* nomeCampo, const char* nomeJson, EscritorCampo escrever,
                 LeitorCampo ler);
  // Indexes the keys; raises EZandrino when two fields share a key.
  void Concluir();
  // The field for an input key: exact key, then without regard to case, then
  // without a leading F. Null when the model has no such field.
  const InfoCampo* Procurar(const std::string& chave) const;
  const std::vector<InfoCampo>& Campos() const { return campos_; }

 private:
  std::vector<InfoCampo> campos_;
  std::unordered_map<std::string, size_t> exatas_;
  std::unordered_map<std::string, size_t> minusculas_;
};

template <class T, auto M>
using TipoMembro = std::remove_cvref_t<decltype(std::declval<T&>().*M)>;

template <class T, auto M>
JsonSaida EscreverCampo(const void* objeto) {
  return ConversorJson<TipoMembro<T, M>>::Escrever(static_cast<const T*>(objeto)->*M);
}

template <class T, auto M>
void LerCampo(void* objeto, const JsonEntrada& valor) {
  ConversorJson<TipoMembro<T, M>>::Ler(valor, static_cast<T*>(objeto)->*M);
}

template <class T>
struct Coletor {
  TabelaCampos& tabela;
  template <auto M>
  void Campo(const char* nomeCampo, const char* nomeJson) {
    tabela.Adicionar(nomeCampo, nomeJson, &EscreverCampo<T, M>, &LerCampo<T, M>);
  }
};

template <class T>
const TabelaCampos& Tabela() {
  static const TabelaCampos tabela = [] {
    TabelaCampos t;
    Coletor<T> coletor{t};
    Acesso::Campos<T>(coletor);
    t.Concluir();
    return t;
  }();
  return tabela;
}

JsonSaida EscreverModelo(const void* objeto, const TabelaCampos& tabela);
void LerModelo(const JsonEntrada& json, void* objeto, const TabelaCampos& tabela);

int64_t LerInteiro(const JsonEntrada& json, int64_t minimo, int64_t maximo);
uint64_t LerNatural(const JsonEntrada& json, uint64_t maximo);
double LerReal(const JsonEntrada& json);
bool LerLogico(const JsonEntrada& json);
// The double that prints as the float's shortest text: 0.1f travels as 0.1,
// not 0.10000000149011612.
double RealDeFloat(float valor);

// The input of a reader; refuses (EZandrino) values nested deeper than any
// model, which the conversion would walk recursively.
JsonEntrada ParaEntrada(const JsonSaida& json);

[[noreturn]] void FalharNaoObjeto();
[[noreturn]] void FalharNaoJson();
[[noreturn]] void LancarFalha(const FalhaConversaoJson& falha);

template <class T>
concept Inteiro = std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char> &&
                  !std::same_as<T, char8_t> && !std::same_as<T, char16_t> &&
                  !std::same_as<T, char32_t> && !std::same_as<T, wchar_t>;

}  // namespace json_detalhe

template <ModeloJson M>
struct ConversorJson<M> {
  static JsonSaida Escrever(const M& valor) {
    return json_detalhe::EscreverModelo(&valor, json_detalhe::Tabela<M>());
  }
  static void Ler(const JsonEntrada& json, M& valor) {
    json_detalhe::LerModelo(json, &valor, json_detalhe::Tabela<M>());
  }
};

template <>
struct ConversorJson<std::string> {
  static JsonSaida Escrever(const std::string& valor) { return valor; }
  // Numbers and Booleans are accepted as their text: the web front end sends
  // some codes as numbers where the record holds text.
  static void Ler(const JsonEntrada& json, std::string& valor);
};

template <json_detalhe::Inteiro I>
struct ConversorJson<I> {
  static JsonSaida Escrever(I valor) { return valor; }
  // A text holding a whole number is accepted; out of range is refused.
  static void Ler(const JsonEntrada& json, I& valor) {
    if (json.is_null()) return;
    if constexpr (std::is_signed_v<I>)
      valor = static_cast<I>(json_detalhe::LerInteiro(json, std::numeric_limits<I>::min(),
                                                      std::numeric_limits<I>::max()));
    else
      valor = static_cast<I>(json_detalhe::LerNatural(json, std::numeric_limits<I>::max()));
  }
};

template <std::floating_point R>
struct ConversorJson<R> {
  static JsonSaida Escrever(R valor) {
    if constexpr (std::same_as<R, float>)
      return json_detalhe::RealDeFloat(valor);
    else
      return static_cast<double>(valor);
  }
  static void Ler(const JsonEntrada& json, R& valor) {
    if (json.is_null()) return;
    const double lido = json_detalhe::LerReal(json);
    if constexpr (sizeof(R) < sizeof(double)) {
      if (lido > std::numeric_limits<R>::max() || lido < std::numeric_limits<R>::lowest())
        FalharConversao("número dentro da faixa do campo", json);
    }
    valor = static_cast<R>(lido);
  }
};

// Money travels as a JSON number with its cents ("valor": 12.5), read
// exactly from the number's shortest text; a text in either the shop's or
// the wire's format ("12,50", "12.50") is accepted too.
template <>
struct ConversorJson<Dinheiro> {
  static JsonSaida Escrever(Dinheiro valor) { return valor.ParaDouble(); }
  static void Ler(const JsonEntrada& json, Dinheiro& valor) {
    if (json.is_null()) return;
    if (json.is_string()) {
      auto lido = LerDinheiro(json.get_ref<const std::string&>());
      if (!lido) FalharConversao("valor em dinheiro", json);
      valor = *lido;
      return;
    }
    auto centavos = EscalarDouble(json_detalhe::LerReal(json), 2);
    if (!centavos) throw FalhaConversaoJson("esperado valor em dinheiro dentro da faixa");
    valor = Dinheiro::DeCentavos(*centavos);
  }
};

template <>
struct ConversorJson<bool> {
  static JsonSaida Escrever(bool valor) { return valor; }
  static void Ler(const JsonEntrada& json, bool& valor) {
    if (!json.is_null()) valor = json_detalhe::LerLogico(json);
  }
};

template <>
struct ConversorJson<TDataHora> {
  static JsonSaida Escrever(const TDataHora& valor) { return valor.ParaIso8601(); }
  static void Ler(const JsonEntrada& json, TDataHora& valor);
};

template <>
struct ConversorJson<TDataHoraLocal> {
  static JsonSaida Escrever(const TDataHoraLocal& valor) { return valor.ParaIso8601Local(); }
  static void Ler(const JsonEntrada& json, TDataHoraLocal& valor);
};

template <class X>
struct ConversorJson<std::vector<X>> {
  static JsonSaida Escrever(const std::vector<X>& valor) {
    JsonSaida lista = JsonSaida::array();
    auto& elementos = lista.template get_ref<JsonSaida::array_t&>();
    elementos.reserve(valor.size());
    for (const auto& elemento : valor) elementos.push_back(ConversorJson<X>::Escrever(elemento));
    return lista;
  }
  // null empties the list.
  static void Ler(const JsonEntrada& json, std::vector<X>& valor) {
    if (json.is_null()) {
      valor.clear();
      return;
    }
    if (!json.is_array()) FalharConversao("lista", json);
    std::vector<X> lidos;
    lidos.reserve(json.size());
    for (size_t i = 0; i < json.size(); ++i) {
      X elemento{};
      try {
        ConversorJson<X>::Ler(json[i], elemento);
      } catch (FalhaConversaoJson& falha) {
        falha.Prefixar("[" + std::to_string(i) + "]");
        throw;
      }
      lidos.push_back(std::move(elemento));
    }
    valor = std::move(lidos);
  }
};

template <class X>
struct ConversorJson<std::optional<X>> {
  static JsonSaida Escrever(const std::optional<X>& valor) {
    return valor ? ConversorJson<X>::Escrever(*valor) : JsonSaida(nullptr);
  }
  static void Ler(const JsonEntrada& json, std::optional<X>& valor) {
    if (json.is_null()) {
      valor.reset();
      return;
    }
    X lido = valor ? std::move(*valor) : X{};
    valor.reset();
    ConversorJson<X>::Ler(json, lido);
    valor = std::move(lido);
  }
};

template <class X>
struct ConversorJson<std::unique_ptr<X>> {
  static JsonSaida Escrever(const std::unique_ptr<X>& valor) {
    return valor ? ConversorJson<X>::Escrever(*valor) : JsonSaida(nullptr);
  }
  static void Ler(const JsonEntrada& json, std::unique_ptr<X>& valor) {
    if (json.is_null()) {
      valor.reset();
      return;
    }
    if (!valor) valor = std::make_unique<X>();
    ConversorJson<X>::Ler(json, *valor);
  }
};

// Object (or any supported value) to JSON.
template <class T>
JsonSaida ParaJson(const T& valor) {
  return ConversorJson<T>::Escrever(valor);
}

// Object to compact JSON text.
template <class T>
std::string ParaTextoJson(const T& valor) {
  return TextoJson(ParaJson(valor));
}

// JSON value to object: keys are matched to fields without regard to case and
// may carry the leading F; unknown keys are ignored and fields without a key
// keep their value. A model needs a JSON object: anything else raises
// EZandrino("The input value is not a valid Object"). A value of the wrong kind
// raises EZandrino naming the field. On an error the object may be partly
// filled; DeJson<T>(...) gives all or nothing.
template <class T, class J>
  requires std::same_as<J, JsonEntrada> || std::same_as<J, JsonSaida>
void DeJson(const J& json, T& destino) {
  if constexpr (ModeloJson<T>) {
    if (!json.is_object()) json_detalhe::FalharNaoObjeto();
  }
  try {
    if constexpr (std::same_as<J, JsonEntrada>) {
      ConversorJson<T>::Ler(json, destino);
    } else {
      ConversorJson<T>::Ler(json_detalhe::ParaEntrada(json), destino);
    }
  } catch (const FalhaConversaoJson& falha) {
    json_detalhe::LancarFalha(falha);
  }
}

// JSON text to object, as above; text that is not JSON is refused the same way.
template <class T>
void DeJson(std::string_view texto, T& destino) {
  JsonEntrada json;
  if (!AnalisarJson(texto, json)) {
    if constexpr (ModeloJson<T>)
      json_detalhe::FalharNaoObjeto();
    else
      json_detalhe::FalharNaoJson();
  }
  DeJson(json, destino);
}

template <class T>
void DeJson(const std::string& texto, T& destino) {
  DeJson(std::string_view(texto), destino);
}

template <class T>
void DeJson(const char* texto, T& destino) {
  DeJson(std::string_view(texto), destino);
}

template <class T>
T DeJson(std::string_view texto) {
  T destino{};
  DeJson(texto, destino);
  return destino;
}

template <class T>
T DeJson(const std::string& texto) {
  return DeJson<T>(std::string_view(texto));
}

template <class T>
T DeJson(const char* texto) {
  return DeJson<T>(std::string_view(texto));
}

template <class T, class J>
  requires std::same_as<J, JsonEntrada> || std::same_as<J, JsonSaida>
T DeJson(const J& json) {
  T destino{};
  DeJson(json, destino);
  return destino;
}

}  // namespace zandrino
