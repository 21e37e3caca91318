#include "host/http/resposta.h"

#include "host/core/requisicao.h"

namespace zandrino {

void Resposta::Enviar(const std::string& texto, int codigo) {
  status = codigo;
  corpo = texto;
  objetoJson = false;
  tipoConteudo = "text/plain; charset=UTF-8";
}

void Resposta::EnviarJson(const std::string& textoJson, int codigo) {
  status = codigo;
  corpo = textoJson;
  objetoJson = true;
  tipoConteudo = "application/json; charset=UTF-8";
}

void Resposta::DefinirCabecalho(const std::string& nome, const std::string& valor) {
  for (auto& [chave, atual] : cabecalhos) {
    if (IguaisSemCaixa(chave, nome)) {
      atual = valor;
      return;
    }
  }
  cabecalhos.emplace_back(nome, valor);
}

}  // namespace zandrino
