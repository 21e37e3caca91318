/*
 * Ties the XML element names of the registration records to the struct members that hold their
 * values. Each Descricao returns a reference to a single table for its type, built on the first
 * call and shared by later callers. An entry pairs a name with a pointer to member, so one table
 * serves every object of the type and holds no record data. A nested record, such as TipoCDL
 * inside CDL, takes one entry, and its own fields are listed by its own Descricao. The order of
 * the Elemento calls is the wire order, so a new entry has to go in its proper place.
 */
#include "bureaus/scpc/familia_cdl_cadastro.h"

namespace zandrino::scpc {

// Gives an empty table, since the base has no data members. A derived record declares its own
// static Descricao, which hides this one and does not add to it: TipoCDL::Descricao() lists three
// fields and takes nothing from the base. A derived type without its own declaration would still
// compile, but a call through its name would end up with this empty table.
const Tabela<ActiveRecordHooksBase>& ActiveRecordHooksBase::Descricao() {
  static const Tabela<ActiveRecordHooksBase> t;
  return t;
}

const Tabela<TipoCDL>& TipoCDL::Descricao() {
  // The lambda runs once, when control first reaches this line, and C++ makes other threads that
  // arrive meanwhile wait for it to finish. Filling the table inside the lambda lets the static be
  // const, so callers neither see it half filled nor add to it. If the lambda throws, the static
  // stays unbuilt and the next call tries again.
  static const Tabela<TipoCDL> t = [] {
    // A separate, non-const table that hides the static of the same name. The static itself cannot
    // be used at this point, because its construction ends only when the lambda returns.
    Tabela<TipoCDL> t;
    // The compiler checks the member pointers but not the strings beside them. Swapping FDescricao
    // and FDescricaoEx, both std::string, would still compile and would put each text under the
    // other's name.
    t.Elemento("Codigo", &TipoCDL::FCodigo).Elemento("Descricao", &TipoCDL::FDescricao)
        .Elemento("DescricaoEx", &TipoCDL::FDescricaoEx);
    return t;
  }();
  return t;
}

// CDL refers to Usuario and Usuario holds a list of CDL, so the types form a cycle. Entering a
// function again while its own static is being initialised is undefined behaviour, so nothing that
// runs during the filling may ask for CDL::Descricao(), whether directly or by way of
// Usuario::Descricao().
const Tabela<CDL>& CDL::Descricao() {
  static const Tabela<CDL> t = [] {
    Tabela<CDL> t;
    // The entries follow the member order of struct CDL one for one, which lets the two lists be
    // compared side by side; keep them in step when adding a field. The same Elemento call takes
    // text, int32_t, int64_t, Decimal, optional and Caixa members, so the kind of value comes from
    // the member's declared type and is not stated in the table.
    t.Elemento("Usuario", &CDL::FUsuario).Elemento("Descricao", &CDL::FDescricao)
        .Elemento("FiltroEx", &CDL::FFiltroEx).Elemento("Codigo", &CDL::FCodigo).Elemento("TipoCDL", &CDL::FTipoCDL)
        .Elemento("DataCadastro", &CDL::FDataCadastro).Elemento("Endereco", &CDL::FEndereco)
        .Elemento("Numero", &CDL::FNumero).Elemento("Complemento", &CDL::FComplemento).Elemento("Cep", &CDL::FCep)
        .Elemento("Cidade", &CDL::FCidade).Elemento("Bairro", &CDL::FBairro).Elemento("Estado", &CDL::FEstado)
        .Elemento("PrefixoTelefone", &CDL::FPrefixoTelefone).Elemento("Telefone", &CDL::FTelefone)
        .Elemento("CaixaPostal", &CDL::FCaixaPostal).Elemento("Responsavel", &CDL::FResponsavel)
        .Elemento("FuncaoResponsavel", &CDL::FFuncaoResponsavel).Elemento("Cnpj", &CDL::FCnpj)
        .Elemento("Situacao", &CDL::FSituacao).Elemento("Informatizada", &CDL::FInformatizada)
        .Elemento("EntidadeMantenedora", &CDL::FEntidadeMantenedora)
        .Elemento("NomePresidente", &CDL::FNomePresidente)
        .Elemento("DataFinalGestaoPresidente", &CDL::FDataFinalGestaoPresidente).Elemento("Degrau", &CDL::FDegrau)
        .Elemento("Email", &CDL::FEmail).Elemento("Provedor", &CDL::FProvedor).Elemento("HomePage", &CDL::FHomePage)
        .Elemento("NovoDigito", &CDL::FNovoDigito).Elemento("DigitoSigiloAtual", &CDL::FDigitoSigiloAtual)
        .Elemento("VelocidadeLink", &CDL::FVelocidadeLink).Elemento("TipoLink", &CDL::FTipoLink)
        .Elemento("TempoConsulta", &CDL::FTempoConsulta)
        .Elemento("TempoLiberacaoConsulta", &CDL::FTempoLiberacaoConsulta)
        .Elemento("DesbloqueiaManutencao", &CDL::FDesbloqueiaManutencao)
        .Elemento("ImpressoraCheques", &CDL::FImpressoraCheques)
        .Elemento("TempoAceiteDataAtraso", &CDL::FTempoAceiteDataAtraso)
        .Elemento("DataUltimaGeracaoCarta", &CDL::FDataUltimaGeracaoCarta)
        .Elemento("DataUltimaImpressaoCarta", &CDL::FDataUltimaImpressaoCarta).Elemento("Senha", &CDL::FSenha)
        .Elemento("CodigoCDLLider", &CDL::FCodigoCDLLider).Elemento("UtilizaSPCNet", &CDL::FUtilizaSPCNet)
        .Elemento("TipoEmissaoCarta", &CDL::FTipoEmissaoCarta)
        .Elemento("NumeroLoteCartasSPCNet", &CDL::FNumeroLoteCartasSPCNet)
        .Elemento("TipoGeracaoSPCNet", &CDL::FTipoGeracaoSPCNet)
        .Elemento("CodigoBaseOperadora", &CDL::FCodigoBaseOperadora)
        .Elemento("CodigoEntidadeRenic", &CDL::FCodigoEntidadeRenic)
        .Elemento("CodigoCidadeRenic", &CDL::FCodigoCidadeRenic)
        .Elemento("TipoValidacaoCep", &CDL::FTipoValidacaoCep)
        .Elemento("CalculaFaturamento", &CDL::FCalculaFaturamento)
        .Elemento("ValorImpressaoExtrato", &CDL::FValorImpressaoExtrato)
        .Elemento("ValorImpressaoExtratoNacional", &CDL::FValorImpressaoExtratoNacional)
        .Elemento("MensagemExtrato", &CDL::FMensagemExtrato)
        .Elemento("ConsultaCallCenter", &CDL::FConsultaCallCenter)
        .Elemento("GeraContasPagarIndividual", &CDL::FGeraContasPagarIndividual)
        .Elemento("CodigoACSP", &CDL::FCodigoACSP).Elemento("SenhaACSP", &CDL::FSenhaACSP)
        .Elemento("ProbabilidadeSairRede", &CDL::FProbabilidadeSairRede)
        .Elemento("CalculaFaturamentoAGV", &CDL::FCalculaFaturamentoAGV)
        .Elemento("NomeSupervisor", &CDL::FNomeSupervisor).Elemento("EmailExecutivo", &CDL::FEmailExecutivo)
        .Elemento("EmailPresidente", &CDL::FEmailPresidente)
        .Elemento("PrefixoTelefoneExecutivo", &CDL::FPrefixoTelefoneExecutivo)
        .Elemento("TelefoneExecutivo", &CDL::FTelefoneExecutivo)
        .Elemento("PrefixoTelefonePresidente", &CDL::FPrefixoTelefonePresidente)
        .Elemento("TelefonePresidente", &CDL::FTelefonePresidente)
        .Elemento("DataVencContrParc", &CDL::FDataVencContrParc);
    return t;
  }();
  return t;
}

const Tabela<DispositivoKey>& DispositivoKey::Descricao() {
  static const Tabela<DispositivoKey> t = [] {
    Tabela<DispositivoKey> t;
    t.Elemento("CodigoTipoDispositivo", &DispositivoKey::FCodigoTipoDispositivo)
        .Elemento("Codigo", &DispositivoKey::FCodigo);
    return t;
  }();
  return t;
}

const Tabela<TipoDispositivo>& TipoDispositivo::Descricao() {
  static const Tabela<TipoDispositivo> t = [] {
    Tabela<TipoDispositivo> t;
    // The code of this type is text, unlike the int32_t code of TipoCDL, and there is a
    // DescricaoEx entry but no plain Descricao.
    t.Elemento("Codigo", &TipoDispositivo::FCodigo).Elemento("Preenchedora", &TipoDispositivo::FPreenchedora)
        .Elemento("VerificaAssociada", &TipoDispositivo::FVerificaAssociada)
        .Elemento("DescricaoEx", &TipoDispositivo::FDescricaoEx);
    return t;
  }();
  return t;
}

const Tabela<Dispositivo>& Dispositivo::Descricao() {
  static const Tabela<Dispositivo> t = [] {
    Tabela<Dispositivo> t;
    // Codigo occurs at two levels: within Key, through the table of DispositivoKey, and as an
    // entry of the device itself. They fill separate members, and nothing in the tables makes them
    // agree, so code that builds a Dispositivo must set both if both are to carry the number. The
    // same holds for the type code in Key and the one in TipoDispositivo.
    t.Elemento("DescricaoEx", &Dispositivo::FDescricaoEx)
        .Elemento("DescricaoExAssociado", &Dispositivo::FDescricaoExAssociado).Elemento("Key", &Dispositivo::FKey)
        .Elemento("TipoDispositivo", &Dispositivo::FTipoDispositivo).Elemento("Codigo", &Dispositivo::FCodigo)
        .Elemento("CodigoCDL", &Dispositivo::FCodigoCDL).Elemento("DataInstalacao", &Dispositivo::FDataInstalacao)
        .Elemento("DataValidade", &Dispositivo::FDataValidade).Elemento("Responsavel", &Dispositivo::FResponsavel)
        .Elemento("PrefixoTelefoneResponsavel", &Dispositivo::FPrefixoTelefoneResponsavel)
        .Elemento("TelefoneResponsavel", &Dispositivo::FTelefoneResponsavel)
        .Elemento("RamalResponsavel", &Dispositivo::FRamalResponsavel)
        .Elemento("UsaLinhaPrivada", &Dispositivo::FUsaLinhaPrivada)
        .Elemento("DispositivoInternoExterno", &Dispositivo::FDispositivoInternoExterno)
        .Elemento("UsuarioFixo", &Dispositivo::FUsuarioFixo).Elemento("Usuario", &Dispositivo::FUsuario)
        .Elemento("DataUltimaAtualizacao", &Dispositivo::FDataUltimaAtualizacao);
    return t;
  }();
  return t;
}

const Tabela<Projeto>& Projeto::Descricao() {
  static const Tabela<Projeto> t = [] {
    Tabela<Projeto> t;
    t.Elemento("Codigo", &Projeto::FCodigo).Elemento("Descricao", &Projeto::FDescricao)
        .Elemento("DescricaoEx", &Projeto::FDescricaoEx);
    return t;
  }();
  return t;
}

const Tabela<TipoOperador>& TipoOperador::Descricao() {
  static const Tabela<TipoOperador> t = [] {
    Tabela<TipoOperador> t;
    // The names match those of Projeto, yet the table cannot be shared: a pointer to a member of
    // Projeto is a different type from a pointer to a member of TipoOperador.
    t.Elemento("Codigo", &TipoOperador::FCodigo).Elemento("Descricao", &TipoOperador::FDescricao)
        .Elemento("DescricaoEx", &TipoOperador::FDescricaoEx);
    return t;
  }();
  return t;
}

const Tabela<Usuario>& Usuario::Descricao() {
  static const Tabela<Usuario> t = [] {
    Tabela<Usuario> t;
    // Status is the enum member and StatusEx a separate text, so setting one leaves the other as
    // it was. A walk over the data can come back to Usuario in two ways, through the Usuario of
    // its Dispositivo and through that of an item in CDLs. The depth therefore depends on the
    // data, not on the number of tables.
    t.Elemento("Codigo", &Usuario::FCodigo).Elemento("DataCadastro", &Usuario::FDataCadastro)
        .Elemento("DataDesativacao", &Usuario::FDataDesativacao)
        .Elemento("DataUltimoAcesso", &Usuario::FDataUltimoAcesso).Elemento("Status", &Usuario::FStatus)
        .Elemento("Projeto", &Usuario::FProjeto).Elemento("Nome", &Usuario::FNome).Elemento("User", &Usuario::FUser)
        .Elemento("TipoOperador", &Usuario::FTipoOperador).Elemento("TipoDispositivo", &Usuario::FTipoDispositivo)
        .Elemento("Dispositivo", &Usuario::FDispositivo).Elemento("Senha", &Usuario::FSenha)
        .Elemento("DataUltimaTrocaSenha", &Usuario::FDataUltimaTrocaSenha)
        .Elemento("PeriodoTrocaSenha", &Usuario::FPeriodoTrocaSenha)
        .Elemento("QtdePeriodosTrocaSenha", &Usuario::FQtdePeriodosTrocaSenha)
        .Elemento("PodeTrocarSenha", &Usuario::FPodeTrocarSenha)
        .Elemento("ObrigatorioTrocarSenha", &Usuario::FObrigatorioTrocarSenha)
        .Elemento("UsuarioMaster", &Usuario::FUsuarioMaster).Elemento("Agrupador", &Usuario::FAgrupador)
        .Elemento("CodigoUsuarioDono", &Usuario::FCodigoUsuarioDono)
        .Elemento("CodigoResponsavel", &Usuario::FCodigoResponsavel).Elemento("DescricaoEx", &Usuario::FDescricaoEx)
        .Elemento("CodigoCDL", &Usuario::FCodigoCDL).Elemento("StatusEx", &Usuario::FStatusEx)
        .Elemento("CDLs", &Usuario::FCDLs);
    return t;
  }();
  return t;
}

const Tabela<RegistroFONAJE>& RegistroFONAJE::Descricao() {
  static const Tabela<RegistroFONAJE> t = [] {
    Tabela<RegistroFONAJE> t;
    // XML names are case-sensitive, so the capitals in ID, CEP and UF matter. CDL spells its
    // postal code entry "Cep" and calls its state entry "Estado"; bringing the two records to one
    // spelling would change the element names on the wire.
    t.Elemento("ID", &RegistroFONAJE::FID).Elemento("CpfDevedor", &RegistroFONAJE::FCpfDevedor)
        .Elemento("CodigoCDL", &RegistroFONAJE::FCodigoCDL).Elemento("DataCadastro", &RegistroFONAJE::FDataCadastro)
        .Elemento("NomeDevedor", &RegistroFONAJE::FNomeDevedor).Elemento("CEP", &RegistroFONAJE::FCEP)
        .Elemento("UF", &RegistroFONAJE::FUF).Elemento("Endereco", &RegistroFONAJE::FEndereco)
        .Elemento("Numero", &RegistroFONAJE::FNumero).Elemento("Bairro", &RegistroFONAJE::FBairro)
        .Elemento("Cidade", &RegistroFONAJE::FCidade).Elemento("CidadeOrigem", &RegistroFONAJE::FCidadeOrigem)
        .Elemento("UFOrigem", &RegistroFONAJE::FUFOrigem).Elemento("Complemento", &RegistroFONAJE::FComplemento)
        .Elemento("NomeCredor", &RegistroFONAJE::FNomeCredor).Elemento("CpfCredor", &RegistroFONAJE::FCpfCredor)
        .Elemento("DataDebito", &RegistroFONAJE::FDataDebito).Elemento("Valor", &RegistroFONAJE::FValor)
        .Elemento("Informante", &RegistroFONAJE::FInformante)
        .Elemento("CertidaoOficio", &RegistroFONAJE::FCertidaoOficio)
        .Elemento("NumeroProcesso", &RegistroFONAJE::FNumeroProcesso)
        .Elemento("DataNotificacao", &RegistroFONAJE::FDataNotificacao)
        .Elemento("DataLiberacaoConsulta", &RegistroFONAJE::FDataLiberacaoConsulta)
        .Elemento("DataExclusao", &RegistroFONAJE::FDataExclusao)
        .Elemento("TipoPessoaDevedor", &RegistroFONAJE::FTipoPessoaDevedor)
        .Elemento("TipoPessoaCredor", &RegistroFONAJE::FTipoPessoaCredor)
        .Elemento("Usuario", &RegistroFONAJE::FUsuario);
    return t;
  }();
  return t;
}

}  // namespace zandrino::scpc
