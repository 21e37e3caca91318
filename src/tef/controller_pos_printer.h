#pragma once
#include <memory>
#include <string>

namespace zandrino {

// A non-fiscal receipt printer driven with tags ("</corte>", "</zera>").
class IImpressoraPos {
 public:
  virtual ~IImpressoraPos() = default;
  virtual bool Ativo() const = 0;
  // Prints a text with its tags interpreted; no line feed is added.
  virtual void Imprimir(const std::string& texto) = 0;
};

// The receipt printer the TEF manager's own commands reach. Nothing in the
// service configures a model or port for it, so by default it stays inactive
// and prints nothing; card receipts are printed by the TEF controller itself.
class TControllerPosPrinter {
 public:
  explicit TControllerPosPrinter(std::unique_ptr<IImpressoraPos> impressora = nullptr);
  // Each prints only while the printer is active.
  void AdicionarLinhaImpressao(const std::string& ALinha);
  void PullarLinha();
  void CortarImpressao();

 private:
  void Imprimir(const std::string& texto);
  std::unique_ptr<IImpressoraPos> impressora_;
};

}  // namespace zandrino
