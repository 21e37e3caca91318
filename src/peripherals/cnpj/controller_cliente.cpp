#include "peripherals/cnpj/controller_cliente.h"

#include "peripherals/cnpj/cadastro_ie.h"
#include "peripherals/cnpj/cliente_receita.h"
#include "peripherals/cnpj/comprovante_cnpj.h"
#include "platform/base/erro.h"

namespace zandrino {

TDataHora DataDoCartao(const std::string& texto) {
  if (texto.size() != 10 || texto[2] != '/' || texto[5] != '/') return {};
  for (size_t i : {0, 1, 3, 4, 6, 7, 8, 9})
    if (texto[i] < '0' || texto[i] > '9') return {};
  try {
    return TDataHora::DeComponentes(std::stoi(texto.substr(6, 4)), std::stoi(texto.substr(3, 2)),
                                    std::stoi(texto.substr(0, 2)));
  } catch (const EZandrino&) {
    return {};
  }
}

TControllerCliente::TControllerCliente(std::unique_ptr<IClienteHttp> cliente)
    : cliente_(cliente ? std::move(cliente) : CriarClienteHttp()) {}

std::string TControllerCliente::ConsultaCNPJ(const std::string& pCNPJ, const std::string& pCaptcha,
                                             const std::string& pUF, const TCaptcha& Captcha,
                                             const TEmpresa& pEmpresa) {
  // The certificate is checked before the Receita is asked, so a shop
  // without one does not spend the user's captcha.
  auto cadastro = CriarConsultaCadastroIE(pEmpresa);

  TEntidade entidade;
  const std::string pagina =
      ConsultarComprovanteCNPJ({pCNPJ, pCaptcha, Captcha.FHeaders, Captcha.Fcooks}, *cliente_);
  const TReceitaFederal cartao = LerComprovanteCNPJ(pagina);
  entidade.FNOME = cartao.FNomeEmpresa;
  entidade.FDT_NASC = DataDoCartao(cartao.FDataAbertura);
  entidade.FFANTASIA = cartao.FNomeFantasia;
  entidade.FENDERECO = cartao.FRua;
  entidade.FBAIRRO = cartao.FBairro;
  entidade.FNUMERO = cartao.FNumeroEndereco;
  entidade.FCEP = cartao.FCEP;
  entidade.FCOMPLEMENTO = cartao.FComplemento;
  entidade.FSIT_CLI = cartao.FSituacaoCadastral;
  entidade.FDATA_CAD = DataDoCartao(cartao.FDataSituacaoCadastral);

  if (!cadastro->TemCertificado())
    throw EZandrino("Consulta de IE não realizada. Obrigatório Certificado Digital.");
  AplicarCadastros(cadastro->Consultar(pUF, pCNPJ), entidade.FINSCRICAO, entidade.FFANTASIA);
  return ParaTextoJson(entidade);
}

}  // namespace zandrino
