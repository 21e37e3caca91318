// The TEF exchange codec on files written by a card-payment manager. The
// first byte picks where the file is cut when fed to the incremental reader;
// the rest is the file as found on disk (Windows-1252). A file is either read
// or refused with EZandrino; the reader gives the same fields however the
// bytes arrive; a file read and written again reads back the same.
#include <string>
#include <vector>

#include "platform/base/erro.h"
#include "platform/tef/protocolo_tef.h"
#include "verificacao.h"

namespace zandrino {
namespace {

struct Leitura {
  bool aceito = false;
  bool completo = false;
  std::vector<ArquivoTEF::Campo> campos;
};

bool Iguais(const std::vector<ArquivoTEF::Campo>& a, const std::vector<ArquivoTEF::Campo>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].chave != b[i].chave || a[i].valor != b[i].valor) return false;
  return true;
}

bool Iguais(const Leitura& a, const Leitura& b) {
  return a.aceito == b.aceito && a.completo == b.completo && Iguais(a.campos, b.campos);
}

// Fed in pieces of 1 to `passo` bytes, as a file still being written is seen.
Leitura LerEmPedacos(const std::string& bytes, unsigned passo) {
  Leitura leitura;
  LeitorArquivoTEF leitor;
  try {
    size_t posicao = 0;
    unsigned k = 0;
    while (posicao < bytes.size()) {
      size_t tamanho = passo == 0 ? bytes.size() : 1 + (k++ * 7 + passo) % passo;
      leitor.Alimentar(bytes.substr(posicao, tamanho));
      posicao += tamanho;
    }
    leitor.Encerrar();
  } catch (const EZandrino&) {
    return leitura;
  }
  leitura.aceito = true;
  leitura.completo = leitor.Completo();
  leitura.campos = leitor.Arquivo().Campos();
  return leitura;
}

// Every reading the service does on a manager's answer.
void LerResposta(const ArquivoTEF& arquivo) {
  RespostaGerenciador resposta{arquivo};
  (void)resposta.Identificacao();
  (void)resposta.Valor();
  (void)resposta.Aprovada();
  (void)resposta.QtdeParcelas();
  (void)resposta.QtdeLinhasPrimeiraVia();
  (void)resposta.TemComprovante();
  (void)JuntarLinhas(resposta.LinhasComprovante());
  (void)JuntarLinhas(resposta.LinhasPrimeiraVia());
  (void)JuntarLinhas(resposta.LinhasSegundaVia());
}

}  // namespace
}  // namespace zandrino

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
  using namespace zandrino;
  if (tamanho == 0) return 0;
  const unsigned passo = dados[0] % 17;
  const std::string bytes(fuzz::ComoTexto(dados + 1, tamanho - 1));

  const Leitura inteira = LerEmPedacos(bytes, 0);
  fuzz::Exigir(Iguais(LerEmPedacos(bytes, passo), inteira), "the reader does not depend on the cuts");

  ArquivoTEF arquivo;
  try {
    arquivo = ArquivoTEF::Decodificar(bytes);
  } catch (const EZandrino&) {
    fuzz::Exigir(!inteira.aceito || !inteira.completo, "a complete file is decoded");
    (void)Cp1252ParaUtf8(bytes);
    (void)Utf8ParaCp1252(bytes);
    return 0;
  }
  fuzz::Exigir(inteira.aceito && inteira.completo && Iguais(arquivo.Campos(), inteira.campos),
               "decoding gives what the reader read");
  LerResposta(arquivo);

  // What the service writes (the whole answer, requests) reads back the same.
  const ArquivoTEF relido = ArquivoTEF::Decodificar(arquivo.Bytes());
  fuzz::Exigir(Iguais(relido.Campos(), arquivo.Campos()), "a written file reads back the same");
  const ArquivoTEF doTexto = ArquivoTEF::DecodificarTexto(arquivo.Texto());
  fuzz::Exigir(Iguais(doTexto.Campos(), arquivo.Campos()), "the UTF-8 text reads back the same");
  return 0;
}
