#include "fiscal_printer/rotas_cupom.h"
#include "platform/base/texto.h"

#include <cctype>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <thread>

#include "fiscal_printer/assinatura_ead.h"
#include "fiscal_printer/controller_cupom.h"
#include "host/sale/arquivos_venda.h"
#include "host/http/codificacao_url.h"
#include "fiscal_printer/registro_paf.h"
#include "fiscal_printer/rotas_cupom_reporte.h"
#include "fiscal_printer/rotas_cupom_respostas.h"
#include "host/core/estado_processo.h"
#include "host/core/programa.h"
#include "host/docs/descricao_rota.h"
#include "host/http/parametros_rota.h"
#include "host/integration/arquivos.h"
#include "host/integration/funcao_class.h"
#include "host/integration/pendentes.h"
#include "host/json/mensagem.h"
#include "host/log/log.h"
#include "host/sale/caixa.h"
#include "host/sale/rotas_no_caixa.h"
#include "host/web_api/conexao_rest.h"
#include "platform/base/arquivo_atomico.h"
#include "platform/base/data_local.h"
#include "platform/base/erro.h"
#include "platform/base/numeros.h"

namespace zandrino {
namespace {

std::shared_ptr<TControllerCupom> Controlador() {
  auto controlador = TControllerCupom::Processo();
  if (!controlador) throw EZandrino("Impressora fiscal não configurada: inicie a escuta do serviço.");
  return controlador;
}

std::string PastaECF() {
  std::string pasta = PastaPrograma() + "ECF/";
  CriarPasta(pasta);
  return pasta;
}


std::optional<int> Inteiro(const std::string& texto) {
  auto valor = LerInteiro(texto);
  if (!valor || *valor < std::numeric_limits<int>::min() || *valor > std::numeric_limits<int>::max())
    return std::nullopt;
  return static_cast<int>(*valor);
}

// A date in the shop's format: dd/mm/yyyy, optionally followed by hh:nn[:ss].
TDataHora DataLocal(const std::string& texto) {
  int d = 0, m = 0, a = 0, h = 0, n = 0, s = 0;
  char resto = 0;
  int lidos = std::sscanf(texto.c_str(), "%2d/%2d/%4d %2d:%2d:%2d%c", &d, &m, &a, &h, &n, &s, &resto);
  if (lidos < 3 || lidos == 4 || lidos == 7) throw EZandrino("'" + texto + "' is not a valid date");
  return TDataHora::DeComponentes(a, m, d, h, n, s);
}

// Query values sent on to the web API are percent-encoded: a value holding
// "&" or "=" must not add parameters of its own to the call.
std::vector<std::string> Codificados(const std::vector<std::string>& valores) {
  std::vector<std::string> saida;
  for (const auto& v : valores) saida.push_back(CodificaURL(v));
  return saida;
}

TCupomRetorno RetornoComErro(const std::string& mensagem) {
  TCupomRetorno r;
  r.FErroCupom = true;
  r.FMensagemErro = mensagem;
  return r;
}

// The finished sale is on disk before its pending file goes, so a crash in
// between leaves the sale twice rather than not at all; its answer is kept so
// a repeat of the sale gets it instead of a second coupon.
void RegistrarVendaConcluida(const TCupomRetorno& retorno, const std::string& texto, const std::string& usuario) {
  GravarVenda(texto);
  try {
    GuardarRespostaDaVenda(retorno.FEmpresa, retorno.FCodVenda, texto);
  } catch (const std::exception& erro) {
    TLog::SalvarLog(erro);
  }
  // The report is on disk before the pending file goes, and the pending file
  // goes before the report can be sent: a kill at any point tells the back
  // office once (the window between its answer and the report's removal aside).
  ReportarCupom(texto, retorno.FEmpresa, usuario, [&] { ExcluiPendente(retorno.FCodVenda); });
}

// The finishing step: the coupon's payments, cards and close, then its files.
void Finalizar(Requisicao& requisicao, Resposta& resposta, TControllerCupom& controlador,
               const std::string& empresa, const std::string& usuario) {
  TCupom cupom;
  bool lido = true;
  try {
    DeJson(requisicao.corpo, cupom);
  } catch (const std::exception& erro) {
    lido = false;
    TLog::SalvarLog(erro, &requisicao);
  }
  if (!lido || cupom.FErroCupom) {
    if (lido) {
      // Only this sale's coupon and pending file: never another sale's.
      controlador.AbandonaCupomFiscal(cupom.FCodVenda, empresa);
      TLog::SalvarLogTexto("Erro ao imprimir itens do cupom");
    }
    resposta.EnviarJson(ParaTextoJson(RetornoComErro("Ocorreu um erro ao finalizar cupom")));
    return;
  }
  if (!controlador.PrimeiraEtapaDe(cupom.FCodVenda, empresa)) {
    TLog::SalvarLogTexto("Finalização recusada: venda " + std::to_string(cupom.FCodVenda) + " sem primeira etapa");
    resposta.EnviarJson(controlador.FinalizaCupomFiscal(cupom, empresa));
    return;
  }
  std::string texto = controlador.FinalizaCupomFiscal(cupom, empresa);
  try {
    auto retorno = DeJson<TCupomRetorno>(texto);
    if (retorno.FErroCupom)
      CancelaPendente(retorno.FCodVenda);
    else
      RegistrarVendaConcluida(retorno, texto, usuario);
  } catch (const std::exception& erro) {
    TLog::SalvarLog(erro, &requisicao);
  }
  resposta.EnviarJson(texto);
}

void ConectaECF(Requisicao& requisicao, Resposta& resposta) {
  std::string endereco = ParametroObrigatorio(requisicao, "IP_PORTA");
  resposta.Enviar(Controlador()->ConectaECF());
  EstadoProcesso::Instancia().DefinirServidorAPIWeb(endereco);
  // The process's resend runs the pass, after the answer: the web page does
  // not wait for the back office, and no thread outlives the process.
  HabilitarReenvioCanceladas();
}

void ImprimirCupom(Requisicao& requisicao, Resposta& resposta) {
  const std::string empresa = ParametroObrigatorio(requisicao, "EMPRESA");
  const std::string usuario = ParametroObrigatorio(requisicao, "USUARIO");
  auto controlador = Controlador();
  try {
    controlador->ConectaECF();
  } catch (const std::exception& erro) {
    TLog::SalvarLog(erro, &requisicao);
  }
  HabilitarReenvioCanceladas();
  TCupom cupom;
  try {
    DeJson(requisicao.corpo, cupom);
  } catch (const std::exception& erro) {
    TLog::SalvarLog(erro, &requisicao);
    resposta.EnviarJson(ParaTextoJson(RetornoComErro("Ocorreu um erro ao gerar cupom")));
    return;
  }
  // The same sale again (sent twice at once, or resent after its answer was
  // lost): one coupon, and the repeat gets the first answer.
  if (auto anterior = RespostaDaVenda(empresa, cupom.FCodVenda)) {
    TLog::SalvarLogTexto("Venda " + std::to_string(cupom.FCodVenda) + " já impressa: resposta repetida");
    resposta.EnviarJson(*anterior);
    return;
  }
  std::string primeira = controlador->ImprimeCupomFiscal(cupom, empresa, usuario);
  bool falhou = true;
  try {
    falhou = DeJson<TCupomRetorno>(primeira).FErroCupom;
  } catch (const std::exception& erro) {
    TLog::SalvarLog(erro, &requisicao);
  }
  if (falhou) {
    // The items did not print: the coupon was cancelled, and the page learns why.
    resposta.EnviarJson(primeira);
    return;
  }
  Finalizar(requisicao, resposta, *controlador, empresa, usuario);
}

void FinalizarCupom(Requisicao& requisicao, Resposta& resposta) {
  const std::string empresa = ParametroObrigatorio(requisicao, "EMPRESA");
  const std::string usuario = ParametroObrigatorio(requisicao, "USUARIO");
  auto controlador = Controlador();
  Finalizar(requisicao, resposta, *controlador, empresa, usuario);
}

void CaixaRoute(Requisicao& requisicao, Resposta& resposta, bool sangria) {
  ExecutarProtegido(
      requisicao, resposta,
      [&] {
        // The shop's format: a decimal comma ("12,50"). A dot is a thousands
        // mark there, so "1.234" is refused rather than read as 1,23.
        auto valor = LerEscalado(requisicao.Parametro("VALOR"), 2, Separador::Virgula);
        if (!requisicao.TemParametro("VALOR") || !valor)
          throw EZandrino("'" + requisicao.Parametro("VALOR") + "' is not a valid floating point value");
        auto controlador = Controlador();
        const Dinheiro quantia = Dinheiro::DeCentavos(*valor);
        resposta.Enviar(sangria ? controlador->Sangria(quantia, "") : controlador->Suprimento(quantia, ""));
      },
      sangria ? "Erro ao realizar sangria" : "Erro ao realizar suprimento");
}

void LeituraMemoriaFiscal(Requisicao& requisicao, Resposta& resposta) {
  int emissao = Inteiro(requisicao.Parametro("TIPO_EMISSAO")).value_or(0);
  int tipo = Inteiro(requisicao.Parametro("TIPO")).value_or(0);
  bool simplificada = requisicao.Parametro("TIPO_MF") == "S";
  auto inteiro = [&](const char* nome) { return Inteiro(ParametroObrigatorio(requisicao, nome)).value_or(0); };
  auto data = [&](const char* nome) { return DataLocal(ParametroObrigatorio(requisicao, nome)); };
  auto controlador = Controlador();
  if (emissao == 1) {
    // A reading the printer refused is an error, answered like any other.
    if (tipo != 0)
      ExigirStatusOk(controlador->LeituraMemoriaFiscal(inteiro("INT_INICIAL"), inteiro("INT_FINAL"), simplificada),
                     "Leitura da memória fiscal");
    else
      ExigirStatusOk(controlador->LeituraMemoriaFiscalData(data("DT_INICIAL"), data("DT_FINAL"), simplificada),
                     "Leitura da memória fiscal");
    return;
  }
  const std::string tipoLeitura = simplificada ? "Simpl_" : "Compl_";
  std::string texto, arquivo;
  if (tipo != 0) {
    texto = controlador->LeituraMemoriaFiscalSerial(inteiro("INT_INICIAL"), inteiro("INT_FINAL"), simplificada);
    arquivo = PastaECF() + "Leitura_Interv_MFD_" + tipoLeitura + AgoraFormatado("%d%m%Y_%H%M%S") + ".txt";
  } else {
    texto = controlador->LeituraMemoriaFiscalSerialData(data("DT_INICIAL"), data("DT_FINAL"), simplificada);
    arquivo = PastaECF() + "Leitura_MFD_" + tipoLeitura + AgoraFormatado("%d%m%Y_%H%M%S") + ".txt";
  }
  ExigirStatusOk(texto, "Leitura da memória fiscal");
  GravarArquivoAtomico(arquivo, texto);
  AssinarArquivoEAD(arquivo);
}

void Espelho(Requisicao& requisicao, Resposta& resposta) {
  CompletaParametros(requisicao.consulta,
                     {"TIPO_EMISSAO", "TIPO", "DATA_INICIAL", "DATA_FINAL", "COO_INICIAL", "COO_FINAL", "ATO_COTEP"});
  int tipo = Inteiro(requisicao.Parametro("TIPO")).value_or(0);
  std::vector<std::string> exigidos = {"TIPO_EMISSAO", "TIPO"};
  if (tipo != 0)
    exigidos.insert(exigidos.end(), {"COO_INICIAL", "COO_FINAL"});
  else
    exigidos.insert(exigidos.end(), {"DATA_INICIAL", "DATA_FINAL"});
  std::string faltando = ParametrosFaltando(requisicao, exigidos);
  if (!faltando.empty()) {
    resposta.Enviar(faltando, 400);
    return;
  }
  int emissao = Inteiro(requisicao.Parametro("TIPO_EMISSAO")).value_or(0);
  int cooInicial = Inteiro(requisicao.Parametro("COO_INICIAL")).value_or(0);
  int cooFinal = Inteiro(requisicao.Parametro("COO_FINAL")).value_or(0);
  auto controlador = Controlador();
  if (emissao != 0) {
    resposta.Enviar(tipo == 0 ? controlador->EspelhoMFDDLLData(DataLocal(requisicao.Parametro("DATA_INICIAL")),
                                                               DataLocal(requisicao.Parametro("DATA_FINAL")))
                              : controlador->EspelhoMFDDLLCOO(cooInicial, cooFinal));
    return;
  }
  bool ato = Minusculas(requisicao.Parametro("ATO_COTEP")) == "true";
  resposta.Enviar(tipo != 0 ? controlador->ArquivoMFDCOO(cooInicial, cooFinal, ato)
                            : controlador->ArquivoMFDData(DataLocal(requisicao.Parametro("DATA_INICIAL")),
                                                          DataLocal(requisicao.Parametro("DATA_FINAL")), ato));
}

void RegistroVendas(Requisicao& requisicao, Resposta& resposta) {
  ExecutarProtegido(
      requisicao, resposta,
      [&] {
        TConexaoREST conexao;
        conexao.ConectaAPI(EnderecoAPIWeb("/quelmar/cupom/v1/gerarregistrosvendas?"), "",
                           {"Content-type", "ANO", "MES", "CNPJS", "EMPRESA"},
                           Codificados({"application/json; charset=utf-8", ParametroObrigatorio(requisicao, "ANO"),
                                        ParametroObrigatorio(requisicao, "MES"),
                                        ParametroObrigatorio(requisicao, "CNPJS"),
                                        ParametroObrigatorio(requisicao, "EMPRESA")}),
                           TTipoRequisicao::Get, 10000);
        if (conexao.status() != 200)
          throw EZandrino("Registro de vendas: o servidor respondeu " + std::to_string(conexao.status()));
        GravarArquivoAtomico(PastaECF() + "RegistroZ_paf-ecf_" + AgoraFormatado("%d%m%Y%H%M%S") + ".txt",
                             conexao.response());
        resposta.Enviar("Arquivo gerado com sucesso");
      },
      "Erro ao gerar arquivo");
}

// --- gerencial reports and non-fiscal receipts ---

// Prints one text as a gerencial report in one copy and closes it.
void ImprimirGerencial(TControllerCupom& controlador, const std::string& texto) {
  ExigirStatusOk(controlador.RelatorioGerencial(DividirLinhas(texto), 1), "Relatório gerencial");
  ExigirStatusOk(controlador.FechaRelatorio(), "Fechar relatório");
}

void CupomGerencial(Requisicao& requisicao, Resposta& resposta) {
  ExecutarProtegido(
      requisicao, resposta,
      [&] {
        TConexaoREST conexao;
        conexao.ConectaAPI(EnderecoAPIWeb("/quelmar/cupom/v1/cupomgerencial?"), "",
                           {"NRVENDA", "NRCUPOM", "EMPRESA", "TIPO_REL_GERENCIAL"},
                           Codificados({ParametroObrigatorio(requisicao, "NRVENDA"),
                                        ParametroObrigatorio(requisicao, "NRCUPOM"),
                                        ParametroObrigatorio(requisicao, "EMPRESA"),
                                        ParametroObrigatorio(requisicao, "TIPO_REL_GERENCIAL")}),
                           TTipoRequisicao::Get, 20000);
        if (conexao.status() != 200)
          throw EZandrino("Cupom gerencial: o servidor respondeu " + std::to_string(conexao.status()));
        auto controlador = Controlador();
        ImprimirGerencial(*controlador, conexao.response());
        resposta.Enviar("Cupom gerencial impresso com sucesso");
      },
      "Erro ao imprimir cupom gerencial");
}

void CupomPresente(Requisicao& requisicao, Resposta& resposta) {
  ExecutarProtegido(requisicao, resposta, [&] {
    auto controlador = Controlador();
    controlador->VerificaCupomAberto();
    const std::string json = ParametroObrigatorio(requisicao, "JSON");
    auto pedido = DeJson<TNaoFiscal>(DecodificaURL(json));
    TConexaoREST conexao;
    conexao.ConectaAPI(EnderecoAPIWeb("/quelmar/cupom/v1/cupomgerencialpresente"), "", {"EMPRESA", "JSON"},
                       {CodificaURL(ParametroObrigatorio(requisicao, "EMPRESA")), CodificaURL(json)},
                       TTipoRequisicao::Get, 10000);
    if (conexao.status() != 200) {
      TLog::SalvarLog(EZandrino("Cupom presente: o servidor respondeu " + std::to_string(conexao.status())),
                      &requisicao);
      resposta.Enviar("Erro ao imprimir cupom gerencial", 400);
      return;
    }
    auto presente = DeJson<TNaoFiscal>(DecodificaURL(conexao.response()));
    for (size_t i = 0; i < presente.FLista.size(); ++i) {
      ImprimirGerencial(*controlador, presente.FLista[i]);
      if (i == 0) controlador->RelatorioNaoFiscal(pedido);
    }
    resposta.Enviar("Cupom gerencial impresso com sucesso");
  });
}

void CupomTroca(Requisicao& requisicao, Resposta& resposta) {
  ExecutarProtegido(
      requisicao, resposta,
      [&] {
        TConexaoREST conexao;
        conexao.ConectaAPI(EnderecoAPIWeb("/quelmar/cupom/v1/cupomgerencial?"), "",
                           {"NRVENDA", "NRCUPOM", "EMPRESA", "TIPO", "LISTA"},
                           Codificados({ParametroObrigatorio(requisicao, "NRVENDA"), "1",
                                        ParametroObrigatorio(requisicao, "EMPRESA"),
                                        ParametroObrigatorio(requisicao, "TIPO"),
                                        ParametroObrigatorio(requisicao, "LISTA")}),
                           TTipoRequisicao::Get, 20000);
        if (conexao.status() != 200)
          throw EZandrino("Cupom de troca: o servidor respondeu " + std::to_string(conexao.status()));
        auto objeto = nlohmann::json::parse(conexao.response());
        auto lista = objeto.at("lista");
        // The list may arrive as an array or as the JSON text of one.
        if (lista.is_string()) lista = nlohmann::json::parse(lista.get<std::string>());
        if (!lista.is_array()) throw EZandrino("Cupom de troca: lista inválida");
        auto controlador = Controlador();
        for (const auto& elemento : lista)
          ImprimirGerencial(*controlador, elemento.is_string() ? elemento.get<std::string>() : elemento.dump());
        resposta.Enviar("Cupom de troca impresso com sucesso");
      },
      "Erro ao imprimir cupom de troca");
}

void CupomBaixa(Requisicao& requisicao, Resposta& resposta) {
  ExecutarProtegido(requisicao, resposta, [&] {
    auto controlador = Controlador();
    controlador->ConectaECF();
    controlador->VerificaCupomAberto();
    auto baixa = DeJson<TDadosBaixa>(DecodificaURL(ParametroObrigatorio(requisicao, "JSON")));
    controlador->RelatorioNaoFiscalRec(baixa);
  });
}

// A PAF report: programmed on the ECF by title when missing, then opened by
// the index the ECF holds for that title.
void ImprimirRelatorioPAF(Requisicao& requisicao, Resposta& resposta, const std::string& titulo, bool identificacao) {
  ExecutarProtegido(
      requisicao, resposta,
      [&] {
        auto controlador = Controlador();
        auto linhas = identificacao ? LinhasIdentificacaoPAF() : LinhasParametrosConfiguracao();
        auto registro = ExigirStatusOk(controlador->ProgramaRelatorioGerencial(titulo), "Programar relatório");
        int indice = Inteiro(registro.value("indice", std::string())).value_or(0);
        ExigirStatusOk(controlador->AbreRelatorioGerencial(indice), "Abrir relatório gerencial");
        for (const auto& linha : linhas)
          ExigirStatusOk(controlador->LinhaRelatorioGerencial(linha + "\r\n"), "Linha do relatório gerencial");
        ExigirStatusOk(controlador->FechaRelatorio(), "Fechar relatório");
        resposta.Enviar("Comando efetuado com sucesso");
      },
      "Erro ao efetuar comando");
}

// The answer of a printer operation: {"status":0,"valor":...} as text
// (status 0 done, 2 out of paper, 8 device error, 9 not connected).
JsonSaida EsquemaRespostaECF() {
  return {{"type", "object"},
          {"required", {"status", "valor"}},
          {"properties",
           {{"status", {{"type", "integer"}, {"enum", {0, 2, 8, 9}}, {"description", "0 feito, 2 sem papel, 8 erro do ECF, 9 ECF desligado"}}},
            {"valor", {{"description", "O resultado da operação, quando houver"}}}}}};
}

// A printer operation answered with the wrapper's {"status","valor"} text.
DescricaoRota OperacaoECF(std::string resumo) {
  return DescricaoRota(std::move(resumo))
      .TextoJson(200, "A resposta da impressora: status e valor", EsquemaRespostaECF())
      .FalhaTexto("O motivo da falha (impressora não configurada, parâmetro ausente: \"Item not found\")");
}

// Answers nothing on success; 400 with the printer's reason otherwise.
DescricaoRota ArquivoECF(std::string resumo) {
  return DescricaoRota(std::move(resumo))
      .Texto(200, "Arquivo gravado na pasta ECF (sem corpo)", "")
      .FalhaTexto("O motivo da impressora, quando ela não gravou o arquivo");
}

DescricaoRota VendaCupom(std::string resumo) {
  return DescricaoRota(std::move(resumo))
      .Parametro("EMPRESA", Exigencia::Obrigatorio, "Código da empresa")
      .Parametro("USUARIO", Exigencia::Obrigatorio, "Usuário da venda")
      .CorpoJson(EsquemaJson<TCupom>(Sentido::Entrada), "A venda: itens, pagamentos (cartões com usaTEF), troco")
      .Json(200, "O cupom impresso, ou erroCupom true com mensagemErro", EsquemaJson<TCupomRetorno>(Sentido::Saida))
      .FalhaTexto("EMPRESA ou USUARIO ausente (\"Item not found\") ou impressora não configurada");
}

}  // namespace

// Whether a sale file of that coupon is already there: a run killed between
// writing it and removing the pending file must not leave the sale twice.
bool VendaJaGravada(const TCupomRetorno& retorno) {
  std::vector<std::string> arquivos;
  BuscaArquivos(arquivos, PastaPrograma() + "ECF/INTEGRA/", "VENDA_*.json");
  for (const auto& arquivo : arquivos) {
    auto json = nlohmann::json::parse(LerArquivo(arquivo), nullptr, false);
    if (json.is_object() && json.value("codVenda", -1) == retorno.FCodVenda &&
        json.value("empresa", std::string()) == retorno.FEmpresa &&
        json.value("nrCupom", std::string()) == retorno.FNrCupom)
      return true;
  }
  return false;
}

void RecuperarVendasInterrompidas() {
  Caixa::Processo().Executar([] {
    auto controlador = TControllerCupom::Processo();
    if (!controlador) return;
    for (auto& venda : controlador->RecuperarVendas()) {
      if (!venda.concluida) continue;
      try {
        const std::string texto = ParaTextoJson(venda.retorno);
        if (VendaJaGravada(venda.retorno)) {
          GuardarRespostaDaVenda(venda.retorno.FEmpresa, venda.retorno.FCodVenda, texto);
          ReportarCupom(texto, venda.retorno.FEmpresa, venda.usuario,
                        [&] { ExcluiPendente(venda.retorno.FCodVenda); });
          continue;
        }
        RegistrarVendaConcluida(venda.retorno, texto, venda.usuario);
      } catch (const std::exception& erro) {
        TLog::SalvarLog(erro);
      }
    }
    // Reports a killed run never delivered (those above are queued already).
    RetomarReportesCupom();
  });
}

void RegistrarRotasCupom(TabelaRotas& tabela) {
  // Every /cupom operation runs alone at the checkout: a reading, a report
  // or a card route never lands in the middle of someone's coupon.
  RotasNoCaixa rotas{tabela};
  rotas.Registrar("POST", "cupom", "conectaecf", ConectaECF,
                  OperacaoECF("Conecta a impressora fiscal e guarda o endereço da retaguarda")
                      .Parametro("IP_PORTA", Exigencia::Obrigatorio, "Endereço host:porta da API web da retaguarda")
                      .Exemplo(400, "Item not found"));
  rotas.Registrar("GET", "cupom", "estado", [](Requisicao&, Resposta& r) { r.Enviar(Controlador()->Estado()); },
                  OperacaoECF("Estado da impressora fiscal").ExemploSoEsquema(200));
  rotas.Registrar("POST", "cupom", "leiturax",
                  [](Requisicao&, Resposta& r) { r.Enviar(Controlador()->LeituraX()); },
                  OperacaoECF("Imprime a leitura X").ExemploSoEsquema(200));
  rotas.Registrar("GET", "cupom", "reducaoz", [](Requisicao& req, Resposta& r) {
    const std::string empresa = ParametroObrigatorio(req, "EMPRESA");
    r.EnviarJson(Controlador()->ReducaoZ(empresa, TDataHora()));
  },
                  DescricaoRota("Emite a redução Z e devolve os seus dados")
                      .Parametro("EMPRESA", Exigencia::Obrigatorio, "Código da empresa")
                      .Json(200, "Os dados da redução Z", EsquemaJson<TDadosReducaoZ>(Sentido::Saida))
                      .FalhaTexto("EMPRESA ausente (\"Item not found\") ou o motivo da impressora")
                      .Exemplo(400, "Item not found"));
  rotas.Registrar("POST", "cupom", "imprimircupom", ImprimirCupom,
                  VendaCupom("Imprime o cupom fiscal da venda e o finaliza (pagamentos, cartões, fechamento)")
                      .Detalhe("Uma venda repetida (mesmo codVenda) recebe a resposta da primeira, sem segundo "
                               "cupom. Itens que falham respondem o erro da primeira etapa, sem a finalização.")
                      .Exemplo(400, "Item not found"));
  rotas.Registrar("POST", "cupom", "finalizarcupom", FinalizarCupom,
                  VendaCupom("Finaliza o cupom aberto pela primeira etapa desta venda")
                      .Detalhe("Com erroCupom true cancela só o cupom e o arquivo pendente desta venda.")
                      .Exemplo(400, "Item not found"));
  rotas.Registrar("GET", "cupom", "cancelarultimocupom", [](Requisicao& req, Resposta& r) {
    ExecutarProtegido(req, r, [&] { r.Enviar(Controlador()->CancelaCupom()); }, "Erro ao cancelar cupom");
  },
                  DescricaoRota("Cancela o último cupom")
                      .TextoJson(200, "A resposta da impressora: status e valor", EsquemaRespostaECF())
                      .Texto(400, "Falha", "Erro ao cancelar cupom")
                      .ExemploSoEsquema(200));
  rotas.Registrar("GET", "cupom", "retornanrultimocupom", [](Requisicao& req, Resposta& r) {
    ExecutarProtegido(req, r, [&] { r.Enviar(Controlador()->Numcupom()); }, "Erro ao buscar ultimo cupom fiscal.");
  },
                  DescricaoRota("Número (COO) do último cupom")
                      .TextoJson(200, "A resposta da impressora: status e valor (o número)", EsquemaRespostaECF())
                      .Texto(400, "Falha", "Erro ao buscar ultimo cupom fiscal.")
                      .ExemploSoEsquema(200));
  rotas.Registrar("POST", "cupom", "suprimento", [](Requisicao& req, Resposta& r) { CaixaRoute(req, r, false); },
                  DescricaoRota("Suprimento de caixa")
                      .Parametro("VALOR", Exigencia::Obrigatorio, "Valor no formato da loja (\"12,50\"; ponto é milhar)")
                      .TextoJson(200, "A resposta da impressora: status e valor", EsquemaRespostaECF())
                      .Texto(400, "Valor ilegível ou falha", "Erro ao realizar suprimento")
                      .Exemplo(400, "Erro ao realizar suprimento"));
  rotas.Registrar("POST", "cupom", "sangria", [](Requisicao& req, Resposta& r) { CaixaRoute(req, r, true); },
                  DescricaoRota("Sangria de caixa")
                      .Parametro("VALOR", Exigencia::Obrigatorio, "Valor no formato da loja (\"12,50\"; ponto é milhar)")
                      .TextoJson(200, "A resposta da impressora: status e valor", EsquemaRespostaECF())
                      .Texto(400, "Valor ilegível ou falha", "Erro ao realizar sangria")
                      .Exemplo(400, "Erro ao realizar sangria"));
  // A file the printer did not write is an error (the framework answers 400
  // with its message), not an empty success.
  rotas.Registrar("GET", "cupom", "gerararquivomf", [](Requisicao&, Resposta&) {
    ExigirStatusOk(Controlador()->ArquivoMF_DLL(PastaECF() + "Arquivo_MF_" + AgoraFormatado("%d%m%Y_%H%M%S") + ".MF"),
                   "Arquivo da memória fiscal");
  },
                  ArquivoECF("Grava o arquivo da memória fiscal (MF) na pasta ECF")
                      .ExemploSoEsquema(200));
  rotas.Registrar("GET", "cupom", "gerararquivomfd", [](Requisicao&, Resposta&) {
    ExigirStatusOk(Controlador()->ArquivoMFD_DLL2(PastaECF() + "Arquivo_MF_" + AgoraFormatado("%d%m%Y_%H%M%S") + ".MFD"),
                   "Arquivo da MFD");
  },
                  ArquivoECF("Grava o arquivo da memória fita-detalhe (MFD) na pasta ECF")
                      .ExemploSoEsquema(200));
  rotas.Registrar("GET", "cupom", "leituramemoriafiscal", LeituraMemoriaFiscal,
                  ArquivoECF("Leitura da memória fiscal, impressa ou gravada em arquivo assinado (EAD)")
                      .Parametro("TIPO_EMISSAO", Exigencia::Opcional, "1 imprime; outro valor grava o arquivo")
                      .Parametro("TIPO", Exigencia::Opcional, "0 por datas; outro valor por intervalo de reduções")
                      .Parametro("TIPO_MF", Exigencia::Opcional, "S simplificada; outro valor completa")
                      .Parametro("DT_INICIAL", Exigencia::Opcional, "dd/mm/aaaa, exigida com TIPO 0")
                      .Parametro("DT_FINAL", Exigencia::Opcional, "dd/mm/aaaa, exigida com TIPO 0")
                      .Parametro("INT_INICIAL", Exigencia::Opcional, "Primeira redução, exigida com TIPO diferente de 0")
                      .Parametro("INT_FINAL", Exigencia::Opcional, "Última redução, exigida com TIPO diferente de 0")
                      .Exemplo(400, "Item not found"));
  rotas.Registrar("POST", "cupom", "espelho", Espelho,
                  DescricaoRota("Espelho da MFD ou arquivo MFD (Ato COTEP 17/04) por datas ou COO")
                      .Parametro("TIPO_EMISSAO", Exigencia::Obrigatorio, "Diferente de 0: espelho; 0: arquivo MFD")
                      .Parametro("TIPO", Exigencia::Obrigatorio, "0 por datas; outro valor por COO")
                      .Parametro("DATA_INICIAL", Exigencia::Opcional, "dd/mm/aaaa, exigida com TIPO 0")
                      .Parametro("DATA_FINAL", Exigencia::Opcional, "dd/mm/aaaa, exigida com TIPO 0")
                      .Parametro("COO_INICIAL", Exigencia::Opcional, "Exigido com TIPO diferente de 0")
                      .Parametro("COO_FINAL", Exigencia::Opcional, "Exigido com TIPO diferente de 0")
                      .Parametro("ATO_COTEP", Exigencia::Opcional, "true: arquivo no formato do Ato COTEP 17/04")
                      .TextoJson(200, "A resposta da impressora: status e valor", EsquemaRespostaECF())
                      .FaltamParametros({"TIPO_EMISSAO", "TIPO", "DATA_INICIAL", "DATA_FINAL"})
                      .FalhaTexto("Data ilegível ou o motivo da impressora")
                      .Exemplo(400, TextoFaltamParametros({"TIPO_EMISSAO", "TIPO", "DATA_INICIAL", "DATA_FINAL"})));
  rotas.Registrar("POST", "cupom", "registrovendas", RegistroVendas,
                  DescricaoRota("Gera o arquivo de registro de vendas do PAF-ECF com os dados da retaguarda")
                      .Parametro("ANO", Exigencia::Obrigatorio, "Ano")
                      .Parametro("MES", Exigencia::Obrigatorio, "Mês")
                      .Parametro("CNPJS", Exigencia::Obrigatorio, "CNPJs das empresas")
                      .Parametro("EMPRESA", Exigencia::Obrigatorio, "Código da empresa")
                      .Texto(200, "Arquivo gravado na pasta ECF", "Arquivo gerado com sucesso")
                      .Texto(400, "Parâmetro ausente ou a retaguarda recusou", "Erro ao gerar arquivo")
                      .Exemplo(400, "Erro ao gerar arquivo"));

  rotas.Registrar("GET", "cupom", "imprimircupomgerencial", CupomGerencial,
                  DescricaoRota("Imprime o relatório gerencial que a retaguarda monta para a venda")
                      .Parametro("NRVENDA", Exigencia::Obrigatorio, "Número da venda")
                      .Parametro("NRCUPOM", Exigencia::Obrigatorio, "Número do cupom")
                      .Parametro("EMPRESA", Exigencia::Obrigatorio, "Código da empresa")
                      .Parametro("TIPO_REL_GERENCIAL", Exigencia::Obrigatorio, "Tipo do relatório na retaguarda")
                      .Texto(200, "Impresso", "Cupom gerencial impresso com sucesso")
                      .Texto(400, "Falha", "Erro ao imprimir cupom gerencial")
                      .Exemplo(400, "Erro ao imprimir cupom gerencial"));
  rotas.Registrar("POST", "cupom", "imprimircupompresente", CupomPresente,
                  DescricaoRota("Imprime o cupom de presente e o comprovante não fiscal do cartão presente")
                      .Parametro("EMPRESA", Exigencia::Obrigatorio, "Código da empresa")
                      .Parametro("JSON", Exigencia::Obrigatorio, "TNaoFiscal em JSON, codificado para URL")
                      .Texto(200, "Impresso", "Cupom gerencial impresso com sucesso")
                      .Texto(400, "A retaguarda recusou", "Erro ao imprimir cupom gerencial")
                      .FalhaTexto("Cupom aberto, parâmetro ausente (\"Item not found\") ou o motivo da impressora")
                      .Exemplo(400, "Item not found"));
  rotas.Registrar("POST", "cupom", "imprimircupomtroca", CupomTroca,
                  DescricaoRota("Imprime os cupons de troca que a retaguarda monta")
                      .Parametro("NRVENDA", Exigencia::Obrigatorio, "Número da venda")
                      .Parametro("EMPRESA", Exigencia::Obrigatorio, "Código da empresa")
                      .Parametro("TIPO", Exigencia::Obrigatorio, "Tipo do cupom de troca")
                      .Parametro("LISTA", Exigencia::Obrigatorio, "Itens da troca")
                      .Texto(200, "Impresso", "Cupom de troca impresso com sucesso")
                      .Texto(400, "Falha", "Erro ao imprimir cupom de troca")
                      .Exemplo(400, "Erro ao imprimir cupom de troca"));
  rotas.Registrar("POST", "cupom", "imprimircupombaixa", CupomBaixa,
                  DescricaoRota("Imprime o recebimento não fiscal de uma baixa de título")
                      .Parametro("JSON", Exigencia::Obrigatorio, "TDadosBaixa em JSON, codificado para URL")
                      .Texto(200, "Impresso (sem corpo)", "")
                      .FalhaTexto("Cupom aberto, JSON ausente (\"Item not found\") ou o motivo da impressora")
                      .Exemplo(400, "Item not found"));
  rotas.Registrar("POST", "cupom", "identificapaf", [](Requisicao& req, Resposta& r) {
    ImprimirRelatorioPAF(req, r, "IDENT PAF-ECF", true);
  },
                  DescricaoRota("Imprime o relatório de identificação do PAF-ECF")
                      .Texto(200, "Impresso", "Comando efetuado com sucesso")
                      .Texto(400, "Falha", "Erro ao efetuar comando")
                      .Exemplo(200, "Comando efetuado com sucesso"));
  rotas.Registrar("GET", "cupom", "parametrosconfiguracao", [](Requisicao& req, Resposta& r) {
    ImprimirRelatorioPAF(req, r, "PARAM. CONFIG.", false);
  },
                  DescricaoRota("Imprime o relatório de parâmetros de configuração do PAF-ECF")
                      .Texto(200, "Impresso", "Comando efetuado com sucesso")
                      .Texto(400, "Falha", "Erro ao efetuar comando")
                      .Exemplo(200, "Comando efetuado com sucesso"));
  // Coupons with their items; the sales record and the mirror carry many.
  for (const char* rota : {"imprimircupom", "imprimircupompresente", "imprimircupomtroca", "imprimircupombaixa",
                           "espelho", "registrovendas"})
    tabela.DefinirLimiteCorpo("POST", "cupom", rota, 2 << 20);
}

}  // namespace zandrino
