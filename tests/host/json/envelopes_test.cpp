/*
 * Fixes the exact JSON text of the message, result and log envelopes, including key order and
 * empty fields. TResultado wraps a value of its template type together with a TMensagem and a list
 * flag; the tests fill it, write it and, for the model type, read it back. Comparing whole strings
 * means that reordering or renaming a field in an envelope fails here.
 */
#include <gtest/gtest.h>

#include "host/json/datadog.h"
#include "host/json/mapeador.h"
#include "host/json/mensagem.h"
#include "host/json/resultado.h"

namespace zandrino {
namespace {

struct TNota {
  std::string FChave;
  double FValor = 0;
  ZANDRINO_CAMPOS(TNota, FChave, FValor)
};

TEST(Envelopes, MensagemDeRecusaTemTresChavesNaOrdem) {
  const std::string texto =
      TMensagem::CarregaMensagem(400, "Parametros em branco ou não informados: EMPRESA", "");
  EXPECT_EQ(texto,
            R"({"codigo":400,"mensagem":"Parametros em branco ou não informados: EMPRESA","json":""})");
}

TEST(Envelopes, MensagemLevaJsonComoTextoEscapado) {
  // The payload travels as a string, so its quotes are escaped and a reader must parse it a second
  // time; reading the envelope returns the original text.
  const std::string texto = TMensagem::CarregaMensagem(200, "ok", R"({"a":1})");
  EXPECT_EQ(texto, R"({"codigo":200,"mensagem":"ok","json":"{\"a\":1}"})");
  TMensagem lida = DeJson<TMensagem>(texto);
  EXPECT_EQ(lida.FCodigo, 200);
  EXPECT_EQ(lida.FJson, R"({"a":1})");
}

TEST(Envelopes, ResultadoDeTextoVazioComCodigo200) {
  TResultado<std::string> resultado;
  resultado.CarregaMensagem(200, "");
  EXPECT_EQ(resultado.RetornaJson(),
            R"({"resultado":"","mensagem":{"codigo":200,"mensagem":"","json":""},"isTarray":false})");
  // The static form must give the same text as the member function.
  EXPECT_EQ(TResultado<std::string>::RetornaJson(resultado), resultado.RetornaJson());
}

TEST(Envelopes, ResultadoDeModeloComoObjetoEFlagDeLista) {
  // The constructor argument only sets isTarray. The result is still written as a single object,
  // so the flag does not alter its shape.
  TResultado<TNota> resultado(true);
  resultado.Resultado().FChave = "3524";
  resultado.Resultado().FValor = 10.5;
  resultado.CarregaMensagem(400, "Falha");
  const JsonSaida objeto = resultado.RetornaJsonObject();
  EXPECT_EQ(TextoJson(objeto),
            R"({"resultado":{"chave":"3524","valor":10.5},"mensagem":{"codigo":400,"mensagem":"Falha","json":""},"isTarray":true})");
  EXPECT_EQ(TextoJson(objeto), resultado.RetornaJson());

  // A request body read into the envelope of the CF-e routes.
  auto lido = DeJson<TResultado<TNota>>(resultado.RetornaJson());
  EXPECT_EQ(lido.FResultado.FChave, "3524");
  EXPECT_TRUE(lido.FisTarray);
  EXPECT_EQ(lido.FMensagem.FCodigo, 400);
}

TEST(Envelopes, RegistroDatadogNaOrdemDoIntake) {
  // Fhostname is left unset on purpose of the expected text: it must appear as an empty string in
  // its place, not be omitted.
  TDataDog registro;
  registro.Fddsource = "api";
  registro.Fddtags = "env:prod";
  registro.Fmessage = "Falha\r\nEmpresa:";
  registro.Fstatus = "Error";
  registro.Fstack = "empty";
  EXPECT_EQ(ParaTextoJson(registro),
            R"({"ddsource":"api","ddtags":"env:prod","hostname":"","message":"Falha\r\nEmpresa:","status":"Error","stack":"empty"})");
}

}  // namespace
}  // namespace zandrino
