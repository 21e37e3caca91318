#include "bureaus/navegador/servicos_consulta.h"

#include <nlohmann/json.hpp>
#include <random>

#include "host/http/codificacao_url.h"
#include "platform/base/erro.h"

namespace zandrino {
namespace {

std::string Digitos(const std::string& texto) {
  std::string saida;
  for (char c : texto)
    if (c >= '0' && c <= '9') saida += c;
  return saida;
}

// A failed call's message: no answer (down, time-out) or an error status.
void VerificarResposta(const RespostaHttp& resposta, const std::string& servico) {
  if (resposta.status == 0)
    throw EZandrino("Serviço " + servico + " não respondeu: " + (resposta.erro.empty() ? "sem resposta" : resposta.erro));
  if (resposta.status < 200 || resposta.status >= 300)
    throw EZandrino("Serviço " + servico + " respondeu com o status " + std::to_string(resposta.status) + ".");
}

}  // namespace

std::string ConsultarDossieTotal(IClienteHttp& cliente, const std::string& endereco, const std::string& credencial,
                                 const std::string& cnpj, bool teste, long timeoutMs) {
  PedidoHttp pedido;
  std::string base = endereco;
  while (!base.empty() && base.back() == '/') base.pop_back();
  // Values are encoded: a credential or document cannot add parameters.
  pedido.url = base + "/WebServices/ws.php?CREDENCIAL=" + CodificaURL(credencial) +
               "&PRODUTO=111&FORMATO_SAIDA=XML&TESTE=" + (teste ? "1" : "0") + "&CNPJ=" + CodificaURL(cnpj);
  pedido.cabecalhos = {{"Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"}};
  pedido.timeoutMs = timeoutMs;
  const RespostaHttp resposta = cliente.Executar(pedido);
  VerificarResposta(resposta, "DossieTotal");
  return resposta.corpo;
}

std::string CorpoConnect(const PedidoConnect& dados, const std::string& fronteira) {
  static const char* kConsultas[] = {"RELATO", "CREDNET_PEFIN", "CREDNET_LIGHT", "CONCENTRE"};
  const std::string documento = Digitos(dados.documento);
  const std::pair<std::string, std::string> campos[] = {
      {"login", dados.login},
      {"password", dados.password},
      {"idclient", dados.idClient},
      {"consulta", kConsultas[static_cast<int>(dados.tipo)]},
      {"apikey", dados.apiKey},
      {"tipodocumento", documento.size() < 14 ? "F" : "J"},
      {"documento", documento},
      {"agregados", "P8FP"},
      {"estatica", "N"},
      {"tiporesposta", "H"},
  };
  std::string corpo;
  for (const auto& [nome, valor] : campos)
    corpo += "--" + fronteira + "\r\nContent-Disposition: form-data; name=\"" + nome + "\"\r\n\r\n" + valor + "\r\n";
  return corpo + "--" + fronteira + "--\r\n";
}

std::string ConsultarConnect(IClienteHttp& cliente, const PedidoConnect& dados) {
  std::mt19937_64 gerador(std::random_device{}());
  const std::string fronteira = "----zandrino" + std::to_string(gerador());
  const std::string corpo = CorpoConnect(dados, fronteira);
  PedidoHttp pedido;
  pedido.metodo = "POST";
  pedido.url = dados.url;
  pedido.cabecalhos = {{"Content-Type", "multipart/form-data; boundary=" + fronteira}};
  pedido.corpo = corpo;
  pedido.timeoutMs = dados.timeoutMs;
  const RespostaHttp resposta = cliente.Executar(pedido);
  VerificarResposta(resposta, "Connect");
  return MontaDadosHTML(resposta.corpo);
}

std::string MontaDadosHTML(const std::string& respostaJson) {
  static const std::pair<const char*, const char*> kEntidades[] = {
      {"&atilde;", "ã"}, {"&acirc;", "â"}, {"&aacute;", "á"}, {"&agrave;", "à"}, {"&Atilde;", "Ã"},
      {"&Acirc;", "Â"},  {"&Aacute;", "Á"}, {"&Agrave;", "À"}, {"&eacute;", "é"}, {"&egrave;", "è"},
      {"&ecirc;", "ê"},  {"&Eacute;", "É"}, {"&Egrave;", "È"}, {"&Ecirc;", "Ê"},  {"&iacute;", "í"},
      {"&igrave;", "ì"}, {"&icirc;", "î"},  {"&Iacute;", "Í"}, {"&Igrave;", "Ì"}, {"&Icirc;", "Î"},
      {"&otilde;", "õ"}, {"&ocirc;", "ô"},  {"&oacute;", "ó"}, {"&ograve;", "ò"}, {"&Otilde;", "Õ"},
      {"&Ocirc;", "Ô"},  {"&Oacute;", "Ó"}, {"&Ograve;", "Ò"}, {"&ucirc;", "û"},  {"&uacute;", "ú"},
      {"&ugrave;", "ù"}, {"&Ucirc;", "Û"},  {"&Uacute;", "Ú"}, {"&Ugrave;", "Ù"}, {"&ccedil;", "ç"},
      {"&Ccedil;", "Ç"}};
  try {
    const auto json = nlohmann::json::parse(respostaJson);
    // The member decoded as JSON, so the page keeps its quotes and breaks.
    std::string html = json.at("respostaHtml").get<std::string>();
    for (const auto& [entidade, letra] : kEntidades) {
      const std::string de = entidade;
      for (std::size_t pos = html.find(de); pos != std::string::npos; pos = html.find(de, pos))
        html.replace(pos, de.size(), letra);
    }
    return html;
  } catch (const std::exception& erro) {
    throw EZandrino(std::string("Erro na função montaDadosHTML.\r\n") + erro.what());
  }
}

}  // namespace zandrino
