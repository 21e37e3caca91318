/*
 * Paints the program's pictures at run time: a square logo of the side asked for, an icon holding
 * it in five sizes, and a gradient background.
 */
#include "gui/logotipo.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>

namespace zandrino {

QPixmap LogoZandrino(int lado) {
  QPixmap imagem(lado, lado);
  // A new QPixmap starts with undefined contents, so the corners outside the rounded square must
  // be cleared first.
  imagem.fill(Qt::transparent);
  QPainter pintor(&imagem);
  pintor.setRenderHint(QPainter::Antialiasing);
  QLinearGradient cor(0, 0, 0, lado);
  cor.setColorAt(0, QColor(0x1e, 0x6f, 0xc8));
  cor.setColorAt(1, QColor(0x0b, 0x3d, 0x7a));
  pintor.setBrush(cor);
  pintor.setPen(Qt::NoPen);
  pintor.drawRoundedRect(QRectF(0, 0, lado, lado), lado * 0.2, lado * 0.2);
  QFont fonte("DejaVu Sans");
  fonte.setBold(true);
  // The letter scales with the square: a side of 64 gives 44.8, cut to 44 pixels.
  fonte.setPixelSize(static_cast<int>(lado * 0.7));
  pintor.setFont(fonte);
  pintor.setPen(Qt::white);
  pintor.drawText(QRect(0, 0, lado, lado), Qt::AlignCenter, "Z");
  return imagem;
}

QIcon IconeZandrino() {
  QIcon icone;
  for (int lado : {16, 24, 32, 48, 64}) icone.addPixmap(LogoZandrino(lado));
  return icone;
}

QPixmap FundoMensagem(int largura, int altura) {
  QPixmap imagem(largura, altura);
  QPainter pintor(&imagem);
  QLinearGradient cor(0, 0, 0, altura);
  cor.setColorAt(0, QColor(0xfd, 0xfd, 0xfd));
  cor.setColorAt(1, QColor(0xdc, 0xe6, 0xf2));
  pintor.fillRect(imagem.rect(), cor);
  return imagem;
}

}  // namespace zandrino
