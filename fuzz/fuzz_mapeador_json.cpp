// The JSON mapper on untrusted request bodies: any text either fills the
// model or raises EZandrino, and whatever was read is written so that reading
// it again gives the same model.
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/json/mapeador.h"
#include "host/json/mensagem.h"
#include "platform/base/erro.h"
#include "verificacao.h"

namespace zandrino {
namespace {

struct TValoresFuzz {
  std::string FTexto;
  int8_t FMinimo = 0;
  uint8_t FByte = 0;
  int16_t FCurto = 0;
  uint16_t FCurtoSemSinal = 0;
  int32_t FInteiro = 0;
  uint32_t FNatural = 0;
  int64_t FLongo = 0;
  uint64_t FLongoSemSinal = 0;
  float FPeso = 0;
  double FValor = 0;
  bool FAtivo = false;
  TDataHora FData;
  TDataHoraLocal FDataLocal;
  ZANDRINO_CAMPOS(TValoresFuzz, FTexto, FMinimo, FByte, FCurto, FCurtoSemSinal, FInteiro,
                  FNatural, FLongo, FLongoSemSinal, FPeso, FValor, FAtivo, FData, FDataLocal)
};

// A model that contains itself: the depth guard is what stops the walk.
struct TNoFuzz {
  std::string FNome;
  std::unique_ptr<TNoFuzz> FProximo;
  std::vector<TNoFuzz> FFilhos;
  ZANDRINO_CAMPOS(TNoFuzz, FNome, FProximo, FFilhos)
};

struct TBaseFuzz {
  int32_t FCodigo = 0;
  ZANDRINO_CAMPOS(TBaseFuzz, FCodigo)
};

struct TModeloFuzz : TBaseFuzz {
  TValoresFuzz FValores;
  std::optional<int32_t> FOpcional;
  std::optional<TValoresFuzz> FOpcionalModelo;
  std::vector<std::string> FTextos;
  std::vector<double> FReais;
  std::vector<TValoresFuzz> FItens;
  std::vector<std::vector<int32_t>> FMatriz;
  TNoFuzz FArvore;
  std::string FChaveExplicita;
  ZANDRINO_CAMPOS_DERIVADO(TModeloFuzz, TBaseFuzz, FValores, FOpcional, FOpcionalModelo, FTextos,
                           FReais, FItens, FMatriz, FArvore,
                           ZANDRINO_NOME(FChaveExplicita, "Chave-Explícita"))
};

// Reads `texto` into T; when it is accepted, the written text reads back to
// the same model (compared through its written text).
template <class T>
void IdaEVolta(std::string_view texto) {
  T lido{};
  try {
    DeJson(texto, lido);
  } catch (const EZandrino&) {
    return;
  }
  const std::string escrito = ParaTextoJson(lido);
  T relido{};
  try {
    DeJson(escrito, relido);
  } catch (const EZandrino& erro) {
    std::fprintf(stderr, "written: %s\nrefused: %s\n", escrito.c_str(), erro.what());
    fuzz::Exigir(false, "the mapper reads back what it wrote");
  }
  const std::string reescrito = ParaTextoJson(relido);
  if (reescrito != escrito) std::fprintf(stderr, "first: %s\nagain: %s\n", escrito.c_str(), reescrito.c_str());
  fuzz::Exigir(reescrito == escrito, "a written model reads back to the same model");
}

}  // namespace
}  // namespace zandrino

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Local date-times are written with the machine's offset; a fixed zone keeps
  // a run repeatable on any machine.
  setenv("TZ", "<-03>3", 1);  // three hours behind UTC, no summer time
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
  using namespace zandrino;
  const std::string_view texto = fuzz::ComoTexto(dados, tamanho);
  IdaEVolta<TModeloFuzz>(texto);
  IdaEVolta<TMensagem>(texto);
  IdaEVolta<std::vector<TValoresFuzz>>(texto);
  IdaEVolta<std::vector<int64_t>>(texto);
  IdaEVolta<std::string>(texto);
  return 0;
}
