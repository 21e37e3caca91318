#include "bureaus/serasa/resultado_consulta.h"

#include <charconv>
#include <cstdio>

namespace zandrino::serasa {

namespace {

// The system's currency symbol (pt-BR).
constexpr const char* kMoeda = "R$";

std::size_t Caracteres(const std::string& texto) {
  std::size_t n = 0;
  for (unsigned char c : texto)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

std::string N(std::size_t indice) { return std::to_string(indice + 1); }

const char* NomeEnum(TiposEnderecos2 v) { return NomesDe(v)[static_cast<std::size_t>(v)]; }
const char* NomeEnum(TiposTelefones v) { return NomesDe(v)[static_cast<std::size_t>(v)]; }

void Enderecos(const std::vector<Endereco2>& enderecos, ListaResultado& l) {
  for (std::size_t i = 0; i < enderecos.size(); ++i) {
    const Endereco2& e = enderecos[i];
    l.Definir("TIPO_ENDERECO_" + N(i), NomeEnum(e.FTipo));
    l.Definir("ESTADO_" + N(i), e.FEstado);
    l.Definir("CIDADE_" + N(i), e.FCidade);
    l.Definir("BAIRRO_" + N(i), e.FBairro);
    l.Definir("CEP_" + N(i), e.FCEP);
    l.Definir("LOGRADOURO_" + N(i), e.FLogradouro);
    l.Definir("NUMERO_" + N(i), e.FNumero);
    l.Definir("DT_ATUALIZACAO_" + N(i), DataHoraSistema(e.FDataAtualizacao));
    l.Definir("CODIGO_IBGE_" + N(i), std::to_string(e.FCodigoIBGE));
  }
}

int32_t InteiroOuZero(const std::string& texto) {
  int32_t valor = 0;
  auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), valor);
  return erro == std::errc() && fim == texto.data() + texto.size() ? valor : 0;
}

template <class R>
void AvisoPendencias(const R& r, ResultadoConsulta& resultado) {
  if constexpr (std::is_base_of_v<Pefin, R>) {
    if (InteiroOuZero(r.FTotalOcorrencias) > 0)
      resultado.avisos.push_back({AvisoOperador::Tipo::Atencao, "Atenção",
                                  r.FTotalOcorrencias + " pendência(s) financeira(s) encontrada(s) para:\r\n" + r.FNome});
  }
}

}  // namespace

void ListaResultado::Definir(const std::string& nome, const std::string& valor) {
  for (auto it = entradas_.begin(); it != entradas_.end(); ++it) {
    if (it->first != nome) continue;
    if (valor.empty()) entradas_.erase(it);
    else it->second = valor;
    return;
  }
  if (!valor.empty()) entradas_.emplace_back(nome, valor);
}

std::string ListaResultado::Valor(const std::string& nome) const {
  for (const auto& [n, v] : entradas_)
    if (n == nome) return v;
  return {};
}

std::string FormatarLista(const ListaResultado& lista) {
  std::size_t largura = 0;
  for (const auto& [nome, valor] : lista.Entradas()) largura = std::max(largura, Caracteres(nome));
  std::string texto;
  for (const auto& [nome, valor] : lista.Entradas()) {
    if (nome.empty() || valor.empty()) continue;
    texto += nome + std::string(1 + largura - Caracteres(nome), ' ') + "= [" + valor + "]\r\n";
  }
  return texto;
}

std::string Quantia(const std::string& decimal) {
  std::string valor = decimal;
  const std::size_t ponto = valor.find('.');
  if (ponto != std::string::npos && valor.size() > ponto + 3) valor.resize(ponto + 3);
  return kMoeda + valor;
}

std::string DataHoraSistema(const std::string& texto) {
  int ano = 0, mes = 0, dia = 0, hora = 0, minuto = 0, segundo = 0;
  const int lidos = std::sscanf(texto.c_str(), "%d-%d-%dT%d:%d:%d", &ano, &mes, &dia, &hora, &minuto, &segundo);
  if (lidos < 3 || mes < 1 || mes > 12 || dia < 1 || dia > 31 || ano > 9999) return {};
  // Not after the zero date of the system's date type (30/12/1899 00:00): shown as nothing.
  const long long chave = ((ano * 100LL + mes) * 100 + dia) * 1000000LL + hora * 10000LL + minuto * 100LL + segundo;
  if (chave <= 18991230LL * 1000000LL) return {};
  char saida[32];
  if (hora == 0 && minuto == 0 && segundo == 0)
    std::snprintf(saida, sizeof saida, "%02d/%02d/%04d", dia, mes, ano);
  else
    std::snprintf(saida, sizeof saida, "%02d/%02d/%04d %02d:%02d:%02d", dia, mes, ano, hora % 100, minuto % 100,
                  segundo % 100);
  return saida;
}

