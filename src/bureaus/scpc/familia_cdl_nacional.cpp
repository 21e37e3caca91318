/*
 * Builds, for each national message struct, the table that pairs element names with pointers to
 * the members that hold their values. A Descricao makes its table on the first call, inside a
 * function-local static, and returns that same object by reference from then on, so all callers
 * share one read-only table. No Descricao here calls another: a nested message appears just as a
 * member pointer whose type names the nested struct. The order of the Elemento calls is the wire
 * order, so it belongs to the contract with the service and is not a matter of style.
 */
#include "bureaus/scpc/familia_cdl_nacional.h"

namespace zandrino::scpc {

const Tabela<AlertaSPCNacional>& AlertaSPCNacional::Descricao() {
  // The lambda runs once, when control first reaches this line. The language makes concurrent
  // first callers wait until it has finished, so no lock is needed here, and if it throws, the
  // next call tries again.
  static const Tabela<AlertaSPCNacional> t = [] {
    // This t is a second, mutable table that hides the const one outside. The entries have to be
    // added here, because the outer table can no longer be changed once it is initialised.
    Tabela<AlertaSPCNacional> t;
    t.Elemento("DescricaoAlerta", &AlertaSPCNacional::FDescricaoAlerta);
    // Leaves the lambda by value and becomes the initial value of the static. Returning a
    // reference at this point would dangle, since this t ends with the lambda call.
    return t;
  }();
  // Names the static again, not the lambda's local, so the reference stays valid between calls and
  // callers may keep it until static objects are destroyed at program exit.
  return t;
}

// TipoCompradorFiador goes fourth, between the associate's name and the contract, and ValorDivida
// closes the record. The struct declares its fields in this same order, which lets the two be
// compared side by side when one changes.
const Tabela<AssociadoSPCNacional>& AssociadoSPCNacional::Descricao() {
  static const Tabela<AssociadoSPCNacional> t = [] {
    Tabela<AssociadoSPCNacional> t;
    // An element name is the field name without its leading F, so FCidade travels as Cidade. The
    // compiler checks the member pointer but not the text, so a misspelt name would still build
    // and show up just when messages are exchanged.
    t.Elemento("Cidade", &AssociadoSPCNacional::FCidade).Elemento("Estado", &AssociadoSPCNacional::FEstado)
        .Elemento("NomeAssociado", &AssociadoSPCNacional::FNomeAssociado)
        .Elemento("TipoCompradorFiador", &AssociadoSPCNacional::FTipoCompradorFiador)
        .Elemento("Contrato", &AssociadoSPCNacional::FContrato)
        .Elemento("DataAtraso", &AssociadoSPCNacional::FDataAtraso)
        .Elemento("DataEnvio", &AssociadoSPCNacional::FDataEnvio)
        .Elemento("ValorDivida", &AssociadoSPCNacional::FValorDivida);
    return t;
  }();
  return t;
}

// The person's number and its kind come second and third here, right after the phone, while
// SustadoChequeNacional puts the same two names at its end. Each table follows its own message, so
// a block of entries can't be copied from one to the other without checking its place.
const Tabela<DadoRelacionadoTelefoneConsultadoChequeNacional>& DadoRelacionadoTelefoneConsultadoChequeNacional::Descricao() {
  static const Tabela<DadoRelacionadoTelefoneConsultadoChequeNacional> t = [] {
    Tabela<DadoRelacionadoTelefoneConsultadoChequeNacional> t;
    // Telefone is a nested message held in an optional, so this entry's member pointer has the
    // type std::optional<Telefone>. The entries after it point at plain integers, strings and one
    // enum.
    t.Elemento("Telefone", &DadoRelacionadoTelefoneConsultadoChequeNacional::FTelefone)
        .Elemento("CPFCNPJPessoa", &DadoRelacionadoTelefoneConsultadoChequeNacional::FCPFCNPJPessoa)
        .Elemento("TipoCpfCnpj", &DadoRelacionadoTelefoneConsultadoChequeNacional::FTipoCpfCnpj)
        .Elemento("Nome", &DadoRelacionadoTelefoneConsultadoChequeNacional::FNome)
        .Elemento("CEP", &DadoRelacionadoTelefoneConsultadoChequeNacional::FCEP)
        .Elemento("Endereco", &DadoRelacionadoTelefoneConsultadoChequeNacional::FEndereco)
        .Elemento("Bairro", &DadoRelacionadoTelefoneConsultadoChequeNacional::FBairro)
        .Elemento("Cidade", &DadoRelacionadoTelefoneConsultadoChequeNacional::FCidade)
        .Elemento("Estado", &DadoRelacionadoTelefoneConsultadoChequeNacional::FEstado);
    return t;
  }();
  return t;
}

// Describes the four person fields on their own. The two header structs that derive from
// CpfCnpjPessoa do not reuse this table; they list the same four entries again at their start.
const Tabela<CpfCnpjPessoa>& CpfCnpjPessoa::Descricao() {
  static const Tabela<CpfCnpjPessoa> t = [] {
    Tabela<CpfCnpjPessoa> t;
    // A field added to CpfCnpjPessoa has to be entered here and also in the tables of
    // HeaderConsultaChequeNacional and HeaderConsultaSPCNacional. Those two would still compile
    // without it, and their messages would lack the element.
    t.Elemento("CPFCNPJPessoa", &CpfCnpjPessoa::FCPFCNPJPessoa)
        .Elemento("TipoCpfCnpj", &CpfCnpjPessoa::FTipoCpfCnpj).Elemento("NomePessoa", &CpfCnpjPessoa::FNomePessoa)
        .Elemento("DataNascimento", &CpfCnpjPessoa::FDataNascimento);
    return t;
  }();
  return t;
}

// The text sits in a message of its own with a single element, not in a bare string, because
// HeaderConsultaChequeNacional holds a vector of these. The wrapper keeps one level of nesting
// that the wire form has.
const Tabela<InformacaoComplementarChequeNacional>& InformacaoComplementarChequeNacional::Descricao() {
  static const Tabela<InformacaoComplementarChequeNacional> t = [] {
    Tabela<InformacaoComplementarChequeNacional> t;
    t.Elemento("TextoInformacaoComplementar", &InformacaoComplementarChequeNacional::FTextoInformacaoComplementar);
    return t;
  }();
  return t;
}

const Tabela<SustadoChequeNacional>& SustadoChequeNacional::Descricao() {
  static const Tabela<SustadoChequeNacional> t = [] {
    Tabela<SustadoChequeNacional> t;
    // Twelve entries that mix a nested optional, two enums, integers, strings and a Decimal. The
    // type of each member pointer tells them apart, so changing a field from int32_t to
    // std::string in the struct changes what this table describes, although no line here is
    // edited.
    t.Elemento("MotivoDevolucao", &SustadoChequeNacional::FMotivoDevolucao)
        .Elemento("TipoInformacao", &SustadoChequeNacional::FTipoInformacao)
        .Elemento("Banco", &SustadoChequeNacional::FBanco).Elemento("Agencia", &SustadoChequeNacional::FAgencia)
        .Elemento("ContaCorrente", &SustadoChequeNacional::FContaCorrente)
        .Elemento("ChequeInicial", &SustadoChequeNacional::FChequeInicial)
        .Elemento("ChequeFinal", &SustadoChequeNacional::FChequeFinal)
        .Elemento("DataOcorrencia", &SustadoChequeNacional::FDataOcorrencia)
        .Elemento("Valor", &SustadoChequeNacional::FValor)
        .Elemento("NomeAssociadoInformante", &SustadoChequeNacional::FNomeAssociadoInformante)
        .Elemento("CPFCNPJPessoa", &SustadoChequeNacional::FCPFCNPJPessoa)
        .Elemento("TipoCpfCnpj", &SustadoChequeNacional::FTipoCpfCnpj);
    return t;
  }();
  return t;
}

// Eight elements in all: the four inherited from CpfCnpjPessoa come first, then the four this
// struct adds. Base before derived is the order the message uses, so new fields of this struct go
// after DataNascimento.
const Tabela<HeaderConsultaChequeNacional>& HeaderConsultaChequeNacional::Descricao() {
  static const Tabela<HeaderConsultaChequeNacional> t = [] {
    Tabela<HeaderConsultaChequeNacional> t;
    // The pointers are spelled with the base class because a pointer to an inherited member has
    // the base's type in C++ anyway. It converts implicitly to a pointer to member of the derived
    // struct, which is how base entries fit in a table for HeaderConsultaChequeNacional.
    t.Elemento("CPFCNPJPessoa", &CpfCnpjPessoa::FCPFCNPJPessoa)
        .Elemento("TipoCpfCnpj", &CpfCnpjPessoa::FTipoCpfCnpj).Elemento("NomePessoa", &CpfCnpjPessoa::FNomePessoa)
        .Elemento("DataNascimento", &CpfCnpjPessoa::FDataNascimento)
        .Elemento("DespachoRetorno", &HeaderConsultaChequeNacional::FDespachoRetorno)
        .Elemento("MensagemErro", &HeaderConsultaChequeNacional::FMensagemErro)
        .Elemento("Sustados", &HeaderConsultaChequeNacional::FSustados)
        .Elemento("InfoComplementares", &HeaderConsultaChequeNacional::FInfoComplementares);
    return t;
  }();
  return t;
}

// Registros holds HeaderConsultaChequeNacional entries, each with its own cancelled-cheque list,
// so a walk from here goes three levels down: the cheque block, then the person's header, then the
// Sustados inside it.
const Tabela<ChequeSPCNacional>& ChequeSPCNacional::Descricao() {
  static const Tabela<ChequeSPCNacional> t = [] {
    Tabela<ChequeSPCNacional> t;
    // Status leads the block and also leads the credit, person and company blocks. Code that wants
    // just the outcome can read it before it looks at any list.
    t.Elemento("Status", &ChequeSPCNacional::FStatus).Elemento("Registros", &ChequeSPCNacional::FRegistros)
        .Elemento("ConfirmacaoTelefone", &ChequeSPCNacional::FConfirmacaoTelefone);
    return t;
  }();
  return t;
}

// Its first three names match those of AssociadoSPCNacional, but the fourth is DataConsulta where
// that one has TipoCompradorFiador. The two structs are unrelated types, so a change to one table
// does not carry over to the other.
const Tabela<PassagemSPCNacional>& PassagemSPCNacional::Descricao() {
  static const Tabela<PassagemSPCNacional> t = [] {
    Tabela<PassagemSPCNacional> t;
    t.Elemento("Cidade", &PassagemSPCNacional::FCidade).Elemento("Estado", &PassagemSPCNacional::FEstado)
        .Elemento("NomeAssociado", &PassagemSPCNacional::FNomeAssociado)
        .Elemento("DataConsulta", &PassagemSPCNacional::FDataConsulta);
    return t;
  }();
  return t;
}

const Tabela<CreditoSPCNacional>& CreditoSPCNacional::Descricao() {
  static const Tabela<CreditoSPCNacional> t = [] {
    Tabela<CreditoSPCNacional> t;
    // Registros, Alertas and Passagens are three vectors of three different structs, and each
    // keeps its own length. An entry at index 0 of one list has no tie to index 0 of another.
    t.Elemento("Status", &CreditoSPCNacional::FStatus).Elemento("Registros", &CreditoSPCNacional::FRegistros)
        .Elemento("Alertas", &CreditoSPCNacional::FAlertas).Elemento("Passagens", &CreditoSPCNacional::FPassagens);
    return t;
  }();
  return t;
}

// Five elements: the four person fields and DespachoRetorno. That last name also occurs in
// HeaderConsultaChequeNacional, but there it maps to DespachoRetornoChequeEnum, whose third value,
// ErroNaConsulta, has no counterpart in the enum used here.
const Tabela<HeaderConsultaSPCNacional>& HeaderConsultaSPCNacional::Descricao() {
  static const Tabela<HeaderConsultaSPCNacional> t = [] {
    Tabela<HeaderConsultaSPCNacional> t;
    // The inherited fields are written out by hand. Leaving one out would not be an error to the
    // compiler; the table would simply describe a header without it.
    t.Elemento("CPFCNPJPessoa", &CpfCnpjPessoa::FCPFCNPJPessoa)
        .Elemento("TipoCpfCnpj", &CpfCnpjPessoa::FTipoCpfCnpj).Elemento("NomePessoa", &CpfCnpjPessoa::FNomePessoa)
        .Elemento("DataNascimento", &CpfCnpjPessoa::FDataNascimento)
        .Elemento("DespachoRetorno", &HeaderConsultaSPCNacional::FDespachoRetorno);
    return t;
  }();
  return t;
}

// Serves two parents under two names: PessoaFisicaSPCNacional carries these as Protestos and
// PessoaJuridicaSPCNacional as Registros. An entry added or moved here therefore changes both the
// person and the company message.
const Tabela<JNInformacaoAcaoJuridicaUltimoTituloProtestadoOutros>& JNInformacaoAcaoJuridicaUltimoTituloProtestadoOutros::Descricao() {
  static const Tabela<JNInformacaoAcaoJuridicaUltimoTituloProtestadoOutros> t = [] {
    Tabela<JNInformacaoAcaoJuridicaUltimoTituloProtestadoOutros> t;
    // TipoInformacao comes first and says what kind of event the rest belongs to, for example
    // PedidoFalencia or AcaodeDespejo. One flat record covers every kind, so Vara and
    // NumeroCartorio stand side by side in it whatever the kind is.
    t.Elemento("TipoInformacao", &JNInformacaoAcaoJuridicaUltimoTituloProtestadoOutros::FTipoInformacao)
        .Elemento("Quantidade", &JNInformacaoAcaoJuridicaUltimoTituloProtestadoOutros::FQuantidade)
        .Elemento("Data", &JNInformacaoAcaoJuridicaUltimoTituloProtestadoOutros::FData)
        .Elemento("Cidade", &JNInformacaoAcaoJuridicaUltimoTituloProtestadoOutros::FCidade)
        .Elemento("CodigoCidadeReceitaFederal", &JNInformacaoAcaoJuridicaUltimoTituloProtestadoOutros::FCodigoCidadeReceitaFederal)
        .Elemento("UF", &JNInformacaoAcaoJuridicaUltimoTituloProtestadoOutros::FUF)
        .Elemento("Vara", &JNInformacaoAcaoJuridicaUltimoTituloProtestadoOutros::FVara)
        .Elemento("Moeda", &JNInformacaoAcaoJuridicaUltimoTituloProtestadoOutros::FMoeda)
        .Elemento("Valor", &JNInformacaoAcaoJuridicaUltimoTituloProtestadoOutros::FValor)
        .Elemento("NumeroCartorio", &JNInformacaoAcaoJuridicaUltimoTituloProtestadoOutros::FNumeroCartorio)
        .Elemento("Nome", &JNInformacaoAcaoJuridicaUltimoTituloProtestadoOutros::FNome);
    return t;
  }();
  return t;
}

// Joins the company's identity and one address in a single record. As the parent holds a vector of
// these, a company with two addresses would need two records, each with its own RazaoSocial and
// NumeroCNPJConsultado.
const Tabela<JNInformacaoCadastralEnderecamento>& JNInformacaoCadastralEnderecamento::Descricao() {
  static const Tabela<JNInformacaoCadastralEnderecamento> t = [] {
    Tabela<JNInformacaoCadastralEnderecamento> t;
    // Numero, CEP and CodigoCidadeReceitaFederal point at int32_t members while the text around
    // them points at strings. An address number with letters has no place in Numero; Complemento
    // is the string next to it.
    t.Elemento("NumeroCNPJConsultado", &JNInformacaoCadastralEnderecamento::FNumeroCNPJConsultado)
        .Elemento("DataConsulta", &JNInformacaoCadastralEnderecamento::FDataConsulta)
        .Elemento("RazaoSocial", &JNInformacaoCadastralEnderecamento::FRazaoSocial)
        .Elemento("DataFundacaoEmpresa", &JNInformacaoCadastralEnderecamento::FDataFundacaoEmpresa)
        .Elemento("TipoEndereco", &JNInformacaoCadastralEnderecamento::FTipoEndereco)
        .Elemento("Endereco", &JNInformacaoCadastralEnderecamento::FEndereco)
        .Elemento("Numero", &JNInformacaoCadastralEnderecamento::FNumero)
        .Elemento("Complemento", &JNInformacaoCadastralEnderecamento::FComplemento)
        .Elemento("CEP", &JNInformacaoCadastralEnderecamento::FCEP)
        .Elemento("Cidade", &JNInformacaoCadastralEnderecamento::FCidade)
        .Elemento("CodigoCidadeReceitaFederal", &JNInformacaoCadastralEnderecamento::FCodigoCidadeReceitaFederal)
        .Elemento("UF", &JNInformacaoCadastralEnderecamento::FUF);
    return t;
  }();
  return t;
}

const Tabela<JNInformacaoSocioAdministrador>& JNInformacaoSocioAdministrador::Descricao() {
  static const Tabela<JNInformacaoSocioAdministrador> t = [] {
    Tabela<JNInformacaoSocioAdministrador> t;
    // CPF and CNPJ are two elements here, not one number with a kind beside it as in
    // CpfCnpjPessoa. Code shared between the two shapes has to choose the right field first.
    t.Elemento("TipoSocioAdministrador", &JNInformacaoSocioAdministrador::FTipoSocioAdministrador)
        .Elemento("CPFSocioAdministrador", &JNInformacaoSocioAdministrador::FCPFSocioAdministrador)
        .Elemento("CNPJSocioAdministrador", &JNInformacaoSocioAdministrador::FCNPJSocioAdministrador)
        .Elemento("RazaoSocialNome", &JNInformacaoSocioAdministrador::FRazaoSocialNome)
        .Elemento("TipoRelacionamento", &JNInformacaoSocioAdministrador::FTipoRelacionamento)
        .Elemento("Participacao", &JNInformacaoSocioAdministrador::FParticipacao)
        .Elemento("Cargo", &JNInformacaoSocioAdministrador::FCargo)
        .Elemento("DataEntrada", &JNInformacaoSocioAdministrador::FDataEntrada)
        .Elemento("DataSaida", &JNInformacaoSocioAdministrador::FDataSaida);
    return t;
  }();
  return t;
}

// Used by both the person and the company block, under the element name ChequesSemFundos in each.
// The JNProtestoPessoaFisica prefix does not limit it to people.
const Tabela<JNProtestoPessoaFisicaInformacaoChequeSemFundos>& JNProtestoPessoaFisicaInformacaoChequeSemFundos::Descricao() {
  static const Tabela<JNProtestoPessoaFisicaInformacaoChequeSemFundos> t = [] {
    Tabela<JNProtestoPessoaFisicaInformacaoChequeSemFundos> t;
    // Quantidade is the count, while the four entries from DataUltimoChequeSemFundos on describe
    // one cheque, the last. A record with Quantidade 3 still has room for the details of just one.
    t.Elemento("DataUltimaAtualizacao", &JNProtestoPessoaFisicaInformacaoChequeSemFundos::FDataUltimaAtualizacao)
        .Elemento("Quantidade", &JNProtestoPessoaFisicaInformacaoChequeSemFundos::FQuantidade)
        .Elemento("DataUltimoChequeSemFundos", &JNProtestoPessoaFisicaInformacaoChequeSemFundos::FDataUltimoChequeSemFundos)
        .Elemento("BancoUltimoChequeSemFundos", &JNProtestoPessoaFisicaInformacaoChequeSemFundos::FBancoUltimoChequeSemFundos)
        .Elemento("AgenciaUltimoChequeSemFundos", &JNProtestoPessoaFisicaInformacaoChequeSemFundos::FAgenciaUltimoChequeSemFundos)
        .Elemento("NomeUltimoChequeSemFundos", &JNProtestoPessoaFisicaInformacaoChequeSemFundos::FNomeUltimoChequeSemFundos);
    return t;
  }();
  return t;
}

// TipoRelacionamento, Participacao, Cargo, DataEntrada and DataSaida run in the same order as in
// JNInformacaoSocioAdministrador, but from the third place here and from the fifth there. The
// fields before them differ, so the tables cannot be shared.
const Tabela<JNProtestoPessoaFisicaInformacaoParticipacaoOutraEmpresa>& JNProtestoPessoaFisicaInformacaoParticipacaoOutraEmpresa::Descricao() {
  static const Tabela<JNProtestoPessoaFisicaInformacaoParticipacaoOutraEmpresa> t = [] {
    Tabela<JNProtestoPessoaFisicaInformacaoParticipacaoOutraEmpresa> t;
    // Nome is the last entry, far from RazaoSocial. Putting the two together would look tidier but
    // would move Nome ahead of five other elements on the wire.
    t.Elemento("CNPJ", &JNProtestoPessoaFisicaInformacaoParticipacaoOutraEmpresa::FCNPJ)
        .Elemento("RazaoSocial", &JNProtestoPessoaFisicaInformacaoParticipacaoOutraEmpresa::FRazaoSocial)
        .Elemento("TipoRelacionamento", &JNProtestoPessoaFisicaInformacaoParticipacaoOutraEmpresa::FTipoRelacionamento)
        .Elemento("Participacao", &JNProtestoPessoaFisicaInformacaoParticipacaoOutraEmpresa::FParticipacao)
        .Elemento("Cargo", &JNProtestoPessoaFisicaInformacaoParticipacaoOutraEmpresa::FCargo)
        .Elemento("DataEntrada", &JNProtestoPessoaFisicaInformacaoParticipacaoOutraEmpresa::FDataEntrada)
        .Elemento("DataSaida", &JNProtestoPessoaFisicaInformacaoParticipacaoOutraEmpresa::FDataSaida)
        .Elemento("Nome", &JNProtestoPessoaFisicaInformacaoParticipacaoOutraEmpresa::FNome);
    return t;
  }();
  return t;
}

// A summary with three amounts: the accumulated total, the first protest and the largest one. The
// first and the largest have a date just before their value, while the total has the quantity and
// the currency before it.
const Tabela<JNProtestoPessoaFisicaInformacaoProtesto>& JNProtestoPessoaFisicaInformacaoProtesto::Descricao() {
  static const Tabela<JNProtestoPessoaFisicaInformacaoProtesto> t = [] {
    Tabela<JNProtestoPessoaFisicaInformacaoProtesto> t;
    // MoedaProtestos is the one currency entry, and it comes before all three amounts. The entries
    // for the first and the largest protest bring no currency of their own.
    t
        .Elemento("QuantidadeProtestosAcumulados", &JNProtestoPessoaFisicaInformacaoProtesto::FQuantidadeProtestosAcumulados)
        .Elemento("MoedaProtestos", &JNProtestoPessoaFisicaInformacaoProtesto::FMoedaProtestos)
        .Elemento("ValorProtestosAcumulados", &JNProtestoPessoaFisicaInformacaoProtesto::FValorProtestosAcumulados)
        .Elemento("DataPrimeiroProtesto", &JNProtestoPessoaFisicaInformacaoProtesto::FDataPrimeiroProtesto)
        .Elemento("ValorPrimeiroProtesto", &JNProtestoPessoaFisicaInformacaoProtesto::FValorPrimeiroProtesto)
        .Elemento("DataMaiorProtesto", &JNProtestoPessoaFisicaInformacaoProtesto::FDataMaiorProtesto)
        .Elemento("ValorMaiorProtesto", &JNProtestoPessoaFisicaInformacaoProtesto::FValorMaiorProtesto);
    return t;
  }();
  return t;
}

const Tabela<ProtestoPessoaFisicaInformacaoPessoaFisica>& ProtestoPessoaFisicaInformacaoPessoaFisica::Descricao() {
  static const Tabela<ProtestoPessoaFisicaInformacaoPessoaFisica> t = [] {
    Tabela<ProtestoPessoaFisicaInformacaoPessoaFisica> t;
    // The date and time of the query share a single string element, unlike DataConsulta in other
    // tables. Code that needs just the day has to split the text itself.
    t.Elemento("CPFConsultado", &ProtestoPessoaFisicaInformacaoPessoaFisica::FCPFConsultado)
        .Elemento("DataHoraConsulta", &ProtestoPessoaFisicaInformacaoPessoaFisica::FDataHoraConsulta);
    return t;
  }();
  return t;
}

// Moeda stands directly before Valor, as it does in the legal-action table, so a reader going
// through in order knows the currency before it meets the amount.
const Tabela<ProtestoPessoaFisicaTituloVencidoNaoPago>& ProtestoPessoaFisicaTituloVencidoNaoPago::Descricao() {
  static const Tabela<ProtestoPessoaFisicaTituloVencidoNaoPago> t = [] {
    Tabela<ProtestoPessoaFisicaTituloVencidoNaoPago> t;
    t.Elemento("QuantidadeTitulos", &ProtestoPessoaFisicaTituloVencidoNaoPago::FQuantidadeTitulos)
        .Elemento("Data", &ProtestoPessoaFisicaTituloVencidoNaoPago::FData)
        .Elemento("RazaoSocial", &ProtestoPessoaFisicaTituloVencidoNaoPago::FRazaoSocial)
        .Elemento("Moeda", &ProtestoPessoaFisicaTituloVencidoNaoPago::FMoeda)
        .Elemento("Valor", &ProtestoPessoaFisicaTituloVencidoNaoPago::FValor)
        .Elemento("Contrato", &ProtestoPessoaFisicaTituloVencidoNaoPago::FContrato);
    return t;
  }();
  return t;
}

// Nineteen elements, from Status to MensagemErro. The first lists use types defined beside this
// one; from AcoesCiveis to ParticipacoesEmpresasInfoComplementares the types carry the ACSPPF
// prefix. Both groups may describe the same subject, so Participacoes and ParticipacoesEmpresas
// are separate elements with separate types.
const Tabela<PessoaFisicaSPCNacional>& PessoaFisicaSPCNacional::Descricao() {
  static const Tabela<PessoaFisicaSPCNacional> t = [] {
    Tabela<PessoaFisicaSPCNacional> t;
    // TitulosVencidos and TitulosProtestados differ in shape as well as in name: the first points
    // at a vector and the second at an optional holding one nested message.
    t.Elemento("Status", &PessoaFisicaSPCNacional::FStatus)
        .Elemento("DadosPessoa", &PessoaFisicaSPCNacional::FDadosPessoa)
        .Elemento("Participacoes", &PessoaFisicaSPCNacional::FParticipacoes)
        .Elemento("ResumoProtestos", &PessoaFisicaSPCNacional::FResumoProtestos)
        .Elemento("Protestos", &PessoaFisicaSPCNacional::FProtestos)
        .Elemento("ChequesSemFundos", &PessoaFisicaSPCNacional::FChequesSemFundos)
        .Elemento("TitulosVencidos", &PessoaFisicaSPCNacional::FTitulosVencidos)
        .Elemento("AcoesCiveis", &PessoaFisicaSPCNacional::FAcoesCiveis)
        .Elemento("RelacaoNomes", &PessoaFisicaSPCNacional::FRelacaoNomes)
        .Elemento("NomeDocumento", &PessoaFisicaSPCNacional::FNomeDocumento)
        .Elemento("ConjugeNaturalidade", &PessoaFisicaSPCNacional::FConjugeNaturalidade)
        .Elemento("TotaisSCPC", &PessoaFisicaSPCNacional::FTotaisSCPC)
        .Elemento("Debitos", &PessoaFisicaSPCNacional::FDebitos)
        .Elemento("TitulosProtestados", &PessoaFisicaSPCNacional::FTitulosProtestados)
        .Elemento("ConsultasAnteriores", &PessoaFisicaSPCNacional::FConsultasAnteriores)
        .Elemento("SinteseCadastral", &PessoaFisicaSPCNacional::FSinteseCadastral)
        .Elemento("ParticipacoesEmpresas", &PessoaFisicaSPCNacional::FParticipacoesEmpresas)
        .Elemento("ParticipacoesEmpresasInfoComplementares", &PessoaFisicaSPCNacional::FParticipacoesEmpresasInfoComplementares)
        .Elemento("MensagemErro", &PessoaFisicaSPCNacional::FMensagemErro);
    return t;
  }();
  return t;
}

// Twenty-seven elements, and the order is not grouped by type: optionals and vectors alternate
// from AcoesCiveis on. A new entry belongs where the message has it, not beside entries of the
// same kind.
const Tabela<PessoaJuridicaSPCNacional>& PessoaJuridicaSPCNacional::Descricao() {
  static const Tabela<PessoaJuridicaSPCNacional> t = [] {
    Tabela<PessoaJuridicaSPCNacional> t;
    // In FFalenciaRecuperacaoJudicial the first F is the field prefix and the second starts the
    // word, so the element name keeps one F. Socios, Enderecos and the ACSPPJ types appear in this
    // block and not in the person block.
    t.Elemento("Status", &PessoaJuridicaSPCNacional::FStatus)
        .Elemento("Enderecos", &PessoaJuridicaSPCNacional::FEnderecos)
        .Elemento("Socios", &PessoaJuridicaSPCNacional::FSocios)
        .Elemento("Participacoes", &PessoaJuridicaSPCNacional::FParticipacoes)
        .Elemento("ResumoProtestos", &PessoaJuridicaSPCNacional::FResumoProtestos)
        .Elemento("Registros", &PessoaJuridicaSPCNacional::FRegistros)
        .Elemento("ChequesSemFundos", &PessoaJuridicaSPCNacional::FChequesSemFundos)
        .Elemento("AcoesCiveis", &PessoaJuridicaSPCNacional::FAcoesCiveis)
        .Elemento("SinteseInformacoesCadastrais", &PessoaJuridicaSPCNacional::FSinteseInformacoesCadastrais)
        .Elemento("DevolucoesInformadasUsuario", &PessoaJuridicaSPCNacional::FDevolucoesInformadasUsuario)
        .Elemento("Score", &PessoaJuridicaSPCNacional::FScore)
        .Elemento("Segmento", &PessoaJuridicaSPCNacional::FSegmento)
        .Elemento("InformacoesCadastrais", &PessoaJuridicaSPCNacional::FInformacoesCadastrais)
        .Elemento("Antecessoras", &PessoaJuridicaSPCNacional::FAntecessoras)
        .Elemento("EmpresasConsultadasParticipantes", &PessoaJuridicaSPCNacional::FEmpresasConsultadasParticipantes)
        .Elemento("RelacoesParticipantes", &PessoaJuridicaSPCNacional::FRelacoesParticipantes)
        .Elemento("RamosAtividade", &PessoaJuridicaSPCNacional::FRamosAtividade)
        .Elemento("AnaliseSetoriais", &PessoaJuridicaSPCNacional::FAnaliseSetoriais)
        .Elemento("OutrosParticipantes", &PessoaJuridicaSPCNacional::FOutrosParticipantes)
        .Elemento("Restricoes", &PessoaJuridicaSPCNacional::FRestricoes)
        .Elemento("FalenciaRecuperacaoJudicial", &PessoaJuridicaSPCNacional::FFalenciaRecuperacaoJudicial)
        .Elemento("TitulosProtestados", &PessoaJuridicaSPCNacional::FTitulosProtestados)
        .Elemento("RegistrosDebitos", &PessoaJuridicaSPCNacional::FRegistrosDebitos)
        .Elemento("UltimasConsultas", &PessoaJuridicaSPCNacional::FUltimasConsultas)
        .Elemento("ParticipantesSintetico", &PessoaJuridicaSPCNacional::FParticipantesSintetico)
        .Elemento("InformacoesComplementares", &PessoaJuridicaSPCNacional::FInformacoesComplementares)
        .Elemento("MensagemErro", &PessoaJuridicaSPCNacional::FMensagemErro);
    return t;
  }();
  return t;
}

// Closes the answer with two totals and an error pair. TotalRegistros and TotalPassagens are
// fields that travel in the message; nothing here computes them from the lists in
// CreditoSPCNacional or checks them against those lists.
const Tabela<TraillerConsultaSPCNacional>& TraillerConsultaSPCNacional::Descricao() {
  static const Tabela<TraillerConsultaSPCNacional> t = [] {
    Tabela<TraillerConsultaSPCNacional> t;
    // CodigoErro is a number and MensagemErro its text neighbour. The cheque header, the person
    // block and the company block have a MensagemErro too, but without a code, so an error text
    // can sit in four places in one answer.
    t.Elemento("TotalRegistros", &TraillerConsultaSPCNacional::FTotalRegistros)
        .Elemento("TotalPassagens", &TraillerConsultaSPCNacional::FTotalPassagens)
        .Elemento("CodigoErro", &TraillerConsultaSPCNacional::FCodigoErro)
        .Elemento("MensagemErro", &TraillerConsultaSPCNacional::FMensagemErro);
    return t;
  }();
  return t;
}

// The root of the family: from these six members the other tables of this family are reached
// through the member types. A message struct that no parent lists in its table would not be part
// of an SPCNacional answer.
const Tabela<SPCNacional>& SPCNacional::Descricao() {
  static const Tabela<SPCNacional> t = [] {
    Tabela<SPCNacional> t;
    // PessoaJuridica comes before PessoaFisica, and the header and trailer enclose the four result
    // blocks. The struct declares its members in the same order, so both have to move together.
    t.Elemento("HeaderConsulta", &SPCNacional::FHeaderConsulta).Elemento("Credito", &SPCNacional::FCredito)
        .Elemento("Cheque", &SPCNacional::FCheque).Elemento("PessoaJuridica", &SPCNacional::FPessoaJuridica)
        .Elemento("PessoaFisica", &SPCNacional::FPessoaFisica)
        .Elemento("TraillerConsulta", &SPCNacional::FTraillerConsulta);
    return t;
  }();
  return t;
}

}  // namespace zandrino::scpc
