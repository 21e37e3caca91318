#pragma once
// The two files of the mall's client program: the request ISHOPP.ENV that we
// write and the answer ISHOPP.RET that it writes. One record per line,
// "GG-II = value", the value starting at the line's 9th character. Pure text
// work, in UTF-8; the exchange converts to and from Windows-1252 on disk.
#include <string>

#include "peripherals/ishopp/modelo_ishopp.h"

namespace zandrino {

// A document as the mall takes it: the characters . , ( ) / - removed. The
// character right after a removed one is kept whatever it is, as the mall's
// files have always been written ("12..3" gives "12.3"); a CNPJ written with
// dots, slash and hyphen keeps just its 14 digits.
std::string DocumentoIshopp(const std::string& texto);

// "DDMMYYYY".
std::string DataIshopp(const TDataHora& data);

// The amount with exactly two decimals and no separator: 1234,50 -> "123450",
// 0 -> "000".
std::string ValorIshopp(Dinheiro valor);

// "0" in front up to `largura` characters; a longer text stays whole.
std::string ZerosAEsquerda(const std::string& texto, size_t largura);

// Blanks appended up to `largura` characters; a longer text is cut to it.
// Widths count characters, not UTF-8 bytes (one byte each on disk).
std::string BrancosADireita(const std::string& texto, size_t largura);

// The request files, lines joined with CR LF (the client is a Windows program),
// the last line ended too. Control characters in values become blanks, so a
// value is always one line. A document that is not a CPF or CNPJ, or a
// cheque's branch, account or number that is not digits (with "-", "." or
// "X"), raises EZandrino naming the field.
std::string RequisicaoConsultaCliente(const std::string& documento);
std::string RequisicaoVenda(const TIshopp& venda);
std::string RequisicaoExclusaoVenda(const TIshopp& venda);

// The customer query's answer read from the answer file's text.
TRetorno LerRetornoCliente(const std::string& texto);

// The three records of a sale's answer.
struct RetornoVendaIshopp {
  std::string status;      // 00-01
  std::string mensagem;    // 00-02
  std::string integracao;  // 01-00, the mall's integration number
};
RetornoVendaIshopp LerRetornoVenda(const std::string& texto);

}  // namespace zandrino
