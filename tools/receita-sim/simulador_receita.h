#pragma once
#include <httplib.h>

#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zandrino::sim {

// The Receita Federal's CNPJ registration-card pages on 127.0.0.1 at a free
// port, under /Servicos/cnpjreva/:
//   Cnpjreva_Solicitacao.asp?cnpj=X  the request page: a new session cookie,
//                                    the captcha image and the form
//   captcha.asp                      the image (SVG) of the session's captcha
//   valida.asp (POST, form fields cnpj, txtTexto_captcha_serpro_gov_br)
//                                    right captcha of a known session: 302 to
//                                    the card; otherwise a 200 error page
//   Cnpjreva_Comprovante.asp         the card of the session's CNPJ (labels
//                                    and <b> values as the Receita lays them
//                                    out); without a validated session, 302 to
//                                    the request page
// Every session's captcha is kCaptcha. The card's company is fixed; its CNPJ
// is the one asked.
class SimuladorReceita {
 public:
  static constexpr const char* kCaptcha = "K7XQ2";
  static constexpr const char* kCookieSessao = "ASPSESSIONIDRECEITA";

  // `porta` 0: any free port.
  explicit SimuladorReceita(int porta = 0);
  ~SimuladorReceita();
  SimuladorReceita(const SimuladorReceita&) = delete;
  SimuladorReceita& operator=(const SimuladorReceita&) = delete;

  int Porta() const { return porta_; }
  std::string Endereco() const { return "http://127.0.0.1:" + std::to_string(porta_); }
  // Opens a session as the request page would, without a page: its cookie value.
  std::string NovaSessao();

  struct Chamada {
    std::string metodo, caminho, corpo;
    std::map<std::string, std::string> cabecalhos;  // names in lower case
  };
  std::vector<Chamada> Chamadas() const;

  // The card page for a CNPJ (digits), as served.
  static std::string PaginaComprovante(const std::string& cnpj);

 private:
  void Registrar(const httplib::Request& pedido);
  std::string Sessao(const httplib::Request& pedido) const;

  httplib::Server servidor_;
  std::thread linha_;
  int porta_ = 0;
  mutable std::mutex mutex_;
  int proximaSessao_ = 1;
  std::map<std::string, std::string> validadas_;  // session -> CNPJ
  std::map<std::string, bool> sessoes_;
  std::vector<Chamada> chamadas_;
};

}  // namespace zandrino::sim
