#pragma once
#include <QFormLayout>
#include <QPushButton>
#include <QWidget>
#include <initializer_list>

namespace zandrino {

// The shape every settings tab shares: a form of labelled fields at the top
// left, kept to a readable width, and the tab's buttons at the bottom right.
QFormLayout* NovoFormulario();
void MontarPagina(QWidget* pagina, QFormLayout* campos, std::initializer_list<QPushButton*> botoes);
QPushButton* NovoBotao(QWidget* dono, const char* nome, const QString& legenda);

}  // namespace zandrino
