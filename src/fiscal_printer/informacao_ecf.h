#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/json/data_hora.h"

namespace zandrino {

// The device settings the main window fills from its ECF tab.
struct TEquipamento {
  std::string Modelo;   // "Nenhum", "Bematech", ... or any name of the model list
  std::string Porta;    // serial port, "USB", "DLL", or the virtual printer's folder
  int32_t TimeOut = 7;
  int32_t BaudRate = 9600;
  std::string CaminhoLog;
  std::string ICMSPadrao;  // default rate key ("1800") or code ("FF")
  std::vector<std::pair<std::string, std::string>> Aliquota;  // rate key -> totaliser code
  int32_t NumLinha = 3;

  // Sets the code of a rate key, replacing an earlier one.
  void AddAliquota(const std::string& aliquota, const std::string& codAliqECF);
  // The code of a rate key; empty when unknown.
  std::string RetornaCodAli(const std::string& aliquota) const;
};

// Identification read from the device after each connection.
struct TInformacaoECF {
  TDataHora DataHoraSB;
  std::string VersaoSB;
  std::string MFAdicional;
  bool ParamDescontoISSQN = false;
  std::string ModeloImpressora;
  std::string MarcaImpressora;
  std::string CNPJ;
  std::string IE;
  std::string NrSerie;
};

// The rate key of a rate in hundredths of a percent: the hundredths without
// separators, left-padded with "0" to four characters (1800 -> "1800",
// 700 -> "0700", 750 -> "0750"). It names the rate the same way under any
// locale.
std::string ChaveAliquota(int64_t aliquotaCentesimos);

// A rate typed by a person or the web page ("18", "7,5", "7.5", " 12 ") in
// hundredths of a percent, places past the second rounded half up; empty
// when the text is not a number.
std::optional<int64_t> LerAliquota(const std::string& texto);

// What the window and the coupon controller send to the printer for a typed
// rate: the rate key when it is a number above zero, else the text unchanged
// ("FF", "0", "-1").
std::string NormalizaAliquota(const std::string& texto);

}  // namespace zandrino
