#include "bureaus/scc/controller_scc.h"

#include "bureaus/settings/ini_serasa.h"
#include "host/settings/settings.h"
#include "platform/base/erro.h"
#include "platform/base/numeros.h"
#include "platform/http_client/cliente_http.h"

namespace zandrino::scc {

namespace {

// Whole-call limit of each of the two calls, seconds, when SERASA_SCC/TIMEOUT
// does not give one: a service that is down must answer the page in seconds.
constexpr long kTimeoutPadraoSegundos = 20;

long TimeoutMs() {
  const std::string texto = LerIni("SERASA_SCC", "TIMEOUT", CaminhoIni(), "");
  const int64_t segundos = LerInteiro(texto).value_or(0);
  return static_cast<long>(segundos > 0 && segundos <= 600 ? segundos : kTimeoutPadraoSegundos) * 1000L;
}

// The message a JSON answer carries ("message" or "mensagem"), if any.
std::string MensagemDe(const std::string& corpo) {
  JsonEntrada json;
  if (!AnalisarJson(corpo, json) || !json.is_object()) return {};
  for (const char* chave : {"message", "mensagem", "erro", "error"})
    if (auto it = json.find(chave); it != json.end() && it->is_string()) return it->get<std::string>();
  return {};
}

std::string Postar(IClienteHttp& cliente, const std::string& url, const std::string& corpo, const std::string& token,
                   const char* etapa) {
  PedidoHttp pedido;
  pedido.metodo = "POST";
  pedido.url = url;
  pedido.corpo = corpo;
  pedido.timeoutMs = TimeoutMs();
  pedido.cabecalhos = {{"Accept", "application/json"}, {"Content-Type", "application/json"}};
  if (!token.empty()) pedido.cabecalhos.emplace_back("Authorization", "Bearer " + token);
  const RespostaHttp resposta = cliente.Executar(pedido);
  if (resposta.status == 0) throw EZandrino(std::string("Falha na comunicação com o serviço SCC (") + etapa + "): " + resposta.erro);
  if (resposta.status < 200 || resposta.status >= 300) {
    const std::string mensagem = MensagemDe(resposta.corpo);
    throw EZandrino(std::string("O serviço SCC (") + etapa + ") respondeu HTTP " + std::to_string(resposta.status) +
                    (mensagem.empty() ? "" : ": " + mensagem));
  }
  return resposta.corpo;
}

// A count or a score as a whole number; the report has always written them
// so, whatever the service sent after the point.
std::string Inteiro(double valor) { return FormatarDouble(valor, 0, Separador::Ponto); }

}  // namespace

std::string DocumentoConsultado(const std::string& cnpj) {
  std::string documento;
  for (char c : cnpj)
    if (c != '/' && c != '.' && c != '-') documento += c;
  return documento;
}

std::string TControllerSCC::OrvaldeSCC() {
  TIniSerasa ini(CaminhoIni(), empresa_);
  const std::string url = LerIni("SERASA_SCC", "URL", CaminhoIni(), "");
  const std::string usuario = LerIni("SERASA_SCC", "USUARIO", CaminhoIni(), "");
  const std::string senha = LerIni("SERASA_SCC", "SENHA", CaminhoIni(), "");
  if (url.empty()) throw EZandrino("Endereço do serviço SCC não informado (SERASA_SCC/URL)");
  auto cliente = CriarClienteHttp();

  JsonSaida login;
  login["logon"] = usuario;
  login["senha"] = senha;
  const std::string respostaLogin = Postar(*cliente, url + "login", TextoJson(login), "", "login");
  JsonEntrada json;
  if (!AnalisarJson(respostaLogin, json) || !json.is_object())
    throw EZandrino("A resposta do login SCC não é um objeto JSON");
  auto token = json.find("token");
  if (token == json.end()) throw EZandrino("Value 'token' not found");
  if (!token->is_string()) throw EZandrino("Value 'token' is not a text");

  const std::string documento = DocumentoConsultado(scc_.FCnpj);
  JsonSaida pedido;
  pedido["doc_consultado"] = documento;
  const std::string respostaRelato =
      Postar(*cliente, url + "consultas/relato", TextoJson(pedido), token->get<std::string>(), "relato");
  TRelatoClass relato;
  DeJson(respostaRelato, relato);
  return TextoRelato(relato, documento);
}

std::string TextoRelato(const TRelatoClass& relato, const std::string& documento) {
  std::string texto = "Consulta Serasa SCC Check\r\n";
  texto += "CNPJ: " + documento + "\r\n";
  const auto& id = relato.Fidentificacao.Fdetalhe;
  if (!id.Frazao_social.empty()) texto += "Razão social: " + id.Frazao_social + "\r\n";
  const auto& situacao = relato.Fdados_controle_empresa.Fdetalhe;
  if (!situacao.Fdesc_situacao_cadastral.empty())
    texto += "Situação cadastral: " + situacao.Fdesc_situacao_cadastral + "\r\n";
  const auto& local = relato.Flocalizacao_empresa.Fdetalhe;
  if (!local.Fcidade.empty()) texto += "Localização: " + local.Fcidade + "/" + local.Fuf + "\r\n";
  texto += "Resumo:\r\n";
  if (relato.Fresumo.Fdetalhes.empty()) texto += "  (sem detalhes)\r\n";
  for (const TDetalhesClass_003& d : relato.Fresumo.Fdetalhes) {
    texto += "  " + d.Fdiscriminacao + ": ";
    if (!d.Fconstam_dados) {
      texto += "NADA CONSTA\r\n";
      continue;
    }
    texto += "CONSTA " + Inteiro(d.Fqtd_ocorrencias) + " ocorrência(s), total R$ " +
             FormatarDinheiro(d.Fvlr_total, Separador::Ponto);
    if (!d.Fmes_final_intervalo.empty()) texto += ", até " + d.Fmes_final_intervalo;
    if (!d.Forigem_ultima_ocorrencia.empty()) texto += ", última: " + d.Forigem_ultima_ocorrencia;
    texto += "\r\n";
  }
  const auto& score = relato.Fserasa_score_positivo_empresas.Fdetalhe;
  if (!score.Fclassificacao_risco.empty() || score.Fpontuacao != 0)
    texto += "Score: " + Inteiro(score.Fpontuacao) + " (" + score.Fclassificacao_risco + ") " + score.Fdesc_risco +
             "\r\n";
  return texto;
}

}  // namespace zandrino::scc
