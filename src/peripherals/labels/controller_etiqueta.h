#pragma once
#include <string>

#include "peripherals/labels/modelo_etiqueta.h"

namespace zandrino {

// The label printer's port of the settings file `ini` (ETIQUETA/PORTA): a
// COM name or a device path.
std::string PortaEtiqueta(const std::string& ini);

// Prints the labels of one request on the label printer's serial port.
class TControllerEtiqueta {
 public:
  // AReimpresaso "0" asks for a reprint (every label carries its format).
  // AComposicao may be null (the window's button): a header ticket with
  // empty fields is printed, to check the printer.
  TControllerEtiqueta(const std::string& AReimpresaso, const TControleEtiquetaComposicao* AComposicao);

  // Builds the job, writes it to Etiquetas/VESMARA.pcl in the program's
  // folder and sends it to the port of ETIQUETA/PORTA (default COM1). Jobs
  // take turns: one is written and sent whole before the next starts. Raises
  // EZandrino (ESerial for the port) when the file or the port fails.
  void Imprimir();

  // Adds one dated line to impressao_composicao.log in the program's folder.
  static void Log(const std::string& mensagem);

  // The job file.
  static std::string CaminhoTrabalho();

 private:
  const TControleEtiquetaComposicao* FEtiquetaComposicao;
  std::string FCaminho;
  bool FReimpressao;
};

}  // namespace zandrino
