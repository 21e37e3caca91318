#include "bureaus/navegador/pasta_anexos.h"

#include <filesystem>

#include "platform/base/erro.h"

namespace zandrino {

std::string MontarPastaAnexos(const std::string& base, const std::string& numero) {
  bool valido = !numero.empty();
  for (char c : numero)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') valido = false;
  if (!valido) throw EZandrino("Número da entidade inválido para a pasta de anexos: \"" + numero + "\".");
  std::string pasta = base;
  if (!pasta.empty() && pasta.back() != '/') pasta += '/';
  for (const char* nivel : {"Anexos", "Entidade_Serasa"}) {
    pasta += nivel;
    std::error_code erro;
    std::filesystem::create_directory(pasta, erro);
    pasta += '/';
  }
  pasta += numero;
  std::error_code erro;
  std::filesystem::create_directory(pasta, erro);
  return pasta;
}

}  // namespace zandrino
