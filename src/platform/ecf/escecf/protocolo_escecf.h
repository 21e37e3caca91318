#pragma once
// The EsC-ECF link, pure encode and decode (no I/O): frames, checksum, the
// status bytes and the device's error texts.
//
// Document followed: "Protocolo de Comunicação e Especificação de Comandos do
// Equipamento Emissor de Cupom Fiscal – EsC-ECF", versão 01.00 (revisão
// 01.00.E, 29 de maio de 2007), Anexo Único do Ato COTEPE/ICMS 10/07, de 28 de
// junho de 2007 (DOU de 3 de julho de 2007). From it: the serial line is 8
// data bits, no parity, 1 stop bit, no flow control, at 38400, 57600 or 115200
// bps suggested (the ECF tab may set any speed; the device must match it).
//
// The copy of the document within reach here is its opening pages only; the
// link-layer bytes and the command table below are therefore this driver's
// own plainest choice, kept in this one file so that a device which differs
// needs one edit. Every choice is marked "chosen".
//
// Frame, both directions (chosen):
//   STX (02h) · SEQ · command name · { FS (1Ch) · field } · ETX (03h) · BCC
//   SEQ   one byte 20h–7Eh; the host moves it on for each new command and
//         keeps it when it sends the same command again.
//   name  upper-case ASCII letters and digits, 1 to 16 of them.
//   field any bytes from 20h up (texts in ISO-8859-1); none is a control byte,
//         so no escaping is needed.
//   BCC   four upper-case hexadecimal digits: the sum, modulo 65536, of every
//         byte from SEQ to ETX inclusive.
// An answer repeats SEQ and the name, and its first three fields are:
//   RET  four decimal digits, "0000" when the command was carried out, else
//        the error number (table in TextoErroEscECF);
//   ST1  two hexadecimal digits: the printer's status (BitsImpressora);
//   ST2  four hexadecimal digits: the fiscal status (BitsFiscal);
// then the command's own fields; after an error, the device's own message.
// A frame whose BCC does not match is answered by NAK (15h) alone and sent
// again by the other side. A command that repeats the SEQ of the last one is
// not carried out again: the device sends its last answer again, so a host
// that lost an answer may ask once more without selling an item twice.
//
// Field formats (chosen): amounts are integer cents, quantities and unit
// prices thousandths, rates hundredths of a percent, all plain decimal digits
// with "-" for a negative; dates DDMMAAAA, date-times DDMMAAAAHHMMSS in the
// device's local clock, all zeros for "none"; flags "S" or "N".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ecf/driver_ecf.h"

namespace zandrino::escecf {

constexpr char STX = 0x02;
constexpr char ETX = 0x03;
constexpr char FS = 0x1C;
constexpr char NAK = 0x15;

// Bits of ST1, the printer's status (chosen).
enum BitsImpressora : unsigned {
  kOffline = 0x01,
  kSemPapel = 0x02,
  kPoucoPapel = 0x04,
  kTampaAberta = 0x08,
  kGavetaAberta = 0x10,
  kErroMecanico = 0x20,
};

// Bits of ST2, the fiscal status (chosen).
enum BitsFiscal : unsigned {
  kCupomAberto = 0x0001,
  kEmPagamento = 0x0002,
  kNaoFiscalAberto = 0x0004,
  kRelatorioAberto = 0x0008,
  kReducaoZPendente = 0x0010,
  kDiaFechado = 0x0020,
  kMemoriaFiscalCheia = 0x0040,
  kMFDCheia = 0x0080,
  kHorarioVerao = 0x0100,
  kLeituraXPendente = 0x0200,
};

// Error numbers of RET (chosen) and their texts.
enum class ErroEscECF : int {
  Nenhum = 0,
  EstadoInvalido = 1,    // the command does not fit the device's state (or its rules refused it)
  SemPapel = 2,
  TampaAberta = 3,
  ReducaoZPendente = 4,
  MemoriaCheia = 5,      // fiscal memory or MFD exhausted
  ParametroInvalido = 6,
  ComandoDesconhecido = 7,
  DiaFechado = 8,
  ErroMecanico = 9,
};

// The text a shop reads for an error number ("Erro 0042" for one the table
// lacks).
std::string TextoErroEscECF(int codigo);

// One frame, as sent or received.
struct QuadroEscECF {
  char seq = 0x20;
  std::string comando;
  std::vector<std::string> campos;

