/*
 * Answers HTTP calls from a fixed table unless a scripted rule matches first, and keeps a bounded
 * record of the calls for tests to inspect. A request outside the control prefix is recorded,
 * matched against the rules, held if its rule asks for it, and otherwise looked up in the table.
 * Control requests read or clear the record and add or clear rules. Handlers run on several
 * threads, so rules, record, counters and the stop flag share one mutex, while the table is read
 * without it because it doesn't change after construction.
 */
#include "simulador.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <stdexcept>

#include "platform/base/arquivo_atomico.h"

namespace zandrino::sim {

namespace {

constexpr const char* kPrefixoControle = "/__sim/";
// A silent peer holds a call at most this long, so a client without a time-out cannot
// keep a worker forever.
constexpr int64_t kSilencioMaximoMs = 10 * 60 * 1000;

// The cast to unsigned char matters because tolower is undefined for negative values, which bytes
// above 127 become where char is signed.
std::string Minusculas(std::string texto) {
  for (char& ch : texto) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return texto;
}

std::string AgoraIso() {
  const auto agora = std::chrono::system_clock::now();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(agora.time_since_epoch()).count();
  // The count is split into whole seconds and a remainder: 1500 ms gives second 1 and the suffix
  // .500. gmtime_r fills a local struct, so concurrent handlers don't share a buffer.
  const std::time_t segundos = static_cast<std::time_t>(ms / 1000);
  std::tm utc{};
  gmtime_r(&segundos, &utc);
  char texto[64];
  std::snprintf(texto, sizeof texto, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                static_cast<int>(ms % 1000));
  return texto;
}

// The query exactly as the client sent it: everything after the first "?" of the
// request target (the program's addresses often carry "??", so this may start with "?").
std::string ConsultaBruta(const httplib::Request& req) {
  const auto pos = req.target.find('?');
  return pos == std::string::npos ? std::string() : req.target.substr(pos + 1);
}

// Query keys as the program wrote them, ignoring the extra "?" of "??" addresses.
bool ConsultaTemChave(const std::string& consulta, const std::string& chave) {
  size_t inicio = 0;
  // The bound is inclusive so that an empty last piece is examined too; the loop ends because the
  // last piece sets inicio to size + 1. For "?LISTA=1&X=2" the names compared are LISTA and X.
  // Names are compared case-sensitively and without percent-decoding, and a key with no "=" still
  // counts.
  while (inicio <= consulta.size()) {
    size_t fim = consulta.find('&', inicio);
    if (fim == std::string::npos) fim = consulta.size();
    std::string par = consulta.substr(inicio, fim - inicio);
    std::string nome = par.substr(0, par.find('='));
    while (!nome.empty() && nome.front() == '?') nome.erase(0, 1);
    if (nome == chave) return true;
    inicio = fim + 1;
  }
  return false;
}

// Bytes a recorded call counts against the record's limit.
size_t TamanhoRegistrado(const nlohmann::ordered_json& chamada) {
  // This must give the same sum that Registrar added for the call, or bytesRegistrados_ drifts.
  // The stored body is already cut, so both sides count the cut size.
  return chamada["body"].get_ref<const std::string&>().size() +
         chamada["target"].get_ref<const std::string&>().size();
}

}  // namespace

// Builds a rule and checks its ranges before anything is stored. A field of the wrong JSON type
// makes the library throw its own exception, which the control handler also turns into a 400.
Regra RegraDeJson(const nlohmann::json& j) {
  if (!j.is_object()) throw std::invalid_argument("a regra deve ser um objeto JSON");
  Regra r;
  r.metodo = j.value("method", std::string());
  r.caminho = j.value("path", std::string());
  if (r.caminho.empty() || r.caminho.front() != '/') throw std::invalid_argument("path deve começar com /");
  r.status = j.value("status", 200);
  if (r.status < 100 || r.status > 599) throw std::invalid_argument("status fora de 100..599");
  r.corpo = j.value("body", std::string());
  r.tipo = j.value("content_type", r.tipo);
  r.atrasoMs = j.value("delay_ms", 0);
  if (r.atrasoMs < 0) throw std::invalid_argument("delay_ms negativo");
  r.silenciosa = j.value("silent", false);
  // A missing or null "times" leaves the optional empty, which means unlimited. Zero is refused
  // because RegraPara decrements before testing for zero, so a count starting there would never
  // run out.
  if (j.contains("times") && !j["times"].is_null()) {
    const int64_t vezes = j["times"].get<int64_t>();
    if (vezes <= 0) throw std::invalid_argument("times deve ser positivo");
    r.vezes = vezes;
  }
  return r;
}

Simulador::Simulador(std::string versaoExigida, std::string arquivoRegistro)
    : tabela_(TabelaRespostas(versaoExigida)), arquivoRegistro_(std::move(arquivoRegistro)) {}

void Simulador::Instalar(httplib::Server& servidor) {
  servidor.set_payload_max_length(kCorpoMaximo);
  auto atender = [this](const httplib::Request& req, httplib::Response& res) { Atender(req, res); };
  // Bodies are read here rather than by the library, whose own reading
  // refuses form bodies above 8 KB (413): a real back office takes the
  // several megabytes of a large coupon.
  auto comCorpo = [this](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& leitor) {
    std::string corpo;
    bool grandeDemais = false;
    leitor([&](const char* dados, size_t tamanho) {
      // The size is tested before appending, so corpo never grows past the limit; returning false
      // stops the reading.
      if (corpo.size() + tamanho > kCorpoMaximo) {
        grandeDemais = true;
        return false;
      }
      corpo.append(dados, tamanho);
      return true;
    });
    if (grandeDemais) {
      res.status = 413;
      res.set_content(MensagemJson(413, "Corpo grande demais"), "application/json; charset=utf-8");
      return;
    }
    // The request is const and its body was consumed through the reader, so a copy carries the
    // collected body on to Atender.
    httplib::Request completo = req;
    completo.body = std::move(corpo);
    Atender(completo, res);
  };
  servidor.Get(".*", atender);
  servidor.Post(".*", comCorpo);
  servidor.Put(".*", comCorpo);
  servidor.Delete(".*", comCorpo);
  servidor.Patch(".*", comCorpo);
  servidor.Options(".*", atender);
}

void Simulador::Encerrar() {
  std::lock_guard<std::mutex> trava(guarda_);
  // The flag changes under the mutex so that a call about to wait can't miss the notification.
  // Calls that reach Segurar later see the flag and return at once.
  encerrando_ = true;
  liberar_.notify_all();
}

void Simulador::Registrar(const httplib::Request& req) {
  nlohmann::ordered_json chamada;
  nlohmann::ordered_json cabecalhos = nlohmann::ordered_json::object();
  for (const auto& [nome, valor] : req.headers) {
    const std::string chave = Minusculas(nome);
    // Names are lowered first, so headers that differ only in case merge: two values "a" and "b"
    // become "a, b".
    if (cabecalhos.contains(chave)) {
      cabecalhos[chave] = cabecalhos[chave].get<std::string>() + ", " + valor;
    } else {
      cabecalhos[chave] = valor;
    }
  }
  // This placeholder puts "seq" first in the output, since ordered_json keeps insertion order; the
  // real number is assigned under the lock.
  chamada["seq"] = 0;
  chamada["method"] = req.method;
  chamada["path"] = req.path;
  chamada["query"] = ConsultaBruta(req);
  chamada["target"] = req.target;
  chamada["headers"] = std::move(cabecalhos);
  const bool cortado = req.body.size() > kCorpoRegistrado;
  chamada["body"] = cortado ? req.body.substr(0, kCorpoRegistrado) : req.body;
  chamada["body_size"] = req.body.size();
  chamada["body_truncated"] = cortado;
  chamada["time"] = AgoraIso();
  const size_t bytes = std::min(req.body.size(), kCorpoRegistrado) + req.target.size();

  std::string linha;
  {
    std::lock_guard<std::mutex> trava(guarda_);
    chamada["seq"] = ++sequencia_;
    // The line is built before the call is moved into the record. The replace handler substitutes
    // invalid UTF-8, which would otherwise make dump throw on a binary body.
    if (!arquivoRegistro_.empty()) linha = chamada.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // Room is made before inserting: with 5000 calls held, one is dropped and the new one brings
    // the count back to 5000. Several may go when a large body arrives.
    while (!chamadas_.empty() &&
           (chamadas_.size() >= kChamadasRegistradas || bytesRegistrados_ + bytes > kBytesRegistrados)) {
      bytesRegistrados_ -= TamanhoRegistrado(chamadas_.front());
      chamadas_.pop_front();
      ++descartadas_;
    }
    bytesRegistrados_ += bytes;
    chamadas_.push_back(std::move(chamada));
  }
  if (!linha.empty()) {
    try {
      // The file is written outside the lock so that slow disk access doesn't hold up other calls;
      // lines of concurrent calls may therefore land out of "seq" order. A failure is only
      // reported, and the call is still answered.
      AnexarLinha(arquivoRegistro_, linha);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "backoffice-sim: registro em %s falhou: %s\n", arquivoRegistro_.c_str(), e.what());
    }
  }
}

