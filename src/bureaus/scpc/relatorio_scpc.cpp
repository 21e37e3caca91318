#include "bureaus/scpc/relatorio_scpc.h"

#include <vector>

namespace zandrino::scpc {

namespace {

const std::string kSeparador(50, '-');

class Relatorio {
 public:
  void Titulo(const std::string& texto) {
    linhas_.push_back(texto);
    linhas_.push_back(kSeparador);
  }
  // A value line; left out when the value is empty.
  void Valor(const std::string& rotulo, const std::string& valor) {
    if (!valor.empty()) linhas_.push_back(rotulo + valor);
  }
  void Fechar() { linhas_.push_back(kSeparador); }
  void Linha(const std::string& texto) { linhas_.push_back(texto); }
  std::string Texto() const {
    std::string texto;
    for (std::size_t i = 0; i < linhas_.size(); ++i) {
      if (i) texto += "\r\n";
      texto += linhas_[i];
    }
    return texto;
  }

 private:
  std::vector<std::string> linhas_;
};

// Running number of an entry: "01" to "09", then 10, 11...
std::string Numero(std::size_t n) { return n < 10 ? "0" + std::to_string(n) : std::to_string(n); }

std::string NomeDe(const std::optional<CodigoNome>& c) { return c ? c->FNome : ""; }
std::string CodigoDe(const std::optional<CodigoNome>& c) { return std::to_string(c ? c->FCodigo : 0); }

const char* TextoSexo(SexoPessoaEnum sexo) {
  switch (sexo) {
    case SexoPessoaEnum::Masculino: return "Masculino";
    case SexoPessoaEnum::Feminino: return "Feminino";
    default: return "Não definido";
  }
}

const char* TextoStatus(StatusConsultaEnum status) {
  switch (status) {
    case StatusConsultaEnum::NadaConsta: return "NADA CONSTA";
    case StatusConsultaEnum::Consta: return "CONSTA";
    case StatusConsultaEnum::Indisponivel: return "INDISPONÍVEL";
    case StatusConsultaEnum::ConstaTemMaisRegistros: return "CONSTA. TEM MAIS REGISTROS";
    default: return "ERRO";
  }
}

void Status(Relatorio& r, const char* tipo, StatusConsultaEnum status) {
  r.Linha("");
  r.Linha(std::string("STATUS DE ") + tipo + ": " + TextoStatus(status));
  r.Linha("");
  r.Linha("");
}

void Registros(Relatorio& r, const char* titulo, const Registro& registro, const std::string* dataCompra) {
  r.Titulo(titulo);
  const std::optional<SPCAssociadoFilial>& a = registro.FAssociado;
  r.Valor("Nome do SPC: ", a && a->FSPC ? a->FSPC->FNome : "");
  r.Valor("Código do associado: ", CodigoDe(a ? a->FAssociado : std::nullopt));
  r.Valor("Nome do associado: ", NomeDe(a ? a->FAssociado : std::nullopt));
  r.Valor("Código da filial: ", CodigoDe(a ? a->FFilial : std::nullopt));
  r.Valor("Nome da filial: ", NomeDe(a ? a->FFilial : std::nullopt));
  r.Valor("Nº do documento: ", registro.FNumeroDocumento);
  r.Valor("Dt. Cadastro: ", registro.FDataCadastro);
  r.Valor("Dt. Inclusão: ", registro.FDataInclusao);
  if (dataCompra) r.Valor("Dt. Compra: ", *dataCompra);
  r.Valor("Dt. Atraso: ", registro.FDataAtraso);
  r.Valor("Dt. cancalemanto provisório: ", registro.FDataCancelamentoProvisorio);
  r.Valor("Valor da divida: ", registro.FValorDivida.texto);
  r.Valor("Comprador ou fiador: ", registro.FFlagCompradorFiador == "F" ? "Fiador" : "Comprador");
  r.Valor("Empresa interveniente ou credora: ", registro.FEmpresaCredora);
  r.Valor("Nome do afincado: ", registro.FNomeAfiancado);
  r.Valor("Dt. notificação: ", registro.FDataNotificacao);
  r.Valor("Dt. Liberação p/ consulta: ", registro.FDataLiberacaoConsulta);
  r.Valor("Observação: ", registro.FObservacao);
  r.Fechar();
}

void Passagens(Relatorio& r, const char* tipo, const PassagemSintetico& p) {
  r.Valor("Tipo de consulta: ", tipo);
  r.Valor("Dt. Incial: ", p.FDataInicialConsulta);
  r.Valor("Quantidade: ", std::to_string(p.FQuantidadePassagens));
  r.Valor("Período avaliado em dias: ", std::to_string(p.FPeriodoAvaliado));
}

void Local(Relatorio& r, const SPCLocal& local) {
  if (const auto& id = local.FIdentificacaoPessoa) {
    r.Titulo("::::: IDENTIFICAÇÃO DA PESSOA :::::");
    r.Valor("Código: ", std::to_string(id->FCodigoPessoa));
    r.Valor("Nome: ", id->FNomePessoa);
    r.Valor("Dt. Nascimento: ", id->FDataNascimentoPessoa);
    r.Valor("Sexo: ", TextoSexo(id->FSexoPessoa));
    r.Valor("Nome da mãe: ", id->FNomeMae);
    r.Valor("Tipo de documento: ", NomeDe(id->FTipoDocumento));
    r.Valor("Nº do documento: ", id->FNumeroDocumento);
    r.Fechar();
  }
  std::size_t n = 0;
  for (const InformacaoCadastral& info : local.FInformacoesCadastrais) {
    r.Titulo("::::: INFORMAÇÃO CADASTRAL " + Numero(++n) + " :::::");
    r.Valor("Tipo de documento: ", NomeDe(info.FTipoDocumento));
    r.Valor("Nº do documento: ", info.FNumeroDocumento);
    r.Valor("Nome do pai: ", info.FNomePai);
    r.Valor("Estado civil: ", NomesDe(info.FEstadoCivil)[static_cast<std::size_t>(info.FEstadoCivil)]);
    r.Valor("Nome do cônjuge: ", info.FNomeConjuge);
    r.Valor("Naturalidade: ", info.FNaturalidade + " - " + info.FEstadoNaturalidade);
    r.Valor("CEP: ", std::to_string(info.FCEP));
    r.Valor("Endereço: ", info.FEndereco);
    r.Valor("Número: ", info.FNumero);
    r.Valor("Complemento: ", info.FComplemento);
    r.Valor("Bairro: ", info.FBairro);
    r.Valor("Cidade: ", info.FCidade + " - " + info.FEstado);
    r.Valor("Nome fantasia: ", info.FNomeFantasia);
    r.Valor("Inscrição estadual: ", info.FInscricaoEstadual);
    r.Valor("Dt. Fundação: ", info.FDataFundacao);
    r.Valor("Dt. Registro na junta comercial: ", info.FDataRegistroJuntaComercial);
    r.Valor("Nº do registro na junta comercial: ", info.FNumeroRegistroJuntaComercial);
    r.Fechar();
  }
  if (const auto& credito = local.FCredito) {
    Status(r, "CRÉDITO", credito->FStatus);
    n = 0;
    for (const RegistroCredito& registro : credito->FRegistros)
      Registros(r, ("::::: REGISTRO DE CRÉDITO " + Numero(++n) + " :::::").c_str(), registro, &registro.FDataCompra);
  }
  if (const auto& cheque = local.FCheque) {
    Status(r, "CHEQUE", cheque->FStatus);
    n = 0;
    for (const RegistroCheque& registro : cheque->FRegistros)
      Registros(r, ("::::: REGISTRO DE CHEQUE " + Numero(++n) + " :::::").c_str(), registro, nullptr);
  }
  const PassagemSintetico* credito = local.FCredito && local.FCredito->FPassagens ? &*local.FCredito->FPassagens : nullptr;
  const PassagemSintetico* cheque = local.FCheque && local.FCheque->FPassagens ? &*local.FCheque->FPassagens : nullptr;
  if (credito || cheque) {
    r.Titulo("::::: PASSAGENS SINTÉTICO :::::");
    if (credito) Passagens(r, "Crédito", *credito);
    if (cheque) Passagens(r, "Cheque", *cheque);
    r.Fechar();
  }
}

void Nacional(Relatorio& r, const SPCNacional& nacional) {
  if (const auto& h = nacional.FHeaderConsulta) {
    r.Titulo("::::: DADOS SPC NACIONAL :::::");
    r.Valor("Despacho do retorno: ",
            h->FDespachoRetorno == DespachoRetornoEnum::SemInformacao ? "Sem informação" : "Com informação");
    r.Valor("CPF: ", std::to_string(h->FCPFCNPJPessoa));
    r.Valor("Nome: ", h->FNomePessoa);
    r.Valor("Dt. Nascimento: ", h->FDataNascimento);
    r.Fechar();
  }
  if (const auto& credito = nacional.FCredito) {
    std::size_t n = 0;
    for (const AssociadoSPCNacional& a : credito->FRegistros) {
      r.Titulo("::::: ASSOCIADO SPC NACIONAL " + Numero(++n) + " :::::");
      r.Linha("SCPC " + a.FCidade + " - " + a.FEstado);
      r.Valor("Nome: ", a.FNomeAssociado);
      r.Valor("Comprador ou fiador: ", a.FTipoCompradorFiador == CompradorFiadorEnum::Fiador ? "Fiador" : "Comprador");
      r.Valor("Contrato: ", a.FContrato);
      r.Valor("Dt. Atraso: ", a.FDataAtraso);
      r.Valor("Dt. Envio: ", a.FDataEnvio);
      r.Valor("Valor da divida: ", a.FValorDivida.texto);
      r.Fechar();
    }
  }
  if (const auto& t = nacional.FTraillerConsulta) {
    r.Titulo("::::: TRAILLER CONSULTA SPC NACIONAL :::::");
    r.Valor("Total de registros: ", std::to_string(t->FTotalRegistros));
    r.Valor("Total de passagens: ", std::to_string(t->FTotalPassagens));
    r.Valor("Código do erro: ", std::to_string(t->FCodigoErro));
    r.Valor("Mensagem de erro: ", t->FMensagemErro);
    r.Fechar();
  }
}

}  // namespace

std::string RelatorioSCPC(const Resposta2& resposta) {
  Relatorio r;
  if (!(resposta.FSPCLocal && resposta.FSPCLocal->FIdentificacaoPessoa)) r.Linha("");
  if (resposta.FSPCLocal) Local(r, *resposta.FSPCLocal);
  if (resposta.FSPCNacional) Nacional(r, *resposta.FSPCNacional);
  return r.Texto();
}

}  // namespace zandrino::scpc
