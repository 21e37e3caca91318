#include "host/json/mapeador.h"

#include <charconv>
#include <cmath>

namespace zandrino {
namespace {

constexpr const char* kNaoObjeto = "The input value is not a valid Object";

// Models nest a few levels; a deeper input can only come from a model that
// contains itself, and would otherwise be walked recursively to the end.
constexpr int kProfundidadeMaxima = 128;
thread_local int profundidadeLeitura = 0;

char Minuscula(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Minusculas(std::string_view texto) {
  std::string r(texto);
  for (char& c : r) c = Minuscula(c);
  return r;
}

bool IguaisSemCaixaAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Minuscula(a[i]) != Minuscula(b[i])) return false;
  return true;
}

const char* NomeDoTipo(const JsonEntrada& valor) {
  switch (valor.type()) {
    case JsonEntrada::value_t::null: return "nulo";
    case JsonEntrada::value_t::boolean: return "lógico";
    case JsonEntrada::value_t::number_integer:
    case JsonEntrada::value_t::number_unsigned:
    case JsonEntrada::value_t::number_float: return "número";
    case JsonEntrada::value_t::string: return "texto";
    case JsonEntrada::value_t::array: return "lista";
    case JsonEntrada::value_t::object: return "objeto";
    default: return "valor inválido";
  }
}

// Length of the well-formed UTF-8 sequence at p (RFC 3629: no overlong forms,
// no surrogates, nothing above U+10FFFF), 0 when the bytes are not one.
size_t SequenciaUtf8(const unsigned char* p, size_t resto) {
  const unsigned char c = p[0];
  if (c < 0x80) return 1;
  size_t tamanho;
  unsigned char minimo = 0x80, maximo = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    tamanho = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    tamanho = 3;
    if (c == 0xE0) minimo = 0xA0;
    if (c == 0xED) maximo = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    tamanho = 4;
    if (c == 0xF0) minimo = 0x90;
    if (c == 0xF4) maximo = 0x8F;
  } else {
    return 0;
  }
  if (resto < tamanho) return 0;
  if (p[1] < minimo || p[1] > maximo) return 0;
  for (size_t i = 2; i < tamanho; ++i)
    if (p[i] < 0x80 || p[i] > 0xBF) return 0;
  return tamanho;
}

// Empty when the text is valid UTF-8; otherwise the text with every byte that
// does not belong to a valid sequence replaced by U+FFFD.
std::optional<std::string> RepararUtf8(std::string_view texto) {
  const auto* p = reinterpret_cast<const unsigned char*>(texto.data());
  size_t i = 0;
  while (i < texto.size()) {
    size_t n = SequenciaUtf8(p + i, texto.size() - i);
    if (n == 0) break;
    i += n;
  }
  if (i == texto.size()) return std::nullopt;
  std::string reparado(texto.substr(0, i));
  while (i < texto.size()) {
    size_t n = SequenciaUtf8(p + i, texto.size() - i);
    if (n == 0) {
      reparado += "\xEF\xBF\xBD";
      ++i;
    } else {
      reparado.append(texto.substr(i, n));
      i += n;
    }
  }
  return reparado;
}

class GuardaProfundidade {
 public:
  GuardaProfundidade() {
    if (profundidadeLeitura >= kProfundidadeMaxima)
      throw FalhaConversaoJson("objetos aninhados além de " +
                               std::to_string(kProfundidadeMaxima) + " níveis");
    ++profundidadeLeitura;
  }
  ~GuardaProfundidade() { --profundidadeLeitura; }
  GuardaProfundidade(const GuardaProfundidade&) = delete;
  GuardaProfundidade& operator=(const GuardaProfundidade&) = delete;
};

template <class N>
bool NumeroDeTexto(const std::string& texto, N& valor) {
  const char* fim = texto.data() + texto.size();
  auto [ptr, erro] = std::from_chars(texto.data(), fim, valor);
  return erro == std::errc() && ptr == fim && !texto.empty();
}

// A double holding a whole number that fits in int64_t.
bool RealInteiro(double d, int64_t& valor) {
  if (!std::isfinite(d) || std::trunc(d) != d) return false;
  if (d < -9223372036854775808.0 || d >= 9223372036854775808.0) return false;
  valor = static_cast<int64_t>(d);
  return true;
}

std::string Faixa(int64_t minimo, uint64_t maximo) {
  return "número inteiro entre " + std::to_string(minimo) + " e " + std::to_string(maximo);
}

}  // namespace

void FalhaConversaoJson::Prefixar(std::string_view parte) {
  std::string novo(parte);
  if (!caminho_.empty() && caminho_.front() != '[') novo += '.';
  caminho_ = novo + caminho_;
}

