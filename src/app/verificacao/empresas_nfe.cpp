#include "app/verificacao/empresas_nfe.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "app/verificacao/arquivos_programa.h"
#include "host/core/programa.h"
#include "host/settings/settings.h"
#include "nfe/configurar_nfe.h"
#include "platform/base/texto.h"
#include "platform/nfe/chave_nfe.h"
#include "platform/nfe/diario_nfe.h"

namespace zandrino {

namespace fs = std::filesystem;

namespace {

// Enough of the newest records to meet every company that issues at all.
constexpr size_t kRegistrosLidos = 500;

struct Contexto {
  std::string uf;
  std::string certificado;
};

// Journal files, newest first.
std::vector<fs::path> ArquivosDiario() {
  std::vector<std::pair<fs::file_time_type, fs::path>> arquivos;
  for (const char* sub : {"pendentes", "notas"}) {
    std::error_code erro;
    for (fs::directory_iterator it(fs::path(PastaDiarioNfe()) / sub, erro), fim; !erro && it != fim;
         it.increment(erro))
      if (it->path().extension() == ".xml") arquivos.emplace_back(it->last_write_time(erro), it->path());
  }
  std::sort(arquivos.begin(), arquivos.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<fs::path> caminhos;
  for (auto& [quando, caminho] : arquivos) caminhos.push_back(std::move(caminho));
  return caminhos;
}

// (emp_pat, model) -> the context of that company's newest note.
std::map<std::pair<std::string, int>, Contexto> ContextosDoDiario() {
  std::map<std::pair<std::string, int>, Contexto> contextos;
  const nfe::DiarioNfe diario(PastaDiarioNfe());
  std::set<std::string> lidas;
  for (const auto& caminho : ArquivosDiario()) {
    if (lidas.size() >= kRegistrosLidos) break;
    const std::string chave = caminho.stem().string();
    if (!nfe::ChaveBemFormada(chave) || !lidas.insert(chave).second) continue;
    try {
      auto registro = diario.Ler(chave);
      if (!registro) continue;
      auto& c = registro->contexto;
      const auto chaveEmpresa = std::make_pair(c["emp_pat"], InteiroOu(c["modelo"], 0));
      if (!contextos.count(chaveEmpresa)) contextos[chaveEmpresa] = {c["emp_estado"], c["emp_cert"]};
    } catch (const std::exception&) {
      // An unreadable record tells nothing about its company.
    }
  }
  return contextos;
}

void Acrescentar(std::vector<EmpresaNfe>& empresas, const std::string& prefixo, const std::string& secao, int modelo,
                 const std::map<std::pair<std::string, int>, Contexto>& contextos) {
  for (const auto& nome : ArquivosIni(prefixo)) {
    EmpresaNfe e;
    e.codigo = CodigoDoArquivo(nome, prefixo);
    e.arquivo = nome;
    e.secao = secao;
    e.modelo = modelo;
    const std::string caminho = PastaPrograma() + nome;
    e.ambiente = LerIni(secao, "Ambiente", caminho, "") == "1" ? 1 : 2;
    if (auto it = contextos.find({e.codigo, modelo}); it != contextos.end() && !e.codigo.empty()) {
      e.uf = it->second.uf;
      e.certificado = it->second.certificado;
    }
    if (e.uf.empty()) e.uf = Aparar(LerIni(secao, "UF", caminho, ""));
    empresas.push_back(std::move(e));
  }
}

}  // namespace

std::vector<EmpresaNfe> LerEmpresasNfe() {
  const auto contextos = ContextosDoDiario();
  std::vector<EmpresaNfe> lidas;
  Acrescentar(lidas, "NFE", "NFe", 55, contextos);
  Acrescentar(lidas, "NFCE", "NFCE", 65, contextos);
  return lidas;
}

std::vector<EmpresaNfe> EmpresasNfe() {
  // Several checks ask, some on their own thread; the journal is read once
  // per run.
  static const std::vector<EmpresaNfe> empresas = LerEmpresasNfe();
  return empresas;
}

std::string NomeEmpresa(const EmpresaNfe& empresa) {
  return (empresa.codigo.empty() ? std::string("padrão") : "empresa " + empresa.codigo) + " (" + empresa.arquivo + ")";
}

}  // namespace zandrino
