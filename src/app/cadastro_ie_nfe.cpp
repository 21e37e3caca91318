#include "app/cadastro_ie_nfe.h"

#include "nfe/configurar_nfe.h"
#include "platform/nfe/componente_nfe.h"

namespace zandrino {
namespace {

class ConsultaCadastroIENFe : public IConsultaCadastroIE {
 public:
  explicit ConsultaCadastroIENFe(const TEmpresa& empresa)
      : configuracao_(ConfigurarNFe(TTipoTransmissao::tpNormal, empresa, false)) {}

  bool TemCertificado() const override { return !configuracao_.certificado.numeroSerie.empty(); }

  ResultadoCadastroIE Consultar(const std::string& uf, const std::string& cnpj) override {
    nfe::ComponenteNfe componente(configuracao_);
    const auto retorno = componente.ConsultarCadastro(uf, cnpj);
    ResultadoCadastroIE resultado;
    for (const auto& c : retorno.cadastros) resultado.cadastros.push_back({c.ie, c.xFant, c.cSit});
    resultado.xml = retorno.xmlResposta;
    return resultado;
  }

 private:
  nfe::ConfiguracaoNfe configuracao_;
};

}  // namespace

std::unique_ptr<IConsultaCadastroIE> CriarConsultaCadastroIENFe(const TEmpresa& empresa) {
  return std::make_unique<ConsultaCadastroIENFe>(empresa);
}

}  // namespace zandrino