std::string FalhaConversaoJson::Mensagem() const {
  if (caminho_.empty()) return "Valor inválido: " + motivo_;
  return "Valor inválido para o campo \"" + caminho_ + "\": " + motivo_;
}

void FalharConversao(std::string_view esperado, const JsonEntrada& recebido) {
  throw FalhaConversaoJson("esperado " + std::string(esperado) + ", recebido " +
                           NomeDoTipo(recebido));
}

std::string ChaveJson(std::string_view nomeCampo) {
  if (nomeCampo.size() > 1 && (nomeCampo.front() == 'F' || nomeCampo.front() == 'f'))
    nomeCampo.remove_prefix(1);
  std::string chave(nomeCampo);
  if (!chave.empty()) chave.front() = Minuscula(chave.front());
  return chave;
}

std::string TextoJson(const JsonSaida& json) {
  return json.dump(-1, ' ', false, JsonSaida::error_handler_t::replace);
}

bool AnalisarJson(std::string_view texto, JsonEntrada& destino) {
  try {
    auto reparado = RepararUtf8(texto);
    if (reparado)
      destino = JsonEntrada::parse(*reparado, nullptr, false);
    else
      destino = JsonEntrada::parse(texto, nullptr, false);
  } catch (const std::exception&) {
    destino = JsonEntrada();
    return false;
  }
  if (destino.is_discarded()) {
    destino = JsonEntrada();
    return false;
  }
  return true;
}

void ConversorJson<std::string>::Ler(const JsonEntrada& json, std::string& valor) {
  switch (json.type()) {
    case JsonEntrada::value_t::null: return;
    case JsonEntrada::value_t::string: valor = json.get_ref<const std::string&>(); return;
    case JsonEntrada::value_t::boolean: valor = json.get<bool>() ? "true" : "false"; return;
    case JsonEntrada::value_t::number_integer:
    case JsonEntrada::value_t::number_unsigned:
    case JsonEntrada::value_t::number_float: valor = json.dump(); return;
    default: FalharConversao("texto", json);
  }
}

void ConversorJson<TDataHora>::Ler(const JsonEntrada& json, TDataHora& valor) {
  if (json.is_null()) return;
  if (!json.is_string()) FalharConversao("data e hora ISO 8601", json);
  auto lida = TDataHora::DeIso8601(json.get_ref<const std::string&>());
  if (!lida) throw FalhaConversaoJson("esperado data e hora ISO 8601, recebido texto em outro formato");
  valor = *lida;
}

void ConversorJson<TDataHoraLocal>::Ler(const JsonEntrada& json, TDataHoraLocal& valor) {
  if (json.is_null()) return;
  if (!json.is_string()) FalharConversao("data e hora ISO 8601", json);
  auto lida = TDataHoraLocal::DeIso8601Local(json.get_ref<const std::string&>());
  if (!lida) throw FalhaConversaoJson("esperado data e hora ISO 8601, recebido texto em outro formato");
  valor = *lida;
}

