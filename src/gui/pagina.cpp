/*
 * Builds the common layout of a settings page: NovoFormulario and NovoBotao make the parts, and
 * MontarPagina places them and hands their ownership to the page.
 */
#include "gui/pagina.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace zandrino {

QFormLayout* NovoFormulario() {
  auto* campos = new QFormLayout;
  campos->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
  campos->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  campos->setHorizontalSpacing(12);
  campos->setVerticalSpacing(8);
  return campos;
}

void MontarPagina(QWidget* pagina, QFormLayout* campos, std::initializer_list<QPushButton*> botoes) {
  // Constructing the layout with pagina installs it there, so pagina must not have a layout yet.
  auto* coluna = new QVBoxLayout(pagina);
  coluna->setContentsMargins(16, 16, 16, 12);
  auto* linhaCampos = new QHBoxLayout;
  auto* caixa = new QWidget(pagina);
  caixa->setLayout(campos);
  caixa->setMaximumWidth(620);
  linhaCampos->addWidget(caixa, 1);
  linhaCampos->addStretch(0);
  coluna->addLayout(linhaCampos);
  // This stretch takes the spare height and so pushes the buttons to the bottom; the one in
  // linhaBotoes pushes them right.
  coluna->addStretch(1);
  auto* linhaBotoes = new QHBoxLayout;
  linhaBotoes->addStretch(1);
  for (auto* botao : botoes) linhaBotoes->addWidget(botao);
  coluna->addLayout(linhaBotoes);
}

QPushButton* NovoBotao(QWidget* dono, const char* nome, const QString& legenda) {
  auto* botao = new QPushButton(legenda, dono);
  botao->setObjectName(nome);
  botao->setMinimumWidth(110);
  return botao;
}

}  // namespace zandrino
