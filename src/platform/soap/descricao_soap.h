#pragma once
// Message types of a SOAP service described by tables: one table per type
// lists its fields in wire order with their form (child element or
// attribute), and the same table drives writing a request and reading an
// answer. A type T declares
//   static constexpr const char* kNomeTipo = "...";   // its element name inside a list
//   static const Tabela<T>& Descricao();               // its fields
// Field kinds: std::string, int32_t, int64_t, bool, Decimal, an enum with
// NomesEnum<E>, std::optional<U> or Caixa<U> of a described type,
// std::vector<U> of one.
#include <libxml/tree.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace zandrino::soap {

// A decimal number kept as the service writes it ("1234.56"), so nothing is rounded.
struct Decimal {
  std::string texto = "0";
  bool operator==(const Decimal&) const = default;
};

// The value names of an enumeration, in the order of its values: by default
// the function NomesDe(E) found beside the enumeration; or specialise with
// static const std::vector<const char*>& Nomes().
template <class E>
struct NomesEnum {
  static const std::vector<const char*>& Nomes() { return NomesDe(E{}); }
};

// An optional object field on a cycle of types (a user holds its device and
// the device its user), where std::optional would make the type infinite:
// held by pointer, copied deeply, used like std::optional.
template <class T>
class Caixa {
 public:
  using value_type = T;
  Caixa() = default;
  Caixa(const Caixa& outra) : valor_(outra.valor_ ? std::make_unique<T>(*outra.valor_) : nullptr) {}
  Caixa(Caixa&&) noexcept = default;
  Caixa& operator=(const Caixa& outra) {
    if (this != &outra) valor_ = outra.valor_ ? std::make_unique<T>(*outra.valor_) : nullptr;
    return *this;
  }
  Caixa& operator=(Caixa&&) noexcept = default;
  ~Caixa() = default;
  explicit operator bool() const { return valor_ != nullptr; }
  T& emplace() {
    valor_ = std::make_unique<T>();
    return *valor_;
  }
  T& operator*() const { return *valor_; }
  T* operator->() const { return valor_.get(); }

 private:
  std::unique_ptr<T> valor_;
};

// Text fields: omitted from a written message when empty, unless Sempre.
enum class Presenca { Opcional, Sempre };

// One field of a table, type-erased.
struct Campo {
  std::string nome;
  bool atributo = false;
  // Writes the field of `objeto` into `dono` (as a child or as an attribute).
  std::function<void(const void* objeto, xmlNode* dono, xmlNs* ns)> escrever;
  // Reads the field into `objeto`: from its own element, or from the owner's attribute.
  std::function<void(void* objeto, xmlNode* no)> ler;
};

namespace detalhe {

// Raises "Resposta SOAP inválida: ..." naming the field and the value.
[[noreturn]] void ValorInvalido(std::string_view campo, std::string_view valor);
std::string Conteudo(xmlNode* no);
bool Nulo(xmlNode* no);  // xsi:nil="true"
std::string Propriedade(xmlNode* no, const char* nome, bool* presente);
xmlNode* NovoFilho(xmlNode* pai, xmlNs* ns, const std::string& nome, const std::string* texto);
int64_t Inteiro(std::string_view campo, std::string_view texto, int64_t minimo, int64_t maximo);
bool Logico(std::string_view campo, std::string_view texto);
void EscreverCampos(const void* objeto, const std::vector<Campo>& campos, xmlNode* elemento, xmlNs* ns);
void LerCampos(void* objeto, const std::vector<Campo>& campos, xmlNode* elemento);

template <class>
inline constexpr bool kSempreFalso = false;
template <class U>
struct EhOpcional : std::false_type {};
template <class U>
struct EhOpcional<std::optional<U>> : std::true_type {};
template <class U>
struct EhOpcional<Caixa<U>> : std::true_type {};
template <class U>
struct EhLista : std::false_type {};
template <class U>
struct EhLista<std::vector<U>> : std::true_type {};

// Value of one field as element text; nullopt leaves the element out.
template <class M>
std::optional<std::string> ComoTexto(const M& valor, Presenca presenca) {
  if constexpr (std::is_same_v<M, std::string>) {
    if (valor.empty() && presenca == Presenca::Opcional) return std::nullopt;
    return valor;
  } else if constexpr (std::is_same_v<M, bool>) {
    return std::string(valor ? "true" : "false");
  } else if constexpr (std::is_same_v<M, int32_t> || std::is_same_v<M, int64_t>) {
    return std::to_string(valor);
  } else if constexpr (std::is_same_v<M, Decimal>) {
    return valor.texto;
  } else if constexpr (std::is_enum_v<M>) {
    const auto& nomes = NomesEnum<M>::Nomes();
    const auto indice = static_cast<std::size_t>(valor);
    return std::string(indice < nomes.size() ? nomes[indice] : nomes.front());
  } else {
    static_assert(kSempreFalso<M>, "field kind without a text form");
  }
}

template <class M>
void DeTexto(std::string_view campo, const std::string& texto, M& valor) {
  if constexpr (std::is_same_v<M, std::string>) {
    valor = texto;
  } else if constexpr (std::is_same_v<M, bool>) {
    valor = Logico(campo, texto);
  } else if constexpr (std::is_same_v<M, int32_t>) {
    valor = static_cast<int32_t>(Inteiro(campo, texto, INT32_MIN, INT32_MAX));
  } else if constexpr (std::is_same_v<M, int64_t>) {
    valor = Inteiro(campo, texto, INT64_MIN, INT64_MAX);
  } else if constexpr (std::is_same_v<M, Decimal>) {
    std::size_t inicio = texto.find_first_not_of(" \t\r\n");
    std::size_t fim = texto.find_last_not_of(" \t\r\n");
    valor.texto = inicio == std::string::npos ? "0" : texto.substr(inicio, fim - inicio + 1);
  } else if constexpr (std::is_enum_v<M>) {
    const auto& nomes = NomesEnum<M>::Nomes();
    for (std::size_t i = 0; i < nomes.size(); ++i)
      if (texto == nomes[i]) {
        valor = static_cast<M>(i);
        return;
      }
    ValorInvalido(campo, texto);
  } else {
    static_assert(kSempreFalso<M>, "field kind without a text form");
  }
}

}  // namespace detalhe