// The oldest matching rule wins. With "times" 2, the first call leaves 1, the second removes the
// rule, and the third falls to a later rule or the table. Counting under the lock keeps two calls
// from sharing the last use, and the copy is taken before erase invalidates the iterator.
std::optional<Regra> Simulador::RegraPara(const std::string& metodo, const std::string& caminho) {
  std::lock_guard<std::mutex> trava(guarda_);
  for (auto it = regras_.begin(); it != regras_.end(); ++it) {
    if (it->caminho != caminho) continue;
    if (!it->metodo.empty() && it->metodo != "*" && it->metodo != metodo) continue;
    Regra escolhida = *it;
    if (it->vezes && --*it->vezes == 0) regras_.erase(it);
    return escolhida;
  }
  return std::nullopt;
}

bool Simulador::Segurar(int64_t ms, uint64_t geracao) {
  std::unique_lock<std::mutex> trava(guarda_);
  const auto ate = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  // Waiting releases the mutex, so other calls proceed meanwhile. If the generation has already
  // changed, the predicate holds at once and there is no wait.
  return !liberar_.wait_until(trava, ate, [&] { return encerrando_ || geracaoRoteiro_ != geracao; });
}

void Simulador::Atender(const httplib::Request& req, httplib::Response& res) {
  // Control calls leave before Registrar, so inspecting the record doesn't add to it.
  if (req.path.rfind(kPrefixoControle, 0) == 0) {
    AtenderControle(req, res);
    return;
  }
  Registrar(req);

  uint64_t geracao;
  {
    std::lock_guard<std::mutex> trava(guarda_);
    // The generation is read before the rule is chosen. Read afterwards, a script cleared in
    // between would go unnoticed and the call would be held for its full time.
    geracao = geracaoRoteiro_;
  }
  if (auto regra = RegraPara(req.method, req.path)) {
    if (regra->silenciosa) {
      // A silent rule with "delay_ms" 250 is held for 250 ms, and with 0 for the ten-minute cap.
      // When a hold ends, the rule's status and body are still filled in.
      Segurar(regra->atrasoMs > 0 ? regra->atrasoMs : kSilencioMaximoMs, geracao);
    } else if (regra->atrasoMs > 0) {
      Segurar(regra->atrasoMs, geracao);
    }
    res.status = regra->status;
    res.set_content(regra->corpo, regra->tipo.c_str());
    return;
  }

  bool caminhoConhecido = false;
  for (const auto& resposta : tabela_) {
    if (resposta.caminho != req.path) continue;
    caminhoConhecido = true;
    // The search goes on because one path may have several entries, such as PUT and DELETE on
    // /quelmar/cfe/v1/cfe; a GET there ends as 405 rather than 404.
    if (resposta.metodo != req.method) continue;
    res.status = resposta.status;
    const bool variante =
        !resposta.chaveVariante.empty() && ConsultaTemChave(ConsultaBruta(req), resposta.chaveVariante);
    res.set_content(variante ? resposta.corpoVariante : resposta.corpo, resposta.tipo.c_str());
    return;
  }
  res.status = caminhoConhecido ? 405 : 404;
  res.set_content(MensagemJson(res.status, caminhoConhecido ? "Método não permitido" : "Rota não encontrada"),
                  "application/json; charset=utf-8");
}

