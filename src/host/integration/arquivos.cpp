/*
 * Finds files by mask in a folder tree, writes text or decoded Base64 to disk, and starts a
 * program or opens it on the desktop. Both writers hand the bytes to GravarArquivoAtomico but
 * report trouble differently: SalvaTexto turns an exception into false, while SalvaArquivoBase64
 * answers false only for its own checks and lets a failed write raise. The functions share no
 * state, so they can be called in any order.
 */
#include "host/integration/arquivos.h"

#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "host/integration/funcao_class.h"
#include "host/integration/texto.h"
#include "platform/base/arquivo_atomico.h"

namespace zandrino {

namespace fs = std::filesystem;

void BuscaArquivos(std::vector<std::string>& lista, const std::string& pasta, const std::string& mascara) {
  std::string base = pasta.empty() || pasta.back() == '/' ? pasta : pasta + "/";
  std::vector<std::string> arquivos, subpastas;
  std::error_code ec;
  // With an empty base the current folder is read, yet the names go out without a "./" prefix. A
  // folder that cannot be opened adds nothing; an error midway ends the loop and keeps the names
  // found so far.
  for (fs::directory_iterator it(base.empty() ? "." : base, ec), fim; !ec && it != fim; it.increment(ec)) {
    std::string nome = it->path().filename().string();
    std::error_code ec2;
    // is_directory follows links, so the is_symlink test is what stops a link pointing back up the
    // tree from causing endless recursion.
    if (it->is_directory(ec2) && !it->is_symlink(ec2)) {
      if (nome.front() != '.') subpastas.push_back(nome);
    } else if (it->is_regular_file(ec2) && fnmatch(mascara.c_str(), nome.c_str(), FNM_CASEFOLD) == 0) {
      arquivos.push_back(nome);
    }
  }
  std::sort(arquivos.begin(), arquivos.end());
  std::sort(subpastas.begin(), subpastas.end());
  for (const auto& nome : arquivos) lista.push_back(base + nome);
  for (const auto& nome : subpastas) BuscaArquivos(lista, base + nome + "/", mascara);
}

bool SalvaTexto(const std::string& texto, const std::string& arquivo) {
  try {
    GravarArquivoAtomico(arquivo, texto + "\n");
    return true;
  } catch (...) {
    return false;
  }
}

bool SalvaArquivoBase64(const std::string& pasta, const std::string& nome, const std::string& conteudo) {
  if (conteudo.empty() || !NomeArquivoSeguro(nome)) return false;
  struct stat info;
  // An empty `pasta` fails stat and returns here, so back() below has a character to read.
  if (stat(pasta.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  std::string base = pasta.back() == '/' ? pasta : pasta + "/";
  GravarArquivoAtomico(base + nome, DecodificaBase64(conteudo));
  return true;
}

int ExecutaProcesso(const std::string& programa, const std::vector<std::string>& argumentos,
                    EsperaProcesso espera) {
  if (espera == EsperaProcesso::Aguardar) {
    OpcoesProcesso opcoes;
    opcoes.pastaTrabalho = PastaPrograma();
    opcoes.espera = EsperaProcesso::Aguardar;
    if (ExecutarPrograma(programa, argumentos, opcoes).iniciado) return 1;
  }
  AbrirDocumento(programa);
  return 0;
}

}  // namespace zandrino
