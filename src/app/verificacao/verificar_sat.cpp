// The SAT library of each CF-e settings file, and the MFE integrador's folders.
#include <sys/stat.h>

#include <map>

#include "app/verificacao/apoio_verificacao.h"
#include "app/verificacao/arquivos_programa.h"
#include "app/verificacao/verificacoes.h"
#include "cfe/config_cfe.h"
#include "host/settings/settings.h"
#include "platform/base/texto.h"
#include "platform/sat/biblioteca_sat.h"

namespace zandrino {
namespace {

// The library as the CF-e controller takes it: CFE/DLLSAT, default
// /opt/sat/libsat.so, an absolute path only.
ItemVerificacao Biblioteca(const std::string& item, const std::string& caminho) {
  // The steps go from cheap to costly: the form of the path, the file's existence, then loading
  // it. Each failure returns at once, so a settings file gets one result for its library.
  const std::string correcao = "instale a biblioteca do fabricante do SAT ou corrija CFE/DLLSAT";
  // front() needs a non-empty string; VerificarSAT ensures that by putting the default path in
  // place of a blank setting.
  if (caminho.front() != '/')
    return Problema("SAT (" + item + ")", "CFE/DLLSAT deve ser um caminho absoluto: " + caminho, correcao);
  struct stat info {};
  if (::stat(caminho.c_str(), &info) != 0)
    return Problema("SAT (" + item + ")", "a biblioteca do SAT " + caminho + " não existe", correcao);
  try {
    // The library object lives only inside this try block. If its constructor throws, the catch
    // below turns the message into a problem.
    BibliotecaSAT biblioteca(caminho);
    // A file can load and still lack functions the program needs; their names are joined with
    // commas into one message.
    auto ausentes = biblioteca.FuncoesAusentes();
    if (!ausentes.empty()) {
      std::string lista;
      for (const auto& nome : ausentes) lista += (lista.empty() ? "" : ", ") + nome;
      return Problema("SAT (" + item + ")", "a biblioteca " + caminho + " não tem as funções " + lista,
                      "use a biblioteca do SAT indicada pelo fabricante para este equipamento");
    }
  } catch (const std::exception& falha) {
    return Problema("SAT (" + item + ")", falha.what(), correcao);
  }
  return Ok("SAT (" + item + ")", caminho + " carregada, com as funções do SAT");
}

// Reports only folders with a problem. A blank key is skipped, so an empty result means either
// good folders or no integrador configured.
ItensVerificacao Integrador(const std::string& item, const std::string& arquivo) {
  ItensVerificacao itens;
  for (const char* chave : {"PastaEnvio", "PastaResposta"}) {
    const std::string valor = LerIni("INTEGRADOR", chave, arquivo, "");
    if (Aparar(valor).empty()) continue;
    const std::string pasta = PastaCFe(valor, "");
    const std::string nome = std::string("INTEGRADOR/") + chave;
    if (auto problema = ProblemaPasta(pasta); !problema.empty())
      itens.push_back(Problema("MFE (" + item + ")", problema + " (" + nome + ")",
                               "inicie o integrador do MFE ou corrija " + nome + " em " + item));
  }
  return itens;
}

}  // namespace

ItensVerificacao VerificarSAT() {
  const auto arquivos = ArquivosIni("CFE");
  if (arquivos.empty()) return {Ok("SAT", "CF-e não configurado (nenhum CFE*.ini)")};
  ItensVerificacao itens;
  std::map<std::string, ItemVerificacao> porBiblioteca;  // one load per library
  for (const auto& nome : arquivos) {
    const std::string arquivo = PastaPrograma() + nome;
    std::string caminho = Aparar(LerIni("CFE", "DLLSAT", arquivo, ""));
    // Filled in before the map lookup, so a blank setting shares its result with a file that
    // spells out this same path.
    if (caminho.empty()) caminho = "/opt/sat/libsat.so";
    // try_emplace inserts an empty item only for a path not seen before. If two settings files
    // name the same library, the first loads it and the second finds novo false and reuses the
    // stored result.
    auto [achado, novo] = porBiblioteca.try_emplace(caminho);
    if (novo) achado->second = Biblioteca(nome, caminho);
    // A copy, because the item name is then changed to the current settings file; the stored
    // result must stay as it was for the next file.
    ItemVerificacao item = achado->second;
    item.item = "SAT (" + nome + ")";
    itens.push_back(item);
    for (auto& extra : Integrador(nome, arquivo)) itens.push_back(std::move(extra));
  }
  return itens;
}

}  // namespace zandrino
