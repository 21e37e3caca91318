#include "host/core/programa.h"

#include <fstream>
#include <mutex>
#include <string>

namespace zandrino {
namespace {
std::mutex guarda;
std::string pastaPrograma = "./";
std::string nomePrograma = "zandrino";
}  // namespace

void DefinirPrograma(const std::string& pasta, const std::string& nomeExecutavel) {
  std::lock_guard lock(guarda);
  pastaPrograma = pasta.empty() ? "./" : pasta;
  if (pastaPrograma.back() != '/') pastaPrograma += '/';
  nomePrograma = nomeExecutavel;
}

std::string PastaPrograma() {
  std::lock_guard lock(guarda);
  return pastaPrograma;
}

std::string NomePrograma() {
  std::lock_guard lock(guarda);
  return nomePrograma;
}

std::string CaminhoIni() { return PastaPrograma() + NomePrograma() + ".ini"; }

bool RodandoEmDepurador() {
  std::ifstream status("/proc/self/status");
  std::string linha;
  while (std::getline(status, linha)) {
    if (linha.rfind("TracerPid:", 0) == 0) {
      return std::stol(linha.substr(10)) != 0;
    }
  }
  return false;
}

}  // namespace zandrino
