#include "platform/ecf/modelos_ecf.h"

#include <mutex>

#include "platform/ecf/ecf_virtual.h"
#include "platform/ecf/escecf/driver_escecf.h"

namespace zandrino {
namespace {

std::mutex guardaModelos;

std::vector<ModeloECF>& Tabela() {
  static std::vector<ModeloECF> tabela = [] {
    const char* nomes[] = {"Nenhum", "NaoFiscal", "Bematech", "Sweda",     "Daruma",  "Schalter",
                           "Mecaf",  "Yanco",     "DataRegis", "Urano",    "ICash",   "Quattro",
                           "FiscNET", "Epson",    "NCR",       "SwedaSTX", "EscECF",  "ECFVirtual"};
    std::vector<ModeloECF> lista;
    for (int i = 0; i < static_cast<int>(std::size(nomes)); ++i) lista.push_back({i, nomes[i], nullptr});
    lista[16].fabrica = [] { return std::make_unique<DriverEscECF>(); };
    lista[17].fabrica = [] { return std::make_unique<ECFVirtual>(); };
    return lista;
  }();
  return tabela;
}

}  // namespace

const std::vector<ModeloECF>& ModelosECF() {
  std::lock_guard lock(guardaModelos);
  return Tabela();
}

int NumeroModeloECF(const std::string& nome) {
  std::lock_guard lock(guardaModelos);
  for (const auto& modelo : Tabela())
    if (modelo.nome == nome) return modelo.numero;
  return -1;
}

std::string NomeModeloECF(int numero) {
  std::lock_guard lock(guardaModelos);
  if (numero < 0 || numero >= static_cast<int>(Tabela().size())) return "";
  return Tabela()[numero].nome;
}

std::unique_ptr<IDriverECF> CriarDriverECF(int numero) {
  FabricaDriverECF fabrica;
  std::string nome;
  {
    std::lock_guard lock(guardaModelos);
    if (numero < 0 || numero >= static_cast<int>(Tabela().size()))
      throw EECF("Modelo de ECF desconhecido: " + std::to_string(numero));
    fabrica = Tabela()[numero].fabrica;
    nome = Tabela()[numero].nome;
  }
  if (!fabrica)
    throw EECF("Modelo de ECF \"" + nome + "\": nenhum driver para este modelo está instalado");
  return fabrica();
}

void RegistrarDriverECF(int numero, FabricaDriverECF fabrica) {
  std::lock_guard lock(guardaModelos);
  if (numero < 0 || numero >= static_cast<int>(Tabela().size()))
    throw EECF("Modelo de ECF desconhecido: " + std::to_string(numero));
  Tabela()[numero].fabrica = std::move(fabrica);
}

}  // namespace zandrino
