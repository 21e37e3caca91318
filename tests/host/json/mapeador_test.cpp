/*
 * Pins down the mapper between C++ models and JSON: key names, type conversions, nulls, error
 * messages, nesting, inheritance and money. A model lists its fields in ZANDRINO_CAMPOS, and that
 * order is the order of the written keys. DeJson either returns a new model or fills one passed
 * in, and this second form shows what a null or missing key leaves behind. Refused input must
 * surface as EZandrino, so the tests feed it damaged, random and very deep text. TCompleto, filled
 * by Preenchido, is the sample most tests share.
 */
#include <gtest/gtest.h>

#include <random>

#include "host/json/mapeador.h"

namespace zandrino {
namespace {

struct TItem {
  std::string FDescricao;
  double FQuantidade = 0;
  ZANDRINO_CAMPOS(TItem, FDescricao, FQuantidade)
};

// One field of every kind the models of the system use.
struct TCompleto {
  int32_t FCodVenda = 7;  // non-zero: a missing key must keep it
  // Becomes "cNPJ": after the F is dropped, only the first letter turns lowercase.
  std::string FCNPJ;
  std::string FnrCartaoPresente;
  int8_t FPequeno = 0;
  int16_t FCurto = 0;
  int64_t FGrande = 0;
  uint8_t FByte = 0;
  uint32_t FSemSinal = 0;
  uint64_t FEnorme = 0;
  double FValor = 0;
  float FAliquota = 0;
  bool FErroCupom = false;
  TDataHora FDtHora;
  TItem FPrincipal;
  std::optional<TItem> FOpcional;
  // The unique_ptr makes the model movable but not copyable, so reading has to build it without a
  // copy.
  std::unique_ptr<TItem> FPonteiro;
  std::vector<std::string> FLista;
  std::vector<TItem> FItens;
  std::vector<std::vector<int32_t>> FMatriz;
  std::string FCampoComNome;

