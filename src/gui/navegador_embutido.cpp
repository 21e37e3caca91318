/*
 * Sets process-wide switches for the embedded browser.
 */
#include "gui/navegador_embutido.h"

#include <unistd.h>

#include <QCoreApplication>
#include <cstdlib>

namespace zandrino {

void PrepararNavegadorEmbutido() {
  // The final 0 leaves a value already in the environment untouched.
  if (geteuid() == 0) setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

}  // namespace zandrino