  bool operator==(const QuadroEscECF&) const = default;
};

// An answer with its three leading fields read.
struct RespostaEscECF {
  int ret = 0;
  unsigned st1 = 0;
  unsigned st2 = 0;
  std::vector<std::string> campos;  // the command's own fields
};

// The checksum of a frame's body (SEQ to ETX inclusive), as four hex digits.
std::string SomaEscECF(std::string_view corpo);

// The bytes of a frame. Raises EECF when the name is not 1-16 letters or
// digits, the sequence is outside 20h-7Eh, or a field holds a control byte.
std::string CodificarQuadro(const QuadroEscECF& quadro);

// The three leading fields of an answer frame; none when they are missing or
// not in their formats.
std::optional<RespostaEscECF> LerResposta(const QuadroEscECF& quadro);

// An answer frame built from its parts (the device's side).
QuadroEscECF QuadroResposta(char seq, const std::string& comando, int ret, unsigned st1, unsigned st2,
                            const std::vector<std::string>& campos);

// Reads frames out of a byte stream that arrives in pieces of any size.
// Bytes before an STX are dropped; a frame that ends with a wrong BCC (or is
// malformed, or grows past the size limit) is reported as damaged.
class LeitorEscECF {
 public:
  enum class Evento { Quadro, Danificado, Nak };
  struct Lido {
    Evento evento = Evento::Quadro;
    QuadroEscECF quadro;  // for Evento::Quadro
  };

  // Takes more bytes; returns every event they complete, in order.
  std::vector<Lido> Alimentar(std::string_view bytes);
  // True while part of a frame is waiting for the rest.
  bool Incompleto() const { return !buffer_.empty(); }
  void Limpar() {
    buffer_.clear();
    etx_ = std::string::npos;
  }

  static constexpr size_t kTamanhoMaximo = 1 << 20;

 private:
  std::string buffer_;
  size_t etx_ = std::string::npos;  // where the frame's ETX is, once it came
};

// ---- fields -----------------------------------------------------------------

std::string CampoInteiro(int64_t valor);
std::string CampoDinheiro(Dinheiro valor);
std::string CampoFlag(bool valor);
// DDMMAAAA / DDMMAAAAHHMMSS in the local clock; the epoch is all zeros.
std::string CampoData(DataHoraECF instante);
std::string CampoDataHora(DataHoraECF instante);
// A text as the device takes it: UTF-8 to ISO-8859-1 (characters it lacks
// become "?"), control characters as blanks.
std::string CampoTexto(const std::string& utf8);

// The reverse; each raises EECF naming the field when the text is not in
// its format.
int64_t LerCampoInteiro(const std::string& campo, const char* nome);
Dinheiro LerCampoDinheiro(const std::string& campo, const char* nome);
bool LerCampoFlag(const std::string& campo, const char* nome);
DataHoraECF LerCampoData(const std::string& campo, const char* nome);
DataHoraECF LerCampoDataHora(const std::string& campo, const char* nome);
std::string LerCampoTexto(const std::string& latin1);

// ---- records that travel as groups of fields ----------------------------------

// Tables: one group per record.
void EscreverAliquotas(const std::vector<AliquotaECF>& lista, std::vector<std::string>& campos);
std::vector<AliquotaECF> LerAliquotas(const std::vector<std::string>& campos);
void EscreverFormas(const std::vector<FormaPagamentoECF>& lista, std::vector<std::string>& campos);
std::vector<FormaPagamentoECF> LerFormas(const std::vector<std::string>& campos);
void EscreverCNFs(const std::vector<ComprovanteNaoFiscalECF>& lista, std::vector<std::string>& campos);
std::vector<ComprovanteNaoFiscalECF> LerCNFs(const std::vector<std::string>& campos);
std::vector<std::string> EscreverRelatorios(const std::vector<RelatorioGerencialECF>& lista);
std::vector<RelatorioGerencialECF> LerRelatorios(const std::vector<std::string>& campos);

std::vector<std::string> EscreverIdentificacao(const IdentificacaoECF& id);
IdentificacaoECF LerIdentificacao(const std::vector<std::string>& campos);
std::vector<std::string> EscreverFlags(const FlagsECF& flags);
FlagsECF LerFlags(const std::vector<std::string>& campos);
std::vector<std::string> EscreverDadosReducaoZ(const DadosReducaoZECF& dados);
DadosReducaoZECF LerDadosReducaoZ(const std::vector<std::string>& campos);

// Bytes as hexadecimal text and back (binary images travel as one field).
std::string ParaHex(std::string_view bytes);
std::string DeHex(const std::string& hex);

}  // namespace zandrino::escecf
