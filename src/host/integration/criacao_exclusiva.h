#pragma once
#include <string>

namespace zandrino::integracao_detalhe {

// Creates `caminho` with the whole content at once, only if no file of that
// name exists: false when the name is taken. Raises EZandrino on other failures.
bool GravarNovoArquivo(const std::string& caminho, const std::string& conteudo);

// Renames `de` to `para` only if `para` does not exist; false (errno kept)
// when it exists or the move fails.
bool MoverSemSobrescrever(const std::string& de, const std::string& para);

// Local date and time as strftime formats it.
std::string AgoraFormatado(const char* formato);

}  // namespace zandrino::integracao_detalhe
