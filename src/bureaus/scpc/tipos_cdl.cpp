#include "bureaus/scpc/tipos_cdl.h"

namespace zandrino::scpc {

using soap::Presenca;

namespace {

template <class T>
void CamposManutencao(Tabela<T>& t) {
  using P = ParametrosManutencao;
  t.Elemento("codigoCDL", &P::FcodigoCDL, Presenca::Sempre)
      .Elemento("codigoAssociado", &P::FcodigoAssociado)
      .Elemento("codigoFilial", &P::FcodigoFilial)
      .Elemento("senha", &P::Fsenha, Presenca::Sempre)
      .Elemento("usuario", &P::Fusuario, Presenca::Sempre)
      .Elemento("ocorrencia", &P::Focorrencia)
      .Elemento("operacao", &P::Foperacao)
      .Elemento("documento", &P::Fdocumento)
      .Elemento("tipoDocumento", &P::FtipoDocumento);
}

}  // namespace

const Tabela<ConsultarSCPC>& ConsultarSCPC::Descricao() {
  using C = ConsultarSCPC;
  static const auto t = Tabela<C>()
                            .Elemento("CodigoCDL", &C::FCodigoCDL, Presenca::Sempre)
                            .Elemento("CodigoAssociado", &C::FCodigoAssociado)
                            .Elemento("CodigoFilial", &C::FCodigoFilial)
                            .Elemento("Senha", &C::FSenha, Presenca::Sempre)
                            .Elemento("Usuario", &C::FUsuario, Presenca::Sempre)
                            .Elemento("Ocorrencia", &C::FOcorrencia)
                            .Elemento("Operacao", &C::FOperacao)
                            .Elemento("Documento", &C::FDocumento)
                            .Elemento("TipoDocumento", &C::FTipoDocumento)
                            .Elemento("RazaoSocial", &C::FRazaoSocial, Presenca::Sempre)
                            .Elemento("DDD", &C::FDDD)
                            .Elemento("Telefone", &C::FTelefone)
                            .Elemento("CodigoBanco", &C::FCodigoBanco)
                            .Elemento("CodigoAgencia", &C::FCodigoAgencia)
                            .Elemento("ContaCorrente", &C::FContaCorrente, Presenca::Sempre)
                            .Elemento("NumeroCheque", &C::FNumeroCheque)
                            .Elemento("QuantidadeCheques", &C::FQuantidadeCheques)
                            .Elemento("FlagConsultaCreditoNacional", &C::FFlagConsultaCreditoNacional)
                            .Elemento("FlagConsultaChequeNacional", &C::FFlagConsultaChequeNacional)
                            .Elemento("FlagConsultaBanrisul", &C::FFlagConsultaBanrisul);
  return t;
}

const Tabela<ManutencaoRegistroCreditoSCPC>& ManutencaoRegistroCreditoSCPC::Descricao() {
  static const auto t = [] {
    Tabela<ManutencaoRegistroCreditoSCPC> tabela;
    CamposManutencao(tabela);
    tabela.Elemento("registroCredito", &ManutencaoRegistroCreditoSCPC::FregistroCredito);
    return tabela;
  }();
  return t;
}

const Tabela<ManutencaoRegistroJuridicoSCPC>& ManutencaoRegistroJuridicoSCPC::Descricao() {
  static const auto t = [] {
    Tabela<ManutencaoRegistroJuridicoSCPC> tabela;
    CamposManutencao(tabela);
    tabela.Elemento("registroJuridico", &ManutencaoRegistroJuridicoSCPC::FregistroJuridico);
    return tabela;
  }();
  return t;
}

}  // namespace zandrino::scpc
