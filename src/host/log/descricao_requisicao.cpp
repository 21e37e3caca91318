#include <fstream>
#include <string>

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
  for (const auto& [chave, valor] : requisicao.consulta)
    texto += "\r\n" + chave + ": " + MascararSeSegredo(chave, valor);
  if (requisicao.metodo != "GET") texto += "\r\nBody: " + requisicao.corpo;
  texto += "\r\nMethod: " + requisicao.metodo;
  auto memoria = LerMemoria();
  texto += "\r\nMemória: " + std::to_string(memoria.totalMiB) + "; livre " +
           std::to_string(memoria.livreMiB);
  return texto;
}

}  // namespace zandrino
