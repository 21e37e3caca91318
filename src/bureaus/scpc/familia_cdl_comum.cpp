/*
 * Builds, once per type on first use, the field tables of the small shared message types. Types
 * made of simple values are written as XML attributes, while SPCAssociadoFilial uses elements
 * because its parts are records themselves.
 */
#include "bureaus/scpc/familia_cdl_comum.h"

namespace zandrino::scpc {

const Tabela<CodigoNome>& CodigoNome::Descricao() {
  static const Tabela<CodigoNome> t = [] {
    Tabela<CodigoNome> t;
    // Agencia, Banco, Associado, Filial and the other aliases are this same type, so a change to
    // these entries alters all of them at once.
    t.Atributo("Codigo", &CodigoNome::FCodigo).Atributo("Nome", &CodigoNome::FNome);
    return t;
  }();
  return t;
}

const Tabela<QualificacaoAssociado>& QualificacaoAssociado::Descricao() {
  static const Tabela<QualificacaoAssociado> t = [] {
    Tabela<QualificacaoAssociado> t;
    t.Atributo("SPC", &QualificacaoAssociado::FSPC).Atributo("Associado", &QualificacaoAssociado::FAssociado)
        .Atributo("Filial", &QualificacaoAssociado::FFilial).Atributo("FlagSPC", &QualificacaoAssociado::FFlagSPC)
        .Atributo("FlagAssociado", &QualificacaoAssociado::FFlagAssociado)
        .Atributo("FlagFilial", &QualificacaoAssociado::FFlagFilial);
    return t;
  }();
  return t;
}

const Tabela<SPC>& SPC::Descricao() {
  static const Tabela<SPC> t = [] {
    Tabela<SPC> t;
    // Not an alias of CodigoNome because its code is text, where CodigoNome has an int32_t.
    t.Atributo("Codigo", &SPC::FCodigo).Atributo("Nome", &SPC::FNome);
    return t;
  }();
  return t;
}

const Tabela<SPCAssociadoFilial>& SPCAssociadoFilial::Descricao() {
  static const Tabela<SPCAssociadoFilial> t = [] {
    Tabela<SPCAssociadoFilial> t;
    t.Elemento("SPC", &SPCAssociadoFilial::FSPC).Elemento("Associado", &SPCAssociadoFilial::FAssociado)
        .Elemento("Filial", &SPCAssociadoFilial::FFilial);
    return t;
  }();
  return t;
}

const Tabela<Telefone>& Telefone::Descricao() {
  static const Tabela<Telefone> t = [] {
    Tabela<Telefone> t;
    t.Atributo("DDD", &Telefone::FDDD).Atributo("Numero", &Telefone::FNumero);
    return t;
  }();
  return t;
}

}  // namespace zandrino::scpc