void Preencher(const PessoaFisicaSimplificada& r, ListaResultado& l) { l.Definir("NOME", r.FNome); }

void Preencher(const PessoaFisicaEstendida& r, ListaResultado& l) {
  l.Definir("NOME", r.FNome);
  l.Definir("NOME_MÃE", r.FNomeMae);
  l.Definir("NASCIMENTO", r.FDataNascimento);
  l.Definir("ESCOLARIDADE", r.FEscolaridade);
  l.Definir("SEXO", r.FSexo);
  l.Definir("PROFISSISSÃO", r.FAtividadeProfissional);
  l.Definir("RENDA_PRESUMIDA", r.FRendaPresumida);
  l.Definir("CARGO", r.FCargo);
  Enderecos(r.FEnderecos, l);
  // A phone's update date shares the address entry of its number (the
  // service's own report does so): it replaces or removes that entry.
  for (std::size_t i = 0; i < r.FTelefones.size(); ++i) {
    const Telefone& t = r.FTelefones[i];
    l.Definir("TIPO_TELEFONE_" + N(i), NomeEnum(t.FTipoTelefone));
    l.Definir("TELEFONE_" + N(i), t.FNumero);
    l.Definir("RAMAL_" + N(i), t.FRamal);
    l.Definir("DT_ATUALIZACAO_" + N(i), DataHoraSistema(t.FDataAtualizacao));
  }
  for (std::size_t i = 0; i < r.FEmails.size(); ++i) l.Definir("E-MAIL_" + N(i), r.FEmails[i].FEmail);
}

void Preencher(const PessoaFisicaNFe& r, ListaResultado& l) {
  l.Definir("NOME", r.FNome);
  l.Definir("SITUACAO_RFB", r.FSituacaoRFB);
  l.Definir("DT_CONSULTA_RFB", r.FDataConsultaRFB);
  l.Definir("PROTOCOLO_RFB", r.FProtocoloRFB);
  l.Definir("DIGITO_VERIFICADOR", r.FDigitoVerificador);
}

void Preencher(const PessoaJuridicaNFe& r, ListaResultado& l) {
  l.Definir("RAZAO_SOCIAL", r.FRazaoSocial);
  l.Definir("NOME_FANTASIA", r.FNomeFantasia);
  l.Definir("DT_FUNDACAO", r.FDataFundacao);
  l.Definir("COD_ATIV_ECONOMICA", r.FCodigoAtividadeEconomica);
  l.Definir("DESC_ATIV_ECONOMICA", r.FCodigoAtividadeEconomicaDescricao);
  l.Definir("COD_NATUREZA_JURIDICA", r.FCodigoNaturezaJuridica);
  l.Definir("DESC_NATUREZA_JURIDICA", r.FCodigoNaturezaJuridicaDescricao);
  l.Definir("SITUACAO_RFB", r.FSituacaoRFB);
  l.Definir("DT_SITUACAO_RFB", r.FDataSituacaoRFB);
  l.Definir("DT_CONSULTA_RFB", r.FDataConsultaRFB);
  l.Definir("MOTIVO_SITUACAO_RFB", r.FMotivoSituacaoRFB);
  l.Definir("MOTIVO_ESPECIAL_SIT_RFB", r.FMotivoEspecialSituacaoRFB);
  l.Definir("DT_MOTIVO_ESPECIAL_SIT_RFB", r.FDataMotivoEspecialSituacaoRFB);
  Enderecos(r.FEnderecos, l);
  for (std::size_t i = 0; i < r.FCNAES.size(); ++i) {
    l.Definir("CNAE_" + N(i), r.FCNAES[i].FCNAE);
    l.Definir("CNAE_DESCRICAO" + N(i), r.FCNAES[i].FCNAEDescricao);
  }
}

void Preencher(const Saldo& r, ListaResultado& l) { l.Definir("SALDO", Quantia(r.FSaldo.texto)); }

void Preencher(const Extrato& r, ListaResultado& l) {
  if (!r.FProdutos.empty()) l.Definir("PERIODO", r.FProdutos.front().FMes + "/" + r.FProdutos.front().FAno);
  for (std::size_t i = 0; i < r.FProdutos.size(); ++i) {
    const Produto& p = r.FProdutos[i];
    l.Definir("PRODUTO_" + N(i), p.FProduto);
    l.Definir("CONSUMO_" + N(i), Quantia(p.FConsumo.texto));
    l.Definir("QUANTIDADE_" + N(i), std::to_string(p.FQuantidade));
  }
  l.Definir("SALDO", Quantia(r.FSaldo.texto));
}

