#include "tef/rotas_tef.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <optional>
#include <thread>

#include "host/sale/arquivos_venda.h"
#include "host/docs/descricao_rota.h"
#include "host/http/codificacao_url.h"
#include "host/http/parametros_rota.h"
#include "host/json/mensagem.h"
#include "host/log/log.h"
#include "host/sale/caixa.h"
#include "host/sale/cupom_venda.h"
#include "host/sale/pagamentos_tef.h"
#include "host/sale/rotas_no_caixa.h"
#include "host/operator/operador.h"
#include "host/web_api/conexao_rest.h"
#include "platform/base/erro.h"
#include "platform/base/numeros.h"
#include "tef/controller_tef.h"

namespace zandrino {
namespace {

constexpr const char* kSemADM = "Não foi possível executar o processo do ADM.";
constexpr const char* kSemReimpressao = "Não foi possível realizar a reimpressão do comprovante.";
constexpr const char* kInstabilidade =
    "Processo não realizado. Gerenciador do TEF pode estar com instabilidade ou não respondendo. Poderá "
    "ocorrer o estorno do pagamento.";

// An amount in the shop's number format (decimal comma; a dot is a
// thousands mark there, so "1.234" is refused); raises as the conversion of
// an unreadable text does.
Dinheiro ValorLocal(const std::string& texto) {
  auto centavos = LerEscalado(texto, 2, Separador::Virgula);
  if (!centavos) throw EZandrino("'" + texto + "' is not a valid floating point value");
  return Dinheiro::DeCentavos(*centavos);
}

// "#,##0.00" in the shop's format: 1.234,50.
std::string Moeda(Dinheiro valor) { return FormatarDinheiro(valor, Separador::Virgula, '.'); }

std::shared_ptr<TControllerTEF> Controlador() { return TControllerTEF::Processo(); }

void SolicitaAdm(Requisicao& requisicao, Resposta& resposta) {
  auto tef = Controlador();
  if (!tef) {
    resposta.Enviar(kGerenciadorTEFInativo, 400);
    return;
  }
  try {
    tef->SolicitaAdm();
    resposta.Enviar("");
  } catch (const std::exception& erro) {
    TLog::SalvarLog(erro, &requisicao);
    resposta.Enviar(*erro.what() ? erro.what() : kSemADM, 400);
  }
}

void CancelarTEF(Requisicao& requisicao, Resposta& resposta) {
  auto tef = Controlador();
  if (!tef) {
    resposta.Enviar(kGerenciadorTEFInativo, 400);
    return;
  }
  CompletaParametros(requisicao.consulta, {"REDE", "NSU", "FINALIZADO", "NRCUPOM", "VALOR", "USUARIO"});
  try {
    std::string texto = tef->EnviarCNC(requisicao.Parametro("REDE"), requisicao.Parametro("NSU"),
                                       requisicao.Parametro("FINALIZADO"), requisicao.Parametro("NRCUPOM"),
                                       ValorLocal(requisicao.Parametro("VALOR")), false);
    resposta.Enviar(texto.empty() ? "Sucesso" : texto);
  } catch (const std::exception& erro) {
    TLog::SalvarLog(erro, &requisicao);
    if (*erro.what()) {
      resposta.Enviar(erro.what(), 400);
      return;
    }
    Dinheiro valor;
    try {
      valor = ValorLocal(requisicao.Parametro("VALOR"));
    } catch (const std::exception&) {
    }
    resposta.Enviar("Problemas no cancelamento de cartão com R$ " + Moeda(valor) + " e NSU: " +
                        requisicao.Parametro("NSU") + "!\nUtilize o Menu \"TEF\\Solicitar ADM\" para efetuar o "
                        "cancelamento.",
                    400);
  }
}

void ReimpressaoTEF(Requisicao& requisicao, Resposta& resposta) {
  auto tef = Controlador();
  if (!tef) {
    resposta.Enviar(kGerenciadorTEFInativo, 400);
    return;
  }
  try {
    if (!tef->PreparaReimpressaoTEF(DecodificaURL(ParametroObrigatorio(requisicao, "COMPROVANTE_TEF")))) {
      resposta.Enviar(kSemReimpressao, 400);
      return;
    }
    resposta.Enviar("");
  } catch (const std::exception& erro) {
    TLog::SalvarLog(erro, &requisicao);
    resposta.Enviar(*erro.what() ? erro.what() : kSemReimpressao, 400);
  }
}

// Tells the back office the sale is paid. Only a missing answer is retried:
// any answer of the back office is its decision.
void FinalizarVendaNoRetaguarda(int32_t codVenda, const std::string& empresa) {
  TConexaoREST conexao;
  for (int tentativa = 1; tentativa <= 5; ++tentativa) {
    conexao.ConectaAPI(EnderecoAPIWeb("/quelmar/vendas/v1/finalizavenda?"), "", {"CODVENDA", "EMPRESA", "USUARIO"},
                       {std::to_string(codVenda), CodificaURL(empresa), "TEF"}, TTipoRequisicao::Post, 5000);
    if (conexao.status() != 0) break;
    if (tentativa < 5) std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  }
  if (conexao.status() == 200) return;
  if (conexao.status() == 0) throw EZandrino(kInstabilidade);
  TMensagem mensagem;
  try {
    DeJson(conexao.response(), mensagem);
  } catch (const std::exception&) {
    mensagem.FMensagem = conexao.response();
  }
  throw EZandrino(mensagem.FMensagem);
}

void VendaManualTEF(Requisicao& requisicao, Resposta& resposta) {
  HabilitarReenvioCanceladas();
  auto tef = Controlador();
  if (!tef) {
    resposta.Enviar(kGerenciadorTEFInativo, 400);
    return;
  }
  TCupom cupom;
  try {
    DeJson(requisicao.corpo, cupom);
  } catch (const std::exception& erro) {
    TLog::SalvarLog(EZandrino(std::string("Ocorreu ao conveter para tef ") + erro.what()), &requisicao);
    resposta.Enviar("Ocorreu ao conveter para tef", 400);
    return;
  }
  bool cartaoAberto = false;
  // The cards of this request only: confirming or undoing them never touches
  // a coupon's. Not kept across a restart: an interrupted manual sale is undone.
  static std::atomic<uint64_t> sequencia{0};
  const std::string chave = "tef/" + requisicao.Parametro("EMPRESA") + "/" + std::to_string(cupom.FCodVenda) + "/" +
                            std::to_string(std::time(nullptr)) + "-" + std::to_string(++sequencia);
  try {
    TCupomRetorno retorno;
    retorno.FEmpresa = ParametroObrigatorio(requisicao, "EMPRESA");
    retorno.FCodVenda = cupom.FCodVenda;
    int cartao = 1;
    for (const auto& pagamento : cupom.FFormaPagamento) {
      if (!pagamento.FUsaTEF) continue;
      std::optional<TRespostaTEF> aprovado;
      while (!(aprovado = tef->SolicitaVendaTEF("0", pagamento.FCodMoedaECF, pagamento.FValor,
                                                pagamento.FQtde_Parcela,
                                                static_cast<TTipoCartao>(pagamento.FTipo_Cartao), cartao, chave))) {
        // The manager asks about other payment forms only once a card of the
        // sale is approved; a first card that keeps failing must not hold the
        // request for ever.
        if (cartao == 1 && !Operador().Perguntar("Atenção",
                                                 "Gostaria de continuar a transação com outra(s) forma(s) de "
                                                 "pagamento ?",
                                                 true)) {
          std::string motivo = tef->UltimaMensagem();
          throw EZandrino(motivo.empty() ? "Transação não aprovada." : motivo);
        }
      }
      cartaoAberto = true;
      TRespostaTEF cartaoAprovado = std::move(*aprovado);
      cartaoAprovado.FCodCondiVenda = pagamento.FCodCondivenda;
      cartaoAprovado.FCodMoedaECF = pagamento.FCodMoedaECF;
      cartaoAprovado.FValor = pagamento.FValor;
      retorno.AddTEF(cartaoAprovado);
      if (!tef->ImprimirComprovante("0", cartaoAprovado.FCodMoedaECF, cartaoAprovado.FComprovante,
                                    cartaoAprovado.FValor, nullptr, false, false, false, chave)) {
        tef->CancelaTransacaoTEF(chave);
        cartaoAberto = false;
        throw EZandrino("Erro ao Imprimir TEF");
      }
      ++cartao;
    }
    if (cupom.FCodVenda != 0) FinalizarVendaNoRetaguarda(cupom.FCodVenda, retorno.FEmpresa);
    TLog::SalvarLogInformacao("Venda: " + std::to_string(cupom.FCodVenda) + " Finalizada com o TEF");
    std::string texto = ParaTextoJson(retorno);
    if (!retorno.FTEF.empty()) {
      tef->EnviarCNF("0", chave);
      cartaoAberto = false;
      // From here the card is charged and the back office knows the sale is
      // paid: a sale file that cannot be written is an error-log entry, not
      // a failed sale.
      try {
        GravarVenda(texto);
      } catch (const std::exception& erro) {
        TLog::SalvarLog(erro, &requisicao);
      }
    }
    resposta.EnviarJson(texto);
  } catch (const std::exception& erro) {
    if (cartaoAberto) {
      try {
        tef->CancelaTransacaoTEF(chave);
      } catch (const std::exception& e) {
        TLog::SalvarLog(e, &requisicao);
      }
    }
    TLog::SalvarLog(erro, &requisicao);
    resposta.Enviar(erro.what(), 400);
  }
}

}  // namespace

void RegistrarRotasTEF(TabelaRotas& tabela) {
  // Every card operation runs alone at the checkout, never inside another
  // request's coupon or card sale (see Caixa).
  RotasNoCaixa rotas{tabela};
  tabela.Registrar("GET", "tef", "pingtef", [](Requisicao&, Resposta& r) {
    if (Controlador()) r.Enviar("true");
    else r.Enviar("false", 400);
  },
                   DescricaoRota("Diz se o gerenciador TEF está configurado e ativo")
                       .Texto(200, "TEF ativo", "true")
                       .Texto(400, "TEF inativo", "false")
                       .Exemplo(200, "true"));
  rotas.Registrar("POST", "tef", "adm", [](Requisicao&, Resposta&) { TControllerTEF::ADMTEF(); },
                  DescricaoRota("Abre o menu administrativo do gerenciador TEF")
                      .Texto(200, "Menu executado (sem corpo)", "")
                      .FalhaTexto()
                      .Exemplo(200, ""));
  rotas.Registrar("GET", "tef", "solicitadm", SolicitaAdm,
                  DescricaoRota("Pede ao gerenciador TEF a função administrativa")
                      .Texto(200, "Feito (sem corpo)", "")
                      .Texto(400, "TEF inativo", kGerenciadorTEFInativo)
                      .FalhaTexto(std::string("O motivo do gerenciador, ou \"") + kSemADM + "\"")
                      .Exemplo(200, ""));
  rotas.Registrar("GET", "tef", "cancelartef", CancelarTEF,
                  DescricaoRota("Cancela uma transação de cartão já confirmada")
                      .Parametro("REDE", Exigencia::Opcional, "Rede (adquirente) da transação")
                      .Parametro("NSU", Exigencia::Opcional, "NSU da transação")
                      .Parametro("FINALIZADO", Exigencia::Opcional, "Código de finalização da transação")
                      .Parametro("NRCUPOM", Exigencia::Opcional, "Número do cupom")
                      .Parametro("VALOR", Exigencia::Obrigatorio, "Valor no formato da loja (\"12,50\")")
                      .Parametro("USUARIO", Exigencia::Opcional, "Usuário")
                      .Texto(200, "Cancelada: o texto do gerenciador, ou \"Sucesso\"")
                      .Texto(400, "TEF inativo", kGerenciadorTEFInativo)
                      .FalhaTexto("O motivo, ou \"Problemas no cancelamento de cartão com R$ … e NSU: …\"")
                      .Exemplo(400, "'' is not a valid floating point value"));
  rotas.Registrar("GET", "tef", "reimpressaotef", ReimpressaoTEF,
                  DescricaoRota("Reimprime um comprovante de cartão")
                      .Parametro("COMPROVANTE_TEF", Exigencia::Obrigatorio, "O comprovante, codificado para URL")
                      .Texto(200, "Reimpresso (sem corpo)", "")
                      .Texto(400, "TEF inativo", kGerenciadorTEFInativo)
                      .FalhaTexto(std::string("Parâmetro ausente (\"Item not found\"), ou \"") + kSemReimpressao + "\"")
                      .Exemplo(400, "Item not found"));
  rotas.Registrar("POST", "tef", "vendamanualtef", VendaManualTEF,
                  DescricaoRota("Venda só com cartões, sem cupom fiscal")
                      .Detalhe("Cada pagamento com usaTEF passa pelo gerenciador; se o primeiro cartão falha, o "
                               "operador decide se continua com outra forma de pagamento. Aprovados os cartões, "
                               "a retaguarda é avisada e só então os cartões são confirmados.")
                      .Parametro("EMPRESA", Exigencia::Obrigatorio, "Código da empresa")
                      .CorpoJson(EsquemaJson<TCupom>(Sentido::Entrada), "A venda com os pagamentos")
                      .Json(200, "Os cartões aprovados", EsquemaJson<TCupomRetorno>(Sentido::Saida))
                      .Texto(400, "Corpo ilegível", "Ocorreu ao conveter para tef")
                      .Texto(400, "TEF inativo", kGerenciadorTEFInativo)
                      .FalhaTexto("O motivo do gerenciador ou da retaguarda")
                      .Exemplo(400, "Ocorreu ao conveter para tef"));
}

}  // namespace zandrino
