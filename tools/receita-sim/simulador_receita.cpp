#include "simulador_receita.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <stdexcept>

namespace zandrino::sim {
namespace {

constexpr const char* kPasta = "/Servicos/cnpjreva/";

std::string Digitos(const std::string& texto) {
  std::string d;
  for (char c : texto)
    if (std::isdigit(static_cast<unsigned char>(c))) d.push_back(c);
  return d;
}

// "12345678000190" -> "12.345.678/0001-90".
std::string CnpjFormatado(const std::string& cnpj) {
  if (cnpj.size() != 14) return cnpj;
  return cnpj.substr(0, 2) + "." + cnpj.substr(2, 3) + "." + cnpj.substr(5, 3) + "/" + cnpj.substr(8, 4) + "-" +
         cnpj.substr(12, 2);
}

std::string Campo(const std::string& rotulo, const std::string& valor) {
  return "<td><font face=\"Arial\" style=\"font-size: 6pt\">" + rotulo +
         "</font><br><font face=\"Arial\" style=\"font-size: 8pt\"><b>" + valor + "</b></font></td>\n";
}

std::string Pagina(const std::string& titulo, const std::string& corpo) {
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + titulo + "</title></head><body>\n" + corpo +
         "</body></html>\n";
}

}  // namespace

SimuladorReceita::SimuladorReceita(int porta) {
  const std::string pasta = kPasta;
  servidor_.Get(pasta + "Cnpjreva_Solicitacao.asp", [this](const httplib::Request& pedido, httplib::Response& resposta) {
    Registrar(pedido);
    const std::string sessao = NovaSessao();
    resposta.set_header("Set-Cookie", std::string(kCookieSessao) + "=" + sessao + "; path=/; HttpOnly");
    const std::string cnpj = pedido.get_param_value("cnpj");
    resposta.set_content(
        Pagina("Emissão de Comprovante de Inscrição e de Situação Cadastral",
               "<h3>Emissão de Comprovante de Inscrição e de Situação Cadastral</h3>\n"
               "<form id=\"frmConsulta\" method=\"post\" action=\"valida.asp\">\n"
               "<input type=\"hidden\" name=\"origem\" value=\"comprovante\">\n"
               "<input type=\"hidden\" name=\"search_type\" value=\"cnpj\">\n"
               "CNPJ: <input type=\"text\" id=\"cnpj\" name=\"cnpj\" value=\"" + Digitos(cnpj) + "\"><br>\n"
               "<img id=\"imgCaptcha\" src=\"captcha.asp\" alt=\"captcha\"><br>\n"
               "Digite os caracteres acima: <input type=\"text\" id=\"txtTexto_captcha_serpro_gov_br\" "
               "name=\"txtTexto_captcha_serpro_gov_br\"><br>\n"
               "<input type=\"submit\" id=\"submit1\" value=\"Consultar\">\n</form>\n"),
        "text/html; charset=utf-8");
  });
  servidor_.Get(pasta + "captcha.asp", [this](const httplib::Request& pedido, httplib::Response& resposta) {
    Registrar(pedido);
    resposta.set_content(std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"180\" height=\"50\">"
                                     "<rect width=\"180\" height=\"50\" fill=\"#eee\"/><text x=\"20\" y=\"35\" "
                                     "font-size=\"28\" font-family=\"monospace\">") +
                             kCaptcha + "</text></svg>",
                         "image/svg+xml");
  });
  servidor_.Post(pasta + "valida.asp", [this](const httplib::Request& pedido, httplib::Response& resposta) {
    Registrar(pedido);
    const std::string sessao = Sessao(pedido);
    const std::string cnpj = Digitos(pedido.get_param_value("cnpj"));
    bool aceito = false;
    {
      std::lock_guard trava(mutex_);
      aceito = sessoes_.count(sessao) && pedido.get_param_value("txtTexto_captcha_serpro_gov_br") == kCaptcha &&
               cnpj.size() == 14;
      if (aceito) validadas_[sessao] = cnpj;
    }
    if (aceito) {
      resposta.status = 302;
      resposta.set_header("Location", "Cnpjreva_Comprovante.asp");
      return;
    }
    resposta.set_content(Pagina("Erro na Consulta",
                                "<h3>Erro na Consulta</h3>\n<p>Os caracteres digitados não correspondem à imagem. "
                                "<a href=\"Cnpjreva_Solicitacao.asp\">Voltar</a></p>\n"),
                         "text/html; charset=utf-8");
  });
  servidor_.Get(pasta + "Cnpjreva_Comprovante.asp", [this](const httplib::Request& pedido, httplib::Response& resposta) {
    Registrar(pedido);
    std::string cnpj;
    {
      std::lock_guard trava(mutex_);
      auto it = validadas_.find(Sessao(pedido));
      if (it != validadas_.end()) cnpj = it->second;
    }
    if (cnpj.empty()) {
      resposta.status = 302;
      resposta.set_header("Location", "Cnpjreva_Solicitacao.asp");
      return;
    }
    resposta.set_content(PaginaComprovante(cnpj), "text/html; charset=utf-8");
  });
  if (porta > 0)
    porta_ = servidor_.bind_to_port("127.0.0.1", porta) ? porta : 0;
  else
    porta_ = servidor_.bind_to_any_port("127.0.0.1");
  if (porta_ <= 0) throw std::runtime_error("receita-sim: cannot listen on the loopback port");
  linha_ = std::thread([this] { servidor_.listen_after_bind(); });
  while (!servidor_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

SimuladorReceita::~SimuladorReceita() {
  servidor_.stop();
  if (linha_.joinable()) linha_.join();
}

std::string SimuladorReceita::NovaSessao() {
  std::lock_guard trava(mutex_);
  const std::string sessao = "S" + std::to_string(proximaSessao_++) + "RFB";
  sessoes_[sessao] = true;
  return sessao;
}

std::vector<SimuladorReceita::Chamada> SimuladorReceita::Chamadas() const {
  std::lock_guard trava(mutex_);
  return chamadas_;
}

void SimuladorReceita::Registrar(const httplib::Request& pedido) {
  Chamada chamada{pedido.method, pedido.path, pedido.body, {}};
  for (const auto& [nome, valor] : pedido.headers) {
    std::string minusculo = nome;
    std::transform(minusculo.begin(), minusculo.end(), minusculo.begin(), [](unsigned char c) { return std::tolower(c); });
    chamada.cabecalhos[minusculo] = valor;
  }
  std::lock_guard trava(mutex_);
  chamadas_.push_back(std::move(chamada));
}

std::string SimuladorReceita::Sessao(const httplib::Request& pedido) const {
  const std::string cookies = pedido.get_header_value("Cookie");
  const std::string chave = std::string(kCookieSessao) + "=";
  size_t em = cookies.find(chave);
  if (em == std::string::npos) return {};
  em += chave.size();
  return cookies.substr(em, cookies.find(';', em) - em);
}

std::string SimuladorReceita::PaginaComprovante(const std::string& cnpj) {
  std::string corpo = "<table border=\"1\">\n<tr>" + Campo("NÚMERO DE INSCRIÇÃO", CnpjFormatado(cnpj) + "<br>MATRIZ") +
                      Campo("COMPROVANTE DE INSCRIÇÃO E DE SITUAÇÃO CADASTRAL", "") +
                      Campo("DATA DE ABERTURA", "15/03/2005") + "</tr>\n<tr>" +
                      Campo("NOME EMPRESARIAL", "COMERCIO DE CALCADOS EXEMPLO LTDA") + "</tr>\n<tr>" +
                      Campo("TÍTULO DO ESTABELECIMENTO (NOME DE FANTASIA)", "  PASSO CERTO  ") +
                      Campo("PORTE", "ME") + "</tr>\n<tr>" +
                      Campo("CÓDIGO E DESCRIÇÃO DA ATIVIDADE ECONÔMICA PRINCIPAL",
                            "47.82-2-01 - Comércio varejista de calçados") +
                      "</tr>\n<tr>" + Campo("NATUREZA JURÍDICA", "206-2 - Sociedade Empresária Limitada") +
                      "</tr>\n<tr>" + Campo("LOGRADOURO", "R DAS PALMEIRAS") + Campo("NÚMERO", "1250") +
                      Campo("COMPLEMENTO", "LOJA 3") + "</tr>\n<tr>" + Campo("CEP", "80.010-120") +
                      Campo("BAIRRO/DISTRITO", "CENTRO") + Campo("MUNICÍPIO", "CURITIBA") + Campo("UF", "PR") +
                      "</tr>\n<tr>" + Campo("ENDEREÇO ELETRÔNICO", "contato@passocerto.exemplo") +
                      Campo("TELEFONE", "(41) 3333-0000") + "</tr>\n<tr>" +
                      Campo("ENTE FEDERATIVO RESPONSÁVEL (EFR)", "*****") + "</tr>\n<tr>" +
                      Campo("SITUAÇÃO CADASTRAL", "ATIVA") + Campo("DATA DA SITUAÇÃO CADASTRAL", "15/03/2005") +
                      "</tr>\n<tr>" + Campo("MOTIVO DE SITUAÇÃO CADASTRAL", "") + "</tr>\n</table>\n";
  return Pagina("Comprovante de Inscrição e de Situação Cadastral", corpo);
}

}  // namespace zandrino::sim
