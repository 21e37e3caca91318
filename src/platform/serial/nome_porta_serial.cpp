#include "platform/serial/nome_porta_serial.h"

#include <cctype>

#include "platform/ini/ini_profile.h"
#include "platform/serial/porta_serial.h"

namespace zandrino {
namespace {

// n of "COMn", 0 when the name is not one.
int NumeroCOM(const std::string& porta) {
  if (porta.size() < 4 || porta.size() > 6) return 0;
  for (int i = 0; i < 3; ++i)
    if (std::toupper(static_cast<unsigned char>(porta[i])) != "COM"[i]) return 0;
  int n = 0;
  for (size_t i = 3; i < porta.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(porta[i]))) return 0;
    n = n * 10 + (porta[i] - '0');
  }
  return n;
}

}  // namespace

std::string DispositivoSerial(const std::string& porta,
                              const std::function<std::string(const std::string& chave)>& mapa,
                              NomeNaoSerial outro) {
  if (!porta.empty() && porta[0] == '/') return porta;
  int n = NumeroCOM(porta);
  if (n <= 0) {
    if (outro == NomeNaoSerial::Manter) return porta;
    throw ESerial("Porta serial inválida: \"" + porta + "\"");
  }
  const std::string chave = "COM" + std::to_string(n);
  std::string mapeado = mapa ? mapa(chave) : std::string();
  if (mapeado.empty()) return "/dev/ttyS" + std::to_string(n - 1);
  if (mapeado[0] != '/')
    throw ESerial("Porta serial inválida em PORTAS_SERIAIS/" + chave + ": \"" + mapeado + "\"");
  return mapeado;
}

std::string DispositivoSerialDoIni(const std::string& porta, const std::string& arquivoIni, NomeNaoSerial outro) {
  return DispositivoSerial(
      porta, [&](const std::string& chave) { return LerPerfilIni(arquivoIni, "PORTAS_SERIAIS", chave, ""); }, outro);
}

std::string NomeCOMDoDispositivo(const std::string& dispositivo,
                                 const std::function<std::string(const std::string& chave)>& mapa) {
  for (int n = 1; n <= 10; ++n) {
    const std::string nome = "COM" + std::to_string(n);
    try {
      if (DispositivoSerial(nome, mapa) == dispositivo) return nome;
    } catch (const ESerial&) {
      // A mistyped map entry names no device.
    }
  }
  return dispositivo;
}

std::string NomeCOMDoDispositivoIni(const std::string& dispositivo, const std::string& arquivoIni) {
  return NomeCOMDoDispositivo(
      dispositivo, [&](const std::string& chave) { return LerPerfilIni(arquivoIni, "PORTAS_SERIAIS", chave, ""); });
}

}  // namespace zandrino
