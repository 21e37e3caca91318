#include "bureaus/scpc/familia_cdl.h"

namespace zandrino::scpc {

const Tabela<Alerta>& Alerta::Descricao() {
  static const Tabela<Alerta> t = [] {
    Tabela<Alerta> t;
    t.Elemento("Banco", &Alerta::FBanco).Elemento("Agencia", &Alerta::FAgencia)
        .Elemento("MotivoDevolucao", &Alerta::FMotivoDevolucao).Elemento("Sequencial", &Alerta::FSequencial)
        .Elemento("TipoAlerta", &Alerta::FTipoAlerta).Elemento("ChequeInicial", &Alerta::FChequeInicial)
        .Elemento("ChequeFinal", &Alerta::FChequeFinal).Elemento("ContaCorrente", &Alerta::FContaCorrente)
        .Elemento("DataInclusao", &Alerta::FDataInclusao).Elemento("DataOcorrencia", &Alerta::FDataOcorrencia);
    return t;
  }();
  return t;
}

const Tabela<Bacen>& Bacen::Descricao() {
  static const Tabela<Bacen> t = [] {
    Tabela<Bacen> t;
    t.Elemento("Banco", &Bacen::FBanco).Elemento("Agencia", &Bacen::FAgencia)
        .Elemento("MotivoDevolucao", &Bacen::FMotivoDevolucao)
        .Elemento("QuantidadeCheques", &Bacen::FQuantidadeCheques)
        .Elemento("DataInclusaoBacen", &Bacen::FDataInclusaoBacen)
        .Elemento("DataInclusaoSPC", &Bacen::FDataInclusaoSPC)
        .Elemento("DataBloqueioJudicial", &Bacen::FDataBloqueioJudicial);
    return t;
  }();
  return t;
}

const Tabela<ChequePreDatado>& ChequePreDatado::Descricao() {
  static const Tabela<ChequePreDatado> t = [] {
    Tabela<ChequePreDatado> t;
    t.Elemento("NumeroLote", &ChequePreDatado::FNumeroLote)
        .Elemento("NumeroCheque", &ChequePreDatado::FNumeroCheque)
        .Elemento("DataCadastro", &ChequePreDatado::FDataCadastro)
        .Elemento("DataDeposito", &ChequePreDatado::FDataDeposito)
        .Elemento("ValorCheque", &ChequePreDatado::FValorCheque);
    return t;
  }();
  return t;
}

const Tabela<LoteChequePreDatado>& LoteChequePreDatado::Descricao() {
  static const Tabela<LoteChequePreDatado> t = [] {
    Tabela<LoteChequePreDatado> t;
    t.Elemento("Banco", &LoteChequePreDatado::FBanco).Elemento("Agencia", &LoteChequePreDatado::FAgencia)
        .Elemento("Associado", &LoteChequePreDatado::FAssociado)
        .Elemento("Qualificacao", &LoteChequePreDatado::FQualificacao)
        .Elemento("NumeroLote", &LoteChequePreDatado::FNumeroLote)
        .Elemento("DataOperacao", &LoteChequePreDatado::FDataOperacao)
        .Elemento("ContaCorrente", &LoteChequePreDatado::FContaCorrente)
        .Elemento("ContaDesde", &LoteChequePreDatado::FContaDesde)
        .Elemento("ChequeInicial", &LoteChequePreDatado::FChequeInicial)
        .Elemento("ChequeFinal", &LoteChequePreDatado::FChequeFinal)
        .Elemento("ChequesPreDatados", &LoteChequePreDatado::FChequesPreDatados);
    return t;
  }();
  return t;
}

const Tabela<PassagemAnalitico>& PassagemAnalitico::Descricao() {
  static const Tabela<PassagemAnalitico> t = [] {
    Tabela<PassagemAnalitico> t;
    t.Elemento("Associado", &PassagemAnalitico::FAssociado).Elemento("Telefone", &PassagemAnalitico::FTelefone)
        .Elemento("Qualificacao", &PassagemAnalitico::FQualificacao)
        .Elemento("TipoPassagem", &PassagemAnalitico::FTipoPassagem)
        .Elemento("DataConsulta", &PassagemAnalitico::FDataConsulta)
        .Elemento("CodigoCDLBaseConsultada", &PassagemAnalitico::FCodigoCDLBaseConsultada)
        .Elemento("NomeCDLBaseConsultada", &PassagemAnalitico::FNomeCDLBaseConsultada)
        .Elemento("UFBaseConsultada", &PassagemAnalitico::FUFBaseConsultada)
        .Elemento("QuantidadePassagens", &PassagemAnalitico::FQuantidadePassagens)
        .Elemento("FlagModoPassagem", &PassagemAnalitico::FFlagModoPassagem);
    return t;
  }();
  return t;
}

const Tabela<PassagemSintetico>& PassagemSintetico::Descricao() {
  static const Tabela<PassagemSintetico> t = [] {
    Tabela<PassagemSintetico> t;
    t.Elemento("TipoPassagem", &PassagemSintetico::FTipoPassagem)
        .Elemento("DataInicialConsulta", &PassagemSintetico::FDataInicialConsulta)
        .Elemento("QuantidadePassagens", &PassagemSintetico::FQuantidadePassagens)
        .Elemento("PeriodoAvaliado", &PassagemSintetico::FPeriodoAvaliado)
        .Elemento("Registros", &PassagemSintetico::FRegistros);
    return t;
  }();
  return t;
}

const Tabela<Registro>& Registro::Descricao() {
  static const Tabela<Registro> t = [] {
    Tabela<Registro> t;
    t.Elemento("Associado", &Registro::FAssociado).Elemento("Qualificacao", &Registro::FQualificacao)
        .Elemento("NumeroDocumento", &Registro::FNumeroDocumento).Elemento("DataCadastro", &Registro::FDataCadastro)
        .Elemento("DataInclusao", &Registro::FDataInclusao).Elemento("DataAtraso", &Registro::FDataAtraso)
        .Elemento("DataCancelamentoProvisorio", &Registro::FDataCancelamentoProvisorio)
        .Elemento("ValorDivida", &Registro::FValorDivida).Elemento("Observacao", &Registro::FObservacao)
        .Elemento("EmpresaCredora", &Registro::FEmpresaCredora)
        .Elemento("FlagCompradorFiador", &Registro::FFlagCompradorFiador)
        .Elemento("NomeAfiancado", &Registro::FNomeAfiancado)
        .Elemento("DataNotificacao", &Registro::FDataNotificacao)
        .Elemento("DataLiberacaoConsulta", &Registro::FDataLiberacaoConsulta);
    return t;
  }();
  return t;
}

const Tabela<RegistroCheque>& RegistroCheque::Descricao() {
  static const Tabela<RegistroCheque> t = [] {
    Tabela<RegistroCheque> t;
    t.Elemento("Associado", &Registro::FAssociado).Elemento("Qualificacao", &Registro::FQualificacao)
        .Elemento("NumeroDocumento", &Registro::FNumeroDocumento).Elemento("DataCadastro", &Registro::FDataCadastro)
        .Elemento("DataInclusao", &Registro::FDataInclusao).Elemento("DataAtraso", &Registro::FDataAtraso)
        .Elemento("DataCancelamentoProvisorio", &Registro::FDataCancelamentoProvisorio)
        .Elemento("ValorDivida", &Registro::FValorDivida).Elemento("Observacao", &Registro::FObservacao)
        .Elemento("EmpresaCredora", &Registro::FEmpresaCredora)
        .Elemento("FlagCompradorFiador", &Registro::FFlagCompradorFiador)
        .Elemento("NomeAfiancado", &Registro::FNomeAfiancado)
        .Elemento("DataNotificacao", &Registro::FDataNotificacao)
        .Elemento("DataLiberacaoConsulta", &Registro::FDataLiberacaoConsulta)
        .Elemento("Banco", &RegistroCheque::FBanco).Elemento("Agencia", &RegistroCheque::FAgencia)
        .Elemento("Cheque", &RegistroCheque::FCheque).Elemento("MotivoDevolucao", &RegistroCheque::FMotivoDevolucao)
        .Elemento("DataEmissao", &RegistroCheque::FDataEmissao);
    return t;
  }();
  return t;
}

const Tabela<RetornoConsultaBanrisulMotivodevolucao>& RetornoConsultaBanrisulMotivodevolucao::Descricao() {
  static const Tabela<RetornoConsultaBanrisulMotivodevolucao> t = [] {
    Tabela<RetornoConsultaBanrisulMotivodevolucao> t;
    t.Elemento("MotivoDevolucao", &RetornoConsultaBanrisulMotivodevolucao::FMotivoDevolucao)
        .Elemento("NumeroCheque", &RetornoConsultaBanrisulMotivodevolucao::FNumeroCheque);
    return t;
  }();
  return t;
}

const Tabela<RetornoConsultaBanrisul>& RetornoConsultaBanrisul::Descricao() {
  static const Tabela<RetornoConsultaBanrisul> t = [] {
    Tabela<RetornoConsultaBanrisul> t;
    t.Elemento("Status", &RetornoConsultaBanrisul::FStatus)
        .Elemento("CodigoRetorno", &RetornoConsultaBanrisul::FCodigoRetorno)
        .Elemento("Mensagem", &RetornoConsultaBanrisul::FMensagem)
        .Elemento("ChequesBloqueados", &RetornoConsultaBanrisul::FChequesBloqueados);
    return t;
  }();
  return t;
}

const Tabela<ChequeSPCLocal>& ChequeSPCLocal::Descricao() {
  static const Tabela<ChequeSPCLocal> t = [] {
    Tabela<ChequeSPCLocal> t;
    t.Elemento("Status", &ChequeSPCLocal::FStatus).Elemento("Registros", &ChequeSPCLocal::FRegistros)
        .Elemento("Bacen", &ChequeSPCLocal::FBacen).Elemento("Alertas", &ChequeSPCLocal::FAlertas)
        .Elemento("Banrisul", &ChequeSPCLocal::FBanrisul).Elemento("Passagens", &ChequeSPCLocal::FPassagens)
        .Elemento("LotesChequePre", &ChequeSPCLocal::FLotesChequePre);
    return t;
  }();
  return t;
}

const Tabela<Crediscore>& Crediscore::Descricao() {
  static const Tabela<Crediscore> t = [] {
    Tabela<Crediscore> t;
    t.Atributo("Codigo", &CodigoNome::FCodigo).Atributo("Nome", &CodigoNome::FNome);
    return t;
  }();
  return t;
}

const Tabela<CrediscoreServer>& CrediscoreServer::Descricao() {
  static const Tabela<CrediscoreServer> t = [] {
    Tabela<CrediscoreServer> t;
    t.Atributo("Codigo", &CodigoNome::FCodigo).Atributo("Nome", &CodigoNome::FNome)
        .Elemento("EscoreCalculado", &CrediscoreServer::FEscoreCalculado)
        .Elemento("Risco", &CrediscoreServer::FRisco).Elemento("Exposicao", &CrediscoreServer::FExposicao)
        .Elemento("ConceitoExposicao", &CrediscoreServer::FConceitoExposicao);
    return t;
  }();
  return t;
}

const Tabela<ObservacaoComplementar>& ObservacaoComplementar::Descricao() {
  static const Tabela<ObservacaoComplementar> t = [] {
    Tabela<ObservacaoComplementar> t;
    t.Elemento("Associado", &ObservacaoComplementar::FAssociado)
        .Elemento("Sequencial", &ObservacaoComplementar::FSequencial)
        .Elemento("DataOcorrencia", &ObservacaoComplementar::FDataOcorrencia)
        .Elemento("Observacao", &ObservacaoComplementar::FObservacao);
    return t;
  }();
  return t;
}

const Tabela<RegistroCredito>& RegistroCredito::Descricao() {
  static const Tabela<RegistroCredito> t = [] {
    Tabela<RegistroCredito> t;
    t.Elemento("Associado", &Registro::FAssociado).Elemento("Qualificacao", &Registro::FQualificacao)
        .Elemento("NumeroDocumento", &Registro::FNumeroDocumento).Elemento("DataCadastro", &Registro::FDataCadastro)
        .Elemento("DataInclusao", &Registro::FDataInclusao).Elemento("DataAtraso", &Registro::FDataAtraso)
        .Elemento("DataCancelamentoProvisorio", &Registro::FDataCancelamentoProvisorio)
        .Elemento("ValorDivida", &Registro::FValorDivida).Elemento("Observacao", &Registro::FObservacao)
        .Elemento("EmpresaCredora", &Registro::FEmpresaCredora)
        .Elemento("FlagCompradorFiador", &Registro::FFlagCompradorFiador)
        .Elemento("NomeAfiancado", &Registro::FNomeAfiancado)
        .Elemento("DataNotificacao", &Registro::FDataNotificacao)
        .Elemento("DataLiberacaoConsulta", &Registro::FDataLiberacaoConsulta)
        .Elemento("DataCompra", &RegistroCredito::FDataCompra);
    return t;
  }();
  return t;
}

const Tabela<CreditoSPCLocal>& CreditoSPCLocal::Descricao() {
  static const Tabela<CreditoSPCLocal> t = [] {
    Tabela<CreditoSPCLocal> t;
    t.Elemento("Status", &CreditoSPCLocal::FStatus).Elemento("Registros", &CreditoSPCLocal::FRegistros)
        .Elemento("Observacoes", &CreditoSPCLocal::FObservacoes).Elemento("Passagens", &CreditoSPCLocal::FPassagens);
    return t;
  }();
  return t;
}

const Tabela<DocumentoPerdido>& DocumentoPerdido::Descricao() {
  static const Tabela<DocumentoPerdido> t = [] {
    Tabela<DocumentoPerdido> t;
    t.Elemento("TipoDocumento", &DocumentoPerdido::FTipoDocumento)
        .Elemento("NumeroDocumento", &DocumentoPerdido::FNumeroDocumento)
        .Elemento("DataComunicacaoPerda", &DocumentoPerdido::FDataComunicacaoPerda)
        .Elemento("Observacao", &DocumentoPerdido::FObservacao);
    return t;
  }();
  return t;
}

const Tabela<EnderecoAssociado>& EnderecoAssociado::Descricao() {
  static const Tabela<EnderecoAssociado> t = [] {
    Tabela<EnderecoAssociado> t;
    t.Elemento("Telefone", &EnderecoAssociado::FTelefone).Elemento("CodigoSPC", &EnderecoAssociado::FCodigoSPC)
        .Elemento("CodigoAssociado", &EnderecoAssociado::FCodigoAssociado)
        .Elemento("CodigoFilial", &EnderecoAssociado::FCodigoFilial).Elemento("CEP", &EnderecoAssociado::FCEP)
        .Elemento("Endereco", &EnderecoAssociado::FEndereco).Elemento("Numero", &EnderecoAssociado::FNumero)
        .Elemento("Complemento", &EnderecoAssociado::FComplemento).Elemento("Bairro", &EnderecoAssociado::FBairro)
        .Elemento("Cidade", &EnderecoAssociado::FCidade).Elemento("UF", &EnderecoAssociado::FUF);
    return t;
  }();
  return t;
}

const Tabela<IdentificacaoPessoa>& IdentificacaoPessoa::Descricao() {
  static const Tabela<IdentificacaoPessoa> t = [] {
    Tabela<IdentificacaoPessoa> t;
    t.Elemento("TipoDocumento", &IdentificacaoPessoa::FTipoDocumento)
        .Elemento("CodigoPessoa", &IdentificacaoPessoa::FCodigoPessoa)
        .Elemento("NomePessoa", &IdentificacaoPessoa::FNomePessoa)
        .Elemento("DataNascimentoPessoa", &IdentificacaoPessoa::FDataNascimentoPessoa)
        .Elemento("SexoPessoa", &IdentificacaoPessoa::FSexoPessoa)
        .Elemento("NomeMae", &IdentificacaoPessoa::FNomeMae)
        .Elemento("NumeroDocumento", &IdentificacaoPessoa::FNumeroDocumento)
        .Elemento("FlagExistencia", &IdentificacaoPessoa::FFlagExistencia)
        .Elemento("Email1", &IdentificacaoPessoa::FEmail1).Elemento("TipoEmail1", &IdentificacaoPessoa::FTipoEmail1)
        .Elemento("Email2", &IdentificacaoPessoa::FEmail2).Elemento("TipoEmail2", &IdentificacaoPessoa::FTipoEmail2)
        .Elemento("Email3", &IdentificacaoPessoa::FEmail3).Elemento("TipoEmail3", &IdentificacaoPessoa::FTipoEmail3);
    return t;
  }();
  return t;
}

const Tabela<InformacaoCadastral>& InformacaoCadastral::Descricao() {
  static const Tabela<InformacaoCadastral> t = [] {
    Tabela<InformacaoCadastral> t;
    t.Elemento("SPC", &InformacaoCadastral::FSPC).Elemento("TipoDocumento", &InformacaoCadastral::FTipoDocumento)
        .Elemento("NumeroDocumento", &InformacaoCadastral::FNumeroDocumento)
        .Elemento("NomePai", &InformacaoCadastral::FNomePai)
        .Elemento("EstadoCivil", &InformacaoCadastral::FEstadoCivil)
        .Elemento("NomeConjuge", &InformacaoCadastral::FNomeConjuge)
        .Elemento("Naturalidade", &InformacaoCadastral::FNaturalidade)
        .Elemento("EstadoNaturalidade", &InformacaoCadastral::FEstadoNaturalidade)
        .Elemento("CEP", &InformacaoCadastral::FCEP).Elemento("Endereco", &InformacaoCadastral::FEndereco)
        .Elemento("Numero", &InformacaoCadastral::FNumero)
        .Elemento("Complemento", &InformacaoCadastral::FComplemento)
        .Elemento("Bairro", &InformacaoCadastral::FBairro).Elemento("Cidade", &InformacaoCadastral::FCidade)
        .Elemento("Estado", &InformacaoCadastral::FEstado)
        .Elemento("FlagFilialMatriz", &InformacaoCadastral::FFlagFilialMatriz)
        .Elemento("NomeFantasia", &InformacaoCadastral::FNomeFantasia)
        .Elemento("InscricaoEstadual", &InformacaoCadastral::FInscricaoEstadual)
        .Elemento("DataFundacao", &InformacaoCadastral::FDataFundacao)
        .Elemento("DataRegistroJuntaComercial", &InformacaoCadastral::FDataRegistroJuntaComercial)
        .Elemento("NumeroRegistroJuntaComercial", &InformacaoCadastral::FNumeroRegistroJuntaComercial);
    return t;
  }();
  return t;
}

const Tabela<InformacaoReceitaFederal>& InformacaoReceitaFederal::Descricao() {
  static const Tabela<InformacaoReceitaFederal> t = [] {
    Tabela<InformacaoReceitaFederal> t;
    t.Elemento("CPFCNPJPessoa", &CpfCnpjPessoa::FCPFCNPJPessoa)
        .Elemento("TipoCpfCnpj", &CpfCnpjPessoa::FTipoCpfCnpj).Elemento("NomePessoa", &CpfCnpjPessoa::FNomePessoa)
        .Elemento("DataNascimento", &CpfCnpjPessoa::FDataNascimento)
        .Elemento("NomeMae", &InformacaoReceitaFederal::FNomeMae)
        .Elemento("NumeroTituloEleitor", &InformacaoReceitaFederal::FNumeroTituloEleitor)
        .Elemento("StatusCPF", &InformacaoReceitaFederal::FStatusCPF)
        .Elemento("DescricaoStatus", &InformacaoReceitaFederal::FDescricaoStatus)
        .Elemento("NumeroRemessaSRF", &InformacaoReceitaFederal::FNumeroRemessaSRF)
        .Elemento("DataInclusaoManualCPF", &InformacaoReceitaFederal::FDataInclusaoManualCPF)
        .Elemento("SiglaUsuarioInclusaoManual", &InformacaoReceitaFederal::FSiglaUsuarioInclusaoManual)
        .Elemento("DataGeracaoRemessaSRF", &InformacaoReceitaFederal::FDataGeracaoRemessaSRF)
        .Elemento("DataLeituraRemessaSRF", &InformacaoReceitaFederal::FDataLeituraRemessaSRF)
        .Elemento("HoraInclusaoManualCPF", &InformacaoReceitaFederal::FHoraInclusaoManualCPF)
        .Elemento("CodigoUsuarioDB2LeituraRemessa", &InformacaoReceitaFederal::FCodigoUsuarioDB2LeituraRemessa)
        .Elemento("SiglaUsuarioDB2LeituraRemessa", &InformacaoReceitaFederal::FSiglaUsuarioDB2LeituraRemessa)
        .Elemento("NomeUsuarioDB2LeituraRemessa", &InformacaoReceitaFederal::FNomeUsuarioDB2LeituraRemessa);
    return t;
  }();
  return t;
}

const Tabela<JustificativaScore>& JustificativaScore::Descricao() {
  static const Tabela<JustificativaScore> t = [] {
    Tabela<JustificativaScore> t;
    t.Elemento("NomeServidor", &JustificativaScore::FNomeServidor)
        .Elemento("DescricaoRegra", &JustificativaScore::FDescricaoRegra);
    return t;
  }();
  return t;
}

const Tabela<Mensagens>& Mensagens::Descricao() {
  static const Tabela<Mensagens> t = [] {
    Tabela<Mensagens> t;
    t.Elemento("CodigoMensagem", &Mensagens::FCodigoMensagem)
        .Elemento("DescricaoMensagem", &Mensagens::FDescricaoMensagem);
    return t;
  }();
  return t;
}

const Tabela<ParametrosConsulta>& ParametrosConsulta::Descricao() {
  static const Tabela<ParametrosConsulta> t = [] {
    Tabela<ParametrosConsulta> t;
    t.Elemento("CodigoCDL", &ParametrosConsulta::FCodigoCDL)
        .Elemento("CodigoAssociado", &ParametrosConsulta::FCodigoAssociado)
        .Elemento("CodigoFilial", &ParametrosConsulta::FCodigoFilial)
        .Elemento("SenhaFilial", &ParametrosConsulta::FSenhaFilial)
        .Elemento("Usuario", &ParametrosConsulta::FUsuario).Elemento("Ocorrencia", &ParametrosConsulta::FOcorrencia)
        .Elemento("Operacao", &ParametrosConsulta::FOperacao).Elemento("Documento", &ParametrosConsulta::FDocumento)
        .Elemento("TipoDocumento", &ParametrosConsulta::FTipoDocumento).Elemento("DDD", &ParametrosConsulta::FDDD)
        .Elemento("Telefone", &ParametrosConsulta::FTelefone)
        .Elemento("CodigoBanco", &ParametrosConsulta::FCodigoBanco)
        .Elemento("CodigoAgencia", &ParametrosConsulta::FCodigoAgencia)
        .Elemento("ContaCorrente", &ParametrosConsulta::FContaCorrente)
        .Elemento("NumeroCheque", &ParametrosConsulta::FNumeroCheque)
        .Elemento("QuantidadeCheques", &ParametrosConsulta::FQuantidadeCheques)
        .Elemento("TipoOperacao", &ParametrosConsulta::FTipoOperacao)
        .Elemento("ValorCompra", &ParametrosConsulta::FValorCompra)
        .Elemento("QuantidadeParcelas", &ParametrosConsulta::FQuantidadeParcelas)
        .Elemento("DataPrimeiraParcela", &ParametrosConsulta::FDataPrimeiraParcela)
        .Elemento("ValorEntrada", &ParametrosConsulta::FValorEntrada)
        .Elemento("RendaCliente", &ParametrosConsulta::FRendaCliente)
        .Elemento("SeqIdentificacaoPrincipal", &ParametrosConsulta::FSeqIdentificacaoPrincipal)
        .Elemento("FlagConsultaCreditoNacional", &ParametrosConsulta::FFlagConsultaCreditoNacional)
        .Elemento("FlagConsultaChequeNacional", &ParametrosConsulta::FFlagConsultaChequeNacional)
        .Elemento("FlagConsultaBanrisul", &ParametrosConsulta::FFlagConsultaBanrisul)
        .Elemento("RazaoSocial", &ParametrosConsulta::FRazaoSocial);
    return t;
  }();
  return t;
}

const Tabela<TalonarioPerdido>& TalonarioPerdido::Descricao() {
  static const Tabela<TalonarioPerdido> t = [] {
    Tabela<TalonarioPerdido> t;
    t.Elemento("SPC", &TalonarioPerdido::FSPC).Elemento("Banco", &TalonarioPerdido::FBanco)
        .Elemento("Agencia", &TalonarioPerdido::FAgencia).Elemento("Sequencial", &TalonarioPerdido::FSequencial)
        .Elemento("ChequeInicial", &TalonarioPerdido::FChequeInicial)
        .Elemento("ChequeFinal", &TalonarioPerdido::FChequeFinal)
        .Elemento("ContaCorrente", &TalonarioPerdido::FContaCorrente)
        .Elemento("DataCadastro", &TalonarioPerdido::FDataCadastro)
        .Elemento("DataInclusao", &TalonarioPerdido::FDataInclusao)
        .Elemento("DataOcorrencia", &TalonarioPerdido::FDataOcorrencia);
    return t;
  }();
  return t;
}

const Tabela<PerdaDocumento>& PerdaDocumento::Descricao() {
  static const Tabela<PerdaDocumento> t = [] {
    Tabela<PerdaDocumento> t;
    t.Elemento("SPC", &PerdaDocumento::FSPC).Elemento("TelefoneComercial", &PerdaDocumento::FTelefoneComercial)
        .Elemento("TelefoneResidencial", &PerdaDocumento::FTelefoneResidencial)
        .Elemento("Emprego", &PerdaDocumento::FEmprego).Elemento("Endereco", &PerdaDocumento::FEndereco)
        .Elemento("Numero", &PerdaDocumento::FNumero).Elemento("Observacao", &PerdaDocumento::FObservacao)
        .Elemento("DocumentosPerdidos", &PerdaDocumento::FDocumentosPerdidos)
        .Elemento("TalonariosPerdidos", &PerdaDocumento::FTalonariosPerdidos);
    return t;
  }();
  return t;
}

const Tabela<RegistroJuridico>& RegistroJuridico::Descricao() {
  static const Tabela<RegistroJuridico> t = [] {
    Tabela<RegistroJuridico> t;
    t.Elemento("Associado", &RegistroJuridico::FAssociado)
        .Elemento("Qualificacao", &RegistroJuridico::FQualificacao)
        .Elemento("TipoDocumento", &RegistroJuridico::FTipoDocumento)
        .Elemento("NumeroDocumento", &RegistroJuridico::FNumeroDocumento)
        .Elemento("DataCadastro", &RegistroJuridico::FDataCadastro)
        .Elemento("DataInclusao", &RegistroJuridico::FDataInclusao)
        .Elemento("DataCompra", &RegistroJuridico::FDataCompra)
        .Elemento("DataVencimento", &RegistroJuridico::FDataVencimento)
        .Elemento("DataCancelamentoProvisorio", &RegistroJuridico::FDataCancelamentoProvisorio)
        .Elemento("ValorDivida", &RegistroJuridico::FValorDivida)
        .Elemento("Observacao", &RegistroJuridico::FObservacao)
        .Elemento("PossuiProtesto", &RegistroJuridico::FPossuiProtesto)
        .Elemento("DataNotificacao", &RegistroJuridico::FDataNotificacao)
        .Elemento("DataLiberacaoConsulta", &RegistroJuridico::FDataLiberacaoConsulta);
    return t;
  }();
  return t;
}

const Tabela<PessoaJuridicaSPCLocal>& PessoaJuridicaSPCLocal::Descricao() {
  static const Tabela<PessoaJuridicaSPCLocal> t = [] {
    Tabela<PessoaJuridicaSPCLocal> t;
    t.Elemento("Status", &PessoaJuridicaSPCLocal::FStatus)
        .Elemento("Registros", &PessoaJuridicaSPCLocal::FRegistros)
        .Elemento("Passagens", &PessoaJuridicaSPCLocal::FPassagens);
    return t;
  }();
  return t;
}

const Tabela<PlanoCondicao>& PlanoCondicao::Descricao() {
  static const Tabela<PlanoCondicao> t = [] {
    Tabela<PlanoCondicao> t;
    t.Elemento("CodigoServidor", &PlanoCondicao::FCodigoServidor)
        .Elemento("CodigoPlano", &PlanoCondicao::FCodigoPlano)
        .Elemento("DescricaoPlano", &PlanoCondicao::FDescricaoPlano)
        .Elemento("SequencialCondicao", &PlanoCondicao::FSequencialCondicao)
        .Elemento("DescricaoCondicao", &PlanoCondicao::FDescricaoCondicao)
        .Elemento("EscoreParametro", &PlanoCondicao::FEscoreParametro);
    return t;
  }();
  return t;
}

const Tabela<RetornoMensagemInformacaoCEP>& RetornoMensagemInformacaoCEP::Descricao() {
  static const Tabela<RetornoMensagemInformacaoCEP> t = [] {
    Tabela<RetornoMensagemInformacaoCEP> t;
    t.Elemento("CodigoCEP", &RetornoMensagemInformacaoCEP::FCodigoCEP)
        .Elemento("UF", &RetornoMensagemInformacaoCEP::FUF)
        .Elemento("Endereco", &RetornoMensagemInformacaoCEP::FEndereco)
        .Elemento("Complemento", &RetornoMensagemInformacaoCEP::FComplemento)
        .Elemento("Bairro", &RetornoMensagemInformacaoCEP::FBairro)
        .Elemento("Cidade", &RetornoMensagemInformacaoCEP::FCidade)
        .Elemento("TipoEndereco", &RetornoMensagemInformacaoCEP::FTipoEndereco)
        .Elemento("FlagCEPGeral", &RetornoMensagemInformacaoCEP::FFlagCEPGeral);
    return t;
  }();
  return t;
}

const Tabela<RetornoMensagemInformacaoCPFNOME>& RetornoMensagemInformacaoCPFNOME::Descricao() {
  static const Tabela<RetornoMensagemInformacaoCPFNOME> t = [] {
    Tabela<RetornoMensagemInformacaoCPFNOME> t;
    t.Elemento("NomePessoaReceita", &RetornoMensagemInformacaoCPFNOME::FNomePessoaReceita)
        .Elemento("DataNascimento", &RetornoMensagemInformacaoCPFNOME::FDataNascimento)
        .Elemento("NomeMae", &RetornoMensagemInformacaoCPFNOME::FNomeMae)
        .Elemento("TituloEleitor", &RetornoMensagemInformacaoCPFNOME::FTituloEleitor)
        .Elemento("NonoDigitoCPFEsperado", &RetornoMensagemInformacaoCPFNOME::FNonoDigitoCPFEsperado);
    return t;
  }();
  return t;
}

const Tabela<RetornoMensagemMensagemDiversa>& RetornoMensagemMensagemDiversa::Descricao() {
  static const Tabela<RetornoMensagemMensagemDiversa> t = [] {
    Tabela<RetornoMensagemMensagemDiversa> t;
    t.Elemento("TextoMensagem", &RetornoMensagemMensagemDiversa::FTextoMensagem);
    return t;
  }();
  return t;
}

const Tabela<SRF>& SRF::Descricao() {
  static const Tabela<SRF> t = [] {
    Tabela<SRF> t;
    t.Elemento("Status", &SRF::FStatus).Elemento("DadosReceita", &SRF::FDadosReceita);
    return t;
  }();
  return t;
}

const Tabela<Score>& Score::Descricao() {
  static const Tabela<Score> t = [] {
    Tabela<Score> t;
    t.Elemento("Crediscores", &Score::FCrediscores).Elemento("CrediscoresServer", &Score::FCrediscoresServer)
        .Elemento("PlanoCondicoes", &Score::FPlanoCondicoes)
        .Elemento("JustificativaScore", &Score::FJustificativaScore);
    return t;
  }();
  return t;
}

const Tabela<SPCLocal>& SPCLocal::Descricao() {
  static const Tabela<SPCLocal> t = [] {
    Tabela<SPCLocal> t;
    t.Elemento("IdentificacaoPessoa", &SPCLocal::FIdentificacaoPessoa)
        .Elemento("InformacoesCadastrais", &SPCLocal::FInformacoesCadastrais)
        .Elemento("EnderecosAssociados", &SPCLocal::FEnderecosAssociados).Elemento("Credito", &SPCLocal::FCredito)
        .Elemento("Cheque", &SPCLocal::FCheque).Elemento("PessoaJuridica", &SPCLocal::FPessoaJuridica)
        .Elemento("PerdasDocumento", &SPCLocal::FPerdasDocumento).Elemento("Score", &SPCLocal::FScore)
        .Elemento("SRF", &SPCLocal::FSRF).Elemento("RegistrosFONAJE", &SPCLocal::FRegistrosFONAJE);
    return t;
  }();
  return t;
}

const Tabela<Resposta2>& Resposta2::Descricao() {
  static const Tabela<Resposta2> t = [] {
    Tabela<Resposta2> t;
    t.Elemento("SPCLocal", &Resposta2::FSPCLocal).Elemento("SPCNacional", &Resposta2::FSPCNacional)
        .Elemento("RetornoMensagensInformacoesCEP", &Resposta2::FRetornoMensagensInformacoesCEP)
        .Elemento("RetornoMensagensInformacaoCPFNOME", &Resposta2::FRetornoMensagensInformacaoCPFNOME)
        .Elemento("RetornoMensagensMensagensDiversas", &Resposta2::FRetornoMensagensMensagensDiversas)
        .Elemento("Mensagens", &Resposta2::FMensagens)
        .Elemento("SequencialIdentificacaoConsulta", &Resposta2::FSequencialIdentificacaoConsulta);
    return t;
  }();
  return t;
}

}  // namespace zandrino::scpc
