#include "platform/nfe/esquemas.h"

#include <libxml/xmlschemas.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>

#include "platform/base/erro.h"

namespace zandrino::nfe {

namespace fs = std::filesystem;

namespace {

struct LiberaEsquema {
  void operator()(xmlSchema* esquema) const { xmlSchemaFree(esquema); }
};

// Compiled once per file and never destroyed: request threads may validate
// while the process ends.
std::mutex& guardaEsquemas = *new std::mutex;
std::map<std::string, std::unique_ptr<xmlSchema, LiberaEsquema>>& esquemasCompilados =
    *new std::map<std::string, std::unique_ptr<xmlSchema, LiberaEsquema>>;

void JuntarErro(void* destino, xmlErrorPtr erro) {
  auto* erros = static_cast<std::vector<std::string>*>(destino);
  if (!erro || erros->size() >= 20) return;
  std::string texto = erro->message ? erro->message : "erro";
  while (!texto.empty() && (texto.back() == '\n' || texto.back() == ' ')) texto.pop_back();
  if (erro->line > 0) texto = "linha " + std::to_string(erro->line) + ": " + texto;
  erros->push_back(texto);
}

xmlSchema* Compilado(const std::string& caminho) {
  std::lock_guard trava(guardaEsquemas);
  auto& lugar = esquemasCompilados[caminho];
  if (lugar) return lugar.get();
  if (!fs::exists(caminho)) throw EZandrino("Schema não encontrado: " + caminho);
  std::vector<std::string> erros;
  xmlSchemaParserCtxtPtr leitor = xmlSchemaNewParserCtxt(caminho.c_str());
  xmlSchemaSetParserStructuredErrors(leitor, JuntarErro, &erros);
  xmlSchema* esquema = xmlSchemaParse(leitor);
  xmlSchemaFreeParserCtxt(leitor);
  if (!esquema) {
    esquemasCompilados.erase(caminho);
    throw EZandrino("Schema inválido " + caminho + (erros.empty() ? "" : ": " + erros.front()));
  }
  lugar.reset(esquema);
  return esquema;
}

}  // namespace

std::string PastaDadosNfe() {
  std::error_code erro;
  fs::path executavel = fs::read_symlink("/proc/self/exe", erro);
  fs::path pasta = executavel.parent_path();
  for (const fs::path& candidata : {pasta / "share/zandrino/nfe", pasta / "../share/zandrino/nfe"})
    if (fs::is_directory(candidata, erro)) return fs::weakly_canonical(candidata, erro).string();
#ifdef ZANDRINO_DADOS_NFE
  return ZANDRINO_DADOS_NFE;
#else
  return (pasta / "share/zandrino/nfe").string();
#endif
}

std::vector<std::string> PacotesEsquemas(const std::string& pastaEsquemas) {
  std::vector<std::string> pacotes;
  std::error_code erro;
  for (fs::directory_iterator it(pastaEsquemas, erro), fim; !erro && it != fim; it.increment(erro))
    if (it->is_directory(erro)) pacotes.push_back(it->path().filename().string());
  std::sort(pacotes.begin(), pacotes.end());
  return pacotes;
}

std::string PastaPacote(const std::string& pastaEsquemas, const std::string& pacote) {
  auto pacotes = PacotesEsquemas(pastaEsquemas);
  if (pacote.empty()) {
    if (pacotes.empty()) throw EZandrino("Nenhum pacote de schemas instalado em " + pastaEsquemas);
    return (fs::path(pastaEsquemas) / pacotes.back()).string();
  }
  // A name with a folder part would leave the schema folder.
  if (pacote.find('/') != std::string::npos || pacote.find('\\') != std::string::npos ||
      std::find(pacotes.begin(), pacotes.end(), pacote) == pacotes.end())
    throw EZandrino("Pacote de schemas não instalado: " + pacote);
  return (fs::path(pastaEsquemas) / pacote).string();
}

void ValidarEsquema(xmlDoc* documento, const std::string& pastaPacote, const std::string& arquivoXsd) {
  xmlSchema* esquema = Compilado((fs::path(pastaPacote) / arquivoXsd).string());
  std::vector<std::string> erros;
  xmlSchemaValidCtxtPtr validador = xmlSchemaNewValidCtxt(esquema);
  if (!validador) throw EZandrino("Falha ao criar o validador de schema");
  xmlSchemaSetValidStructuredErrors(validador, JuntarErro, &erros);
  int resultado = xmlSchemaValidateDoc(validador, documento);
  xmlSchemaFreeValidCtxt(validador);
  if (resultado == 0) return;
  std::string mensagem = "Falha na validação dos dados da nota: ";
  if (erros.empty()) erros.push_back("erro interno do validador (" + std::to_string(resultado) + ")");
  for (std::size_t i = 0; i < erros.size(); ++i) mensagem += (i ? "\n" : "") + erros[i];
  throw EZandrino(mensagem);
}

}  // namespace zandrino::nfe
