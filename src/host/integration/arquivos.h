#pragma once
#include <string>
#include <vector>

#include "host/core/programa.h"
#include "platform/process/processos.h"

namespace zandrino {

// Appends the full names of the plain files in `pasta` whose names match
// `mascara` ("*" and "?", letters without case as on the shop's Windows
// computers), then does the same in each sub-folder whose name does not begin
// with ".", depth first. Names are sorted within each folder so that the order
// is the same on every run. Symbolic links to folders are not followed.
void BuscaArquivos(std::vector<std::string>& lista, const std::string& pasta, const std::string& mascara);

// Writes the text as a one-line file, atomically; false when the write fails. Never raises.
bool SalvaTexto(const std::string& texto, const std::string& arquivo);

// Decodes `conteudo` (Base64) into `pasta` + `nome`, replacing any file of
// that name, and answers true. Writes nothing and answers false when the
// content is empty, the folder does not exist or `nome` is not a plain file
// name (no "/", no ".."). Raises EZandrino when the write itself fails.
bool SalvaArquivoBase64(const std::string& pasta, const std::string& nome, const std::string& conteudo);

// Runs `programa` with `argumentos` in the program's folder. Awaited and
// started: waits for its end and answers 1. Not awaited, or the start failed:
// opens `programa` with the desktop's default program and answers 0.
int ExecutaProcesso(const std::string& programa, const std::vector<std::string>& argumentos,
                    EsperaProcesso espera);

}  // namespace zandrino
