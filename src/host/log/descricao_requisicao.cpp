#include <fstream>
#include <string>
#include <vector>

#include "host/log/log.h"
#include "host/log/mascara_segredos.h"

namespace zandrino {
namespace {

struct Memoria {
  long long totalMiB = 0;
  long long livreMiB = 0;
};

Memoria LerMemoria() {
  Memoria memoria;
  std::ifstream meminfo("/proc/meminfo");
  std::string nome;
  long long valorKiB = 0;
  std::string unidade;
  while (meminfo >> nome >> valorKiB >> unidade) {
    if (nome == "MemTotal:") memoria.totalMiB = valorKiB / 1024;
    if (nome == "MemAvailable:") memoria.livreMiB = valorKiB / 1024;
  }
  return memoria;
}

}  // namespace

std::string DescricaoRequisicao(const Requisicao& requisicao) {
  std::string texto = "Url: " + requisicao.caminho;
  // A client can send any number of parameters: they share the body's limit.
  size_t tamanhoConsulta = 0;
  std::vector<std::string> segredos;
  for (const auto& [chave, valor] : requisicao.consulta) SegredosDoValor(chave, valor, segredos);
  for (const auto& [chave, valor] : requisicao.consulta) {
    std::string linha = chave + ": " + MascararValorDecodificado(chave, valor);
    tamanhoConsulta += linha.size();
    if (tamanhoConsulta > kLimiteCorpoLog) {
      texto += "\r\n[... parâmetros omitidos]";
      break;
    }
    texto += "\r\n" + linha;
  }
  if (requisicao.metodo != "GET") texto += "\r\nBody: " + CorpoParaLog(requisicao.corpo);
  texto += "\r\nMethod: " + requisicao.metodo;
  // A secret of the query may stand elsewhere too (the body, another value).
  texto = SemSegredos(std::move(texto), segredos);
  auto memoria = LerMemoria();
  texto += "\r\nMemória: " + std::to_string(memoria.totalMiB) + "; livre " +
           std::to_string(memoria.livreMiB);
  return texto;
}

}  // namespace zandrino
