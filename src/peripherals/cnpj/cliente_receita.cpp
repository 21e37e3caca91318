#include "peripherals/cnpj/cliente_receita.h"

#include <map>

#include "host/core/requisicao.h"
#include "host/http/codificacao_url.h"
#include "host/integration/texto.h"
#include "host/settings/settings.h"
#include "peripherals/cnpj/comprovante_cnpj.h"
#include "platform/base/erro.h"
#include "platform/base/texto.h"
#include "platform/tef/protocolo_tef.h"

namespace zandrino {
namespace {

constexpr long kEsperaMs = 20000;

bool TemControle(const std::string& texto) {
  for (unsigned char c : texto)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

// Headers that we set ourselves or that describe the other exchange's body.
bool CabecalhoNosso(const std::string& nome) {
  return NaLista(nome, {"Host", "Content-Length", "Content-Type", "Cookie", "Connection",
                                "Transfer-Encoding", "Accept-Encoding"});
}

std::string Digitos(const std::string& texto) {
  std::string d;
  for (char c : texto)
    if (c >= '0' && c <= '9') d.push_back(c);
  return d;
}

// Cookie jar of one query: name -> value, in the order first seen.
class Cookies {
 public:
  // "name=value; Path=/; HttpOnly" keeps "name=value"; lines with control
  // characters or without a name are left out.
  void Adicionar(const std::string& linha) {
    const std::string par = Aparar(linha.substr(0, linha.find(';')));
    const size_t igual = par.find('=');
    if (igual == std::string::npos || igual == 0 || TemControle(par)) return;
    const std::string nome = Aparar(par.substr(0, igual));
    if (!valores_.count(nome)) ordem_.push_back(nome);
    valores_[nome] = Aparar(par.substr(igual + 1));
  }
  void DaResposta(const RespostaHttp& resposta) {
    for (const auto& [nome, valor] : resposta.cabecalhos)
      if (IguaisSemCaixa(nome, "Set-Cookie")) Adicionar(valor);
  }
  std::string Cabecalho() const {
    std::string texto;
    for (const auto& nome : ordem_) texto += (texto.empty() ? "" : "; ") + nome + "=" + valores_.at(nome);
    return texto;
  }

 private:
  std::vector<std::string> ordem_;
  std::map<std::string, std::string> valores_;
};

PedidoHttp Pedido(const std::string& metodo, const std::string& url, const std::vector<std::string>& cabecalhos,
                  const Cookies& cookies) {
  PedidoHttp pedido;
  pedido.metodo = metodo;
  pedido.url = url;
  pedido.timeoutMs = kEsperaMs;
  for (const auto& linha : cabecalhos) {
    const size_t doisPontos = linha.find(':');
    if (doisPontos == std::string::npos || TemControle(linha)) continue;
    const std::string nome = Aparar(linha.substr(0, doisPontos));
    if (nome.empty() || CabecalhoNosso(nome)) continue;
    pedido.cabecalhos.emplace_back(nome, Aparar(linha.substr(doisPontos + 1)));
  }
  const std::string cookie = cookies.Cabecalho();
  if (!cookie.empty()) pedido.cabecalhos.emplace_back("Cookie", cookie);
  return pedido;
}

std::string CabecalhoResposta(const RespostaHttp& resposta, const char* nome) {
  for (const auto& [n, valor] : resposta.cabecalhos)
    if (IguaisSemCaixa(n, nome)) return valor;
  return {};
}

// The page as UTF-8: the service's pages may come in ISO-8859-1.
std::string TextoPagina(const RespostaHttp& resposta) {
  const std::string tipo = Minusculas(CabecalhoResposta(resposta, "Content-Type"));
  if (tipo.find("iso-8859-1") != std::string::npos || tipo.find("windows-1252") != std::string::npos)
    return Cp1252ParaUtf8(resposta.corpo);
  return resposta.corpo;
}

void ExigirResposta(const RespostaHttp& resposta) {
  if (resposta.status == 0) throw EZandrino("A Receita Federal não respondeu: " + resposta.erro);
}

}  // namespace

std::string EnderecoReceita() {
  std::string url = LerIni(kSecaoReceita, kChaveUrlReceita, CaminhoIni(), kUrlReceitaPadrao);
  if (url.empty()) url = kUrlReceitaPadrao;
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

std::string ConsultarComprovanteCNPJ(const ConsultaComprovante& consulta, IClienteHttp& cliente) {
  const std::string base = EnderecoReceita();
  Cookies cookies;
  for (const auto& linha : consulta.cookies) cookies.Adicionar(linha);

  PedidoHttp valida = Pedido("POST", base + kPaginaValidaCNPJ, consulta.cabecalhos, cookies);
  valida.cabecalhos.emplace_back("Content-Type", "application/x-www-form-urlencoded");
  valida.corpo = "origem=comprovante&cnpj=" + Digitos(consulta.cnpj) +
                 "&txtTexto_captcha_serpro_gov_br=" + CodificaURL(consulta.captcha) + "&search_type=cnpj";
  const RespostaHttp resposta = cliente.Executar(valida);
  ExigirResposta(resposta);
  cookies.DaResposta(resposta);
  std::string pagina = TextoPagina(resposta);
  if (resposta.status >= 300 && resposta.status < 400 &&
      CabecalhoResposta(resposta, "Location").find("Cnpjreva_Comprovante") != std::string::npos) {
    const RespostaHttp cartao =
        cliente.Executar(Pedido("GET", base + kPaginaComprovanteCNPJ, consulta.cabecalhos, cookies));
    ExigirResposta(cartao);
    pagina = cartao.status == 200 ? TextoPagina(cartao) : std::string();
  } else if (resposta.status != 200) {
    throw EZandrino("A Receita Federal recusou a consulta do CNPJ (HTTP " + std::to_string(resposta.status) + ")");
  }
  if (!EhComprovanteCNPJ(pagina))
    throw EZandrino("Erro na consulta do CNPJ: os caracteres digitados não conferem com a imagem (captcha recusado)");
  return pagina;
}

}  // namespace zandrino
