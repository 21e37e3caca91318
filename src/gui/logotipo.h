#pragma once
#include <QIcon>
#include <QPixmap>

namespace zandrino {

// The program's mark, drawn rather than shipped as a picture file: a rounded
// blue square with a white "Z".
QPixmap LogoZandrino(int lado);
QIcon IconeZandrino();

// The background of the TEF message windows: a light vertical gradient.
QPixmap FundoMensagem(int largura, int altura);

}  // namespace zandrino
