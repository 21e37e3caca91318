#include "app/verificacao/certificados_loja.h"

#include <algorithm>
#include <filesystem>

#include "nfe/configurar_nfe.h"
#include "platform/base/arquivo_atomico.h"

namespace zandrino {

namespace fs = std::filesystem;

namespace {

CertificadoDaLoja Abrir(const fs::path& caminho) {
  CertificadoDaLoja c;
  c.arquivo = caminho.filename().string();
  std::optional<std::string> senha;
  try {
    senha = LerSenhaCertificado(c.arquivo);
  } catch (const std::exception&) {
    c.problema = "a senha em CERTIFICADOS/" + c.arquivo + " está ilegível";
    c.correcao = "grave de novo a senha do certificado em CERTIFICADOS/" + c.arquivo;
    return c;
  }
  if (!senha) {
    c.problema = "sem senha em CERTIFICADOS/" + c.arquivo;
    c.correcao = "grave a senha do certificado em CERTIFICADOS/" + c.arquivo + " (o Zandrino a embaralha no primeiro uso)";
    return c;
  }
  std::string motivo;
  try {
    c.certificado = nfe::AbrirPkcs12(LerArquivo(caminho.string()), *senha, &motivo);
  } catch (const std::exception& falha) {
    motivo = falha.what();
  }
  if (!c.certificado) {
    c.problema = "o certificado não abre: senha errada ou arquivo danificado";
    c.correcao = "confira a senha em CERTIFICADOS/" + c.arquivo + " ou instale o arquivo .pfx de novo";
  }
  return c;
}

}  // namespace

std::vector<CertificadoDaLoja> CertificadosDaLoja() {
  std::vector<fs::path> arquivos;
  std::error_code erro;
  for (fs::directory_iterator it(PastaCertificados(), erro), fim; !erro && it != fim; it.increment(erro)) {
    std::string extensao = it->path().extension().string();
    std::transform(extensao.begin(), extensao.end(), extensao.begin(), [](unsigned char c) { return std::tolower(c); });
    if ((extensao == ".pfx" || extensao == ".p12") && it->is_regular_file(erro)) arquivos.push_back(it->path());
  }
  std::sort(arquivos.begin(), arquivos.end());
  std::vector<CertificadoDaLoja> loja;
  for (const auto& caminho : arquivos) loja.push_back(Abrir(caminho));
  return loja;
}

std::string NomeCertificado(const nfe::CertificadoA1& certificado) {
  return certificado.sujeito.substr(0, certificado.sujeito.find(", "));
}

}  // namespace zandrino
