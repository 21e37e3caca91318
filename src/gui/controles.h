#pragma once
// Small helpers the window's tabs share: text conversions, the settings'
// number rules and the ways a stored value selects a list item.
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/texto.h"

namespace zandrino {

inline QString Q(const std::string& texto) { return QString::fromStdString(texto); }
inline std::string S(const QString& texto) { return texto.toStdString(); }

// A whole integer (leading blanks allowed, nothing after it); empty otherwise.
std::optional<int> LerInteiro(const std::string& texto);

// What a stored value that matches no item of a fixed list does.
enum class ValorAusente {
  NadaSelecionado,  // the list selects nothing (a later save writes the empty text)
  Acrescentar,      // the value joins the list, so a save keeps it
};

// Selects the item equal to `valor`, ignoring case, as the settings' lists
// always did.
void SelecionarItem(QComboBox* lista, const std::string& valor, ValorAusente ausente);
// Selects by position; outside the list selects nothing.
void SelecionarPosicao(QComboBox* lista, int posicao);

enum class Edicao { Livre, SoLista };
QComboBox* NovaLista(QWidget* dono, const char* nome, const QStringList& itens, Edicao edicao);
QLineEdit* NovoTexto(QWidget* dono, const char* nome);
QSpinBox* NovoNumero(QWidget* dono, const char* nome, int minimo, int maximo);

QStringList ParaLista(const std::vector<std::string>& itens);

}  // namespace zandrino
