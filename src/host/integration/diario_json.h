#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace zandrino {

// A record kept on disk as an append-only journal, so that saving it after
// every step costs one short line instead of a rewrite of everything so far.
// Line one is the record as JSON; every later line is one change:
//   {"+":"campo","valor":...}   appends `valor` to the array `campo`
//   {"=":"campo","valor":...}   sets `campo`
//   {"marca":"texto"}           a step reached, kept beside the record
// Each line is on disk (fdatasync) before the call returns; a line cut short
// by a crash is the only one that can be, and it is ignored on reading.
struct DiarioJson {
  nlohmann::ordered_json registro;
  std::vector<std::string> marcas;
  bool Marcado(const std::string& marca) const;
};

// Starts the journal with the record, replacing any file of that name.
void IniciarDiario(const std::string& caminho, const nlohmann::ordered_json& registro);
// Appends one change line. Raises EZandrino when it cannot be written.
void AnexarDiario(const std::string& caminho, const nlohmann::ordered_json& mudanca);
// The record with every change applied, and the steps marked. A file that is
// one JSON record (an older pending file) reads as that record. Raises
// EZandrino when the file is missing or its first line is not a record.
DiarioJson LerDiario(const std::string& caminho);

}  // namespace zandrino
