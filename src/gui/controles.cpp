/*
 * Turns stored setting texts into numbers and list selections, and builds the named widgets that
 * hold them. A value that cannot be matched ends as an empty optional or as index -1, so callers
 * can tell it from a real choice.
 */
#include "gui/controles.h"

#include <cctype>
#include <charconv>

namespace zandrino {

std::optional<int> LerInteiro(const std::string& texto) {
  size_t inicio = 0;
  while (inicio < texto.size() && std::isspace(static_cast<unsigned char>(texto[inicio]))) ++inicio;
  // from_chars accepts neither blanks nor a plus sign, so both are skipped by hand: "  +42" gives
  // 42.
  if (inicio < texto.size() && texto[inicio] == '+') ++inicio;
  int valor = 0;
  const char* fim = texto.data() + texto.size();
  auto [resto, erro] = std::from_chars(texto.data() + inicio, fim, valor);
  // Rejects text without digits, values too large for an int, and anything left over, such as "42
  // " or "4x".
  if (erro != std::errc() || resto != fim || inicio == texto.size()) return std::nullopt;
  return valor;
}

void SelecionarItem(QComboBox* lista, const std::string& valor, ValorAusente ausente) {
  int posicao = lista->findText(Q(valor), Qt::MatchFixedString);
  // An empty value is never added as an item; it just clears the selection.
  if (posicao < 0 && ausente == ValorAusente::Acrescentar && !valor.empty()) {
    lista->addItem(Q(valor));
    posicao = lista->count() - 1;
  }
  lista->setCurrentIndex(posicao);
}

void SelecionarPosicao(QComboBox* lista, int posicao) {
  lista->setCurrentIndex(posicao >= 0 && posicao < lista->count() ? posicao : -1);
}

QComboBox* NovaLista(QWidget* dono, const char* nome, const QStringList& itens, Edicao edicao) {
  auto* lista = new QComboBox(dono);
  lista->setObjectName(nome);
  lista->setEditable(edicao == Edicao::Livre);
  lista->addItems(itens);
  // Adding items to an empty combo box selects the first one, which would look like a stored
  // choice.
  lista->setCurrentIndex(-1);
  lista->setMinimumContentsLength(12);
  return lista;
}

QLineEdit* NovoTexto(QWidget* dono, const char* nome) {
  auto* texto = new QLineEdit(dono);
  texto->setObjectName(nome);
  return texto;
}

QSpinBox* NovoNumero(QWidget* dono, const char* nome, int minimo, int maximo) {
  auto* numero = new QSpinBox(dono);
  numero->setObjectName(nome);
  numero->setRange(minimo, maximo);
  return numero;
}

QStringList ParaLista(const std::vector<std::string>& itens) {
  QStringList lista;
  for (const auto& item : itens) lista << Q(item);
  return lista;
}

}  // namespace zandrino
