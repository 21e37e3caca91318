#include "host/json/data_hora.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "platform/base/erro.h"

namespace zandrino {
namespace {

constexpr int64_t kMsPorDia = 86400000;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's
// days_from_civil), valid far beyond the years 1 to 9999 used here.
int64_t DiasDeCivil(int64_t ano, int64_t mes, int64_t dia) {
  ano -= mes <= 2;
  const int64_t era = (ano >= 0 ? ano : ano - 399) / 400;
  const int64_t anoDaEra = ano - era * 400;
  const int64_t diaDoAno = (153 * (mes + (mes > 2 ? -3 : 9)) + 2) / 5 + dia - 1;
  const int64_t diaDaEra = anoDaEra * 365 + anoDaEra / 4 - anoDaEra / 100 + diaDoAno;
  return era * 146097 + diaDaEra - 719468;
}

void CivilDeDias(int64_t dias, int& ano, int& mes, int& dia) {
  dias += 719468;
  const int64_t era = (dias >= 0 ? dias : dias - 146096) / 146097;
  const int64_t diaDaEra = dias - era * 146097;
  const int64_t anoDaEra = (diaDaEra - diaDaEra / 1460 + diaDaEra / 36524 - diaDaEra / 146096) / 365;
  const int64_t diaDoAno = diaDaEra - (365 * anoDaEra + anoDaEra / 4 - anoDaEra / 100);
  const int64_t mp = (5 * diaDoAno + 2) / 153;
  dia = static_cast<int>(diaDoAno - (153 * mp + 2) / 5 + 1);
  mes = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  ano = static_cast<int>(anoDaEra + era * 400 + (mes <= 2));
}

int64_t DivisaoPiso(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

bool AnoBissexto(int ano) { return (ano % 4 == 0 && ano % 100 != 0) || ano % 400 == 0; }

int DiasNoMes(int ano, int mes) {
  static constexpr int kDias[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return mes == 2 && AnoBissexto(ano) ? 29 : kDias[mes - 1];
}

bool PartesValidas(const TPartesDataHora& p) {
  return p.Ano >= 1 && p.Ano <= 9999 && p.Mes >= 1 && p.Mes <= 12 && p.Dia >= 1 &&
         p.Dia <= DiasNoMes(p.Ano, p.Mes) && p.Hora >= 0 && p.Hora <= 23 && p.Minuto >= 0 &&
         p.Minuto <= 59 && p.Segundo >= 0 && p.Segundo <= 59 && p.Milissegundo >= 0 &&
         p.Milissegundo <= 999;
}

int64_t MsDePartes(const TPartesDataHora& p) {
  return DiasDeCivil(p.Ano, p.Mes, p.Dia) * kMsPorDia +
         ((p.Hora * 60LL + p.Minuto) * 60 + p.Segundo) * 1000 + p.Milissegundo;
}

// Local wall clock of an instant given in whole seconds.
TPartesDataHora PartesLocais(int64_t segundosUtc) {
  tzset();  // localtime_r does not look at TZ again by itself
  std::time_t t = static_cast<std::time_t>(segundosUtc);
  std::tm tm{};
  TPartesDataHora p;
  if (localtime_r(&t, &tm) == nullptr) {
    int64_t dias = DivisaoPiso(segundosUtc, 86400);
    CivilDeDias(dias, p.Ano, p.Mes, p.Dia);
    int64_t resto = segundosUtc - dias * 86400;
    p.Hora = static_cast<int>(resto / 3600);
    p.Minuto = static_cast<int>(resto / 60 % 60);
    p.Segundo = static_cast<int>(resto % 60);
    return p;
  }
  p.Ano = tm.tm_year + 1900;
  p.Mes = tm.tm_mon + 1;
  p.Dia = tm.tm_mday;
  p.Hora = tm.tm_hour;
  p.Minuto = tm.tm_min;
  p.Segundo = tm.tm_sec > 59 ? 59 : tm.tm_sec;
  return p;
}

TDataHora LocalDeInstante(int64_t msUtc) {
  int64_t segundos = DivisaoPiso(msUtc, 1000);
  TPartesDataHora p = PartesLocais(segundos);
  p.Milissegundo = static_cast<int>(msUtc - segundos * 1000);
  return TDataHora::DeMilissegundos(MsDePartes(p));
}

// A parsed ISO 8601 text: the clock value as written, and the offset when the
// text carries a zone.
struct TextoIso {
  int64_t relogioMs = 0;
  bool temZona = false;
  int64_t deslocamentoSegundos = 0;
};

class Leitor {
 public:
  explicit Leitor(std::string_view texto) : t_(texto) {}
  bool Fim() const { return i_ >= t_.size(); }
  char Proximo() const { return Fim() ? '\0' : t_[i_]; }
  bool Aceitar(char c) {
    if (Proximo() != c) return false;
    ++i_;
    return true;
  }
  bool Digitos(int quantos, int& valor) {
    valor = 0;
    for (int k = 0; k < quantos; ++k) {
      char c = Proximo();
      if (c < '0' || c > '9') return false;
      valor = valor * 10 + (c - '0');
      ++i_;
    }
    return true;
  }
  // Fraction of a second: one or more digits, kept to milliseconds.
  bool Fracao(int& ms) {
    ms = 0;
    int lidos = 0;
    while (Proximo() >= '0' && Proximo() <= '9') {
      if (lidos < 3) ms = ms * 10 + (Proximo() - '0');
      ++lidos;
      ++i_;
    }
    if (lidos == 0) return false;
    for (int k = lidos; k < 3; ++k) ms *= 10;
    return true;
  }

 private:
  std::string_view t_;
  size_t i_ = 0;
};

std::optional<TextoIso> AnalisarIso(std::string_view texto) {
  Leitor l(texto);
  TPartesDataHora p;
  p.Hora = p.Minuto = p.Segundo = p.Milissegundo = 0;
  if (!l.Digitos(4, p.Ano) || !l.Aceitar('-') || !l.Digitos(2, p.Mes) || !l.Aceitar('-') ||
      !l.Digitos(2, p.Dia))
    return std::nullopt;
  TextoIso r;
  if (!l.Fim()) {
    if (!l.Aceitar('T') && !l.Aceitar('t') && !l.Aceitar(' ')) return std::nullopt;
    if (!l.Digitos(2, p.Hora) || !l.Aceitar(':') || !l.Digitos(2, p.Minuto)) return std::nullopt;
    if (l.Aceitar(':')) {
      if (!l.Digitos(2, p.Segundo)) return std::nullopt;
      if ((l.Aceitar('.') || l.Aceitar(',')) && !l.Fracao(p.Milissegundo)) return std::nullopt;
    }
    if (l.Aceitar('Z') || l.Aceitar('z')) {
      r.temZona = true;
    } else if (l.Proximo() == '+' || l.Proximo() == '-') {
      const bool negativo = l.Proximo() == '-';
      l.Aceitar(l.Proximo());
      int horas = 0, minutos = 0;
      if (!l.Digitos(2, horas)) return std::nullopt;
      if (!l.Fim()) {
        l.Aceitar(':');
        if (!l.Digitos(2, minutos)) return std::nullopt;
      }
      if (horas > 23 || minutos > 59) return std::nullopt;
      r.temZona = true;
      r.deslocamentoSegundos = (negativo ? -1 : 1) * (horas * 3600LL + minutos * 60LL);
    }
  }
  if (!l.Fim() || !PartesValidas(p)) return std::nullopt;
  r.relogioMs = MsDePartes(p);
  return r;
}

std::string Formatar(const TPartesDataHora& p, const char* zona) {
  char texto[64];
  std::snprintf(texto, sizeof texto, "%04d-%02d-%02dT%02d:%02d:%02d.%03d%s", p.Ano, p.Mes, p.Dia,
                p.Hora, p.Minuto, p.Segundo, p.Milissegundo, zona);
  return texto;
}

}  // namespace

TDataHora TDataHora::DeComponentes(int ano, int mes, int dia, int hora, int minuto, int segundo,
                                   int milissegundo) {
  return DePartes({ano, mes, dia, hora, minuto, segundo, milissegundo});
}

TDataHora TDataHora::DePartes(const TPartesDataHora& partes) {
  if (!PartesValidas(partes)) {
    char texto[96];
    std::snprintf(texto, sizeof texto, "Data e hora inválida: %04d-%02d-%02d %02d:%02d:%02d.%03d",
                  partes.Ano, partes.Mes, partes.Dia, partes.Hora, partes.Minuto, partes.Segundo,
                  partes.Milissegundo);
    throw EZandrino(texto);
  }
  return DeMilissegundos(MsDePartes(partes));
}

TDataHora TDataHora::Agora() {
  using namespace std::chrono;
  return DeMilissegundos(
      duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

TDataHora TDataHora::AgoraLocal() { return LocalDeInstante(Agora().Milissegundos()); }

TPartesDataHora TDataHora::Partes() const {
  TPartesDataHora p;
  const int64_t dias = DivisaoPiso(ms_, kMsPorDia);
  CivilDeDias(dias, p.Ano, p.Mes, p.Dia);
  int64_t resto = ms_ - dias * kMsPorDia;
  p.Milissegundo = static_cast<int>(resto % 1000);
  resto /= 1000;
  p.Segundo = static_cast<int>(resto % 60);
  p.Minuto = static_cast<int>(resto / 60 % 60);
  p.Hora = static_cast<int>(resto / 3600);
  return p;
}

std::string TDataHora::ParaIso8601() const { return Formatar(Partes(), "Z"); }

std::optional<TDataHora> TDataHora::DeIso8601(std::string_view texto) {
  auto lido = AnalisarIso(texto);
  if (!lido) return std::nullopt;
  return DeMilissegundos(lido->relogioMs - lido->deslocamentoSegundos * 1000);
}

int64_t DeslocamentoLocalSegundos(TDataHora relogioLocal) {
  const TPartesDataHora p = relogioLocal.Partes();
  std::tm tm{};
  tm.tm_year = p.Ano - 1900;
  tm.tm_mon = p.Mes - 1;
  tm.tm_mday = p.Dia;
  tm.tm_hour = p.Hora;
  tm.tm_min = p.Minuto;
  tm.tm_sec = p.Segundo;
  tm.tm_isdst = -1;
  const std::time_t instante = mktime(&tm);
  return DivisaoPiso(relogioLocal.Milissegundos(), 1000) - static_cast<int64_t>(instante);
}

std::string TDataHoraLocal::ParaIso8601Local() const {
  const int64_t deslocamento = DeslocamentoLocalSegundos(*this) / 60;
  if (deslocamento == 0) return ParaIso8601();
  const int64_t absoluto = deslocamento < 0 ? -deslocamento : deslocamento;
  char zona[16];
  std::snprintf(zona, sizeof zona, "%c%02d:%02d", deslocamento < 0 ? '-' : '+',
                static_cast<int>(absoluto / 60), static_cast<int>(absoluto % 60));
  return Formatar(Partes(), zona);
}

std::optional<TDataHoraLocal> TDataHoraLocal::DeIso8601Local(std::string_view texto) {
  auto lido = AnalisarIso(texto);
  if (!lido) return std::nullopt;
  if (!lido->temZona) return TDataHoraLocal(DeMilissegundos(lido->relogioMs));
  return TDataHoraLocal(LocalDeInstante(lido->relogioMs - lido->deslocamentoSegundos * 1000));
}

}  // namespace zandrino
