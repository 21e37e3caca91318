/*
 * Builds the table that pairs element names with struct fields for each ACSPPJ message type. Each
 * Descricao() fills a table inside a lambda through a chain of Elemento calls, keeps it in a
 * function-local static and returns a const reference to it. The order of the calls is the wire
 * order, so it belongs to the message format and is not a matter of taste. Containers such as
 * ACSPPJAcoesCiveis list vectors of item structs, and each item type has its own Descricao(). The
 * tables are the only lasting state here, and they are const once built.
 */
#include "bureaus/scpc/familia_cdl_acsp_pj.h"

namespace zandrino::scpc {

// The table is built on the first call and lives until the program ends, so a caller may keep the
// reference. C++ initialises a local static once even when several threads make the first call
// together: the others wait for the one that is building. If the build throws, the static stays
// uninitialised and the next call tries again.
const Tabela<ACSPPJItemAcaoCivelOutrosEstados>& ACSPPJItemAcaoCivelOutrosEstados::Descricao() {
  // The trailing () runs the lambda on the spot, which lets the table be filled by several calls
  // and still be const afterwards. A plain static would have to stay mutable, or need its own
  // first-call check.
  static const Tabela<ACSPPJItemAcaoCivelOutrosEstados> t = [] {
    // This t is a local of the lambda and hides the static t outside. The Elemento calls work on
    // the local one; the static counts as initialised only when the lambda has returned.
    Tabela<ACSPPJItemAcaoCivelOutrosEstados> t;
    // A pointer to member names a field without tying it to an object, so one table serves every
    // instance. The element name is the field name without its leading F, so FVara goes with
    // "Vara". The compiler cannot check that pairing: all five fields are std::string, and two
    // swapped names would still build.
    t.Elemento("Vara", &ACSPPJItemAcaoCivelOutrosEstados::FVara)
        .Elemento("Acao", &ACSPPJItemAcaoCivelOutrosEstados::FAcao)
        .Elemento("DataDistribuicao", &ACSPPJItemAcaoCivelOutrosEstados::FDataDistribuicao)
        .Elemento("Praca", &ACSPPJItemAcaoCivelOutrosEstados::FPraca)
        .Elemento("UF", &ACSPPJItemAcaoCivelOutrosEstados::FUF);
    // The filled table leaves by value and becomes the static, so Tabela has to stay copyable or
    // movable.
    return t;
  }();
  return t;
}

// São Paulo suits have their own type because their shape differs from the one for other states:
// only Vara and DataDistribuicao appear in both. There is no Praca or UF here, while the court,
// the case number and year and the plaintiff are separate elements.
const Tabela<ACSPPJItemAcaoCivelSaoPaulo>& ACSPPJItemAcaoCivelSaoPaulo::Descricao() {
  static const Tabela<ACSPPJItemAcaoCivelSaoPaulo> t = [] {
    Tabela<ACSPPJItemAcaoCivelSaoPaulo> t;
    // NumeroDocumento and Documento are two distinct elements that sit side by side and are both
    // strings, so mixing them up compiles without a warning. The list also mixes strings, an enum
    // and int32_t fields; Elemento receives the field type through the member pointer, so changing
    // a type in the header changes what is passed here.
    t.Elemento("RazaoSocial", &ACSPPJItemAcaoCivelSaoPaulo::FRazaoSocial)
        .Elemento("TipoDocumento", &ACSPPJItemAcaoCivelSaoPaulo::FTipoDocumento)
        .Elemento("NumeroDocumento", &ACSPPJItemAcaoCivelSaoPaulo::FNumeroDocumento)
        .Elemento("Documento", &ACSPPJItemAcaoCivelSaoPaulo::FDocumento)
        .Elemento("Foro", &ACSPPJItemAcaoCivelSaoPaulo::FForo).Elemento("Vara", &ACSPPJItemAcaoCivelSaoPaulo::FVara)
        .Elemento("NumeroProcesso", &ACSPPJItemAcaoCivelSaoPaulo::FNumeroProcesso)
        .Elemento("AnoProcesso", &ACSPPJItemAcaoCivelSaoPaulo::FAnoProcesso)
        .Elemento("DataDistribuicao", &ACSPPJItemAcaoCivelSaoPaulo::FDataDistribuicao)
        .Elemento("AutorProcesso", &ACSPPJItemAcaoCivelSaoPaulo::FAutorProcesso)
        .Elemento("DescricaoAcaoCivel", &ACSPPJItemAcaoCivelSaoPaulo::FDescricaoAcaoCivel)
        .Elemento("Observacao", &ACSPPJItemAcaoCivelSaoPaulo::FObservacao);
    return t;
  }();
  return t;
}

const Tabela<ACSPPJAcoesCiveis>& ACSPPJAcoesCiveis::Descricao() {
  static const Tabela<ACSPPJAcoesCiveis> t = [] {
    Tabela<ACSPPJAcoesCiveis> t;
    // QtdAcaoCivel is a field of its own and is not computed from the two lists. With 3 items in
    // ItensSaoPaulo and 2 in ItensOutrosEstados, the count is still whatever was stored in
    // FQtdAcaoCivel, so code that fills the struct by hand must set it as well.
    t.Elemento("QtdAcaoCivel", &ACSPPJAcoesCiveis::FQtdAcaoCivel)
        .Elemento("DataInicial", &ACSPPJAcoesCiveis::FDataInicial)
        .Elemento("DataFinal", &ACSPPJAcoesCiveis::FDataFinal)
        .Elemento("ItensSaoPaulo", &ACSPPJAcoesCiveis::FItensSaoPaulo)
        .Elemento("ItensOutrosEstados", &ACSPPJAcoesCiveis::FItensOutrosEstados);
    return t;
  }();
  return t;
}

const Tabela<ACSPPJAnaliseSetorial>& ACSPPJAnaliseSetorial::Descricao() {
  static const Tabela<ACSPPJAnaliseSetorial> t = [] {
    Tabela<ACSPPJAnaliseSetorial> t;
    // Even a single text goes through a table, so this struct offers the same Descricao()
    // interface as the larger ones.
    t.Elemento("Mensagem", &ACSPPJAnaliseSetorial::FMensagem);
    return t;
  }();
  return t;
}

const Tabela<ACSPPJAntecessora>& ACSPPJAntecessora::Descricao() {
  static const Tabela<ACSPPJAntecessora> t = [] {
    Tabela<ACSPPJAntecessora> t;
    // Both fields are std::string, the date included, so the table says nothing about a date
    // format and nothing here validates one.
    t.Elemento("DescricaoAntecessora", &ACSPPJAntecessora::FDescricaoAntecessora)
        .Elemento("DataAntecessora", &ACSPPJAntecessora::FDataAntecessora);
    return t;
  }();
  return t;
}

const Tabela<ACSPPJDevolucoesInformadasUsuario>& ACSPPJDevolucoesInformadasUsuario::Descricao() {
  static const Tabela<ACSPPJDevolucoesInformadasUsuario> t = [] {
    Tabela<ACSPPJDevolucoesInformadasUsuario> t;
    // Neighbours of the same type need the most care when this list is edited: ChequeInicial and
    // ChequeFinal are both int32_t, DataOcorrencia and DataRegistro are both strings. Exchanging
    // either pair builds cleanly and silently swaps the values. The two codes differ in type as
    // well: CodigoAlinea is text, CodigoInformante is a number.
    t.Elemento("TipoDocumento", &ACSPPJDevolucoesInformadasUsuario::FTipoDocumento)
        .Elemento("NumeroDocumento", &ACSPPJDevolucoesInformadasUsuario::FNumeroDocumento)
        .Elemento("NumeroBanco", &ACSPPJDevolucoesInformadasUsuario::FNumeroBanco)
        .Elemento("NumeroAgencia", &ACSPPJDevolucoesInformadasUsuario::FNumeroAgencia)
        .Elemento("NumeroContaCorrente", &ACSPPJDevolucoesInformadasUsuario::FNumeroContaCorrente)
        .Elemento("ChequeInicial", &ACSPPJDevolucoesInformadasUsuario::FChequeInicial)
        .Elemento("ChequeFinal", &ACSPPJDevolucoesInformadasUsuario::FChequeFinal)
        .Elemento("MotivoDevolucao", &ACSPPJDevolucoesInformadasUsuario::FMotivoDevolucao)
        .Elemento("CodigoAlinea", &ACSPPJDevolucoesInformadasUsuario::FCodigoAlinea)
        .Elemento("DataOcorrencia", &ACSPPJDevolucoesInformadasUsuario::FDataOcorrencia)
        .Elemento("DataRegistro", &ACSPPJDevolucoesInformadasUsuario::FDataRegistro)
        .Elemento("Moeda", &ACSPPJDevolucoesInformadasUsuario::FMoeda)
        .Elemento("Valor", &ACSPPJDevolucoesInformadasUsuario::FValor)
        .Elemento("CodigoInformante", &ACSPPJDevolucoesInformadasUsuario::FCodigoInformante)
        .Elemento("Informante", &ACSPPJDevolucoesInformadasUsuario::FInformante)
        .Elemento("Cidade", &ACSPPJDevolucoesInformadasUsuario::FCidade)
        .Elemento("UF", &ACSPPJDevolucoesInformadasUsuario::FUF);
    return t;
  }();
  return t;
}

const Tabela<ACSPPJRestricaoEmpresaConsultada>& ACSPPJRestricaoEmpresaConsultada::Descricao() {
  static const Tabela<ACSPPJRestricaoEmpresaConsultada> t = [] {
    Tabela<ACSPPJRestricaoEmpresaConsultada> t;
    // The element "Descricao" is data held in FDescricao and has nothing to do with the static
    // method Descricao(). The F prefix is what lets both exist, since a class cannot have a data
    // member and a function with the same name.
    t.Elemento("Descricao", &ACSPPJRestricaoEmpresaConsultada::FDescricao)
        .Elemento("Valor", &ACSPPJRestricaoEmpresaConsultada::FValor)
        .Elemento("TipoValor", &ACSPPJRestricaoEmpresaConsultada::FTipoValor);
    return t;
  }();
  return t;
}

const Tabela<ACSPPJEmpresaConsultadaParticipante>& ACSPPJEmpresaConsultadaParticipante::Descricao() {
  static const Tabela<ACSPPJEmpresaConsultadaParticipante> t = [] {
    Tabela<ACSPPJEmpresaConsultadaParticipante> t;
    // The last element is a list, and its name ends in a plural that its item type,
    // ACSPPJRestricaoEmpresaConsultada, does not have. XML names match letter by letter, so the
    // string must keep this exact spelling and not be tidied to follow the type.
    t.Elemento("CNPJ", &ACSPPJEmpresaConsultadaParticipante::FCNPJ)
        .Elemento("NumeroNIRE", &ACSPPJEmpresaConsultadaParticipante::FNumeroNIRE)
        .Elemento("RazaoSocial", &ACSPPJEmpresaConsultadaParticipante::FRazaoSocial)
        .Elemento("TipoMoedaParticipante", &ACSPPJEmpresaConsultadaParticipante::FTipoMoedaParticipante)
        .Elemento("ValorParticipacao", &ACSPPJEmpresaConsultadaParticipante::FValorParticipacao)
        .Elemento("Observacao", &ACSPPJEmpresaConsultadaParticipante::FObservacao)
        .Elemento("RestricaoEmpresaConsultadas", &ACSPPJEmpresaConsultadaParticipante::FRestricaoEmpresaConsultadas);
    return t;
  }();
  return t;
}

const Tabela<ACSPPJItemFalenciaRecuperacaoJudicial>& ACSPPJItemFalenciaRecuperacaoJudicial::Descricao() {
  static const Tabela<ACSPPJItemFalenciaRecuperacaoJudicial> t = [] {
    Tabela<ACSPPJItemFalenciaRecuperacaoJudicial> t;
    // TipoDocumento goes with a std::string here, whereas the São Paulo suits, the returned
    // cheques and the score use TipoDocumentoEnum under the same element name. NumeroProcesso is
    // text too, not the int32_t of the São Paulo suits, so code cannot be shared between the types
    // by name alone.
    t.Elemento("TipoOcorrencia", &ACSPPJItemFalenciaRecuperacaoJudicial::FTipoOcorrencia)
        .Elemento("Cartorio", &ACSPPJItemFalenciaRecuperacaoJudicial::FCartorio)
        .Elemento("DataOcorrencia", &ACSPPJItemFalenciaRecuperacaoJudicial::FDataOcorrencia)
        .Elemento("TipoDocumento", &ACSPPJItemFalenciaRecuperacaoJudicial::FTipoDocumento)
        .Elemento("Praca", &ACSPPJItemFalenciaRecuperacaoJudicial::FPraca)
        .Elemento("UF", &ACSPPJItemFalenciaRecuperacaoJudicial::FUF)
        .Elemento("NumeroProcesso", &ACSPPJItemFalenciaRecuperacaoJudicial::FNumeroProcesso)
        .Elemento("Requerente", &ACSPPJItemFalenciaRecuperacaoJudicial::FRequerente);
    return t;
  }();
  return t;
}

const Tabela<ACSPPJItemTotaisFalenciaRecuperacaoJudicial>& ACSPPJItemTotaisFalenciaRecuperacaoJudicial::Descricao() {
  static const Tabela<ACSPPJItemTotaisFalenciaRecuperacaoJudicial> t = [] {
    Tabela<ACSPPJItemTotaisFalenciaRecuperacaoJudicial> t;
    // Valor is text in this totals row, so a caller that wants to add rows up has to convert it
    // first.
    t.Elemento("Descricao", &ACSPPJItemTotaisFalenciaRecuperacaoJudicial::FDescricao)
        .Elemento("Valor", &ACSPPJItemTotaisFalenciaRecuperacaoJudicial::FValor);
    return t;
  }();
  return t;
}

const Tabela<ACSPPJFalenciaRecuperacaoJudicial>& ACSPPJFalenciaRecuperacaoJudicial::Descricao() {
  static const Tabela<ACSPPJFalenciaRecuperacaoJudicial> t = [] {
    Tabela<ACSPPJFalenciaRecuperacaoJudicial> t;
    // The totals come before the single occurrences. Despite its name, the totals element is a
    // list of description and value rows and not one number, and nothing here checks those rows
    // against Itens.
    t
        .Elemento("TotaisFalenciaRecuperacaoJudicial", &ACSPPJFalenciaRecuperacaoJudicial::FTotaisFalenciaRecuperacaoJudicial)
        .Elemento("Itens", &ACSPPJFalenciaRecuperacaoJudicial::FItens);
    return t;
  }();
  return t;
}

const Tabela<ACSPPJInformacaoCadastral>& ACSPPJInformacaoCadastral::Descricao() {
  static const Tabela<ACSPPJInformacaoCadastral> t = [] {
    Tabela<ACSPPJInformacaoCadastral> t;
    // The share capital appears twice, as an initial group and a current one, each in the order
    // currency, amount, registry body, date. The names are not symmetrical: the initial amount is
    // "ValorCapitalSocialInicial" but the current one is plain "CapitalSocialAtual", and the dates
    // are "DataRegistro" and "DataAlteracao". Do not derive one group's names from the other's.
    t.Elemento("CNPJ", &ACSPPJInformacaoCadastral::FCNPJ)
        .Elemento("NumeroNIRE", &ACSPPJInformacaoCadastral::FNumeroNIRE)
        .Elemento("RazaoSocial", &ACSPPJInformacaoCadastral::FRazaoSocial)
        .Elemento("NomeFantasia", &ACSPPJInformacaoCadastral::FNomeFantasia)
        .Elemento("CondicaoDocumento", &ACSPPJInformacaoCadastral::FCondicaoDocumento)
        .Elemento("DataFundacao", &ACSPPJInformacaoCadastral::FDataFundacao)
        .Elemento("InscricaoEstadual", &ACSPPJInformacaoCadastral::FInscricaoEstadual)
        .Elemento("SituacaoInscricaoEstadual", &ACSPPJInformacaoCadastral::FSituacaoInscricaoEstadual)
        .Elemento("MoedaCapitalSocialInicial", &ACSPPJInformacaoCadastral::FMoedaCapitalSocialInicial)
        .Elemento("ValorCapitalSocialInicial", &ACSPPJInformacaoCadastral::FValorCapitalSocialInicial)
        .Elemento("OrgaoRegistroInicial", &ACSPPJInformacaoCadastral::FOrgaoRegistroInicial)
        .Elemento("DataRegistro", &ACSPPJInformacaoCadastral::FDataRegistro)
        .Elemento("MoedaCapitalSocialAtual", &ACSPPJInformacaoCadastral::FMoedaCapitalSocialAtual)
        .Elemento("CapitalSocialAtual", &ACSPPJInformacaoCadastral::FCapitalSocialAtual)
        .Elemento("OrgaoRegistroAtual", &ACSPPJInformacaoCadastral::FOrgaoRegistroAtual)
        .Elemento("DataAlteracao", &ACSPPJInformacaoCadastral::FDataAlteracao)
        .Elemento("QuantidadeFiliais", &ACSPPJInformacaoCadastral::FQuantidadeFiliais)
        .Elemento("Endereco", &ACSPPJInformacaoCadastral::FEndereco)
        .Elemento("Bairro", &ACSPPJInformacaoCadastral::FBairro).Elemento("CEP", &ACSPPJInformacaoCadastral::FCEP)
        .Elemento("Cidade", &ACSPPJInformacaoCadastral::FCidade).Elemento("UF", &ACSPPJInformacaoCadastral::FUF)
        .Elemento("NumeroTelefone1", &ACSPPJInformacaoCadastral::FNumeroTelefone1)
        .Elemento("NumeroTelefone2", &ACSPPJInformacaoCadastral::FNumeroTelefone2)
        .Elemento("NumeroFax", &ACSPPJInformacaoCadastral::FNumeroFax)
        .Elemento("CodigoIBGE", &ACSPPJInformacaoCadastral::FCodigoIBGE)
        .Elemento("CodigoNaturezaJuridica", &ACSPPJInformacaoCadastral::FCodigoNaturezaJuridica)
        .Elemento("DescricaoNaturezaJuridica", &ACSPPJInformacaoCadastral::FDescricaoNaturezaJuridica);
    return t;
  }();
  return t;
}

const Tabela<ACSPPJInformacaoComplementar>& ACSPPJInformacaoComplementar::Descricao() {
  static const Tabela<ACSPPJInformacaoComplementar> t = [] {
    Tabela<ACSPPJInformacaoComplementar> t;
    // The first element has the same name as the struct without its ACSPPJ prefix, yet it is a
    // field: an enum that says which kind of information Mensagem carries.
    t.Elemento("InformacaoComplementar", &ACSPPJInformacaoComplementar::FInformacaoComplementar)
        .Elemento("Mensagem", &ACSPPJInformacaoComplementar::FMensagem);
    return t;
  }();
  return t;
}

const Tabela<ACSPPJItemRegistroDebito>& ACSPPJItemRegistroDebito::Descricao() {
  static const Tabela<ACSPPJItemRegistroDebito> t = [] {
    Tabela<ACSPPJItemRegistroDebito> t;
    // Valor is a Decimal and comes last, right after its currency. The protested title below also
    // pairs Moeda with Valor but places them in the middle, so the two lists cannot be merged into
    // one common tail.
    t.Elemento("Tipo", &ACSPPJItemRegistroDebito::FTipo)
        .Elemento("Informante", &ACSPPJItemRegistroDebito::FInformante)
        .Elemento("Contrato", &ACSPPJItemRegistroDebito::FContrato)
        .Elemento("DataVencimento", &ACSPPJItemRegistroDebito::FDataVencimento)
        .Elemento("DataDistribuicao", &ACSPPJItemRegistroDebito::FDataDistribuicao)
        .Elemento("Cidade", &ACSPPJItemRegistroDebito::FCidade).Elemento("UF", &ACSPPJItemRegistroDebito::FUF)
        .Elemento("Moeda", &ACSPPJItemRegistroDebito::FMoeda).Elemento("Valor", &ACSPPJItemRegistroDebito::FValor);
    return t;
  }();
  return t;
}

const Tabela<ACSPPJItemTituloProtestado>& ACSPPJItemTituloProtestado::Descricao() {
  static const Tabela<ACSPPJItemTituloProtestado> t = [] {
    Tabela<ACSPPJItemTituloProtestado> t;
    // DataOcorrencia, TipoDocumento and Moeda are neighbouring strings, so only the spelling of
    // each pair shows whether it is right. Praca and UF follow the amount here.
    t.Elemento("Cartorio", &ACSPPJItemTituloProtestado::FCartorio)
        .Elemento("DataOcorrencia", &ACSPPJItemTituloProtestado::FDataOcorrencia)
        .Elemento("TipoDocumento", &ACSPPJItemTituloProtestado::FTipoDocumento)
        .Elemento("Moeda", &ACSPPJItemTituloProtestado::FMoeda)
        .Elemento("Valor", &ACSPPJItemTituloProtestado::FValor)
        .Elemento("Praca", &ACSPPJItemTituloProtestado::FPraca).Elemento("UF", &ACSPPJItemTituloProtestado::FUF)
        .Elemento("NomeCredor", &ACSPPJItemTituloProtestado::FNomeCredor);
    return t;
  }();
  return t;
}

const Tabela<ACSPPJItemUltimaConsulta>& ACSPPJItemUltimaConsulta::Descricao() {
  static const Tabela<ACSPPJItemUltimaConsulta> t = [] {
    Tabela<ACSPPJItemUltimaConsulta> t;
    // These rows fill the Itens list of ACSPPJUltimasConsultas. TipoDocumento is the enum that
    // qualifies the NumeroDocumento right after it, so the two should be set together.
    t.Elemento("DataOcorrencia", &ACSPPJItemUltimaConsulta::FDataOcorrencia)
        .Elemento("Informante", &ACSPPJItemUltimaConsulta::FInformante)
        .Elemento("TipoDocumento", &ACSPPJItemUltimaConsulta::FTipoDocumento)
        .Elemento("NumeroDocumento", &ACSPPJItemUltimaConsulta::FNumeroDocumento);
    return t;
  }();
  return t;
}

const Tabela<ACSPPJRestricaoOutrosParticipantes>& ACSPPJRestricaoOutrosParticipantes::Descricao() {
  static const Tabela<ACSPPJRestricaoOutrosParticipantes> t = [] {
    Tabela<ACSPPJRestricaoOutrosParticipantes> t;
    // The elements are the same three as in ACSPPJRestricaoEmpresaConsultada and
    // ACSPPJRestricaoParticipante, but each type has its own table. A change to this shape must be
    // repeated in the other two if they are to stay alike.
    t.Elemento("Descricao", &ACSPPJRestricaoOutrosParticipantes::FDescricao)
        .Elemento("Valor", &ACSPPJRestricaoOutrosParticipantes::FValor)
        .Elemento("TipoValor", &ACSPPJRestricaoOutrosParticipantes::FTipoValor);
    return t;
  }();
  return t;
}

const Tabela<ACSPPJOutrosParticipantes>& ACSPPJOutrosParticipantes::Descricao() {
  static const Tabela<ACSPPJOutrosParticipantes> t = [] {
    Tabela<ACSPPJOutrosParticipantes> t;
    // The first six elements equal those of ACSPPJEmpresaConsultadaParticipante in name and order;
    // only the closing list differs, in both its name and its item type. When copying a line
    // between the two, check the class name in the member pointer, since a pointer to the other
    // struct's member does not fit this table.
    t.Elemento("CNPJ", &ACSPPJOutrosParticipantes::FCNPJ)
        .Elemento("NumeroNIRE", &ACSPPJOutrosParticipantes::FNumeroNIRE)
        .Elemento("RazaoSocial", &ACSPPJOutrosParticipantes::FRazaoSocial)
        .Elemento("TipoMoedaParticipante", &ACSPPJOutrosParticipantes::FTipoMoedaParticipante)
        .Elemento("ValorParticipacao", &ACSPPJOutrosParticipantes::FValorParticipacao)
        .Elemento("Observacao", &ACSPPJOutrosParticipantes::FObservacao)
        .Elemento("RestricaoOutrosParticipantes", &ACSPPJOutrosParticipantes::FRestricaoOutrosParticipantes);
    return t;
  }();
  return t;
}

const Tabela<ACSPPJParticipanteSintetico>& ACSPPJParticipanteSintetico::Descricao() {
  static const Tabela<ACSPPJParticipanteSintetico> t = [] {
    Tabela<ACSPPJParticipanteSintetico> t;
    // These four elements also occur in ACSPPJRelacaoParticipantes, in the same relative order,
    // but there other elements stand between Documento and Observacao. The short form is a type of
    // its own and not a prefix of the long one.
    t.Elemento("NomeParticipante", &ACSPPJParticipanteSintetico::FNomeParticipante)
        .Elemento("TipoDocumento", &ACSPPJParticipanteSintetico::FTipoDocumento)
        .Elemento("Documento", &ACSPPJParticipanteSintetico::FDocumento)
        .Elemento("Observacao", &ACSPPJParticipanteSintetico::FObservacao);
    return t;
  }();
  return t;
}

const Tabela<ACSPPJRamosAtividade>& ACSPPJRamosAtividade::Descricao() {
  static const Tabela<ACSPPJRamosAtividade> t = [] {
    Tabela<ACSPPJRamosAtividade> t;
    // The code is an int32_t and the description a string, so these two fields at least differ in
    // type if their pointers are exchanged.
    t.Elemento("CodigoRamoAtividade", &ACSPPJRamosAtividade::FCodigoRamoAtividade)
        .Elemento("DescricaoRamoAtividade", &ACSPPJRamosAtividade::FDescricaoRamoAtividade);
    return t;
  }();
  return t;
}

const Tabela<ACSPPJRegistrosDebitos>& ACSPPJRegistrosDebitos::Descricao() {
  static const Tabela<ACSPPJRegistrosDebitos> t = [] {
    Tabela<ACSPPJRegistrosDebitos> t;
    // Each amount is preceded by its own currency element, and the currency of the accumulated
    // value is named just "Moeda". The smallest, average and largest values are stored fields: the
    // table does not derive them from Itens, so they need not agree with a list that was changed
    // afterwards.
    t.Elemento("QtdRegistroDebito", &ACSPPJRegistrosDebitos::FQtdRegistroDebito)
        .Elemento("Moeda", &ACSPPJRegistrosDebitos::FMoeda)
        .Elemento("ValorAcumulado", &ACSPPJRegistrosDebitos::FValorAcumulado)
        .Elemento("MoedaValorMenor", &ACSPPJRegistrosDebitos::FMoedaValorMenor)
        .Elemento("ValorMenor", &ACSPPJRegistrosDebitos::FValorMenor)
        .Elemento("MoedaValorMedio", &ACSPPJRegistrosDebitos::FMoedaValorMedio)
        .Elemento("ValorMedio", &ACSPPJRegistrosDebitos::FValorMedio)
        .Elemento("MoedaValorMaior", &ACSPPJRegistrosDebitos::FMoedaValorMaior)
        .Elemento("ValorMaior", &ACSPPJRegistrosDebitos::FValorMaior)
        .Elemento("DataInicial", &ACSPPJRegistrosDebitos::FDataInicial)
        .Elemento("DataFinal", &ACSPPJRegistrosDebitos::FDataFinal)
        .Elemento("Itens", &ACSPPJRegistrosDebitos::FItens);
    return t;
  }();
  return t;
}

const Tabela<ACSPPJRestricaoParticipante>& ACSPPJRestricaoParticipante::Descricao() {
  static const Tabela<ACSPPJRestricaoParticipante> t = [] {
    Tabela<ACSPPJRestricaoParticipante> t;
    // TipoValor tells how the text in Valor is to be read, so code that copies one of them should
    // copy the other.
    t.Elemento("Descricao", &ACSPPJRestricaoParticipante::FDescricao)
        .Elemento("Valor", &ACSPPJRestricaoParticipante::FValor)
        .Elemento("TipoValor", &ACSPPJRestricaoParticipante::FTipoValor);
    return t;
  }();
  return t;
}

const Tabela<ACSPPJRelacaoParticipantes>& ACSPPJRelacaoParticipantes::Descricao() {
  static const Tabela<ACSPPJRelacaoParticipantes> t = [] {
    Tabela<ACSPPJRelacaoParticipantes> t;
    // This is the long form of a participant. DataRegistro, DataInicialMandato and
    // DataFinalMandato are three separate dates, all strings, and Assina is text and not a bool,
    // so testing it needs a comparison with an expected value. The restrictions of the participant
    // close the list as nested items.
    t.Elemento("NomeParticipante", &ACSPPJRelacaoParticipantes::FNomeParticipante)
        .Elemento("TipoDocumento", &ACSPPJRelacaoParticipantes::FTipoDocumento)
        .Elemento("Documento", &ACSPPJRelacaoParticipantes::FDocumento)
        .Elemento("DataRegistro", &ACSPPJRelacaoParticipantes::FDataRegistro)
        .Elemento("TipoMoedaParticipante", &ACSPPJRelacaoParticipantes::FTipoMoedaParticipante)
        .Elemento("ValorParticipacao", &ACSPPJRelacaoParticipantes::FValorParticipacao)
        .Elemento("FuncaoParticipante", &ACSPPJRelacaoParticipantes::FFuncaoParticipante)
        .Elemento("DataInicialMandato", &ACSPPJRelacaoParticipantes::FDataInicialMandato)
        .Elemento("DataFinalMandato", &ACSPPJRelacaoParticipantes::FDataFinalMandato)
        .Elemento("Assina", &ACSPPJRelacaoParticipantes::FAssina)
        .Elemento("Observacao", &ACSPPJRelacaoParticipantes::FObservacao)
        .Elemento("RestricaoParticipantes", &ACSPPJRelacaoParticipantes::FRestricaoParticipantes);
    return t;
  }();
  return t;
}

const Tabela<ACSPPJRestricao>& ACSPPJRestricao::Descricao() {
  static const Tabela<ACSPPJRestricao> t = [] {
    Tabela<ACSPPJRestricao> t;
    // This restriction is not interchangeable with the participant ones: its third element is
    // DataUltimaInclusao where they have TipoValor, so nothing in the row says how Valor is to be
    // read.
    t.Elemento("Descricao", &ACSPPJRestricao::FDescricao).Elemento("Valor", &ACSPPJRestricao::FValor)
        .Elemento("DataUltimaInclusao", &ACSPPJRestricao::FDataUltimaInclusao);
    return t;
  }();
  return t;
}

const Tabela<ACSPPJScore>& ACSPPJScore::Descricao() {
  static const Tabela<ACSPPJScore> t = [] {
    Tabela<ACSPPJScore> t;
    // ResultadoScore is text, so comparing two scores as they stand follows character order: "95"
    // sorts after "820" because '9' is greater than '8'. Convert to a number before ranking or
    // applying a threshold.
    t.Elemento("TipoDocumento", &ACSPPJScore::FTipoDocumento)
        .Elemento("NumeroDocumento", &ACSPPJScore::FNumeroDocumento)
        .Elemento("ResultadoScore", &ACSPPJScore::FResultadoScore)
        .Elemento("DescricaoModelo", &ACSPPJScore::FDescricaoModelo).Elemento("Avaliacao", &ACSPPJScore::FAvaliacao);
    return t;
  }();
  return t;
}

const Tabela<ACSPPJSegmento>& ACSPPJSegmento::Descricao() {
  static const Tabela<ACSPPJSegmento> t = [] {
    Tabela<ACSPPJSegmento> t;
    // The element is "MensagemSegmento", not the plain "Mensagem" used by ACSPPJAnaliseSetorial,
    // although both types carry a single text.
    t.Elemento("MensagemSegmento", &ACSPPJSegmento::FMensagemSegmento);
    return t;
  }();
  return t;
}

const Tabela<ACSPPJSinteseInformacaoCadastral>& ACSPPJSinteseInformacaoCadastral::Descricao() {
  static const Tabela<ACSPPJSinteseInformacaoCadastral> t = [] {
    Tabela<ACSPPJSinteseInformacaoCadastral> t;
    // All of these elements exist in ACSPPJInformacaoCadastral too, but the order is different.
    // Here Endereco, Bairro and CEP come before CondicaoDocumento and DataFundacao, and Cidade and
    // UF follow them, so the address is split in two. Reordering it to look like the full record
    // would change the wire order.
    t.Elemento("CNPJ", &ACSPPJSinteseInformacaoCadastral::FCNPJ)
        .Elemento("RazaoSocial", &ACSPPJSinteseInformacaoCadastral::FRazaoSocial)
        .Elemento("NomeFantasia", &ACSPPJSinteseInformacaoCadastral::FNomeFantasia)
        .Elemento("Endereco", &ACSPPJSinteseInformacaoCadastral::FEndereco)
        .Elemento("Bairro", &ACSPPJSinteseInformacaoCadastral::FBairro)
        .Elemento("CEP", &ACSPPJSinteseInformacaoCadastral::FCEP)
        .Elemento("CondicaoDocumento", &ACSPPJSinteseInformacaoCadastral::FCondicaoDocumento)
        .Elemento("DataFundacao", &ACSPPJSinteseInformacaoCadastral::FDataFundacao)
        .Elemento("Cidade", &ACSPPJSinteseInformacaoCadastral::FCidade)
        .Elemento("UF", &ACSPPJSinteseInformacaoCadastral::FUF)
        .Elemento("InscricaoEstadual", &ACSPPJSinteseInformacaoCadastral::FInscricaoEstadual)
        .Elemento("SituacaoInscricaoEstadual", &ACSPPJSinteseInformacaoCadastral::FSituacaoInscricaoEstadual)
        .Elemento("CodigoNaturezaJuridica", &ACSPPJSinteseInformacaoCadastral::FCodigoNaturezaJuridica)
        .Elemento("DescricaoNaturezaJuridica", &ACSPPJSinteseInformacaoCadastral::FDescricaoNaturezaJuridica);
    return t;
  }();
  return t;
}

const Tabela<ACSPPJTitulosProtestados>& ACSPPJTitulosProtestados::Descricao() {
  static const Tabela<ACSPPJTitulosProtestados> t = [] {
    Tabela<ACSPPJTitulosProtestados> t;
    // The layout follows ACSPPJRegistrosDebitos position by position, with twelve elements in
    // each. Besides the item type, two names differ: the count is "QtdTituloProtestado" and the
    // total is "ValorAcumuladoTituloProtestado", where the debts have plain "ValorAcumulado".
    t.Elemento("QtdTituloProtestado", &ACSPPJTitulosProtestados::FQtdTituloProtestado)
        .Elemento("Moeda", &ACSPPJTitulosProtestados::FMoeda)
        .Elemento("ValorAcumuladoTituloProtestado", &ACSPPJTitulosProtestados::FValorAcumuladoTituloProtestado)
        .Elemento("MoedaValorMenor", &ACSPPJTitulosProtestados::FMoedaValorMenor)
        .Elemento("ValorMenor", &ACSPPJTitulosProtestados::FValorMenor)
        .Elemento("MoedaValorMedio", &ACSPPJTitulosProtestados::FMoedaValorMedio)
        .Elemento("ValorMedio", &ACSPPJTitulosProtestados::FValorMedio)
        .Elemento("MoedaValorMaior", &ACSPPJTitulosProtestados::FMoedaValorMaior)
        .Elemento("ValorMaior", &ACSPPJTitulosProtestados::FValorMaior)
        .Elemento("DataInicial", &ACSPPJTitulosProtestados::FDataInicial)
        .Elemento("DataFinal", &ACSPPJTitulosProtestados::FDataFinal)
        .Elemento("Itens", &ACSPPJTitulosProtestados::FItens);
    return t;
  }();
  return t;
}

const Tabela<ACSPPJUltimasConsultas>& ACSPPJUltimasConsultas::Descricao() {
  static const Tabela<ACSPPJUltimasConsultas> t = [] {
    Tabela<ACSPPJUltimasConsultas> t;
    // Three leading elements are followed by twelve pairs of count and period, then the list.
    // Month n takes positions 2n+2 and 2n+3: month 1 is at 4 and 5, month 12 at 26 and 27, and
    // Itens is 28th. All the numeric fields are int32_t, so a wrong month digit in a name or a
    // pointer would compile unnoticed.
    t.Elemento("QtdConsultasAnterior", &ACSPPJUltimasConsultas::FQtdConsultasAnterior)
        .Elemento("PeriodoInicial", &ACSPPJUltimasConsultas::FPeriodoInicial)
        .Elemento("PeriodoFinal", &ACSPPJUltimasConsultas::FPeriodoFinal)
        .Elemento("QtdConsultasMes1", &ACSPPJUltimasConsultas::FQtdConsultasMes1)
        .Elemento("CompetenciaConsultas1", &ACSPPJUltimasConsultas::FCompetenciaConsultas1)
        .Elemento("QtdConsultasMes2", &ACSPPJUltimasConsultas::FQtdConsultasMes2)
        .Elemento("CompetenciaConsultas2", &ACSPPJUltimasConsultas::FCompetenciaConsultas2)
        .Elemento("QtdConsultasMes3", &ACSPPJUltimasConsultas::FQtdConsultasMes3)
        .Elemento("CompetenciaConsultas3", &ACSPPJUltimasConsultas::FCompetenciaConsultas3)
        .Elemento("QtdConsultasMes4", &ACSPPJUltimasConsultas::FQtdConsultasMes4)
        .Elemento("CompetenciaConsultas4", &ACSPPJUltimasConsultas::FCompetenciaConsultas4)
        .Elemento("QtdConsultasMes5", &ACSPPJUltimasConsultas::FQtdConsultasMes5)
        .Elemento("CompetenciaConsultas5", &ACSPPJUltimasConsultas::FCompetenciaConsultas5)
        .Elemento("QtdConsultasMes6", &ACSPPJUltimasConsultas::FQtdConsultasMes6)
        .Elemento("CompetenciaConsultas6", &ACSPPJUltimasConsultas::FCompetenciaConsultas6)
        .Elemento("QtdConsultasMes7", &ACSPPJUltimasConsultas::FQtdConsultasMes7)
        .Elemento("CompetenciaConsultas7", &ACSPPJUltimasConsultas::FCompetenciaConsultas7)
        .Elemento("QtdConsultasMes8", &ACSPPJUltimasConsultas::FQtdConsultasMes8)
        .Elemento("CompetenciaConsultas8", &ACSPPJUltimasConsultas::FCompetenciaConsultas8)
        .Elemento("QtdConsultasMes9", &ACSPPJUltimasConsultas::FQtdConsultasMes9)
        .Elemento("CompetenciaConsultas9", &ACSPPJUltimasConsultas::FCompetenciaConsultas9)
        .Elemento("QtdConsultasMes10", &ACSPPJUltimasConsultas::FQtdConsultasMes10)
        .Elemento("CompetenciaConsultas10", &ACSPPJUltimasConsultas::FCompetenciaConsultas10)
        .Elemento("QtdConsultasMes11", &ACSPPJUltimasConsultas::FQtdConsultasMes11)
        .Elemento("CompetenciaConsultas11", &ACSPPJUltimasConsultas::FCompetenciaConsultas11)
        .Elemento("QtdConsultasMes12", &ACSPPJUltimasConsultas::FQtdConsultasMes12)
        .Elemento("CompetenciaConsultas12", &ACSPPJUltimasConsultas::FCompetenciaConsultas12)
        .Elemento("Itens", &ACSPPJUltimasConsultas::FItens);
    return t;
  }();
  return t;
}

}  // namespace zandrino::scpc
