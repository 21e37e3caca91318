#include <string>
#include <utility>
#include <vector>

#include "host/core/requisicao.h"
#include "host/log/log.h"

namespace zandrino {
namespace {

struct Traducao {
  const char* quandoContem;
  const char* substituirPor;
  bool mensagemInteira;  // the whole message becomes the replacement
};

// Database and document-library messages, in the order they are applied.
const std::vector<Traducao>& Tabela() {
  static const std::vector<Traducao> tabela = {
      {"consistency check", "Banco de dados corrompido, necessário repará-lo.", true},
      {"Column unknown", "Coluna não existe", false},
      {"attempt to store duplicate value (visible to active transactions) in unique index",
       "Tentativa de armazenar valor duplicado na tabela, violando o indice único: ", false},
      {"Could not convert variant of type (UnicodeString) into type (Integer)",
       "Erro ao converter string para inteiro", false},
      {"deadlock update conflicts with concurrent update concurrent transaction number is",
       "Erro de Deadlock, tentou alterar o registro no banco que está sendo alterado por outra pessoa ",
       false},
      {"Could not convert variant of type (String) into type (Integer)",
       "Erro ao converter string para inteiro", false},
      {"arithmetic exception, numeric overflow, or string truncation\r\nstring right truncation\r\n"
       "expected length",
       "Tentando gravar mais caracteres que o esperado em um campo string, tamanho do campo: ", false},
      {", actual", ", quantidade de caracteres a ser gravadas: ", false},
      {"is not a valid date and time", "Não é uma data e hora válida", false},
      {"is not a valid date", "Não é uma data válida", false},
      {"DadosPFX, ArquivoPFX, URLPFX ou NumeroSerie não especificados !",
       "Certificado não encontrado, configurado incorretamente. Verifique a instalação se está de "
       "acordo com usuário do serviço",
       false},
  };
  return tabela;
}

// Replaces every occurrence of `de`, found without regard to (ASCII) case.
std::string SubstituirSemCaixa(const std::string& texto, const std::string& de, const std::string& por) {
  if (de.empty()) return texto;
  const std::string alvo = Maiusculas(de);
  const std::string base = Maiusculas(texto);
  std::string saida;
  size_t inicio = 0;
  for (size_t pos = base.find(alvo); pos != std::string::npos; pos = base.find(alvo, inicio)) {
    saida.append(texto, inicio, pos - inicio);
    saida += por;
    inicio = pos + de.size();
  }
  saida.append(texto, inicio, std::string::npos);
  return saida;
}

}  // namespace

std::string TraduzMensagemErro(const std::string& mensagem) {
  std::string texto = mensagem;
  for (const auto& regra : Tabela()) {
    if (texto.find(regra.quandoContem) == std::string::npos) continue;
    texto = regra.mensagemInteira ? regra.substituirPor
                                  : SubstituirSemCaixa(texto, regra.quandoContem, regra.substituirPor);
  }
  return texto;
}

}  // namespace zandrino
