#include "bureaus/scpc/tipos_cdl.h"

namespace zandrino::scpc {

using soap::Presenca;

namespace {

template <class T>
void CamposRegistro(Tabela<T>& t) {
  t.Elemento("Associado", &Registro::FAssociado)
      .Elemento("Qualificacao", &Registro::FQualificacao)
      .Elemento("NumeroDocumento", &Registro::FNumeroDocumento)
      .Elemento("DataCadastro", &Registro::FDataCadastro)
      .Elemento("DataInclusao", &Registro::FDataInclusao)
      .Elemento("DataAtraso", &Registro::FDataAtraso)
      .Elemento("DataCancelamentoProvisorio", &Registro::FDataCancelamentoProvisorio)
      .Elemento("ValorDivida", &Registro::FValorDivida)
      .Elemento("Observacao", &Registro::FObservacao)
      .Elemento("EmpresaCredora", &Registro::FEmpresaCredora)
      .Elemento("FlagCompradorFiador", &Registro::FFlagCompradorFiador)
      .Elemento("NomeAfiancado", &Registro::FNomeAfiancado)
      .Elemento("DataNotificacao", &Registro::FDataNotificacao)
      .Elemento("DataLiberacaoConsulta", &Registro::FDataLiberacaoConsulta);
}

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

const std::vector<const char*>& NomesDe(StatusConsultaEnum) {
  static const std::vector<const char*> n{"NadaConsta", "Consta", "Indisponivel", "ConstaTemMaisRegistros", "Erro"};
  return n;
}
const std::vector<const char*>& NomesDe(SexoPessoaEnum) {
  static const std::vector<const char*> n{"Masculino", "Feminino", "NaoDefinido"};
  return n;
}
const std::vector<const char*>& NomesDe(EstadoCivilEnum) {
  static const std::vector<const char*> n{"Nenhum", "Casado", "Solteiro", "Viuvo", "Desquitado", "Marital", "Outros"};
  return n;
}
const std::vector<const char*>& NomesDe(FilialMatrizEnum) {
  static const std::vector<const char*> n{"Filial", "Matriz"};
  return n;
}
const std::vector<const char*>& NomesDe(TipoPassagemEnum) {
  static const std::vector<const char*> n{"Nenhuma", "Credito", "Cheque", "Juridica"};
  return n;
}
const std::vector<const char*>& NomesDe(CPFCNPJEnum) {
  static const std::vector<const char*> n{"NaoInformado", "CPF", "CNPJ"};
  return n;
}
const std::vector<const char*>& NomesDe(DespachoRetornoEnum) {
  static const std::vector<const char*> n{"SemInformacao", "ComInformacao"};
  return n;
}
const std::vector<const char*>& NomesDe(CompradorFiadorEnum) {
  static const std::vector<const char*> n{"Comprador", "Fiador"};
  return n;
}
const std::vector<const char*>& NomesDe(SimNaoEnum) {
  static const std::vector<const char*> n{"Nao", "Sim"};
  return n;
}

const Tabela<CodigoNome>& CodigoNome::Descricao() {
  static const auto t = Tabela<CodigoNome>().Atributo("Codigo", &CodigoNome::FCodigo).Atributo("Nome", &CodigoNome::FNome);
  return t;
}

const Tabela<SPC>& SPC::Descricao() {
  static const auto t = Tabela<SPC>().Atributo("Codigo", &SPC::FCodigo).Atributo("Nome", &SPC::FNome);
  return t;
}

const Tabela<QualificacaoAssociado>& QualificacaoAssociado::Descricao() {
  using Q = QualificacaoAssociado;
  static const auto t = Tabela<Q>()
                            .Atributo("SPC", &Q::FSPC)
                            .Atributo("Associado", &Q::FAssociado)
                            .Atributo("Filial", &Q::FFilial)
                            .Atributo("FlagSPC", &Q::FFlagSPC)
                            .Atributo("FlagAssociado", &Q::FFlagAssociado)
                            .Atributo("FlagFilial", &Q::FFlagFilial);
  return t;
}

const Tabela<SPCAssociadoFilial>& SPCAssociadoFilial::Descricao() {
  using S = SPCAssociadoFilial;
  static const auto t =
      Tabela<S>().Elemento("SPC", &S::FSPC).Elemento("Associado", &S::FAssociado).Elemento("Filial", &S::FFilial);
  return t;
}

const Tabela<IdentificacaoPessoa>& IdentificacaoPessoa::Descricao() {
  using I = IdentificacaoPessoa;
  static const auto t = Tabela<I>()
                            .Elemento("TipoDocumento", &I::FTipoDocumento)
                            .Elemento("CodigoPessoa", &I::FCodigoPessoa)
                            .Elemento("NomePessoa", &I::FNomePessoa)
                            .Elemento("DataNascimentoPessoa", &I::FDataNascimentoPessoa)
                            .Elemento("SexoPessoa", &I::FSexoPessoa)
                            .Elemento("NomeMae", &I::FNomeMae)
                            .Elemento("NumeroDocumento", &I::FNumeroDocumento)
                            .Elemento("FlagExistencia", &I::FFlagExistencia)
                            .Elemento("Email1", &I::FEmail1)
                            .Elemento("TipoEmail1", &I::FTipoEmail1)
                            .Elemento("Email2", &I::FEmail2)
                            .Elemento("TipoEmail2", &I::FTipoEmail2)
                            .Elemento("Email3", &I::FEmail3)
                            .Elemento("TipoEmail3", &I::FTipoEmail3);
  return t;
}

const Tabela<InformacaoCadastral>& InformacaoCadastral::Descricao() {
  using I = InformacaoCadastral;
  static const auto t = Tabela<I>()
                            .Elemento("SPC", &I::FSPC)
                            .Elemento("TipoDocumento", &I::FTipoDocumento)
                            .Elemento("NumeroDocumento", &I::FNumeroDocumento)
                            .Elemento("NomePai", &I::FNomePai)
                            .Elemento("EstadoCivil", &I::FEstadoCivil)
                            .Elemento("NomeConjuge", &I::FNomeConjuge)
                            .Elemento("Naturalidade", &I::FNaturalidade)
                            .Elemento("EstadoNaturalidade", &I::FEstadoNaturalidade)
                            .Elemento("CEP", &I::FCEP)
                            .Elemento("Endereco", &I::FEndereco)
                            .Elemento("Numero", &I::FNumero)
                            .Elemento("Complemento", &I::FComplemento)
                            .Elemento("Bairro", &I::FBairro)
                            .Elemento("Cidade", &I::FCidade)
                            .Elemento("Estado", &I::FEstado)
                            .Elemento("FlagFilialMatriz", &I::FFlagFilialMatriz)
                            .Elemento("NomeFantasia", &I::FNomeFantasia)
                            .Elemento("InscricaoEstadual", &I::FInscricaoEstadual)
                            .Elemento("DataFundacao", &I::FDataFundacao)
                            .Elemento("DataRegistroJuntaComercial", &I::FDataRegistroJuntaComercial)
                            .Elemento("NumeroRegistroJuntaComercial", &I::FNumeroRegistroJuntaComercial);
  return t;
}

const Tabela<RegistroCredito>& RegistroCredito::Descricao() {
  static const auto t = [] {
    Tabela<RegistroCredito> tabela;
    CamposRegistro(tabela);
    tabela.Elemento("DataCompra", &RegistroCredito::FDataCompra);
    return tabela;
  }();
  return t;
}

const Tabela<RegistroCheque>& RegistroCheque::Descricao() {
  using R = RegistroCheque;
  static const auto t = [] {
    Tabela<R> tabela;
    CamposRegistro(tabela);
    tabela.Elemento("Banco", &R::FBanco)
        .Elemento("Agencia", &R::FAgencia)
        .Elemento("Cheque", &R::FCheque)
        .Elemento("MotivoDevolucao", &R::FMotivoDevolucao)
        .Elemento("DataEmissao", &R::FDataEmissao);
    return tabela;
  }();
  return t;
}

const Tabela<RegistroJuridico>& RegistroJuridico::Descricao() {
  using R = RegistroJuridico;
  static const auto t = Tabela<R>()
                            .Elemento("Associado", &R::FAssociado)
                            .Elemento("Qualificacao", &R::FQualificacao)
                            .Elemento("TipoDocumento", &R::FTipoDocumento)
                            .Elemento("NumeroDocumento", &R::FNumeroDocumento)
                            .Elemento("DataCadastro", &R::FDataCadastro)
                            .Elemento("DataInclusao", &R::FDataInclusao)
                            .Elemento("DataCompra", &R::FDataCompra)
                            .Elemento("DataVencimento", &R::FDataVencimento)
                            .Elemento("DataCancelamentoProvisorio", &R::FDataCancelamentoProvisorio)
                            .Elemento("ValorDivida", &R::FValorDivida)
                            .Elemento("Observacao", &R::FObservacao)
                            .Elemento("PossuiProtesto", &R::FPossuiProtesto)
                            .Elemento("DataNotificacao", &R::FDataNotificacao)
                            .Elemento("DataLiberacaoConsulta", &R::FDataLiberacaoConsulta);
  return t;
}

const Tabela<PassagemSintetico>& PassagemSintetico::Descricao() {
  using P = PassagemSintetico;
  static const auto t = Tabela<P>()
                            .Elemento("TipoPassagem", &P::FTipoPassagem)
                            .Elemento("DataInicialConsulta", &P::FDataInicialConsulta)
                            .Elemento("QuantidadePassagens", &P::FQuantidadePassagens)
                            .Elemento("PeriodoAvaliado", &P::FPeriodoAvaliado);
  return t;
}

const Tabela<CreditoSPCLocal>& CreditoSPCLocal::Descricao() {
  using C = CreditoSPCLocal;
  static const auto t =
      Tabela<C>().Elemento("Status", &C::FStatus).Elemento("Registros", &C::FRegistros).Elemento("Passagens", &C::FPassagens);
  return t;
}

const Tabela<ChequeSPCLocal>& ChequeSPCLocal::Descricao() {
  using C = ChequeSPCLocal;
  static const auto t =
      Tabela<C>().Elemento("Status", &C::FStatus).Elemento("Registros", &C::FRegistros).Elemento("Passagens", &C::FPassagens);
  return t;
}

const Tabela<SPCLocal>& SPCLocal::Descricao() {
  using S = SPCLocal;
  static const auto t = Tabela<S>()
                            .Elemento("IdentificacaoPessoa", &S::FIdentificacaoPessoa)
                            .Elemento("InformacoesCadastrais", &S::FInformacoesCadastrais)
                            .Elemento("Credito", &S::FCredito)
                            .Elemento("Cheque", &S::FCheque);
  return t;
}

const Tabela<HeaderConsultaSPCNacional>& HeaderConsultaSPCNacional::Descricao() {
  using H = HeaderConsultaSPCNacional;
  static const auto t = Tabela<H>()
                            .Elemento("CPFCNPJPessoa", &H::FCPFCNPJPessoa)
                            .Elemento("TipoCpfCnpj", &H::FTipoCpfCnpj)
                            .Elemento("NomePessoa", &H::FNomePessoa)
                            .Elemento("DataNascimento", &H::FDataNascimento)
                            .Elemento("DespachoRetorno", &H::FDespachoRetorno);
  return t;
}

const Tabela<AssociadoSPCNacional>& AssociadoSPCNacional::Descricao() {
  using A = AssociadoSPCNacional;
  static const auto t = Tabela<A>()
                            .Elemento("Cidade", &A::FCidade)
                            .Elemento("Estado", &A::FEstado)
                            .Elemento("NomeAssociado", &A::FNomeAssociado)
                            .Elemento("TipoCompradorFiador", &A::FTipoCompradorFiador)
                            .Elemento("Contrato", &A::FContrato)
                            .Elemento("DataAtraso", &A::FDataAtraso)
                            .Elemento("DataEnvio", &A::FDataEnvio)
                            .Elemento("ValorDivida", &A::FValorDivida);
  return t;
}

const Tabela<CreditoSPCNacional>& CreditoSPCNacional::Descricao() {
  using C = CreditoSPCNacional;
  static const auto t = Tabela<C>().Elemento("Status", &C::FStatus).Elemento("Registros", &C::FRegistros);
  return t;
}

const Tabela<TraillerConsultaSPCNacional>& TraillerConsultaSPCNacional::Descricao() {
  using T = TraillerConsultaSPCNacional;
  static const auto t = Tabela<T>()
                            .Elemento("TotalRegistros", &T::FTotalRegistros)
                            .Elemento("TotalPassagens", &T::FTotalPassagens)
                            .Elemento("CodigoErro", &T::FCodigoErro)
                            .Elemento("MensagemErro", &T::FMensagemErro);
  return t;
}

const Tabela<SPCNacional>& SPCNacional::Descricao() {
  using S = SPCNacional;
  static const auto t = Tabela<S>()
                            .Elemento("HeaderConsulta", &S::FHeaderConsulta)
                            .Elemento("Credito", &S::FCredito)
                            .Elemento("TraillerConsulta", &S::FTraillerConsulta);
  return t;
}

const Tabela<Mensagens>& Mensagens::Descricao() {
  static const auto t = Tabela<Mensagens>()
                            .Elemento("CodigoMensagem", &Mensagens::FCodigoMensagem)
                            .Elemento("DescricaoMensagem", &Mensagens::FDescricaoMensagem);
  return t;
}

const Tabela<Resposta2>& Resposta2::Descricao() {
  using R = Resposta2;
  static const auto t = Tabela<R>()
                            .Elemento("SPCLocal", &R::FSPCLocal)
                            .Elemento("SPCNacional", &R::FSPCNacional)
                            .Elemento("Mensagens", &R::FMensagens)
                            .Elemento("SequencialIdentificacaoConsulta", &R::FSequencialIdentificacaoConsulta);
  return t;
}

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
