#pragma once

namespace zandrino {

// Before the QApplication exists: what the embedded browser needs (shared
// OpenGL contexts; no Chromium sandbox when running as root, where the
// sandbox refuses to start).
void PrepararNavegadorEmbutido();

}  // namespace zandrino
