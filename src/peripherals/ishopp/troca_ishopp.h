#pragma once
// The exchange with the mall's client program: request file, client start,
// bounded wait for the answer file, one operation at a time.
#include <optional>
#include <string>
#include <vector>

namespace zandrino {

// Settings: section ISHOPP, DIRETORIO (the client's working folder, where
// both files live) and CLIENTE (the command that starts the client; empty:
// "java -jar iShoppClient.jar").
inline constexpr const char* kSecaoIshopp = "ISHOPP";
inline constexpr const char* kChaveDiretorioIshopp = "DIRETORIO";
inline constexpr const char* kChaveClienteIshopp = "CLIENTE";
inline constexpr const char* kClienteIshoppPadrao = "java -jar iShoppClient.jar";
inline constexpr const char* kArquivoRequisicaoIshopp = "ISHOPP.ENV";
inline constexpr const char* kArquivoRetornoIshopp = "ISHOPP.RET";

// Splits a command line into its words, with no shell: blanks separate words,
// '...' keeps its text as it is, "..." keeps its text but for \" and \\, and
// a backslash elsewhere keeps the next character. Raises EZandrino on an
// unclosed quote or a line without words.
std::vector<std::string> DividirComando(const std::string& comando);

// How long an operation waits for the client's answer: an initial wait, then
// a number of checks spaced by an interval, as the client has always been
// given. The answer is taken as soon as it is complete (the client ended, or
// the file stayed the same size for a while), so the full time is spent only
// on a silent or slow client.
struct EsperaIshopp {
  int inicialMs = 5000;
  int verificacoes = 0;  // 0: the answer is not awaited (sale removal)
  int intervaloMs = 1000;
};
inline constexpr EsperaIshopp kEsperaConsultaCliente{5000, 3, 1000};
inline constexpr EsperaIshopp kEsperaVenda{5000, 2, 1000};
inline constexpr EsperaIshopp kEsperaExclusao{5000, 0, 1000};

// One exchange: writes the request (UTF-8 text, stored in Windows-1252)
// atomically as DIRETORIO/ISHOPP.ENV, moves an answer file left by an earlier
// run aside (ISHOPP.RET.<time>.antigo), starts the client in DIRETORIO with
// argv and waits as `espera` says. Returns the answer file's text (UTF-8), or
// none when the client gave no answer in time or the answer is not awaited. A
// client still running at the end of the wait is ended, so that it cannot
// write into the next operation's exchange. Operations of the process run one
// at a time; one that cannot get its turn within a bounded wait raises.
// Raises EZandrino when DIRETORIO is not set, a file cannot be written or
// moved, or the client cannot be started.
std::optional<std::string> TrocarComClienteIshopp(const std::string& requisicao, const EsperaIshopp& espera);

}  // namespace zandrino
