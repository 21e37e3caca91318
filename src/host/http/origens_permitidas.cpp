#include "host/http/origens_permitidas.h"

#include <algorithm>
#include <mutex>

#include "host/core/requisicao.h"
#include "host/settings/assinatura_arquivo.h"
#include "host/settings/endereco_servidor.h"
#include "host/settings/settings.h"

namespace zandrino {
namespace {

std::string Normalizada(std::string origem) {
  auto inicio = origem.find_first_not_of(" \t");
  auto fim = origem.find_last_not_of(" \t");
  origem = inicio == std::string::npos ? std::string() : origem.substr(inicio, fim - inicio + 1);
  while (!origem.empty() && origem.back() == '/') origem.pop_back();
  return Minusculas(origem);
}

// The loopback origins with the same scheme and port, when `origem` is one:
// "http://localhost:P", "http://127.0.0.1:P" and "http://[::1]:P" are one page
// opened three ways on this computer.
std::vector<std::string> FormasLoopback(const std::string& origem) {
  const auto separador = origem.find("://");
  if (separador == std::string::npos) return {};
  const std::string esquema = origem.substr(0, separador + 3);
  const std::string resto = origem.substr(separador + 3);
  const auto ultimoDoisPontos = resto.rfind(':');
  std::string host = resto;
  std::string porta;
  // "[::1]" holds colons of its own: the port follows the closing bracket.
  if (ultimoDoisPontos != std::string::npos && resto.find(']', ultimoDoisPontos) == std::string::npos) {
    host = resto.substr(0, ultimoDoisPontos);
    porta = resto.substr(ultimoDoisPontos);
  }
  const char* const formas[] = {"localhost", "127.0.0.1", "[::1]"};
  if (std::find(std::begin(formas), std::end(formas), host) == std::end(formas)) return {};
  std::vector<std::string> origens;
  for (const char* forma : formas) origens.push_back(esquema + forma + porta);
  return origens;
}

}  // namespace

OrigensPermitidas OrigensDeTexto(const std::string& texto) {
  OrigensPermitidas permitidas;
  size_t inicio = 0;
  while (inicio <= texto.size()) {
    size_t fim = texto.find_first_of(",;", inicio);
    if (fim == std::string::npos) fim = texto.size();
    std::string origem = Normalizada(texto.substr(inicio, fim - inicio));
    if (origem == "*")
      permitidas.todas = true;
    else if (!origem.empty())
      permitidas.origens.push_back(origem);
    inicio = fim + 1;
  }
  return permitidas;
}

std::vector<std::string> OrigensDoServidorAPIWeb(const std::string& servidor) {
  if (!EnderecoHostPortaValido(servidor)) return {};
  const std::string endereco = Minusculas(servidor);
  const std::string host = endereco.substr(0, endereco.rfind(':'));
  const std::string porta = endereco.substr(endereco.rfind(':') + 1);
  std::vector<std::string> origens = {"http://" + endereco, "https://" + endereco};
  // Browsers leave the scheme's own port out of Origin.
  if (porta == "80") origens.push_back("http://" + host);
  if (porta == "443") origens.push_back("https://" + host);
  return origens;
}

OrigensPermitidas LerOrigensPermitidas() {
  static std::mutex guarda;
  static std::string caminhoLido;
  static AssinaturaArquivo assinaturaLida;
  static bool lido = false;
  static OrigensPermitidas permitidas;

  const std::string caminho = CaminhoIni();
  const AssinaturaArquivo atual = AssinaturaDe(caminho);
  std::lock_guard lock(guarda);
  if (!lido || caminho != caminhoLido || !(atual == assinaturaLida)) {
    const std::string ausente = "\x01";
    const std::string texto = LerIni("Servidor", "OrigensPermitidas", caminho, ausente);
    // A key left empty means the same as no key: the web API's own origins.
    if (texto == ausente || texto.find_first_not_of(" \t") == std::string::npos) {
      permitidas = {};
      permitidas.origens = OrigensDoServidorAPIWeb(LerIni("API_WEB", "servidor", caminho, "127.0.0.1:10443"));
    } else {
      permitidas = OrigensDeTexto(texto);
    }
    caminhoLido = caminho;
    assinaturaLida = atual;
    lido = true;
  }
  return permitidas;
}

bool OrigemPermitida(const OrigensPermitidas& permitidas, const std::string& origem) {
  if (permitidas.todas) return true;
  const std::string procurada = Normalizada(origem);
  auto listada = [&](const std::string& forma) {
    return std::find(permitidas.origens.begin(), permitidas.origens.end(), forma) != permitidas.origens.end();
  };
  if (listada(procurada)) return true;
  const auto formas = FormasLoopback(procurada);
  return std::any_of(formas.begin(), formas.end(), listada);
}

}  // namespace zandrino
