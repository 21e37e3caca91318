#pragma once
#include <functional>
#include <memory>
#include <string>

#include "host/json/data_hora.h"
#include "platform/base/numeros.h"

namespace zandrino {

// The models, by index: 0 chqNenhuma ... 10 chqMenno.
constexpr int kQuantidadeModelosCheque = 11;
constexpr int kModeloPertoCheck = 6;
std::string NomeModeloCheque(int indice);

// What a print puts on the cheque.
struct ImpressaoCheque {
  std::string banco;
  Dinheiro valor;
  TDataHora data;
  std::string cidade;
};

// The four parts of the magnetic line (CMC7) a PertoCheck keeps after a print or a lock.
struct LinhaMagnetica {
  std::string banco, agencia, conta, numero;
};

// One cheque printer for one request. Operations raise EZandrino with the
// printer's message.
class ComponenteCheque {
 public:
  virtual ~ComponenteCheque() = default;
  virtual bool Ativo() const = 0;
  virtual void Ativar() = 0;
  // Prints bank, amount, date and city; opens the port for the print when
  // the component is not active and leaves it as it found it.
  virtual void ImprimirCheque(const ImpressaoCheque& cheque) = 0;
  // PertoCheck: takes the cheque in and reads its magnetic line; gives it back.
  virtual void TravarCheque() = 0;
  virtual void DestravarCheque() = 0;
  virtual LinhaMagnetica LinhaLida() const = 0;
};

// Makes the component of a model on a port at a speed. Raises EZandrino
// for a model we have no driver for, before any port is touched.
using FabricaComponenteCheque =
    std::function<std::unique_ptr<ComponenteCheque>(int modelo, const std::string& porta, int velocidade)>;

// chqImpressoraECF prints through the fiscal printer, which belongs to the
// coupon subsystem: the program hands in how (one operation at a time with
// the sales). Without it the model refuses.
void DefinirImpressoraChequeECF(std::function<void(const ImpressaoCheque&)> imprimir);

// Our drivers.
std::unique_ptr<ComponenteCheque> CriarComponenteCheque(int modelo, const std::string& porta, int velocidade);

}  // namespace zandrino
