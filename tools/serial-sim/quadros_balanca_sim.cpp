#include "quadros_balanca_sim.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace zandrino::sim {
namespace {

const std::string STX = "\x02", ETX = "\x03", CR = "\r";

std::string Digitos(double valor, int digitos, int decimais) {
  long long inteiro = std::llround(std::fabs(valor) * std::pow(10.0, decimais));
  std::string s = std::to_string(inteiro);
  if (static_cast<int>(s.size()) < digitos) s.insert(0, static_cast<size_t>(digitos) - s.size(), '0');
  return s.substr(s.size() - static_cast<size_t>(digitos));
}

std::string Virgula(double valor, const char* formato) {
  char b[40];
  std::snprintf(b, sizeof b, formato, valor);
  std::string s = b;
  for (auto& c : s)
    if (c == '.') c = ',';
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
    case EstadoBalancaSim::Negativo: return rotulo + "-" + Virgula(std::fabs(peso), "%.3f") + " kg" + CR;
    default: return rotulo + Virgula(peso, "%7.3f") + " kg" + CR;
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
    if (e == EstadoBalancaSim::Estavel) {
      char b[40];
      std::snprintf(b, sizeof b, "%.3f", peso);
      return std::string(b) + CR;
    }
    return Texto("", peso, e);
  }
  if (p == "sobrequisicao") {
    if (e == EstadoBalancaSim::Instavel) return STX + "IIIII" + ETX;
    return STX + "P+" + Virgula(peso, "%06.3f") + ETX;
  }
  if (p == "continuo") {
    if (e == EstadoBalancaSim::Instavel) return "PB:   -----  KG\r\n";
    return "PB: " + Virgula(peso, "%7.3f") + " KG\r\n";
  }
  return "";
}

}  // namespace zandrino::sim