template <class T>
class Tabela {
 public:
  // A child element. `C` may be a base of T (a type that extends another lists its fields first).
  template <class C, class M>
  Tabela& Elemento(const char* nome, M C::*membroBase, Presenca presenca = Presenca::Opcional) {
    static_assert(std::is_base_of_v<C, T>);
    M T::*membro = membroBase;
    Campo campo;
    campo.nome = nome;
    campo.escrever = [membro, presenca, nome = std::string(nome)](const void* objeto, xmlNode* dono, xmlNs* ns) {
      const M& valor = static_cast<const T*>(objeto)->*membro;
      (void)presenca;  // only text fields use it
      if constexpr (detalhe::EhOpcional<M>::value) {
        if (!valor) return;
        xmlNode* filho = detalhe::NovoFilho(dono, ns, nome, nullptr);
        detalhe::EscreverCampos(&*valor, M::value_type::Descricao().Campos(), filho, ns);
      } else if constexpr (detalhe::EhLista<M>::value) {
        if (valor.empty()) return;
        xmlNode* lista = detalhe::NovoFilho(dono, ns, nome, nullptr);
        using Item = typename M::value_type;
        for (const Item& item : valor) {
          xmlNode* filho = detalhe::NovoFilho(lista, ns, Item::kNomeTipo, nullptr);
          detalhe::EscreverCampos(&item, Item::Descricao().Campos(), filho, ns);
        }
      } else {
        if (auto texto = detalhe::ComoTexto(valor, presenca)) detalhe::NovoFilho(dono, ns, nome, &*texto);
      }
    };
    campo.ler = [membro, nome = std::string(nome)](void* objeto, xmlNode* no) {
      M& valor = static_cast<T*>(objeto)->*membro;
      if (detalhe::Nulo(no)) return;
      if constexpr (detalhe::EhOpcional<M>::value) {
        valor.emplace();
        detalhe::LerCampos(&*valor, M::value_type::Descricao().Campos(), no);
      } else if constexpr (detalhe::EhLista<M>::value) {
        using Item = typename M::value_type;
        for (xmlNode* filho = no->children; filho; filho = filho->next) {
          if (filho->type != XML_ELEMENT_NODE) continue;
          if (std::string_view(reinterpret_cast<const char*>(filho->name)) != Item::kNomeTipo) continue;
          // A nil item (lists of nillable items) is no item at all.
          if (detalhe::Nulo(filho)) continue;
          detalhe::LerCampos(&valor.emplace_back(), Item::Descricao().Campos(), filho);
        }
      } else {
        detalhe::DeTexto(nome, detalhe::Conteudo(no), valor);
      }
    };
    campos_.push_back(std::move(campo));
    return *this;
  }

  // An XML attribute of the type's element (texts, numbers, booleans).
  template <class C, class M>
  Tabela& Atributo(const char* nome, M C::*membroBase) {
    static_assert(std::is_base_of_v<C, T>);
    M T::*membro = membroBase;
    Campo campo;
    campo.nome = nome;
    campo.atributo = true;
    campo.escrever = [membro, nome = std::string(nome)](const void* objeto, xmlNode* dono, xmlNs*) {
      if (auto texto = detalhe::ComoTexto(static_cast<const T*>(objeto)->*membro, Presenca::Opcional))
        xmlSetProp(dono, reinterpret_cast<const xmlChar*>(nome.c_str()),
                   reinterpret_cast<const xmlChar*>(texto->c_str()));
    };
    campo.ler = [membro, nome = std::string(nome)](void* objeto, xmlNode* dono) {
      bool presente = false;
      const std::string texto = detalhe::Propriedade(dono, nome.c_str(), &presente);
      if (presente) detalhe::DeTexto(nome, texto, static_cast<T*>(objeto)->*membro);
    };
    campos_.push_back(std::move(campo));
    return *this;
  }

  const std::vector<Campo>& Campos() const { return campos_; }

 private:
  std::vector<Campo> campos_;
};

}  // namespace zandrino::soap
