/*
 * Builds the field tables for the ACSPPF message types. Each Descricao() links element names to
 * member pointers, in wire order, and returns one shared constant table. The tables use elements
 * only, no attributes, and each element name is the member name without its leading F. Container
 * types such as ACSPPFDebitos register a vector member under one element name, while the item type
 * describes its own fields in its own table. A new field therefore needs two edits: the member in
 * the struct and an entry at the right place in the chain.
 */
#include "bureaus/scpc/familia_cdl_acsp_pf.h"

namespace zandrino::scpc {

// The pattern used by every method below: a function-local static is filled once and handed out by
// reference. The reference stays valid until static objects are destroyed at exit, so callers can
// keep it without copying.
const Tabela<ACSPPFItemAcaoCivelOutrosEstados>& ACSPPFItemAcaoCivelOutrosEstados::Descricao() {
  // The lambda runs only on the first call. C++ makes concurrent first callers wait until it
  // finishes, so no lock is needed here. If it throws, the static stays unbuilt and the next call
  // tries again.
  static const Tabela<ACSPPFItemAcaoCivelOutrosEstados> t = [] {
    // This t is a separate, non-const object that hides the static of the same name. Filling it
    // here lets the outer one be const.
    Tabela<ACSPPFItemAcaoCivelOutrosEstados> t;
    // The compiler checks that the pointer is a member of the struct, but it cannot check the
    // text. A misspelt name still compiles, so compare the string with the provider's description
    // when editing.
    t.Elemento("Vara", &ACSPPFItemAcaoCivelOutrosEstados::FVara)
        .Elemento("Acao", &ACSPPFItemAcaoCivelOutrosEstados::FAcao)
        .Elemento("DataDistribuicao", &ACSPPFItemAcaoCivelOutrosEstados::FDataDistribuicao)
        .Elemento("Praca", &ACSPPFItemAcaoCivelOutrosEstados::FPraca)
        .Elemento("UF", &ACSPPFItemAcaoCivelOutrosEstados::FUF);
    // Returned by value, so the finished table initialises the static; the local object is not
    // referred to afterwards.
    return t;
  }();
  // Outside the lambda, t is the static table again, so this reference does not point to a dead
  // local.
  return t;
}

const Tabela<ACSPPFItemAcaoCivelSaoPaulo>& ACSPPFItemAcaoCivelSaoPaulo::Descricao() {
  static const Tabela<ACSPPFItemAcaoCivelSaoPaulo> t = [] {
    Tabela<ACSPPFItemAcaoCivelSaoPaulo> t;
    // The member types vary along the chain: FTipoDocumento is an enum, the process number and
    // year are int32_t, and the rest are strings. Changing a member's type in the header changes
    // what is passed here without any edit to this text.
    t.Elemento("RazaoSocial", &ACSPPFItemAcaoCivelSaoPaulo::FRazaoSocial)
        .Elemento("TipoDocumento", &ACSPPFItemAcaoCivelSaoPaulo::FTipoDocumento)
        .Elemento("NumeroDocumento", &ACSPPFItemAcaoCivelSaoPaulo::FNumeroDocumento)
        .Elemento("Documento", &ACSPPFItemAcaoCivelSaoPaulo::FDocumento)
        .Elemento("Foro", &ACSPPFItemAcaoCivelSaoPaulo::FForo).Elemento("Vara", &ACSPPFItemAcaoCivelSaoPaulo::FVara)
        .Elemento("NumeroProcesso", &ACSPPFItemAcaoCivelSaoPaulo::FNumeroProcesso)
        .Elemento("AnoProcesso", &ACSPPFItemAcaoCivelSaoPaulo::FAnoProcesso)
        .Elemento("DataDistribuicao", &ACSPPFItemAcaoCivelSaoPaulo::FDataDistribuicao)
        .Elemento("AutorProcesso", &ACSPPFItemAcaoCivelSaoPaulo::FAutorProcesso)
        .Elemento("DescricaoAcaoCivel", &ACSPPFItemAcaoCivelSaoPaulo::FDescricaoAcaoCivel)
        .Elemento("Observacao", &ACSPPFItemAcaoCivelSaoPaulo::FObservacao);
    return t;
  }();
  return t;
}

const Tabela<ACSPPFAcoesCiveis>& ACSPPFAcoesCiveis::Descricao() {
  static const Tabela<ACSPPFAcoesCiveis> t = [] {
    Tabela<ACSPPFAcoesCiveis> t;
    // The count and the two lists are separate elements. Nothing here derives QtdAcaoCivel from
    // the lists, so a count of 3 beside two empty lists is possible.
    t.Elemento("QtdAcaoCivel", &ACSPPFAcoesCiveis::FQtdAcaoCivel)
        .Elemento("DataInicial", &ACSPPFAcoesCiveis::FDataInicial)
        .Elemento("DataFinal", &ACSPPFAcoesCiveis::FDataFinal)
        .Elemento("ItensSaoPaulo", &ACSPPFAcoesCiveis::FItensSaoPaulo)
        .Elemento("ItensOutrosEstados", &ACSPPFAcoesCiveis::FItensOutrosEstados);
    return t;
  }();
  return t;
}

const Tabela<ACSPPFConjugeNaturalidade>& ACSPPFConjugeNaturalidade::Descricao() {
  static const Tabela<ACSPPFConjugeNaturalidade> t = [] {
    Tabela<ACSPPFConjugeNaturalidade> t;
    // UF comes after Naturalidade and is a separate element; the two are not joined into one
    // string.
    t.Elemento("NomeConjuge", &ACSPPFConjugeNaturalidade::FNomeConjuge)
        .Elemento("Naturalidade", &ACSPPFConjugeNaturalidade::FNaturalidade)
        .Elemento("UF", &ACSPPFConjugeNaturalidade::FUF);
    return t;
  }();
  return t;
}

const Tabela<ACSPPFItemConsultaAnterior>& ACSPPFItemConsultaAnterior::Descricao() {
  static const Tabela<ACSPPFItemConsultaAnterior> t = [] {
    Tabela<ACSPPFItemConsultaAnterior> t;
    // Document type is text and document number an int64_t here, whereas
    // ACSPPFItemAcaoCivelSaoPaulo has an enum and a string under the same element names. Equal
    // names do not mean equal types across tables.
    t.Elemento("TipoDocumento", &ACSPPFItemConsultaAnterior::FTipoDocumento)
        .Elemento("NumeroDocumento", &ACSPPFItemConsultaAnterior::FNumeroDocumento)
        .Elemento("TipoOcorrencia", &ACSPPFItemConsultaAnterior::FTipoOcorrencia)
        .Elemento("Data", &ACSPPFItemConsultaAnterior::FData).Elemento("Moeda", &ACSPPFItemConsultaAnterior::FMoeda)
        .Elemento("Valor", &ACSPPFItemConsultaAnterior::FValor)
        .Elemento("Informante", &ACSPPFItemConsultaAnterior::FInformante);
    return t;
  }();
  return t;
}

const Tabela<ACSPPFConsultasAnteriores>& ACSPPFConsultasAnteriores::Descricao() {
  static const Tabela<ACSPPFConsultasAnteriores> t = [] {
    Tabela<ACSPPFConsultasAnteriores> t;
    // Each month is a pair with the total first and the month label second: TotalUltimoMes then
    // UltimoMes, and so on back to the third month. Keep both halves together and in this order
    // when editing.
    t.Elemento("TipoDocumento", &ACSPPFConsultasAnteriores::FTipoDocumento)
        .Elemento("NumeroDocumento", &ACSPPFConsultasAnteriores::FNumeroDocumento)
        .Elemento("TotalConsultas", &ACSPPFConsultasAnteriores::FTotalConsultas)
        .Elemento("CompetenciaInicial", &ACSPPFConsultasAnteriores::FCompetenciaInicial)
        .Elemento("CompetenciaFinal", &ACSPPFConsultasAnteriores::FCompetenciaFinal)
        .Elemento("TotalUltimoMes", &ACSPPFConsultasAnteriores::FTotalUltimoMes)
        .Elemento("UltimoMes", &ACSPPFConsultasAnteriores::FUltimoMes)
        .Elemento("TotalPenultimoMes", &ACSPPFConsultasAnteriores::FTotalPenultimoMes)
        .Elemento("PenultimoMes", &ACSPPFConsultasAnteriores::FPenultimoMes)
        .Elemento("TotalAntepenultimoMes", &ACSPPFConsultasAnteriores::FTotalAntepenultimoMes)
        .Elemento("AntepenultimoMes", &ACSPPFConsultasAnteriores::FAntepenultimoMes)
        .Elemento("ConsultasAnteriores", &ACSPPFConsultasAnteriores::FConsultasAnteriores);
    return t;
  }();
  return t;
}

const Tabela<ACSPPFItemDebito>& ACSPPFItemDebito::Descricao() {
  static const Tabela<ACSPPFItemDebito> t = [] {
    Tabela<ACSPPFItemDebito> t;
    // Close to the table of ACSPPFItemTituloProtestado but in another order: here UF follows
    // Cidade near the end, there it follows Praca before TipoOcorrencia. Do not copy one chain
    // over the other.
    t.Elemento("TipoOcorrencia", &ACSPPFItemDebito::FTipoOcorrencia)
        .Elemento("Contrato", &ACSPPFItemDebito::FContrato)
        .Elemento("DataOcorrencia", &ACSPPFItemDebito::FDataOcorrencia)
        .Elemento("DataDisponibilizacao", &ACSPPFItemDebito::FDataDisponibilizacao)
        .Elemento("Moeda", &ACSPPFItemDebito::FMoeda).Elemento("Valor", &ACSPPFItemDebito::FValor)
        .Elemento("Situacao", &ACSPPFItemDebito::FSituacao).Elemento("Informante", &ACSPPFItemDebito::FInformante)
        .Elemento("InformadoConsulente", &ACSPPFItemDebito::FInformadoConsulente)
        .Elemento("Cidade", &ACSPPFItemDebito::FCidade).Elemento("UF", &ACSPPFItemDebito::FUF)
        .Elemento("Condicao", &ACSPPFItemDebito::FCondicao);
    return t;
  }();
  return t;
}

const Tabela<ACSPPFDebitos>& ACSPPFDebitos::Descricao() {
  static const Tabela<ACSPPFDebitos> t = [] {
    Tabela<ACSPPFDebitos> t;
    // Summary values come first and the item list last. First and largest debt each give a date
    // followed by a value, and these are received fields, not results worked out from
    // ItensDebitos.
    t.Elemento("TotalDebitosDevedor", &ACSPPFDebitos::FTotalDebitosDevedor)
        .Elemento("TotalDebitosAvalista", &ACSPPFDebitos::FTotalDebitosAvalista)
        .Elemento("ValorAcumulado", &ACSPPFDebitos::FValorAcumulado)
        .Elemento("DataPrimeiroDebito", &ACSPPFDebitos::FDataPrimeiroDebito)
        .Elemento("ValorPrimeiroDebito", &ACSPPFDebitos::FValorPrimeiroDebito)
        .Elemento("DataMaiorDebito", &ACSPPFDebitos::FDataMaiorDebito)
        .Elemento("ValorMaiorDebito", &ACSPPFDebitos::FValorMaiorDebito)
        .Elemento("ItensDebitos", &ACSPPFDebitos::FItensDebitos);
    return t;
  }();
  return t;
}

const Tabela<ACSPPFInformacaoComplementar>& ACSPPFInformacaoComplementar::Descricao() {
  static const Tabela<ACSPPFInformacaoComplementar> t = [] {
    Tabela<ACSPPFInformacaoComplementar> t;
    // These entries are the items of InformacoesComplementares in ACSPPFTotaisSCPC, which also has
    // its own UF and Tipo. The names repeat on two levels, so the parent decides which one is
    // meant.
    t.Elemento("Texto", &ACSPPFInformacaoComplementar::FTexto)
        .Elemento("Origem", &ACSPPFInformacaoComplementar::FOrigem)
        .Elemento("UF", &ACSPPFInformacaoComplementar::FUF).Elemento("Tipo", &ACSPPFInformacaoComplementar::FTipo);
    return t;
  }();
  return t;
}

const Tabela<ACSPPFItemRelacaoNomes>& ACSPPFItemRelacaoNomes::Descricao() {
  static const Tabela<ACSPPFItemRelacaoNomes> t = [] {
    Tabela<ACSPPFItemRelacaoNomes> t;
    // Documento1 and Documento2 are two fixed text slots, not a list; a third document would need
    // a new member and a new entry.
    t.Elemento("Nome", &ACSPPFItemRelacaoNomes::FNome)
        .Elemento("DataNascimento", &ACSPPFItemRelacaoNomes::FDataNascimento)
        .Elemento("Documento1", &ACSPPFItemRelacaoNomes::FDocumento1)
        .Elemento("Documento2", &ACSPPFItemRelacaoNomes::FDocumento2);
    return t;
  }();
  return t;
}

const Tabela<ACSPPFItemTituloProtestado>& ACSPPFItemTituloProtestado::Descricao() {
  static const Tabela<ACSPPFItemTituloProtestado> t = [] {
    Tabela<ACSPPFItemTituloProtestado> t;
    // The place of protest and its UF come early, while Cidade stands near the end with no UF
    // beside it. Moving UF next to Cidade would break the wire order.
    t.Elemento("Cartorio", &ACSPPFItemTituloProtestado::FCartorio)
        .Elemento("DataOcorrencia", &ACSPPFItemTituloProtestado::FDataOcorrencia)
        .Elemento("Moeda", &ACSPPFItemTituloProtestado::FMoeda)
        .Elemento("Valor", &ACSPPFItemTituloProtestado::FValor)
        .Elemento("Praca", &ACSPPFItemTituloProtestado::FPraca).Elemento("UF", &ACSPPFItemTituloProtestado::FUF)
        .Elemento("TipoOcorrencia", &ACSPPFItemTituloProtestado::FTipoOcorrencia)
        .Elemento("Contrato", &ACSPPFItemTituloProtestado::FContrato)
        .Elemento("DataDisponibilizacao", &ACSPPFItemTituloProtestado::FDataDisponibilizacao)
        .Elemento("Situacao", &ACSPPFItemTituloProtestado::FSituacao)
        .Elemento("Informante", &ACSPPFItemTituloProtestado::FInformante)
        .Elemento("InformadoConsulente", &ACSPPFItemTituloProtestado::FInformadoConsulente)
        .Elemento("Cidade", &ACSPPFItemTituloProtestado::FCidade)
        .Elemento("Condicao", &ACSPPFItemTituloProtestado::FCondicao);
    return t;
  }();
  return t;
}

const Tabela<ACSPPFNomeDocumento>& ACSPPFNomeDocumento::Descricao() {
  static const Tabela<ACSPPFNomeDocumento> t = [] {
    Tabela<ACSPPFNomeDocumento> t;
    // Has the same four names as ACSPPFItemRelacaoNomes, with TipoDocumento and NumeroDocumento
    // placed between the birth date and the two document slots.
    t.Elemento("Nome", &ACSPPFNomeDocumento::FNome)
        .Elemento("DataNascimento", &ACSPPFNomeDocumento::FDataNascimento)
        .Elemento("TipoDocumento", &ACSPPFNomeDocumento::FTipoDocumento)
        .Elemento("NumeroDocumento", &ACSPPFNomeDocumento::FNumeroDocumento)
        .Elemento("Documento1", &ACSPPFNomeDocumento::FDocumento1)
        .Elemento("Documento2", &ACSPPFNomeDocumento::FDocumento2);
    return t;
  }();
  return t;
}

const Tabela<ACSPPFParticipacaoEmpresa>& ACSPPFParticipacaoEmpresa::Descricao() {
  static const Tabela<ACSPPFParticipacaoEmpresa> t = [] {
    Tabela<ACSPPFParticipacaoEmpresa> t;
    // The document precedes the company name and is a string, so any leading zeros in it are kept.
    t.Elemento("Documento", &ACSPPFParticipacaoEmpresa::FDocumento)
        .Elemento("RazaoSocial", &ACSPPFParticipacaoEmpresa::FRazaoSocial);
    return t;
  }();
  return t;
}

const Tabela<ACSPPFParticipacaoEmpresaInfoComplementar>& ACSPPFParticipacaoEmpresaInfoComplementar::Descricao() {
  static const Tabela<ACSPPFParticipacaoEmpresaInfoComplementar> t = [] {
    Tabela<ACSPPFParticipacaoEmpresaInfoComplementar> t;
    // Quantidade is an int32_t beside free text. No list belongs to this type, so the number
    // cannot be checked against anything here.
    t.Elemento("Quantidade", &ACSPPFParticipacaoEmpresaInfoComplementar::FQuantidade)
        .Elemento("Texto", &ACSPPFParticipacaoEmpresaInfoComplementar::FTexto);
    return t;
  }();
  return t;
}

const Tabela<ACSPPFRelacaoNomes>& ACSPPFRelacaoNomes::Descricao() {
  static const Tabela<ACSPPFRelacaoNomes> t = [] {
    Tabela<ACSPPFRelacaoNomes> t;
    // Nome and DataNascimento on this level belong to the parent; the items under Itens carry
    // their own fields with the same names.
    t.Elemento("Nome", &ACSPPFRelacaoNomes::FNome).Elemento("DataNascimento", &ACSPPFRelacaoNomes::FDataNascimento)
        .Elemento("TotalNomes", &ACSPPFRelacaoNomes::FTotalNomes).Elemento("Itens", &ACSPPFRelacaoNomes::FItens);
    return t;
  }();
  return t;
}

const Tabela<ACSPPFSinteseCadastral>& ACSPPFSinteseCadastral::Descricao() {
  static const Tabela<ACSPPFSinteseCadastral> t = [] {
    Tabela<ACSPPFSinteseCadastral> t;
    // CPF and TituloEleitor are bound to int64_t members, so both are numbers and lose leading
    // zeros. Text output must pad them again.
    t.Elemento("Nome", &ACSPPFSinteseCadastral::FNome).Elemento("CPF", &ACSPPFSinteseCadastral::FCPF)
        .Elemento("DataNascimento", &ACSPPFSinteseCadastral::FDataNascimento)
        .Elemento("NomeMae", &ACSPPFSinteseCadastral::FNomeMae)
        .Elemento("TituloEleitor", &ACSPPFSinteseCadastral::FTituloEleitor);
    return t;
  }();
  return t;
}

const Tabela<ACSPPFTitulosProtestados>& ACSPPFTitulosProtestados::Descricao() {
  static const Tabela<ACSPPFTitulosProtestados> t = [] {
    Tabela<ACSPPFTitulosProtestados> t;
    // Twenty elements in wire order. The smallest and largest values come as date, currency and
    // value, but the average has only currency and value, since no single date fits it.
    // DataInicial and DataFinal then stand between the largest value and the first title, so the
    // groups are not evenly spaced.
    t.Elemento("QuantidadeTitulos", &ACSPPFTitulosProtestados::FQuantidadeTitulos)
        .Elemento("MoedaValorAcumulado", &ACSPPFTitulosProtestados::FMoedaValorAcumulado)
        .Elemento("ValorAcumulado", &ACSPPFTitulosProtestados::FValorAcumulado)
        .Elemento("DataValorMenor", &ACSPPFTitulosProtestados::FDataValorMenor)
        .Elemento("MoedaValorMenor", &ACSPPFTitulosProtestados::FMoedaValorMenor)
        .Elemento("ValorMenor", &ACSPPFTitulosProtestados::FValorMenor)
        .Elemento("MoedaValorMedio", &ACSPPFTitulosProtestados::FMoedaValorMedio)
        .Elemento("ValorMedio", &ACSPPFTitulosProtestados::FValorMedio)
        .Elemento("DataValorMaior", &ACSPPFTitulosProtestados::FDataValorMaior)
        .Elemento("MoedaValorMaior", &ACSPPFTitulosProtestados::FMoedaValorMaior)
        .Elemento("ValorMaior", &ACSPPFTitulosProtestados::FValorMaior)
        .Elemento("DataInicial", &ACSPPFTitulosProtestados::FDataInicial)
        .Elemento("DataFinal", &ACSPPFTitulosProtestados::FDataFinal)
        .Elemento("DataPrimeiroTitulo", &ACSPPFTitulosProtestados::FDataPrimeiroTitulo)
        .Elemento("MoedaPrimeiroTitulo", &ACSPPFTitulosProtestados::FMoedaPrimeiroTitulo)
        .Elemento("ValorPrimeiroTitulo", &ACSPPFTitulosProtestados::FValorPrimeiroTitulo)
        .Elemento("DataUltimoTitulo", &ACSPPFTitulosProtestados::FDataUltimoTitulo)
        .Elemento("MoedaUltimoTitulo", &ACSPPFTitulosProtestados::FMoedaUltimoTitulo)
        .Elemento("ValorUltimoTitulo", &ACSPPFTitulosProtestados::FValorUltimoTitulo)
        .Elemento("Titulos", &ACSPPFTitulosProtestados::FTitulos);
    return t;
  }();
  return t;
}

const Tabela<ACSPPFTotaisSCPC>& ACSPPFTotaisSCPC::Descricao() {
  static const Tabela<ACSPPFTotaisSCPC> t = [] {
    Tabela<ACSPPFTotaisSCPC> t;
    // ExisteInformacoesComplementares is bound to a string and is independent of the list at the
    // end. This table does not make one follow from the other.
    t.Elemento("TotalDebitosComprador", &ACSPPFTotaisSCPC::FTotalDebitosComprador)
        .Elemento("TotalDebitosAvalista", &ACSPPFTotaisSCPC::FTotalDebitosAvalista)
        .Elemento("ExisteInformacoesComplementares", &ACSPPFTotaisSCPC::FExisteInformacoesComplementares)
        .Elemento("UF", &ACSPPFTotaisSCPC::FUF).Elemento("Tipo", &ACSPPFTotaisSCPC::FTipo)
        .Elemento("InformacoesComplementares", &ACSPPFTotaisSCPC::FInformacoesComplementares);
    return t;
  }();
  return t;
}

}  // namespace zandrino::scpc
