#include "companions/comum/argumentos_companheiro.h"

namespace zandrino {

ArgumentosCompanheiro LerArgumentosCompanheiro(const std::vector<std::string>& argumentos, std::istream& entrada) {
  static const std::string kOpcaoPortal = "--portal=";
  ArgumentosCompanheiro lidos;
  std::vector<std::string> posicionais;
  bool opcoesAcabaram = false;
  for (const std::string& argumento : argumentos) {
    // After "--" every argument is a position, even one that looks like an
    // option: a document can never become --portal.
    if (!opcoesAcabaram && argumento == "--")
      opcoesAcabaram = true;
    else if (!opcoesAcabaram && argumento.compare(0, kOpcaoPortal.size(), kOpcaoPortal) == 0)
      lidos.portal = argumento.substr(kOpcaoPortal.size());
    else
      posicionais.push_back(argumento);
  }
  posicionais.resize(std::max<std::size_t>(posicionais.size(), 4));
  lidos.documento = posicionais[0];
  lidos.usuario = posicionais[1];
  lidos.senha = posicionais[2];
  lidos.pasta = posicionais[3];
  if (lidos.senha == "-") {
    lidos.senha.clear();
    std::getline(entrada, lidos.senha);
    if (!lidos.senha.empty() && lidos.senha.back() == '\r') lidos.senha.pop_back();
  }
  return lidos;
}

}  // namespace zandrino
