#include "bureaus/navegador/programas_consulta.h"

#include <unistd.h>

#include <filesystem>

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

void IniciarCompanheiro(const std::string& programa, const std::string& documento, const std::string& usuario,
                        const std::string& senha, const std::string& pasta, const std::string& portal) {
  ValidarArgumentoConsulta(documento, "O documento");
  ValidarArgumentoConsulta(usuario, "O usuário do portal");
  ValidarArgumentoConsulta(pasta, "A pasta de anexos");
  if (senha.find_first_of("\r\n") != std::string::npos)
    throw EZandrino("A senha do portal não pode conter quebras de linha.");
  std::vector<std::string> argumentos{documento, usuario, "-", pasta};
  if (!portal.empty()) argumentos.push_back("--portal=" + portal);
  Iniciar(programa, argumentos, senha + "\n");
}

void IniciarProgramaExterno(const std::string& programa, const std::vector<std::string>& argumentos,
                            const std::vector<std::string>& rotulos) {
  for (std::size_t i = 0; i < argumentos.size(); ++i)
    ValidarArgumentoConsulta(argumentos[i], i < rotulos.size() ? rotulos[i] : "O argumento");
  Iniciar(programa, argumentos, std::nullopt);
}

}  // namespace zandrino
