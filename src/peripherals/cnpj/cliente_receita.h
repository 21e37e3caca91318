#pragma once
// Our client of the Receita Federal's CNPJ registration-card service: the
// form the card page posts, with the captcha the user typed and the headers
// and cookies of the exchange in which the captcha image was fetched.
#include <string>
#include <vector>

#include "platform/http_client/cliente_http.h"

namespace zandrino {

// Settings: RECEITA/URL, the service's scheme and host.
inline constexpr const char* kSecaoReceita = "RECEITA";
inline constexpr const char* kChaveUrlReceita = "URL";
inline constexpr const char* kUrlReceitaPadrao = "https://solucoes.receita.fazenda.gov.br";
// The service's pages.
inline constexpr const char* kPaginaSolicitacaoCNPJ = "/Servicos/cnpjreva/Cnpjreva_Solicitacao.asp";
inline constexpr const char* kPaginaValidaCNPJ = "/Servicos/cnpjreva/valida.asp";
inline constexpr const char* kPaginaComprovanteCNPJ = "/Servicos/cnpjreva/Cnpjreva_Comprovante.asp";

// RECEITA/URL without a trailing "/", read at the moment of use.
std::string EnderecoReceita();

struct ConsultaComprovante {
  std::string cnpj;     // digits are taken from it
  std::string captcha;  // the text the user typed
  std::vector<std::string> cabecalhos;  // "Name: value" lines
  std::vector<std::string> cookies;     // "name=value[; attributes]"
};

// The registration card's page (HTML, UTF-8). Raises EZandrino when the
// service does not answer in time, refuses the captcha or answers anything
// but a card.
std::string ConsultarComprovanteCNPJ(const ConsultaComprovante& consulta, IClienteHttp& cliente);

}  // namespace zandrino
