#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/numeros.h"

namespace zandrino {

// One exchange file of the TEF Dial / PayGo file protocol: a list of
// "NNN-NNN = value" lines ending with the trailer "999-999 = 0". Kept in the
// order written, since managers and people reading the TEF log expect it.
// Texts are UTF-8 here; the files on disk are Windows-1252, as the managers
// are Windows programs.
class ArquivoTEF {
 public:
  struct Campo {
    std::string chave;  // "NNN-NNN"
    std::string valor;
  };

  // Sets a field, replacing an earlier value of the same key in place.
  void Definir(const std::string& chave, const std::string& valor);
  // The value of a field, empty when absent.
  std::string Valor(const std::string& chave) const;
  bool Contem(const std::string& chave) const;
  // The value as an integer; `padrao` when absent or not a number.
  int64_t Inteiro(const std::string& chave, int64_t padrao = 0) const;
  const std::vector<Campo>& Campos() const { return campos_; }
  bool Vazio() const { return campos_.empty(); }

  // The file's text in UTF-8, one field per line (CR LF), trailer last;
  // this is also "the whole answer" handed out with a card payment.
  std::string Texto() const;
  // The bytes to write to disk (Windows-1252).
  std::string Bytes() const;

  // Parses a whole file read from disk (Windows-1252). Raises EZandrino with
  // the line number on a malformed line or a missing trailer.
  static ArquivoTEF Decodificar(const std::string& bytes);
  // Parses text already in UTF-8.
  static ArquivoTEF DecodificarTexto(const std::string& texto);

 private:
  std::vector<Campo> campos_;
};

// Incremental reader: a manager may still be writing the file when we look,
// so a file counts only once its trailer line arrived. Bytes may be fed in
// pieces split anywhere, even inside a line or a CR LF pair.
class LeitorArquivoTEF {
 public:
  // Feeds raw bytes (Windows-1252). Raises EZandrino on a malformed line.
  void Alimentar(const std::string& bytes);
  // The input ended: a last line without a line end is taken too.
  void Encerrar();
  // True once the trailer "999-999" was read.
  bool Completo() const { return completo_; }
  // The file read so far; meaningful once Completo().
  const ArquivoTEF& Arquivo() const { return arquivo_; }

 private:
  void ProcessarLinha(const std::string& linha);

  std::string pendente_;
  ArquivoTEF arquivo_;
  bool completo_ = false;
  int numeroLinha_ = 0;
};

// Text conversions for the files on disk.
std::string Cp1252ParaUtf8(const std::string& bytes);
std::string Utf8ParaCp1252(const std::string& texto);

// Amounts travel in cents without separator ("003-000 = 1050" is 10,50), in
// at most 12 digits.
constexpr int64_t kMaximoCentavosTEF = 999'999'999'999;
// Whether an amount of exactly 0 may be sent (a cancellation or undo that
// names no value); a card sale always needs a positive amount.
enum class ZeroPermitido { Nao, Sim };
// The amount's field text: its exact cents. Raises EZandrino ("Valor da
// transação TEF inválido: ...") before anything is sent when the value is
// negative, is 0 where 0 is not allowed, or does not fit the field.
std::string ValorEmCentavos(Dinheiro valor, ZeroPermitido zero = ZeroPermitido::Nao);
// Checks a card sale's amount as ValorEmCentavos does, for callers that must
// refuse it before they record anything.
void ValidarValorTEF(Dinheiro valor);
// The amount of a field in cents ("1050" is 10,50); zero when the field is
// not a whole number.
Dinheiro CentavosParaValor(const std::string& texto);

// The operations the service asks of a manager.
enum class OperacaoTEF { CRT, ADM, CNF, NCN, CNC, ATV };
const char* NomeOperacao(OperacaoTEF operacao);

// What the automation identifies itself with in every request.
struct IdentificacaoAutomacao {
  std::string nomeAplicacao;      // 701-000
  std::string versaoAplicacao;    // 702-000
  std::string registroCertificacao;  // 703-000
  std::string softwareHouse;      // 716-000
  // 706-000, PayGo only: sum of the automation's capabilities (0 = none sent).
  int capacidades = 0;
};

// Request builders. `id` is the identification (001-000) that the manager
// echoes in its status and answer files.
ArquivoTEF MontarCRT(int64_t id, Dinheiro valor, const std::string& documentoVinculado, int moeda,
                     const IdentificacaoAutomacao& automacao);
ArquivoTEF MontarADM(int64_t id, const IdentificacaoAutomacao& automacao);
ArquivoTEF MontarATV(int64_t id);
// CNF and NCN carry the network, NSU and finalisation of the transaction.
ArquivoTEF MontarConfirmacao(OperacaoTEF operacao, int64_t id, const std::string& rede,
                             const std::string& nsu, const std::string& finalizacao);
// CNC cancels an approved transaction identified by network, NSU, date-time
// ("DDMMYYYY", "HHMMSS") and value.
ArquivoTEF MontarCNC(int64_t id, const std::string& rede, const std::string& nsu,
                     const std::string& data, const std::string& hora, Dinheiro valor,
                     const IdentificacaoAutomacao& automacao);

// The fields of a manager's answer that the service reads.
struct RespostaGerenciador {
  ArquivoTEF arquivo;

  std::string Cabecalho() const { return arquivo.Valor("000-000"); }
  int64_t Identificacao() const { return arquivo.Inteiro("001-000", -1); }
  std::string DocumentoVinculado() const { return arquivo.Valor("002-000"); }
  Dinheiro Valor() const { return CentavosParaValor(arquivo.Valor("003-000")); }
  // 009-000 "0" is the only approval.
  bool Aprovada() const;
  std::string Rede() const { return arquivo.Valor("010-000"); }
  std::string NSU() const { return arquivo.Valor("012-000"); }
  std::string CodigoAutorizacao() const { return arquivo.Valor("013-000"); }
  int QtdeParcelas() const { return static_cast<int>(arquivo.Inteiro("018-000", 0)); }
  std::string Finalizacao() const { return arquivo.Valor("027-000"); }
  std::string MensagemOperador() const { return arquivo.Valor("030-000"); }
  std::string Bandeira() const { return arquivo.Valor("040-000"); }
  // The full receipt (029-xxx), then the customer copy (713-xxx) and the shop
  // copy (715-xxx); managers that do not send different copies only send 029.
  std::vector<std::string> LinhasComprovante() const;
  std::vector<std::string> LinhasPrimeiraVia() const;
  std::vector<std::string> LinhasSegundaVia() const;
  // The first copy's line count (712-000); -1 when absent.
  int QtdeLinhasPrimeiraVia() const { return static_cast<int>(arquivo.Inteiro("712-000", -1)); }
  bool TemComprovante() const { return !LinhasComprovante().empty() || !LinhasPrimeiraVia().empty(); }
};

// Joins receipt lines with CR LF, as receipts are handed to printers.
std::string JuntarLinhas(const std::vector<std::string>& linhas);

}  // namespace zandrino
