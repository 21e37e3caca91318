#include "bureaus/navegador/programas_consulta.h"

#include <unistd.h>

#include <filesystem>
#include <regex>

#include "host/core/programa.h"
#include "platform/base/erro.h"
#include "platform/process/processos.h"

namespace zandrino {
namespace {

std::string PastaExecutavel() {
  std::error_code erro;
  const auto caminho = std::filesystem::read_symlink("/proc/self/exe", erro);
  return erro ? std::string() : caminho.parent_path().string() + "/";
}

bool Executavel(const std::string& caminho) {
  std::error_code erro;
  return std::filesystem::is_regular_file(caminho, erro) && access(caminho.c_str(), X_OK) == 0;
}

void Iniciar(const std::string& programa, const std::vector<std::string>& argumentos, std::optional<std::string> entrada) {
  OpcoesProcesso opcoes;
  opcoes.pastaTrabalho = PastaPrograma();
  opcoes.espera = EsperaProcesso::NaoAguardar;
  opcoes.falha = FalhaInicio::Excecao;
  opcoes.entrada = std::move(entrada);
  ExecutarPrograma(programa, argumentos, opcoes);
}

}  // namespace

std::string LocalizarProgramaConsulta(const std::string& nome) {
  for (const std::string& pasta : {PastaPrograma(), PastaExecutavel()}) {
    if (pasta.empty()) continue;
    const std::string caminho = pasta + (pasta.back() == '/' ? "" : "/") + nome;
    if (Executavel(caminho)) return caminho;
  }
  return {};
}

void ValidarArgumentoConsulta(const std::string& valor, const std::string& rotulo) {
  if (valor.find_first_of(" \t\r\n\v\f\"'") != std::string::npos)
    throw EZandrino(rotulo + " não pode conter espaços nem aspas: \"" + valor + "\".");
}

void ValidarDocumentoConsulta(const std::string& documento) {
  ValidarArgumentoConsulta(documento, "O documento");
  // A CPF or a CNPJ, plain or punctuated; the CNPJ's first twelve places may
  // be letters (the alphanumeric CNPJ of IN RFB 2.229/2024). Empty stays
  // allowed: the companion then opens with an empty document field.
  static const std::regex kDocumento(
      "[0-9]{1,14}|[0-9]{3}\\.[0-9]{3}\\.[0-9]{3}-[0-9]{2}|[0-9A-Z]{12}[0-9]{2}|"
      "[0-9A-Z]{2}\\.[0-9A-Z]{3}\\.[0-9A-Z]{3}/[0-9A-Z]{4}-[0-9]{2}");
  if (!documento.empty() && !std::regex_match(documento, kDocumento))
    throw EZandrino("O documento não é um CPF nem um CNPJ: \"" + documento + "\".");
}

void IniciarCompanheiro(const std::string& programa, const std::string& documento, const std::string& usuario,
                        const std::string& senha, const std::string& pasta, const std::string& portal) {
  ValidarDocumentoConsulta(documento);
  ValidarArgumentoConsulta(usuario, "O usuário do portal");
  ValidarArgumentoConsulta(pasta, "A pasta de anexos");
  if (senha.find_first_of("\r\n") != std::string::npos)
    throw EZandrino("A senha do portal não pode conter quebras de linha.");
  // Options first, then "--", then the positions: no value of the page or
  // the settings can be read by the companion as an option.
  std::vector<std::string> argumentos;
  if (!portal.empty()) argumentos.push_back("--portal=" + portal);
  argumentos.insert(argumentos.end(), {"--", documento, usuario, "-", pasta});
  Iniciar(programa, argumentos, senha + "\n");
}

void IniciarProgramaExterno(const std::string& programa, const std::vector<std::string>& argumentos,
                            const std::vector<std::string>& rotulos) {
  // An outside program's command line is its own, so no "--" can be added:
  // a value that starts with "-" is refused instead, so it is never an option.
  for (std::size_t i = 0; i < argumentos.size(); ++i) {
    const std::string rotulo = i < rotulos.size() ? rotulos[i] : "O argumento";
    ValidarArgumentoConsulta(argumentos[i], rotulo);
    if (!argumentos[i].empty() && argumentos[i][0] == '-')
      throw EZandrino(rotulo + " não pode começar com \"-\": \"" + argumentos[i] + "\".");
  }
  Iniciar(programa, argumentos, std::nullopt);
}

}  // namespace zandrino
