#include "peripherals/cheque/modelo_cheque.h"

namespace zandrino {
namespace {

std::string Desde(const std::string& valor, size_t posicao) {
  return posicao - 1 < valor.size() ? valor.substr(posicao - 1) : "";
}

}  // namespace

void TCheque::Setconta(const std::string& valor) {
  if (Fbanco == "001") {
    // Banco do Brasil: ten characters from the third, without the zeros
    // that pad the account.
    std::string janela = Desde(valor, 3).substr(0, 10);
    for (size_t i = 1; i < janela.size(); ++i) {
      if (janela[i] != '0' && janela[i - 1] == '0') {
        Fconta = janela.substr(i);
        return;
      }
    }
    Fconta = janela;
  } else if (Fbanco == "104") {
    Fconta = Desde(valor, 2);
  } else if (Fbanco == "341" || Fbanco == "748") {
    Fconta = Desde(valor, 5);
  } else if (Fbanco == "033") {
    Fconta = Desde(valor, 3);
  } else {
    Fconta = valor;
  }
}

}  // namespace zandrino
