/*
 * Checks the two date types: TDataHora, written in UTC, and TDataHoraLocal, written as wall-clock
 * time with the zone's offset. Values go through the JSON mapper or directly through the ISO 8601
 * functions, then back, and must come out equal. Zone-dependent tests hold a FusoHorario, which
 * changes TZ for the whole process until it is destroyed, so it must be alive for both the writing
 * and the reading. Bad text gives an empty optional, while bad components raise EZandrino.
 */
#include <gtest/gtest.h>

#include "fuso_horario.h"
#include "host/json/data_hora.h"
#include "host/json/mapeador.h"
#include "platform/base/erro.h"

namespace zandrino {
namespace {

// Carries one field of each date type through the mapper, under the keys "data" and "local".
struct TComData {
  TDataHora FData;
  TDataHoraLocal FLocal;
  ZANDRINO_CAMPOS(TComData, FData, FLocal)
};

TEST(DataHora, EscritaEmUtcEmQualquerFuso) {
  // The components are taken as UTC, so the same text must come out in each zone; using the
  // process zone anywhere would shift it by some hours.
  for (const char* fuso : teste::kFusos) {
    SCOPED_TRACE(fuso);
    teste::FusoHorario zona(fuso);
    TComData registro;
    registro.FData = TDataHora::DeComponentes(2024, 1, 15, 10, 20, 30);
    const JsonSaida json = ParaJson(registro);
    EXPECT_EQ(json["data"], "2024-01-15T10:20:30.000Z");
    EXPECT_EQ(DeJson<TComData>(TextoJson(json)).FData, registro.FData);
  }
}

TEST(DataHora, VaziaEhADataZeroDoBackOffice) {
  // A default value is a real date, 30 December 1899, and that date serves as "empty"; reading it
  // back therefore gives an empty value too.
  TDataHora vazia;
  EXPECT_TRUE(vazia.Vazia());
  EXPECT_EQ(vazia.ParaIso8601(), "1899-12-30T00:00:00.000Z");
  EXPECT_EQ(TDataHora::DeIso8601("1899-12-30T00:00:00.000Z"), vazia);
}

TEST(DataHora, LeituraDeTextos) {
  const auto esperada = TDataHora::DeComponentes(2024, 1, 15, 10, 20, 30);
  struct Caso {
    const char* nome;
    const char* texto;
    std::optional<TDataHora> valor;
  };
  // An offset is removed to reach UTC: 07:20:30-03:00 plus 3 hours and 19:20:30+09 minus 9 hours
  // are both 10:20:30. With -11:00, 23:20:30 on the 14th passes midnight and lands on the 15th.
  // Digits past the milliseconds are cut, not rounded: .1239999 gives 123, while .5 means 500. The
  // refused rows include dates that match the pattern but do not exist in the calendar.
  const Caso casos[] = {
      {"forma escrita", "2024-01-15T10:20:30.000Z", esperada},
      {"sem milissegundos", "2024-01-15T10:20:30Z", esperada},
      {"sem zona", "2024-01-15T10:20:30", esperada},
      {"espaco no lugar do T", "2024-01-15 10:20:30", esperada},
      {"deslocamento negativo", "2024-01-15T07:20:30.000-03:00", esperada},
      {"deslocamento positivo sem dois-pontos", "2024-01-15T19:20:30+0900", esperada},
      {"deslocamento so de horas", "2024-01-15T19:20:30+09", esperada},
      {"deslocamento que muda o dia", "2024-01-14T23:20:30-11:00", esperada},
      {"fracao longa truncada", "2024-01-15T10:20:30.1239999Z",
       TDataHora::DeComponentes(2024, 1, 15, 10, 20, 30, 123)},
      {"fracao curta", "2024-01-15T10:20:30.5Z", TDataHora::DeComponentes(2024, 1, 15, 10, 20, 30, 500)},
      {"so a data", "2024-01-15", TDataHora::DeComponentes(2024, 1, 15)},
      {"29 de fevereiro bissexto", "2024-02-29T00:00:00Z", TDataHora::DeComponentes(2024, 2, 29)},
      {"primeiro dia", "0001-01-01T00:00:00.000Z", TDataHora::DeComponentes(1, 1, 1)},
      {"ultimo instante", "9999-12-31T23:59:59.999Z",
       TDataHora::DeComponentes(9999, 12, 31, 23, 59, 59, 999)},
      {"vazio", "", std::nullopt},
      {"mes 13", "2024-13-01T00:00:00Z", std::nullopt},
      {"29 de fevereiro nao bissexto", "2023-02-29T00:00:00Z", std::nullopt},
      {"1900 nao eh bissexto", "1900-02-29", std::nullopt},
      {"hora 24", "2024-01-15T24:00:00Z", std::nullopt},
      {"segundo 60", "2024-01-15T10:20:60Z", std::nullopt},
      {"ano zero", "0000-01-01", std::nullopt},
      {"zona duplicada", "2024-01-15T10:20:30.000ZZ", std::nullopt},
      {"deslocamento de 25 horas", "2024-01-15T10:20:30+25:00", std::nullopt},
      {"formato brasileiro", "15/01/2024 10:20:30", std::nullopt},
      {"digitos faltando", "2024-1-15", std::nullopt},
      {"ponto sem fracao", "2024-01-15T10:20:30.Z", std::nullopt},
      {"lixo no fim", "2024-01-15T10:20:30Zabc", std::nullopt},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    EXPECT_EQ(TDataHora::DeIso8601(caso.texto), caso.valor);
  }
}

TEST(DataHora, PartesEVoltaNosExtremos) {
  // Covers both ends of the accepted years, both sides of 1970 and the empty value, where
  // splitting into parts is most likely to slip.
  for (auto data : {TDataHora::DeComponentes(1, 1, 1), TDataHora::DeComponentes(1969, 12, 31, 23, 59, 59, 999),
                    TDataHora::DeComponentes(1970, 1, 1), TDataHora::DeComponentes(9999, 12, 31, 23, 59, 59, 999),
                    TDataHora()}) {
    SCOPED_TRACE(data.ParaIso8601());
    EXPECT_EQ(TDataHora::DeIso8601(data.ParaIso8601()), data);
    EXPECT_EQ(TDataHora::DePartes(data.Partes()), data);
  }
  EXPECT_EQ(TDataHora::DeComponentes(1970, 1, 1).Milissegundos(), 0);
  // One millisecond before 1970 is -1. Splitting it must round down to the previous day; rounding
  // toward zero would leave day 0 with a negative time.
  EXPECT_EQ(TDataHora::DeComponentes(1969, 12, 31, 23, 59, 59, 999).Milissegundos(), -1);
}

TEST(DataHora, ComponentesInvalidosSaoRecusados) {
  // Unlike text input, impossible components raise: a day past the month's end, hour 24, month 0
  // and 1000 milliseconds are each just out of range.
  EXPECT_THROW(TDataHora::DeComponentes(2023, 2, 29), EZandrino);
  EXPECT_THROW(TDataHora::DeComponentes(2024, 1, 15, 24), EZandrino);
  EXPECT_THROW(TDataHora::DeComponentes(2024, 0, 1), EZandrino);
  EXPECT_THROW(TDataHora::DeComponentes(2024, 1, 1, 0, 0, 0, 1000), EZandrino);
}

TEST(DataHora, FormaLocalLevaODeslocamentoDoFuso) {
  struct Caso {
    const char* fuso;
    TDataHora relogio;
    const char* texto;
  };
  // The offset depends on the date as well as the zone, hence two rows for São Paulo. The half
  // hour of Kolkata shows that the minutes of an offset are written too.
  const Caso casos[] = {
      {"UTC", TDataHora::DeComponentes(2024, 1, 15, 10, 20, 30), "2024-01-15T10:20:30.000Z"},
      {"America/Sao_Paulo", TDataHora::DeComponentes(2024, 1, 15, 10, 20, 30),
       "2024-01-15T10:20:30.000-03:00"},
      // Brazil still had summer time in January 2019.
      {"America/Sao_Paulo", TDataHora::DeComponentes(2019, 1, 15, 10, 20, 30),
       "2019-01-15T10:20:30.000-02:00"},
      {"Asia/Tokyo", TDataHora::DeComponentes(2024, 1, 15, 10, 20, 30), "2024-01-15T10:20:30.000+09:00"},
      {"Asia/Kolkata", TDataHora::DeComponentes(2024, 1, 15, 10, 20, 30), "2024-01-15T10:20:30.000+05:30"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(std::string(caso.fuso) + " " + caso.texto);
    teste::FusoHorario zona(caso.fuso);
    TComData registro;
    registro.FLocal = caso.relogio;
    EXPECT_EQ(ParaJson(registro)["local"], caso.texto);
    // Read back from any zone, the value is the same wall clock here.
    EXPECT_EQ(DeJson<TComData>(ParaTextoJson(registro)).FLocal, registro.FLocal);
    // The same instant in UTC must return to the same wall clock: 10:20:30-03:00 becomes
    // 13:20:30Z, and DeIso8601Local takes it back to 10:20:30 while the zone is in force.
    const std::string emUtc = TDataHora::DeIso8601(caso.texto)->ParaIso8601();
    EXPECT_EQ(TDataHoraLocal::DeIso8601Local(emUtc), registro.FLocal) << emUtc;
  }
}

TEST(DataHora, AgoraLocalSegueOFuso) {
  teste::FusoHorario zona("Asia/Tokyo");
  const int64_t diferenca = TDataHora::AgoraLocal().Milissegundos() - TDataHora::Agora().Milissegundos();
  // Tokyo is 9 hours ahead with no summer time, so the difference is about 32,400,000 ms. The
  // clock is read twice, hence the one-minute margin.
  EXPECT_NEAR(static_cast<double>(diferenca), 9 * 3600 * 1000.0, 60 * 1000.0);
}

}  // namespace
}  // namespace zandrino
