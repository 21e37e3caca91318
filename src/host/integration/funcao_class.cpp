#include "host/integration/funcao_class.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "host/core/programa.h"
#include "host/integration/criacao_exclusiva.h"
#include "platform/base/erro.h"

namespace zandrino {

using integracao_detalhe::AgoraFormatado;
using integracao_detalhe::GravarNovoArquivo;

std::string DiretorioIntegracao(TTipoArquivo tipo) {
  std::string pasta = PastaPrograma() + (tipo == TTipoArquivo::taECF ? "ECF/" : "CFE/") + "INTEGRA/";
  CriarPasta(pasta);
  return pasta;
}

bool NomeArquivoSeguro(const std::string& nome) {
  return !nome.empty() && nome.find('/') == std::string::npos && nome.find('\0') == std::string::npos &&
         nome.find("..") == std::string::npos;
}

namespace {
std::string CaminhoIntegracao(const std::string& nome, TTipoArquivo tipo) {
  if (!NomeArquivoSeguro(nome)) throw EZandrino("Nome de arquivo de integração inválido: " + nome);
  return DiretorioIntegracao(tipo) + nome;
}
}  // namespace

std::string SalvarJsonVenda(const std::string& json, const std::string& venda) {
  if (!NomeArquivoSeguro(venda)) throw EZandrino("Identificador de venda inválido: " + venda);
  std::string pasta = PastaPrograma() + "VENDA/" + AgoraFormatado("%d%m%Y") + "/";
  CriarPasta(pasta);
  std::string conteudo = json + "\n";
  for (int i = 1; i <= 100; ++i) {
    std::string candidato = pasta + venda + "_" + std::to_string(i) + ".json";
    if (access(candidato.c_str(), F_OK) == 0) continue;
    // Another request may take the same number between the test and the
    // write; it then keeps its copy and this one tries the next number.
    if (GravarNovoArquivo(candidato, conteudo)) return candidato;
  }
  std::string ultimo = pasta + venda + "_100.json";
  GravarArquivoAtomico(ultimo, conteudo);
  return ultimo;
}

void GravarArquivoIntegracao(const std::string& conteudo, const std::string& nome, TTipoArquivo tipo) {
  GravarArquivoAtomico(CaminhoIntegracao(nome, tipo), conteudo);
}

bool ExisteArquivoIntegracao(const std::string& nome, TTipoArquivo tipo) {
  if (!NomeArquivoSeguro(nome)) return false;
  std::error_code ec;
  return std::filesystem::exists(DiretorioIntegracao(tipo) + nome, ec);
}

void DeletaArquivoIntegracao(const std::string& nome, TTipoArquivo tipo) {
  // A file that cannot be deleted is sent again later, which the web API
  // tolerates; the caller's request goes on.
  unlink(CaminhoIntegracao(nome, tipo).c_str());
}

}  // namespace zandrino
