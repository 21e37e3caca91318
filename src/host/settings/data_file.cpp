#include "host/settings/data_file.h"

#include "host/log/log.h"
#include "host/settings/embaralhador.h"
#include "platform/base/arquivo_atomico.h"
#include "platform/base/texto.h"
#include "platform/ini/leitura_arquivo.h"

namespace zandrino {

TDataFile::TDataFile(const std::string& FileName) : fFileName(FileName) {
  auto conteudo = LerArquivoSeExiste(fFileName);
  if (!conteudo) return;
  CarregarTexto(Desembaralhar(Aparar(*conteudo), kEmbaralhadorArquivoDados));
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
                       Embaralhar(Aparar(Texto()), kEmbaralhadorArquivoDados) + "\n");
}

}  // namespace zandrino
