#include "quadros_balanca_sim.h"

#include <cmath>
#include <string>

#include "platform/base/numeros.h"

namespace zandrino::sim {
namespace {

const std::string STX = "\x02", ETX = "\x03", CR = "\r";

std::string Digitos(double valor, int digitos, int decimais) {
  std::string s = FormatarEscalado(EscalarDouble(std::fabs(valor), decimais).value_or(0), 0, Separador::Ponto);
  if (static_cast<int>(s.size()) < digitos) s.insert(0, static_cast<size_t>(digitos) - s.size(), '0');
  return s.substr(s.size() - static_cast<size_t>(digitos));
}

// The weight with three places and the given separator, filled on the left
// to `largura` characters with `preenchimento`, as the scales pad their fields.
std::string Gramas(double valor, Separador separador, size_t largura = 0, char preenchimento = ' ') {
  std::string s = FormatarDouble(valor, 3, separador);
  if (s.size() < largura) s.insert(0, largura - s.size(), preenchimento);
  return s;
}

// STX + a fixed count of digits + ETX (Toledo P03 and the scales that use its frame).
std::string Fixo(double peso, EstadoBalancaSim e, int digitos, int decimais) {
  switch (e) {
    case EstadoBalancaSim::Instavel: return STX + std::string(static_cast<size_t>(digitos), 'I') + ETX;
    case EstadoBalancaSim::Negativo: return STX + std::string(static_cast<size_t>(digitos), 'N') + ETX;
    case EstadoBalancaSim::Sobrecarga: return STX + std::string(static_cast<size_t>(digitos), 'S') + ETX;
    default: return STX + Digitos(peso, digitos, decimais) + ETX;
  }
}

std::string Texto(const std::string& rotulo, double peso, EstadoBalancaSim e) {
  switch (e) {
    case EstadoBalancaSim::Instavel: return rotulo + "IIIII" + CR;
    case EstadoBalancaSim::Sobrecarga: return rotulo + "SSSSS" + CR;
    case EstadoBalancaSim::Negativo: return rotulo + "-" + Gramas(std::fabs(peso), Separador::Virgula) + " kg" + CR;
    default: return rotulo + Gramas(peso, Separador::Virgula, 7) + " kg" + CR;
  }
}

}  // namespace

bool ProtocoloBalancaSimConhecido(const std::string& p) {
  for (const char* nome : {"filizola", "toledo", "magna", "lider", "toledo2090", "toledo2180", "urano", "uranopop",
                           "generica", "sobrequisicao", "continuo"})
    if (p == nome) return true;
  return false;
}

std::string QuadroBalanca(const std::string& p, double peso, EstadoBalancaSim e) {
  if (p == "filizola" || p == "toledo" || p == "magna" || p == "lider") return Fixo(peso, e, 5, 3);
  if (p == "toledo2090") return Fixo(peso, e, 6, 4);  // tenths of a gram
  if (p == "toledo2180") return Fixo(peso, e, 6, 3);
  if (p == "urano") return Texto("", peso, e);
  if (p == "uranopop") return Texto("PESO L: ", peso, e);
  if (p == "generica") {
    if (e == EstadoBalancaSim::Estavel) return Gramas(peso, Separador::Ponto) + CR;
    return Texto("", peso, e);
  }
  if (p == "sobrequisicao") {
    if (e == EstadoBalancaSim::Instavel) return STX + "IIIII" + ETX;
    return STX + "P+" + Gramas(peso, Separador::Virgula, 6, '0') + ETX;
  }
  if (p == "continuo") {
    if (e == EstadoBalancaSim::Instavel) return "PB:   -----  KG\r\n";
    return "PB: " + Gramas(peso, Separador::Virgula, 7) + " KG\r\n";
  }
  return "";
}

}  // namespace zandrino::sim