void Simulador::AtenderControle(const httplib::Request& req, httplib::Response& res) {
  const std::string json = "application/json; charset=utf-8";
  if (req.path == "/__sim/calls" && req.method == "GET") {
    // Without a "path" parameter the prefix is empty and matches every recorded call.
    const std::string prefixo = req.get_param_value("path");
    nlohmann::ordered_json lista = nlohmann::ordered_json::array();
    {
      std::lock_guard<std::mutex> trava(guarda_);
      for (const auto& chamada : chamadas_) {
        if (chamada["path"].get<std::string>().rfind(prefixo, 0) == 0) lista.push_back(chamada);
      }
    }
    res.set_content(lista.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), json.c_str());
    // Calls that no longer fit the record are counted, never silently lost.
    std::lock_guard<std::mutex> trava(guarda_);
    res.set_header("X-Sim-Calls-Dropped", std::to_string(descartadas_));
  } else if (req.path == "/__sim/calls" && req.method == "DELETE") {
    std::lock_guard<std::mutex> trava(guarda_);
    // sequencia_ isn't reset, so numbers keep rising across a clear.
    chamadas_.clear();
    bytesRegistrados_ = 0;
    descartadas_ = 0;
    res.set_content("{}", json.c_str());
  } else if (req.path == "/__sim/script" && req.method == "POST") {
    try {
      // Parsing and checking come before the lock, so a bad rule leaves the script untouched.
      Regra regra = RegraDeJson(nlohmann::json::parse(req.body));
      std::lock_guard<std::mutex> trava(guarda_);
      regras_.push_back(std::move(regra));
      res.set_content("{}", json.c_str());
    } catch (const std::exception& e) {
      res.status = 400;
      res.set_content(nlohmann::json({{"error", e.what()}}).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                      json.c_str());
    }
  } else if (req.path == "/__sim/script" && req.method == "DELETE") {
    std::lock_guard<std::mutex> trava(guarda_);
    regras_.clear();
    // Changing the generation and then notifying ends the holds already in progress, while rules
    // added later start under the new number.
    ++geracaoRoteiro_;
    liberar_.notify_all();
    res.set_content("{}", json.c_str());
  } else {
    res.status = 404;
    res.set_content(R"({"error":"controle desconhecido"})", json.c_str());
  }
}

}  // namespace zandrino::sim
