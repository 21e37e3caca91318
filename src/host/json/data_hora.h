#pragma once
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zandrino {

// Calendar parts of a date-time, as the clock shows them.
struct TPartesDataHora {
  int Ano = 1899;
  int Mes = 12;
  int Dia = 30;
  int Hora = 0;
  int Minuto = 0;
  int Segundo = 0;
  int Milissegundo = 0;
};

// A date-time as milliseconds since 1970-01-01T00:00:00.000 UTC. The value is
// never shifted by the machine's time zone: what goes in as 10:20 comes out as
// 10:20Z. Device clocks and coupon dates carry the shop's wall-clock time in
// the same type (see AgoraLocal).
//
// The empty value is the zero date of the back office, 1899-12-30T00:00Z, so
// an unset date field travels exactly as the web front end has always seen it.
class TDataHora {
 public:
  static constexpr int64_t kMilissegundosZero = -2209161600000LL;

  constexpr TDataHora() = default;
  static constexpr TDataHora DeMilissegundos(int64_t milissegundosUtc) {
    TDataHora d;
    d.ms_ = milissegundosUtc;
    return d;
  }
  // Raises EZandrino when the parts are not a valid date and time
  // (month 13, 30 February, hour 24...).
  static TDataHora DeComponentes(int ano, int mes, int dia, int hora = 0, int minuto = 0,
                                 int segundo = 0, int milissegundo = 0);
  static TDataHora DePartes(const TPartesDataHora& partes);
  // The current instant (UTC).
  static TDataHora Agora();
  // The machine's current wall-clock time, stored as if it were UTC.
  static TDataHora AgoraLocal();

  constexpr int64_t Milissegundos() const { return ms_; }
  constexpr bool Vazia() const { return ms_ == kMilissegundosZero; }
  TPartesDataHora Partes() const;

  // "2024-01-15T10:20:30.000Z".
  std::string ParaIso8601() const;
  // Accepts "yyyy-mm-ddThh:nn:ss[.fff][Z|+hh:mm|-hh:mm|+hhmm|+hh]" (a space in
  // place of the T too) and a bare "yyyy-mm-dd"; an offset is converted to
  // UTC, no zone means UTC. Years 0001 to 9999. Empty when not a date.
  static std::optional<TDataHora> DeIso8601(std::string_view texto);

  constexpr auto operator<=>(const TDataHora&) const = default;

 private:
  int64_t ms_ = kMilissegundosZero;
};

// The same value written in the machine's local time with its UTC offset
// ("2024-01-15T10:20:30.000-03:00"), the form of the device-status answers.
// The stored value is the local wall clock; reading converts any offset given
// into local wall-clock time, and a text without zone is already local.
class TDataHoraLocal : public TDataHora {
 public:
  constexpr TDataHoraLocal() = default;
  constexpr TDataHoraLocal(const TDataHora& valor) : TDataHora(valor) {}  // NOLINT: same value

  std::string ParaIso8601Local() const;
  static std::optional<TDataHoraLocal> DeIso8601Local(std::string_view texto);
};

// Offset in seconds of the machine's time zone at the given local wall-clock
// time (-10800 in Sao Paulo, 32400 in Tokyo).
int64_t DeslocamentoLocalSegundos(TDataHora relogioLocal);

}  // namespace zandrino
