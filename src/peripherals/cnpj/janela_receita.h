#pragma once
// The registration-card window as the card route sees it. The desktop window
// supplies it while it runs; without one the route cannot ask the user to
// solve the Receita's captcha.
#include <memory>
#include <optional>
#include <string>

namespace zandrino {

class IJanelaReceitaFederal {
 public:
  virtual ~IJanelaReceitaFederal() = default;
  // Shows the card window on `endereco` and waits, on the calling (request)
  // thread, until the user confirms on the card page (the page's HTML) or
  // closes the window without confirming (none). Raises EZandrino when the
  // window cannot be shown.
  virtual std::optional<std::string> ConsultarComprovante(const std::string& endereco) = 0;
};

// The window in use; null when none can be shown.
std::shared_ptr<IJanelaReceitaFederal> JanelaReceitaFederal();
void DefinirJanelaReceitaFederal(std::shared_ptr<IJanelaReceitaFederal> janela);

}  // namespace zandrino
