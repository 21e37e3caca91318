/*
 * Keeps a record as a first JSON line followed by one line per change, and rebuilds it by
 * replaying those lines in file order. IniciarDiario has to come first, because AnexarDiario opens
 * an existing file and does not create one. LerDiario applies field changes to `registro` and
 * collects step names in `marcas`, which Marcado then searches. The functions hold no lock of
 * their own.
 */
#include "host/integration/diario_json.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/base/arquivo_atomico.h"
#include "platform/base/erro.h"

namespace zandrino {

bool DiarioJson::Marcado(const std::string& marca) const {
  for (const auto& m : marcas)
    if (m == marca) return true;
  return false;
}

void IniciarDiario(const std::string& caminho, const nlohmann::ordered_json& registro) {
  GravarArquivoAtomico(caminho, registro.dump() + "\n");
}

void AnexarDiario(const std::string& caminho, const nlohmann::ordered_json& mudanca) {
  const std::string linha = mudanca.dump() + "\n";
  // O_APPEND places each write at the current end of the file, so earlier lines are not
  // overwritten.
  int fd = ::open(caminho.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) throw EZandrino("Não foi possível abrir " + caminho + ": " + std::strerror(errno));
  size_t escrito = 0;
  while (escrito < linha.size()) {
    ssize_t n = ::write(fd, linha.data() + escrito, linha.size() - escrito);
    // A signal can interrupt write before any byte is taken; the same bytes are then tried again.
    // A short write instead advances `escrito`, and the loop sends the rest.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      int erro = errno;
      ::close(fd);
      throw EZandrino("Não foi possível gravar " + caminho + ": " + std::strerror(erro));
    }
    escrito += static_cast<size_t>(n);
  }
  int sincronizado = ::fdatasync(fd);
  // close may change errno, so the fdatasync result is saved first for the message below.
  int erro = errno;
  ::close(fd);
  if (sincronizado != 0) throw EZandrino("Não foi possível gravar " + caminho + ": " + std::strerror(erro));
}

DiarioJson LerDiario(const std::string& caminho) {
  const std::string texto = LerArquivo(caminho);
  DiarioJson diario;
  size_t inicio = 0;
  bool primeira = true;
  while (inicio < texto.size()) {
    size_t fim = texto.find('\n', inicio);
    bool completa = fim != std::string::npos;
    std::string linha = texto.substr(inicio, completa ? fim - inicio : std::string::npos);
    inicio = completa ? fim + 1 : texto.size();
    if (linha.empty()) continue;
    // The false argument turns exceptions off: bad JSON comes back as a discarded value, which is
    // fatal on the first line but merely ends the replay on a later one.
    auto json = nlohmann::ordered_json::parse(linha, nullptr, false);
    if (primeira) {
      if (json.is_discarded() || !json.is_object())
        throw EZandrino("Registro ilegível em " + caminho);
      diario.registro = std::move(json);
      primeira = false;
      continue;
    }
    // Only the last line can be cut by a crash; it never happened.
    if (json.is_discarded() || !json.is_object()) break;
    if (json.contains("marca") && json["marca"].is_string()) {
      diario.marcas.push_back(json["marca"].get<std::string>());
    } else if (json.contains("+") && json["+"].is_string()) {
      // operator[] creates a missing field as null, and any value that is not an array is replaced
      // by an empty one before the append. On {}, the line {"+":"itens","valor":3} gives
      // {"itens":[3]}. Without "valor", null is appended.
      auto& lista = diario.registro[json["+"].get<std::string>()];
      if (!lista.is_array()) lista = nlohmann::ordered_json::array();
      lista.push_back(json.value("valor", nlohmann::ordered_json()));
    } else if (json.contains("=") && json["="].is_string()) {
      diario.registro[json["="].get<std::string>()] = json.value("valor", nlohmann::ordered_json());
    }
  }
  if (primeira) throw EZandrino("Registro ausente: " + caminho);
  return diario;
}

}  // namespace zandrino
