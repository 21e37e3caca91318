/*
 * Derives a column name from a JSON key by capitalising a leading ASCII lower-case letter; other
 * keys come back unchanged.
 */
#include "host/company/empresa_dao.h"

namespace zandrino {

std::string TEmpresaDAO::Coluna(std::string_view chave) {
  std::string coluna(chave);
  if (!coluna.empty() && coluna.front() >= 'a' && coluna.front() <= 'z')
    coluna.front() = static_cast<char>(coluna.front() - 'a' + 'A');
  return coluna;
}

}  // namespace zandrino
