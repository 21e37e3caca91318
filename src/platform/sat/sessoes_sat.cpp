#include "platform/sat/sessoes_sat.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <random>
#include <sstream>

#include "platform/base/arquivo_atomico.h"
#include "platform/base/texto.h"

namespace zandrino {

int SessoesSAT::Nova() {
  static std::mutex guarda;
  std::lock_guard trava(guarda);
  std::deque<int> recentes;
  for (const auto& linha : DividirLinhas(LerArquivo(arquivo_))) {
    int n = InteiroOu(Aparar(linha), -1);
    if (n >= 100000 && n <= 999999) recentes.push_back(n);
  }
  while (recentes.size() > static_cast<size_t>(kGuardadas - 1)) recentes.pop_front();
  static std::mt19937 gerador{std::random_device{}()};
  std::uniform_int_distribution<int> sorteio(100000, 999999);
  int numero;
  do {
    numero = sorteio(gerador);
  } while (std::find(recentes.begin(), recentes.end(), numero) != recentes.end());
  recentes.push_back(numero);
  std::ostringstream texto;
  for (int n : recentes) texto << n << '\n';
  GravarArquivoAtomico(arquivo_, texto.str());
  return numero;
}

}  // namespace zandrino
