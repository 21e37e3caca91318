#pragma once
#include <functional>
#include <memory>
#include <string>

#include "bureaus/serasa/resultado_consulta.h"

namespace zandrino::serasa {

// The query window (TfmOrvalde) as the route reaches it.
class IJanelaConsultaSerasa {
 public:
  virtual ~IJanelaConsultaSerasa() = default;
  // Shows the window on top, pre-filled with the document and the state, and
  // returns when the operator closes it: rcOK with the memo's text when the
  // operator confirmed.
  virtual TRetornoConsulta ExibirConsulta(const std::string& pDocto, const std::string& pEstado) = 0;
};

// Makes the query window; set by the desktop window while it runs, empty
// when no window can be shown.
using FabricaJanelaConsultaSerasa = std::function<std::unique_ptr<IJanelaConsultaSerasa>()>;
void DefinirFabricaJanelaConsultaSerasa(FabricaJanelaConsultaSerasa fabrica);

// The message of a request for the window when there is none.
inline constexpr const char* kSemTela =
    "Consulta Serasa indisponível: Zandrino está rodando sem tela, a janela de consulta não pode ser exibida";

// One request for the operator's Serasa query window.
class TControllerSerasa {
 public:
  TControllerSerasa(std::string pCNPJ, std::string pUF) : cnpj_(std::move(pCNPJ)), uf_(std::move(pUF)) {}
  // Shows the window and returns once the operator has closed it. Raises
  // kSemTela at once when no window can be shown.
  void Orvalde();

 private:
  std::string cnpj_;
  std::string uf_;
};

// The products in the order of the window's "Tipo Consulta" items.
enum class ProdutoSerasa { CDC, Pefin, CredNet, Administracao };

// Runs one product as the window's "Consultar" does (settings read and the
// password scrambled back first).
ResultadoConsulta ConsultarProduto(ProdutoSerasa produto, TTipoCDC tipoCDC, TTipoAdm tipoAdm,
                                   const std::string& documento, const std::string& estado);

}  // namespace zandrino::serasa
