#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ecf/driver_ecf.h"

namespace zandrino {

// Makes a driver for a model; empty for the models no driver speaks yet.
using FabricaDriverECF = std::function<std::unique_ptr<IDriverECF>()>;

// One entry of the model list. The position in the list is the model
// number the settings and the Z record use.
struct ModeloECF {
  int numero = 0;
  std::string nome;          // "Nenhum", "Bematech", ... (exact, case-sensitive)
  FabricaDriverECF fabrica;  // empty: no driver installed for this model
};

// The whole list, in model-number order (0 "Nenhum" … 17 "ECFVirtual").
const std::vector<ModeloECF>& ModelosECF();

// Model number of a name, compared exactly; -1 when the list lacks it.
int NumeroModeloECF(const std::string& nome);

// Name of a model number; empty outside the list.
std::string NomeModeloECF(int numero);

// A driver for the model. Raises EECF naming the model when it is outside
// the list or when no driver for it is installed.
std::unique_ptr<IDriverECF> CriarDriverECF(int numero);

// Installs (or replaces) the driver of a model, so a protocol driver can be
// added without touching the component or its callers.
void RegistrarDriverECF(int numero, FabricaDriverECF fabrica);

}  // namespace zandrino