namespace json_detalhe {

void TabelaCampos::Adicionar(const char* nomeCampo, const char* nomeJson, EscritorCampo escrever,
                             LeitorCampo ler) {
  campos_.push_back({nomeJson != nullptr ? std::string(nomeJson) : ChaveJson(nomeCampo), escrever, ler});
}

void TabelaCampos::Concluir() {
  for (size_t i = 0; i < campos_.size(); ++i) {
    if (!exatas_.emplace(campos_[i].chave, i).second)
      throw EZandrino("Dois campos do modelo com a chave JSON \"" + campos_[i].chave + "\"");
    // Two keys that differ only in case: the first declared wins, as in the
    // back office's mapper.
    minusculas_.emplace(Minusculas(campos_[i].chave), i);
  }
}

const InfoCampo* TabelaCampos::Procurar(const std::string& chave) const {
  if (auto achado = exatas_.find(chave); achado != exatas_.end()) return &campos_[achado->second];
  std::string minuscula = Minusculas(chave);
  if (auto achado = minusculas_.find(minuscula); achado != minusculas_.end())
    return &campos_[achado->second];
  if (minuscula.size() > 1 && minuscula.front() == 'f') {
    if (auto achado = minusculas_.find(minuscula.substr(1)); achado != minusculas_.end())
      return &campos_[achado->second];
  }
  return nullptr;
}

JsonSaida EscreverModelo(const void* objeto, const TabelaCampos& tabela) {
  JsonSaida json = JsonSaida::object();
  // The keys of a model are unique (Concluir), so they go straight into the
  // ordered map's vector instead of through its linear duplicate search.
  auto& vetor = static_cast<JsonSaida::object_t::Container&>(json.get_ref<JsonSaida::object_t&>());
  vetor.reserve(tabela.Campos().size());
  for (const auto& campo : tabela.Campos()) vetor.emplace_back(campo.chave, campo.escrever(objeto));
  return json;
}

void LerModelo(const JsonEntrada& json, void* objeto, const TabelaCampos& tabela) {
  if (json.is_null()) return;
  if (!json.is_object()) FalharConversao("objeto", json);
  GuardaProfundidade guarda;
  for (const auto& [chave, valor] : json.items()) {
    const InfoCampo* campo = tabela.Procurar(chave);
    if (campo == nullptr) continue;
    try {
      campo->ler(objeto, valor);
    } catch (FalhaConversaoJson& falha) {
      falha.Prefixar(campo->chave);
      throw;
    }
  }
}

int64_t LerInteiro(const JsonEntrada& json, int64_t minimo, int64_t maximo) {
  int64_t valor = 0;
  bool lido = false;
  if (json.is_number_unsigned()) {
    const uint64_t natural = json.get<uint64_t>();
    if (natural > static_cast<uint64_t>(maximo)) throw FalhaConversaoJson("esperado " + Faixa(minimo, maximo));
    return static_cast<int64_t>(natural);
  }
  if (json.is_number_integer()) {
    valor = json.get<int64_t>();
    lido = true;
  } else if (json.is_number_float()) {
    lido = RealInteiro(json.get<double>(), valor);
  } else if (json.is_string()) {
    lido = NumeroDeTexto(json.get_ref<const std::string&>(), valor);
  }
  if (!lido) FalharConversao("número inteiro", json);
  if (valor < minimo || valor > maximo) throw FalhaConversaoJson("esperado " + Faixa(minimo, maximo));
  return valor;
}

uint64_t LerNatural(const JsonEntrada& json, uint64_t maximo) {
  uint64_t valor = 0;
  bool lido = false;
  if (json.is_number_unsigned()) {
    valor = json.get<uint64_t>();
    lido = true;
  } else if (json.is_number_integer()) {
    if (json.get<int64_t>() < 0) throw FalhaConversaoJson("esperado " + Faixa(0, maximo));
    valor = static_cast<uint64_t>(json.get<int64_t>());
    lido = true;
  } else if (json.is_number_float()) {
    const double d = json.get<double>();
    if (std::isfinite(d) && std::trunc(d) == d && d >= 0 && d < 18446744073709551616.0) {
      valor = static_cast<uint64_t>(d);
      lido = true;
    }
  } else if (json.is_string()) {
    lido = NumeroDeTexto(json.get_ref<const std::string&>(), valor);
  }
  if (!lido) FalharConversao("número inteiro", json);
  if (valor > maximo) throw FalhaConversaoJson("esperado " + Faixa(0, maximo));
  return valor;
}

double LerReal(const JsonEntrada& json) {
  double valor = 0;
  bool lido = false;
  if (json.is_number()) {
    valor = json.get<double>();
    lido = true;
  } else if (json.is_string()) {
    lido = NumeroDeTexto(json.get_ref<const std::string&>(), valor);
  }
  if (!lido || !std::isfinite(valor)) FalharConversao("número", json);
  return valor;
}

bool LerLogico(const JsonEntrada& json) {
  if (json.is_boolean()) return json.get<bool>();
  if (json.is_string()) {
    const auto& texto = json.get_ref<const std::string&>();
    if (IguaisSemCaixaAscii(texto, "true")) return true;
    if (IguaisSemCaixaAscii(texto, "false")) return false;
  }
  FalharConversao("true ou false", json);
}

double RealDeFloat(float valor) {
  if (!std::isfinite(valor)) return valor;
  char texto[32];
  auto [fim, erro] = std::to_chars(texto, texto + sizeof texto, valor);
  double convertido = valor;
  if (erro == std::errc()) std::from_chars(texto, fim, convertido);
  return convertido;
}

JsonEntrada ParaEntrada(const JsonSaida& json) {
  // Walked without recursion: the conversion below recurses per level.
  std::vector<std::pair<const JsonSaida*, int>> pendentes{{&json, 1}};
  while (!pendentes.empty()) {
    auto [valor, nivel] = pendentes.back();
    pendentes.pop_back();
    if (!valor->is_structured()) continue;
    if (nivel > 512) throw EZandrino("JSON aninhado além de 512 níveis");
    for (const auto& filho : *valor) pendentes.emplace_back(&filho, nivel + 1);
  }
  return JsonEntrada(json);
}

void FalharNaoObjeto() { throw EZandrino(kNaoObjeto); }

void FalharNaoJson() { throw EZandrino("The input value is not a valid JSON value"); }

void LancarFalha(const FalhaConversaoJson& falha) { throw EZandrino(falha.Mensagem()); }

}  // namespace json_detalhe
}  // namespace zandrino