void Preencher(const Pefin& r, ListaResultado& l) {
  l.Definir("NOME", r.FNome);
  l.Definir("SIT_DOCTO", r.FSituacaoDocumento);
  l.Definir("NOME_MAE", r.FNomeMae);
  l.Definir("DT_NASCIMENTO", r.FDataNascimento == "00/00/0000" ? std::string() : r.FDataNascimento);
  l.Definir("TOTAL_OCORRENCIAS", r.FTotalOcorrencias);
  for (std::size_t i = 0; i < r.FAlertaDocumentos.size(); ++i) {
    const AlertaDocumentos& a = r.FAlertaDocumentos[i];
    l.Definir("MENSAGEM" + N(i), a.FMensagem);
    l.Definir("FONE1_" + N(i), a.FDDD1 + a.FFone1);
    l.Definir("FONE2_" + N(i), a.FDDD2 + a.FFone2);
    l.Definir("FONE3_" + N(i), a.FDDD3 + a.FFone3);
  }
  for (std::size_t i = 0; i < r.FPendenciasFinanceiras.size(); ++i) {
    const PendenciasFinanceiras& p = r.FPendenciasFinanceiras[i];
    l.Definir("DT_OCORRENCIA_" + N(i), p.FDataOcorrencia);
    l.Definir("MODALIDADE_" + N(i), p.FModalidade);
    l.Definir("AVALISTA_" + N(i), p.FAvalista);
    l.Definir("VALOR_" + N(i), kMoeda + p.FValor);
    l.Definir("CONTRATO_" + N(i), p.FContrato);
    l.Definir("ORIGEM_" + N(i), p.FOrigem);
    l.Definir("SIGLA_" + N(i), p.FSigla);
  }
  for (std::size_t i = 0; i < r.FPendenciasBacen.size(); ++i) {
    const PendenciasBacen& p = r.FPendenciasBacen[i];
    l.Definir("CHEQUE_SEM_FUNDO" + N(i), std::to_string(p.FTotalChequesSemFundo));
    l.Definir("DT_OCORRENCIA_ANTIGA" + N(i), p.FDataOcorrenciaAntiga);
    l.Definir("DT_OCORRENCIA_RECENTE" + N(i), p.FDataOcorrenciaRecente);
    l.Definir("COD_COMPENSACAO" + N(i), p.FCodigoCompensacao);
    l.Definir("NR_AGENCIA" + N(i), p.FNumeroAgencia);
    l.Definir("NOME_FANTASIA_BANCO" + N(i), p.FNomeFantasiaBanco);
  }
  // The retail pendencies' NR_AGENCIA<n> shares the Bacen entry of its number.
  for (std::size_t i = 0; i < r.FPendenciasVarejo.size(); ++i) {
    const PendenciasVarejo& p = r.FPendenciasVarejo[i];
    l.Definir("COD_COMPENSACAO_BANCO" + N(i), p.FCodigoCompensacaoBanco);
    l.Definir("NR_AGENCIA" + N(i), p.FNumeroAgencia);
    l.Definir("ORIGEM_OCORRENCIA" + N(i), p.FOrigemOcorrencia);
    l.Definir("SIGLA" + N(i), p.FSigla);
    l.Definir("NR_LOJA_FILIAL" + N(i), p.FNumeroLojaFilial);
  }
}

template <class R>
ResultadoConsulta Resultado(const R& resposta) {
  ResultadoConsulta resultado;
  ListaResultado lista;
  resultado.retorno.rcOK = resposta.FStatus;
  if (resposta.FStatus) Preencher(resposta, lista);
  else lista.Definir("MENSAGEM", resposta.FMensagem);
  resultado.retorno.rcMensagem = FormatarLista(lista);
  if (!resultado.retorno.rcOK)
    resultado.avisos.push_back(
        {AvisoOperador::Tipo::Atencao, "Atenção", "Consulta inválida!\r\n" + lista.Valor("MENSAGEM")});
  AvisoPendencias(resposta, resultado);
  return resultado;
}

template ResultadoConsulta Resultado(const PessoaFisicaSimplificada&);
template ResultadoConsulta Resultado(const PessoaFisicaEstendida&);
template ResultadoConsulta Resultado(const PessoaFisicaNFe&);
template ResultadoConsulta Resultado(const PessoaJuridicaNFe&);
template ResultadoConsulta Resultado(const Saldo&);
template ResultadoConsulta Resultado(const Extrato&);
template ResultadoConsulta Resultado(const Pefin&);
template ResultadoConsulta Resultado(const CredNet&);

ResultadoConsulta ResultadoSemResposta() {
  ResultadoConsulta resultado;
  resultado.avisos.push_back({AvisoOperador::Tipo::Atencao, "Atenção", "Consulta inválida!\r\n"});
  return resultado;
}

}  // namespace zandrino::serasa
