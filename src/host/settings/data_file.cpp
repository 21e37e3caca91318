#include "host/settings/data_file.h"

#include "host/log/log.h"
#include "host/settings/embaralhador.h"
#include "platform/base/arquivo_atomico.h"
#include "platform/ini/leitura_arquivo.h"

namespace zandrino {
namespace {

// Blank lines or spaces around the hex (an editor's final newline, a copy
// and paste) are not part of the content.
std::string AparaTudo(const std::string& texto) {
  const char* brancos = " \t\r\n";
  auto inicio = texto.find_first_not_of(brancos);
  if (inicio == std::string::npos) return {};
  return texto.substr(inicio, texto.find_last_not_of(brancos) - inicio + 1);
}

}  // namespace

TDataFile::TDataFile(const std::string& FileName) : fFileName(FileName) {
  auto conteudo = LerArquivoSeExiste(fFileName);
  if (!conteudo) return;
  CarregarTexto(Desembaralhar(AparaTudo(*conteudo), kEmbaralhadorArquivoDados));
}

TDataFile::~TDataFile() {
  try {
    UpdateFile();
  } catch (const std::exception& erro) {
    TLog::SalvarLog(erro);
  }
}

void TDataFile::UpdateFile() {
  GravarArquivoAtomico(fFileName,
                       Embaralhar(AparaTudo(Texto()), kEmbaralhadorArquivoDados) + "\n");
}

}  // namespace zandrino
