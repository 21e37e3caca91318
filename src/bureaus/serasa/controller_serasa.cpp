#include "bureaus/serasa/controller_serasa.h"

#include <mutex>

#include "bureaus/serasa/conta_serasa.h"
#include "bureaus/serasa/consultas_serasa.h"
#include "platform/base/erro.h"

namespace zandrino::serasa {

namespace {

std::mutex guardaFabrica;
FabricaJanelaConsultaSerasa& Fabrica() {
  static FabricaJanelaConsultaSerasa fabrica;
  return fabrica;
}

}  // namespace

void DefinirFabricaJanelaConsultaSerasa(FabricaJanelaConsultaSerasa fabrica) {
  std::lock_guard lock(guardaFabrica);
  Fabrica() = std::move(fabrica);
}

void TControllerSerasa::Orvalde() {
  FabricaJanelaConsultaSerasa fabrica;
  {
    std::lock_guard lock(guardaFabrica);
    fabrica = Fabrica();
  }
  std::unique_ptr<IJanelaConsultaSerasa> janela = fabrica ? fabrica() : nullptr;
  if (!janela) throw EZandrino(kSemTela);
  janela->ExibirConsulta(cnpj_, uf_);
}

ResultadoConsulta ConsultarProduto(ProdutoSerasa produto, TTipoCDC tipoCDC, TTipoAdm tipoAdm,
                                   const std::string& documento, const std::string& estado) {
  const ContaSerasa conta = LerContaSerasa();
  switch (produto) {
    case ProdutoSerasa::CDC:
      return TCDC::Consultar(tipoCDC, conta.email, conta.senha, documento);
    case ProdutoSerasa::Pefin:
      return TPefin::Consultar(conta.email, conta.senha, documento);
    case ProdutoSerasa::CredNet:
      return TCredNet::Consultar(conta.email, conta.senha, documento, estado);
    case ProdutoSerasa::Administracao:
      return TAdministracao::Consultar(tipoAdm, conta.email, conta.senha);
  }
  throw EZandrino("Produto Serasa desconhecido");
}

}  // namespace zandrino::serasa
