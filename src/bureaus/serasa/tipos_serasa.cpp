#include "bureaus/serasa/tipos_serasa.h"

namespace zandrino::serasa {

namespace {

template <class T>
void CamposPefin(Tabela<T>& t, bool credNet) {
  t.Elemento("Documento", &Pefin::FDocumento)
      .Elemento("Nome", &Pefin::FNome)
      .Elemento("SituacaoDocumento", &Pefin::FSituacaoDocumento)
      .Elemento("NomeMae", &Pefin::FNomeMae)
      .Elemento("DataNascimento", &Pefin::FDataNascimento)
      .Elemento("TotalOcorrencias", &Pefin::FTotalOcorrencias)
      .Elemento("AlertaDocumentos", &Pefin::FAlertaDocumentos)
      .Elemento("PendenciasFinanceiras", &Pefin::FPendenciasFinanceiras);
  if constexpr (std::is_same_v<T, CredNet>) {
    if (credNet) t.Elemento("PendenciasFinanceirasResumo", &CredNet::FPendenciasFinanceirasResumo);
  }
  t.Elemento("PendenciasVarejo", &Pefin::FPendenciasVarejo).Elemento("PendenciasBacen", &Pefin::FPendenciasBacen);
  if constexpr (std::is_same_v<T, CredNet>) {
    if (credNet)
      t.Elemento("PendenciasProtestos", &CredNet::FPendenciasProtestos)
          .Elemento("ProtestosResumo", &CredNet::FProtestosResumo);
  }
  t.Elemento("Mensagem", &Pefin::FMensagem).Elemento("Status", &Pefin::FStatus);
}

}  // namespace

const std::vector<const char*>& NomesDe(TiposEnderecos2) {
  static const std::vector<const char*> n{"NaoInformado", "Residencial", "Comercial", "Fiscal"};
  return n;
}
const std::vector<const char*>& NomesDe(TiposTelefones) {
  static const std::vector<const char*> n{"NaoInformado", "Residencial", "Comercial", "Celular", "Fax"};
  return n;
}

const Tabela<Credenciais>& Credenciais::Descricao() {
  static const auto t = Tabela<Credenciais>()
                            .Elemento("Email", &Credenciais::FEmail, soap::Presenca::Sempre)
                            .Elemento("Senha", &Credenciais::FSenha, soap::Presenca::Sempre);
  return t;
}

const Tabela<Endereco2>& Endereco2::Descricao() {
  using E = Endereco2;
  static const auto t = Tabela<E>()
                            .Elemento("Tipo", &E::FTipo)
                            .Elemento("Logradouro", &E::FLogradouro)
                            .Elemento("Numero", &E::FNumero)
                            .Elemento("Complemento", &E::FComplemento)
                            .Elemento("Bairro", &E::FBairro)
                            .Elemento("Cidade", &E::FCidade)
                            .Elemento("Estado", &E::FEstado)
                            .Elemento("CEP", &E::FCEP)
                            .Elemento("DataAtualizacao", &E::FDataAtualizacao, soap::Presenca::Sempre)
                            .Elemento("CodigoIBGE", &E::FCodigoIBGE);
  return t;
}

const Tabela<Telefone>& Telefone::Descricao() {
  static const auto t = Tabela<Telefone>()
                            .Elemento("TipoTelefone", &Telefone::FTipoTelefone)
                            .Elemento("Numero", &Telefone::FNumero)
                            .Elemento("Ramal", &Telefone::FRamal)
                            .Elemento("DataAtualizacao", &Telefone::FDataAtualizacao, soap::Presenca::Sempre);
  return t;
}

const Tabela<Email>& Email::Descricao() {
  static const auto t = Tabela<Email>().Elemento("Email", &Email::FEmail);
  return t;
}

const Tabela<PessoaFisicaSimplificada>& PessoaFisicaSimplificada::Descricao() {
  using P = PessoaFisicaSimplificada;
  static const auto t = Tabela<P>()
                            .Elemento("Documento", &P::FDocumento)
                            .Elemento("Nome", &P::FNome)
                            .Elemento("Mensagem", &P::FMensagem)
                            .Elemento("Status", &P::FStatus);
  return t;
}

const Tabela<PessoaFisicaEstendida>& PessoaFisicaEstendida::Descricao() {
  using P = PessoaFisicaEstendida;
  static const auto t = Tabela<P>()
                            .Elemento("Documento", &P::FDocumento)
                            .Elemento("Nome", &P::FNome)
                            .Elemento("NomeMae", &P::FNomeMae)
                            .Elemento("DataNascimento", &P::FDataNascimento)
                            .Elemento("Escolaridade", &P::FEscolaridade)
                            .Elemento("Sexo", &P::FSexo)
                            .Elemento("Enderecos", &P::FEnderecos)
                            .Elemento("Telefones", &P::FTelefones)
                            .Elemento("Emails", &P::FEmails)
                            .Elemento("AtividadeProfissional", &P::FAtividadeProfissional)
                            .Elemento("RendaPresumida", &P::FRendaPresumida)
                            .Elemento("Cargo", &P::FCargo)
                            .Elemento("Mensagem", &P::FMensagem)
                            .Elemento("Status", &P::FStatus);
  return t;
}

const Tabela<PessoaFisicaNFe>& PessoaFisicaNFe::Descricao() {
  using P = PessoaFisicaNFe;
  static const auto t = Tabela<P>()
                            .Elemento("Documento", &P::FDocumento)
                            .Elemento("Nome", &P::FNome)
                            .Elemento("SituacaoRFB", &P::FSituacaoRFB)
                            .Elemento("DataConsultaRFB", &P::FDataConsultaRFB)
                            .Elemento("ProtocoloRFB", &P::FProtocoloRFB)
                            .Elemento("DigitoVerificador", &P::FDigitoVerificador)
                            .Elemento("Mensagem", &P::FMensagem)
                            .Elemento("Status", &P::FStatus);
  return t;
}

const Tabela<CNAE>& CNAE::Descricao() {
  static const auto t = Tabela<CNAE>().Elemento("CNAE", &CNAE::FCNAE).Elemento("CNAEDescricao", &CNAE::FCNAEDescricao);
  return t;
}

const Tabela<PessoaJuridicaNFe>& PessoaJuridicaNFe::Descricao() {
  using P = PessoaJuridicaNFe;
  static const auto t = Tabela<P>()
                            .Elemento("Documento", &P::FDocumento)
                            .Elemento("RazaoSocial", &P::FRazaoSocial)
                            .Elemento("NomeFantasia", &P::FNomeFantasia)
                            .Elemento("DataFundacao", &P::FDataFundacao)
                            .Elemento("CodigoAtividadeEconomica", &P::FCodigoAtividadeEconomica)
                            .Elemento("CodigoAtividadeEconomicaDescricao", &P::FCodigoAtividadeEconomicaDescricao)
                            .Elemento("CodigoNaturezaJuridica", &P::FCodigoNaturezaJuridica)
                            .Elemento("CodigoNaturezaJuridicaDescricao", &P::FCodigoNaturezaJuridicaDescricao)
                            .Elemento("SituacaoRFB", &P::FSituacaoRFB)
                            .Elemento("DataSituacaoRFB", &P::FDataSituacaoRFB)
                            .Elemento("DataConsultaRFB", &P::FDataConsultaRFB)
                            .Elemento("MotivoSituacaoRFB", &P::FMotivoSituacaoRFB)
                            .Elemento("MotivoEspecialSituacaoRFB", &P::FMotivoEspecialSituacaoRFB)
                            .Elemento("DataMotivoEspecialSituacaoRFB", &P::FDataMotivoEspecialSituacaoRFB)
                            .Elemento("CNAES", &P::FCNAES)
                            .Elemento("Enderecos", &P::FEnderecos)
                            .Elemento("Mensagem", &P::FMensagem)
                            .Elemento("Status", &P::FStatus);
  return t;
}

const Tabela<Saldo>& Saldo::Descricao() {
  static const auto t =
      Tabela<Saldo>().Elemento("Saldo", &Saldo::FSaldo).Elemento("Mensagem", &Saldo::FMensagem).Elemento("Status", &Saldo::FStatus);
  return t;
}

const Tabela<Produto>& Produto::Descricao() {
  static const auto t = Tabela<Produto>()
                            .Elemento("Produto", &Produto::FProduto)
                            .Elemento("Mes", &Produto::FMes)
                            .Elemento("Ano", &Produto::FAno)
                            .Elemento("Quantidade", &Produto::FQuantidade)
                            .Elemento("Consumo", &Produto::FConsumo);
  return t;
}

const Tabela<Extrato>& Extrato::Descricao() {
  static const auto t = Tabela<Extrato>()
                            .Elemento("Produtos", &Extrato::FProdutos)
                            .Elemento("Saldo", &Extrato::FSaldo)
                            .Elemento("Mensagem", &Extrato::FMensagem)
                            .Elemento("Status", &Extrato::FStatus);
  return t;
}

const Tabela<AlertaDocumentos>& AlertaDocumentos::Descricao() {
  using A = AlertaDocumentos;
  static const auto t = Tabela<A>()
                            .Elemento("Mensagem", &A::FMensagem)
                            .Elemento("DDD1", &A::FDDD1)
                            .Elemento("Fone1", &A::FFone1)
                            .Elemento("DDD2", &A::FDDD2)
                            .Elemento("Fone2", &A::FFone2)
                            .Elemento("DDD3", &A::FDDD3)
                            .Elemento("Fone3", &A::FFone3);
  return t;
}

const Tabela<PendenciasFinanceiras>& PendenciasFinanceiras::Descricao() {
  using P = PendenciasFinanceiras;
  static const auto t = Tabela<P>()
                            .Elemento("DataOcorrencia", &P::FDataOcorrencia)
                            .Elemento("Modalidade", &P::FModalidade)
                            .Elemento("Avalista", &P::FAvalista)
                            .Elemento("Valor", &P::FValor)
                            .Elemento("Contrato", &P::FContrato)
                            .Elemento("Origem", &P::FOrigem)
                            .Elemento("Sigla", &P::FSigla);
  return t;
}

const Tabela<PendenciasVarejo>& PendenciasVarejo::Descricao() {
  using P = PendenciasVarejo;
  static const auto t = Tabela<P>()
                            .Elemento("CodigoCompensacaoBanco", &P::FCodigoCompensacaoBanco)
                            .Elemento("NumeroAgencia", &P::FNumeroAgencia)
                            .Elemento("OrigemOcorrencia", &P::FOrigemOcorrencia)
                            .Elemento("Sigla", &P::FSigla)
                            .Elemento("NumeroLojaFilial", &P::FNumeroLojaFilial);
  return t;
}

const Tabela<PendenciasBacen>& PendenciasBacen::Descricao() {
  using P = PendenciasBacen;
  static const auto t = Tabela<P>()
                            .Elemento("TotalChequesSemFundo", &P::FTotalChequesSemFundo)
                            .Elemento("DataOcorrenciaAntiga", &P::FDataOcorrenciaAntiga)
                            .Elemento("DataOcorrenciaRecente", &P::FDataOcorrenciaRecente)
                            .Elemento("CodigoCompensacao", &P::FCodigoCompensacao)
                            .Elemento("NumeroAgencia", &P::FNumeroAgencia)
                            .Elemento("NomeFantasiaBanco", &P::FNomeFantasiaBanco);
  return t;
}

const Tabela<Protestos>& Protestos::Descricao() {
  using P = Protestos;
  static const auto t = Tabela<P>()
                            .Elemento("DataOcorrencia", &P::FDataOcorrencia)
                            .Elemento("Valor", &P::FValor)
                            .Elemento("NumeroCartorio", &P::FNumeroCartorio)
                            .Elemento("Cidade", &P::FCidade)
                            .Elemento("Estado", &P::FEstado)
                            .Elemento("SubJudice", &P::FSubJudice);
  return t;
}

const Tabela<Resumo>& Resumo::Descricao() {
  static const auto t = Tabela<Resumo>()
                            .Elemento("QuantidadeTotal", &Resumo::FQuantidadeTotal)
                            .Elemento("DataMenorOcorrencia", &Resumo::FDataMenorOcorrencia)
                            .Elemento("DataMaiorOcorrencia", &Resumo::FDataMaiorOcorrencia)
                            .Elemento("ValorTotal", &Resumo::FValorTotal);
  return t;
}

const Tabela<Pefin>& Pefin::Descricao() {
  static const Tabela<Pefin> t = [] {
    Tabela<Pefin> tabela;
    CamposPefin(tabela, false);
    return tabela;
  }();
  return t;
}

const Tabela<CredNet>& CredNet::Descricao() {
  static const Tabela<CredNet> t = [] {
    Tabela<CredNet> tabela;
    CamposPefin(tabela, true);
    return tabela;
  }();
  return t;
}

const Tabela<PedidoDocumento>& PedidoDocumento::Descricao() {
  static const auto t = Tabela<PedidoDocumento>()
                            .Elemento("Credenciais", &PedidoDocumento::FCredenciais)
                            .Elemento("Documento", &PedidoDocumento::FDocumento, soap::Presenca::Sempre);
  return t;
}

const Tabela<PedidoCredNet>& PedidoCredNet::Descricao() {
  static const auto t = Tabela<PedidoCredNet>()
                            .Elemento("Credenciais", &PedidoDocumento::FCredenciais)
                            .Elemento("Documento", &PedidoDocumento::FDocumento, soap::Presenca::Sempre)
                            .Elemento("Estado", &PedidoCredNet::FEstado, soap::Presenca::Sempre);
  return t;
}

const Tabela<PedidoSaldo>& PedidoSaldo::Descricao() {
  static const auto t = Tabela<PedidoSaldo>().Elemento("Credenciais", &PedidoSaldo::FCredenciais);
  return t;
}

const Tabela<PedidoExtrato>& PedidoExtrato::Descricao() {
  static const auto t = Tabela<PedidoExtrato>()
                            .Elemento("Credenciais", &PedidoSaldo::FCredenciais)
                            .Elemento("Mes", &PedidoExtrato::FMes, soap::Presenca::Sempre)
                            .Elemento("Ano", &PedidoExtrato::FAno, soap::Presenca::Sempre);
  return t;
}

}  // namespace zandrino::serasa