  // The order here decides the order of the output, and a field left out would not travel.
  // ZANDRINO_NOME replaces the derived key with the given one.
  ZANDRINO_CAMPOS(TCompleto, FCodVenda, FCNPJ, FnrCartaoPresente, FPequeno, FCurto, FGrande, FByte,
                  FSemSinal, FEnorme, FValor, FAliquota, FErroCupom, FDtHora, FPrincipal, FOpcional,
                  FPonteiro, FLista, FItens, FMatriz, ZANDRINO_NOME(FCampoComNome, "outro_nome"))
};

// Uses the limits of several integer types, an empty string and an empty inner list, where
// conversions tend to fail. The fractions are exact in binary, so the expected text has no
// rounding noise.
TCompleto Preenchido() {
  TCompleto c;
  c.FCodVenda = 123;
  c.FCNPJ = "12.345.678/0001-95";
  c.FnrCartaoPresente = "São Paulo \"aspas\" \\ \n";
  c.FPequeno = -128;
  c.FCurto = 32767;
  c.FGrande = INT64_MIN;
  c.FByte = 255;
  c.FSemSinal = 4000000000u;
  c.FEnorme = UINT64_MAX;
  c.FValor = -1234.5625;
  c.FAliquota = 18.5f;
  c.FErroCupom = true;
  c.FDtHora = TDataHora::DeComponentes(2024, 1, 15, 10, 20, 30, 45);
  c.FPrincipal = {"Caneta", 2};
  c.FOpcional = TItem{"Lápis", 0.5};
  c.FPonteiro = std::make_unique<TItem>(TItem{"Borracha", 3});
  c.FLista = {"a", "", "c"};
  c.FItens = {{"x", 1}, {"y", 2.25}};
  c.FMatriz = {{1, 2}, {}, {3}};
  c.FCampoComNome = "explicito";
  return c;
}

TEST(Mapeador, EscreveTodosOsTiposNaOrdemDeclarada) {
  // Real numbers keep a decimal part even when whole (2.0), which sets them apart from integers.
  // The 64-bit limits appear with all their digits.
  EXPECT_EQ(
      ParaTextoJson(Preenchido()),
      R"({"codVenda":123,"cNPJ":"12.345.678/0001-95","nrCartaoPresente":"São Paulo \"aspas\" \\ \n",)"
      R"("pequeno":-128,"curto":32767,"grande":-9223372036854775808,"byte":255,"semSinal":4000000000,)"
      R"("enorme":18446744073709551615,"valor":-1234.5625,"aliquota":18.5,"erroCupom":true,)"
      R"("dtHora":"2024-01-15T10:20:30.045Z","principal":{"descricao":"Caneta","quantidade":2.0},)"
      R"("opcional":{"descricao":"Lápis","quantidade":0.5},"ponteiro":{"descricao":"Borracha","quantidade":3.0},)"
      R"("lista":["a","","c"],"itens":[{"descricao":"x","quantidade":1.0},{"descricao":"y","quantidade":2.25}],)"
      R"("matriz":[[1,2],[],[3]],"outro_nome":"explicito"})");
}

TEST(Mapeador, VaziosSaoEscritosENulos) {
  // Nothing is left out of an empty model: texts are "", lists are [], and an absent optional or
  // pointer is null. The size of 20 is the number of declared fields, so adding one to TCompleto
  // means changing it.
  const JsonSaida json = ParaJson(TCompleto{});
  EXPECT_EQ(json["cNPJ"], "");
  EXPECT_TRUE(json["opcional"].is_null());
  EXPECT_TRUE(json["ponteiro"].is_null());
  EXPECT_EQ(json["lista"], JsonSaida::array());
  EXPECT_EQ(json["itens"], JsonSaida::array());
  EXPECT_EQ(json["dtHora"], "1899-12-30T00:00:00.000Z");
  EXPECT_EQ(json.size(), 20u);
}

TEST(Mapeador, FloatSaiComSeuTextoCurto) {
  TCompleto c;
  // 0.1f widened to double would print as 0.10000000149011612; the writer must use the shortest
  // text that gives the same float.
  c.FAliquota = 0.1f;
  EXPECT_EQ(TextoJson(ParaJson(c)["aliquota"]), "0.1");
  EXPECT_EQ(DeJson<TCompleto>(ParaTextoJson(c)).FAliquota, 0.1f);
}

TEST(Mapeador, IdaEVolta) {
  const TCompleto original = Preenchido();
  const std::string texto = ParaTextoJson(original);
  const TCompleto lido = DeJson<TCompleto>(texto);
  // The second text stands in for a field-by-field comparison. The two 64-bit limits are also
  // checked directly because a detour through double would change them.
  EXPECT_EQ(ParaTextoJson(lido), texto);
  EXPECT_EQ(lido.FGrande, INT64_MIN);
  EXPECT_EQ(lido.FEnorme, UINT64_MAX);
  ASSERT_TRUE(lido.FPonteiro);
  EXPECT_EQ(lido.FPonteiro->FDescricao, "Borracha");

  // The same from a JSON value instead of text.
  TCompleto deValor;
  // This overload fills an existing object and must agree with the one that parses text.
  DeJson(ParaJson(original), deValor);
  EXPECT_EQ(ParaTextoJson(deValor), texto);
}

TEST(Mapeador, RegraDaChave) {
  // One leading F or f is removed and the next letter lowercased, so Fforcavenda loses just its
  // first f. A lone F has nothing after it and becomes "f" rather than an empty key.
  const std::pair<const char*, const char*> casos[] = {
      {"FCodigo", "codigo"},      {"FisTarray", "isTarray"},  {"Femp_cnpj", "emp_cnpj"},
      {"FCNPJ", "cNPJ"},          {"FTEF", "tEF"},            {"FQtde_Parcela", "qtde_Parcela"},
      {"fNome", "nome"},          {"Fforcavenda", "forcavenda"}, {"Fddsource", "ddsource"},
      {"Codigo", "codigo"},       {"emp_cnpj", "emp_cnpj"},   {"F", "f"},
      {"", ""},
  };
  for (const auto& [campo, chave] : casos) {
    SCOPED_TRACE(campo);
    EXPECT_EQ(ChaveJson(campo), chave);
  }
}

TEST(Mapeador, ChavesDeEntradaSemCaixaEComF) {
  // Reading is looser than writing: case is ignored and the field name with its F is accepted too.
  const char* chaves[] = {"codVenda", "codvenda", "CODVENDA", "CodVenda", "FCodVenda", "fcodvenda"};
  for (const char* chave : chaves) {
    SCOPED_TRACE(chave);
    const auto lido = DeJson<TCompleto>(std::string(R"({")") + chave + R"(":42})");
    EXPECT_EQ(lido.FCodVenda, 42);
  }
  // A key set through ZANDRINO_NOME is matched without regard to case as well.
  EXPECT_EQ(DeJson<TCompleto>(R"({"OUTRO_NOME":"x"})").FCampoComNome, "x");
  EXPECT_EQ(DeJson<TCompleto>(R"({"CNPJ":"1"})").FCNPJ, "1");
}

TEST(Mapeador, ChavesDesconhecidasIgnoradasEAusentesMantidas) {
  const auto lido = DeJson<TCompleto>(
      R"({"naoExiste":[1,{"a":2}],"cNPJ":"9","principal":{"descricao":"d","extra":true}})");
  // 7 is the field's initial value; a missing key must not reset it to zero.
  EXPECT_EQ(lido.FCodVenda, 7);
  EXPECT_EQ(lido.FCNPJ, "9");
  EXPECT_EQ(lido.FPrincipal.FDescricao, "d");
  EXPECT_TRUE(lido.FDtHora.Vazia());
}

TEST(Mapeador, ConversoesAceitas) {
  struct Caso {
    const char* nome;
    const char* entrada;
    std::function<void(const TCompleto&)> confere;
  };
  // A real is accepted for an integer field only when it has no fraction, so 42.0 passes. Numbers
  // and logical values may arrive as text, and a number may fill a text field. A null leaves a
  // scalar as it was, here at 7.
  const Caso casos[] = {
      {"inteiro em texto", R"({"codVenda":"42"})", [](auto& c) { EXPECT_EQ(c.FCodVenda, 42); }},
      {"inteiro escrito como real", R"({"codVenda":42.0})", [](auto& c) { EXPECT_EQ(c.FCodVenda, 42); }},
      {"numero em campo de texto", R"({"cNPJ":12345678000195})",
       [](auto& c) { EXPECT_EQ(c.FCNPJ, "12345678000195"); }},
      {"real em campo de texto", R"({"cNPJ":7.5})", [](auto& c) { EXPECT_EQ(c.FCNPJ, "7.5"); }},
      {"real em texto", R"({"valor":"7.25"})", [](auto& c) { EXPECT_EQ(c.FValor, 7.25); }},
      {"inteiro em campo real", R"({"valor":3})", [](auto& c) { EXPECT_EQ(c.FValor, 3.0); }},
      {"logico em texto", R"({"erroCupom":"TRUE"})", [](auto& c) { EXPECT_TRUE(c.FErroCupom); }},
      {"nulo mantem o escalar", R"({"codVenda":null,"cNPJ":null})",
       [](auto& c) { EXPECT_EQ(c.FCodVenda, 7); }},
      {"data com deslocamento", R"({"dtHora":"2024-01-15T07:20:30-03:00"})",
       [](auto& c) { EXPECT_EQ(c.FDtHora.ParaIso8601(), "2024-01-15T10:20:30.000Z"); }},
      {"objeto opcional", R"({"opcional":{"descricao":"o"},"ponteiro":{"quantidade":2}})",
       [](auto& c) {
         // Stops this check before the dereferences below if either object was not created.
         ASSERT_TRUE(c.FOpcional && c.FPonteiro);
         EXPECT_EQ(c.FOpcional->FDescricao, "o");
         EXPECT_EQ(c.FPonteiro->FQuantidade, 2);
       }},
      {"extremos sem sinal", R"({"enorme":18446744073709551615,"byte":"255"})",
       [](auto& c) {
         EXPECT_EQ(c.FEnorme, UINT64_MAX);
         EXPECT_EQ(c.FByte, 255);
       }},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    caso.confere(DeJson<TCompleto>(caso.entrada));
  }
}

TEST(Mapeador, NuloEsvaziaListasEPonteiros) {
  TCompleto c = Preenchido();
  // Null clears an optional, a pointer or a list, in contrast to scalars, which keep their value.
  // The key "lista" is missing, so its three elements stay.
  DeJson(R"({"opcional":null,"ponteiro":null,"itens":null})", c);
  EXPECT_FALSE(c.FOpcional);
  EXPECT_FALSE(c.FPonteiro);
  EXPECT_TRUE(c.FItens.empty());
  EXPECT_EQ(c.FLista.size(), 3u);
}

TEST(Mapeador, TextoQueNaoEhObjetoEhRecusado) {
  // Malformed text, valid JSON of another kind and trailing content after an object all give the
  // same message.
  const char* entradas[] = {"[]", "[1,2]", "42", "\"texto\"", "null", "true", "", "   ", "lixo",
                            "{", "{\"codVenda\":}", "{\"a\":1} {}", "{'a':1}", "\xff\xfe{}"};
  for (const char* entrada : entradas) {
    SCOPED_TRACE(entrada);
    try {
      DeJson<TCompleto>(entrada);
      // Reached only when nothing was thrown. A try block is used instead of EXPECT_THROW because
      // the message is compared as well.
      ADD_FAILURE() << "aceito";
    } catch (const EZandrino& erro) {
      EXPECT_STREQ(erro.what(), "The input value is not a valid Object");
    }
  }
}

TEST(Mapeador, ValorDeTipoErradoNomeiaOCampo) {
  struct Caso {
    const char* entrada;
    const char* mensagem;
  };
  // The message carries the full path with zero-based indexes, such as itens[1].quantidade.
  // 3000000000 is an integer above 2147483647, so the range is reported; the 30-digit number fits
  // no 64-bit integer and is therefore reported as not being an integer. 1e300 is a valid double
  // but too large for the float field.
  const Caso casos[] = {
      {R"({"codVenda":"abc"})", R"(Valor inválido para o campo "codVenda": esperado número inteiro, recebido texto)"},
      {R"({"codVenda":1.5})", R"(Valor inválido para o campo "codVenda": esperado número inteiro, recebido número)"},
      {R"({"codVenda":3000000000})",
       R"(Valor inválido para o campo "codVenda": esperado número inteiro entre -2147483648 e 2147483647)"},
      {R"({"byte":-1})", R"(Valor inválido para o campo "byte": esperado número inteiro entre 0 e 255)"},
      {R"({"grande":123456789012345678901234567890})",
       R"(Valor inválido para o campo "grande": esperado número inteiro, recebido número)"},
      {R"({"cNPJ":{}})", R"(Valor inválido para o campo "cNPJ": esperado texto, recebido objeto)"},
      {R"({"erroCupom":"sim"})", R"(Valor inválido para o campo "erroCupom": esperado true ou false, recebido texto)"},
      {R"({"valor":"7,5"})", R"(Valor inválido para o campo "valor": esperado número, recebido texto)"},
      {R"({"aliquota":1e300})", R"(Valor inválido para o campo "aliquota": esperado número dentro da faixa do campo, recebido número)"},
      {R"({"dtHora":"15/01/2024"})",
       R"(Valor inválido para o campo "dtHora": esperado data e hora ISO 8601, recebido texto em outro formato)"},
      {R"({"dtHora":1705314030})", R"(Valor inválido para o campo "dtHora": esperado data e hora ISO 8601, recebido número)"},
      {R"({"lista":"a"})", R"(Valor inválido para o campo "lista": esperado lista, recebido texto)"},
      {R"({"principal":[]})", R"(Valor inválido para o campo "principal": esperado objeto, recebido lista)"},
      {R"({"itens":[{},{"quantidade":"x"}]})",
       R"(Valor inválido para o campo "itens[1].quantidade": esperado número, recebido texto)"},
      {R"({"matriz":[[1],[2,"x"]]})", R"(Valor inválido para o campo "matriz[1][1]": esperado número inteiro, recebido texto)"},
      {R"({"ponteiro":{"descricao":[]}})", R"(Valor inválido para o campo "ponteiro.descricao": esperado texto, recebido lista)"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.entrada);
    try {
      DeJson<TCompleto>(caso.entrada);
      ADD_FAILURE() << "aceito";
    } catch (const EZandrino& erro) {
      EXPECT_STREQ(erro.what(), caso.mensagem);
    }
  }
}

// A model that contains itself: the only way input depth reaches the mapper.
struct TNo {
  std::string FNome;
  // The pointer is what allows the type to contain itself; a plain member would be impossible.
  std::unique_ptr<TNo> FFilho;
  ZANDRINO_CAMPOS(TNo, FNome, FFilho)
};

TEST(Mapeador, AninhamentoProfundoNaoDerrubaOProcesso) {
  const int niveis = 100000;
  // Deep enough that one stack frame per level could exhaust the stack and end the process instead
  // of raising.
  std::string lista = std::string(niveis, '[') + std::string(niveis, ']');
  EXPECT_THROW(DeJson<TCompleto>(lista), EZandrino);
  // Deep but in a key the model does not have: ignored.
  EXPECT_NO_THROW(DeJson<TCompleto>("{\"x\":" + lista + "}"));

  // Here each level is a known key, so unlike the unknown "x" above it cannot simply be skipped
  // and must be refused.
  std::string encadeado;
  for (int i = 0; i < niveis; ++i) encadeado += R"({"filho":)";
  encadeado += "null";
  for (int i = 0; i < niveis; ++i) encadeado += "}";
  EXPECT_THROW(DeJson<TNo>(encadeado), EZandrino);

  // Built directly as a value, this input never passes through the text parser, so refusing it
  // cannot depend on a check made while parsing.
  JsonSaida valor = JsonSaida::array();
  for (int i = 0; i < 2000; ++i) valor = JsonSaida::array({std::move(valor)});
  EXPECT_THROW(DeJson<TCompleto>(JsonSaida{{"lista", valor}}), EZandrino);

  // A reasonable depth still reads.
  std::string raso;
  // Twenty levels must still be accepted, which keeps any depth limit from being set too low.
  for (int i = 0; i < 20; ++i) raso += R"({"nome":"n","filho":)";
  raso += "null";
  for (int i = 0; i < 20; ++i) raso += "}";
  EXPECT_NO_THROW(DeJson<TNo>(raso));
}

TEST(Mapeador, Utf8Invalido) {
  // Read: the broken bytes become U+FFFD, the rest of the text survives.
  const auto lido = DeJson<TItem>("{\"descricao\":\"S\xe3o Paulo \xc3\x28 \xed\xa0\x80\"}");
  EXPECT_EQ(lido.FDescricao, "S\xEF\xBF\xBDo Paulo \xEF\xBF\xBD( \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
  // Written: a device answer in another code page does not break the answer.
  TItem item{"Cart\xe3o", 1};
  EXPECT_EQ(ParaTextoJson(item), "{\"descricao\":\"Cart\xEF\xBF\xBDo\",\"quantidade\":1.0}");
}

TEST(Mapeador, EntradaAleatoriaSoLevantaEZandrino) {
  const std::string valido = ParaTextoJson(Preenchido());
  // A fixed seed makes each run produce the same inputs, so a failure can be repeated.
  std::mt19937 gerador(20240115);
  // Success and EZandrino both pass, since a changed byte may leave valid JSON; any other standard
  // exception is a failure.
  auto confere = [](const std::string& entrada) {
    try {
      DeJson<TCompleto>(entrada);
    } catch (const EZandrino&) {
    } catch (const std::exception& erro) {
      ADD_FAILURE() << "erro inesperado: " << erro.what() << " para " << entrada;
    }
  };
  // Tries each possible cut, from the empty text to the complete one.
  for (size_t corte = 0; corte <= valido.size(); ++corte) confere(valido.substr(0, corte));
  for (int i = 0; i < 3000; ++i) {
    std::string entrada = valido;
    // Between 1 and 4 bytes are overwritten, and two changes may hit the same place.
    const int trocas = 1 + static_cast<int>(gerador() % 4);
    for (int k = 0; k < trocas; ++k) entrada[gerador() % entrada.size()] = static_cast<char>(gerador());
    confere(entrada);
  }
  for (int i = 0; i < 500; ++i) {
    // Between 0 and 63 random bytes, zeros included.
    std::string lixo(gerador() % 64, '\0');
    for (char& c : lixo) c = static_cast<char>(gerador());
    confere(lixo);
  }
}

struct TPai {
  int32_t FId = 0;
  ZANDRINO_CAMPOS(TPai, FId)
};

class TFilho : public TPai {
 public:
  // Lets the test reach the private field; the mapper gets at it through the macro inside the
  // class.
  std::string& Nome() { return FNome; }

 private:
  std::string FNome;  // private fields travel too
  // The second argument names the direct base, whose fields are written first.
  ZANDRINO_CAMPOS_DERIVADO(TFilho, TPai, FNome)
};

// Adds no field of its own and must still pass on those of both ancestors.
struct TNeto : TFilho {
  ZANDRINO_CAMPOS_DERIVADO(TNeto, TFilho)
};

TEST(Mapeador, HerancaComecaPelosCamposDoAncestral) {
  TFilho filho;
  filho.FId = 5;
  filho.Nome() = "n";
  EXPECT_EQ(ParaTextoJson(filho), R"({"id":5,"nome":"n"})");
  auto lido = DeJson<TFilho>(R"({"NOME":"m","Id":6})");
  EXPECT_EQ(lido.FId, 6);
  EXPECT_EQ(lido.Nome(), "m");
  EXPECT_EQ(ParaTextoJson(TNeto{}), R"({"id":0,"nome":""})");
}

// Both fields end up with the key "nome", one by the naming rule and one by explicit choice.
struct TChaveRepetida {
  std::string FNome;
  std::string FOutro;
  ZANDRINO_CAMPOS(TChaveRepetida, FNome, ZANDRINO_NOME(FOutro, "nome"))
};

TEST(Mapeador, ChaveRepetidaNoModeloEhErroDeDeclaracao) {
  // The clash is found when the model is mapped, even though its values are empty.
  EXPECT_THROW(ParaJson(TChaveRepetida{}), EZandrino);
}

TEST(Mapeador, ListaNoTopo) {
  const auto itens = DeJson<std::vector<TItem>>(R"([{"descricao":"a"},{"DESCRICAO":"b"}])");
  ASSERT_EQ(itens.size(), 2u);
  EXPECT_EQ(itens[1].FDescricao, "b");
  // Quantities missing from the input keep their initial 0 and are written as 0.0.
  EXPECT_EQ(ParaTextoJson(itens), R"([{"descricao":"a","quantidade":0.0},{"descricao":"b","quantidade":0.0}])");
  EXPECT_THROW(DeJson<std::vector<TItem>>("{"), EZandrino);
  // The expected top-level shape follows the requested type: an object is refused where a list is
  // asked for.
  EXPECT_THROW(DeJson<std::vector<TItem>>("{}"), EZandrino);
}

}  // namespace
}  // namespace zandrino

namespace zandrino {
namespace {

// Dinheiro counts in cents but travels as a plain JSON number.
struct TPagamento {
  Dinheiro FValor;
  ZANDRINO_CAMPOS(TPagamento, FValor)
};

TEST(Mapeador, DinheiroExatoNaIdaENaVolta) {
  struct Caso {
    const char* json;
    std::optional<int64_t> centavos;  // none: refused
  };
  // 0.285 must give 29 cents, although the nearest double lies slightly below it and plain binary
  // rounding could give 28. Text may use a comma or a point as the decimal mark, but not a
  // thousands separator as in "1.234,56". Null leaves the initial zero, and 1e300 is far beyond
  // what 64-bit cents can hold.
  const Caso casos[] = {
      {R"({"valor":12.5})", 1250},     {R"({"valor":0.285})", 29},       {R"({"valor":"12,50"})", 1250},
      {R"({"valor":"7.25"})", 725},    {R"({"valor":10})", 1000},        {R"({"valor":-3.5})", -350},
      {R"({"valor":null})", 0},        {R"({"valor":1e300})", std::nullopt}, {R"({"valor":"doze"})", std::nullopt},
      {R"({"valor":"1.234,56"})", std::nullopt},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.json);
    if (c.centavos) {
      EXPECT_EQ(DeJson<TPagamento>(c.json).FValor.Centavos(), *c.centavos);
    } else {
      EXPECT_THROW(DeJson<TPagamento>(c.json), EZandrino);
    }
  }
  TPagamento p;
  // 1538 cents must be written as exactly 15.38, with no binary residue in the digits.
  p.FValor = Dinheiro::DeCentavos(1538);
  EXPECT_EQ(ParaTextoJson(p), R"({"valor":15.38})");
}

}  // namespace
}  // namespace zandrino
