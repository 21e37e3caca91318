#include "respostas_padrao.h"

#include <nlohmann/json.hpp>

namespace zandrino::sim {

namespace {

constexpr const char* kTexto = "text/plain; charset=utf-8";
constexpr const char* kJson = "application/json; charset=utf-8";

// Percent-encodes every byte but the unreserved ones: the gift-card answer travels
// URL-encoded and the program decodes it before reading the JSON.
std::string Codificado(const std::string& texto) {
  static const char* kHex = "0123456789ABCDEF";
  std::string saida;
  for (unsigned char ch : texto) {
    if (std::isalnum(ch) || ch == '-' || ch == '_' || ch == '.' || ch == '~') {
      saida += static_cast<char>(ch);
    } else {
      saida += '%';
      saida += kHex[ch >> 4];
      saida += kHex[ch & 0x0F];
    }
  }
  return saida;
}

}  // namespace

std::string MensagemJson(int codigo, const std::string& mensagem, const std::string& json) {
  nlohmann::ordered_json m;
  m["codigo"] = codigo;
  m["mensagem"] = mensagem;
  m["json"] = json;
  return m.dump();
}

std::vector<RespostaPadrao> TabelaRespostas(const std::string& versaoExigida) {
  // Report names are split at "," after removing brackets and quotes, and the pieces
  // are not trimmed: the list must be written without blanks between items.
  const std::string relatorios =
      nlohmann::json::array({"Vendas por Periodo", "Fechamento de Caixa", "Contas a Receber"}).dump();

  const std::string registroZ =
      "U1|00000000000191|123456789|LOJA EXEMPLO LTDA\r\n"
      "A2|01012024|DINHEIRO|1|150,00\r\n"
      "R01|BE091010100011223344|BEMATECH|MP-4200 TH FI|01.00.01\r\n"
      "EAD|0000000000000000000000000000000000000000\r\n";

  const std::string gerencial =
      "COMPROVANTE DE VENDA\n"
      "VENDA: 1001   CUPOM: 1\n"
      "ITEM 1  CAMISETA BASICA      59,90\n"
      "TOTAL                       59,90\n";

  nlohmann::ordered_json troca;
  troca["lista"] = nlohmann::json::array(
      {"VALE TROCA\nVENDA: 1001\nCAMISETA BASICA  TAM M\n", "VALE TROCA\nVENDA: 1001\nCALCA JEANS  TAM 40\n"});

  nlohmann::ordered_json presente;
  presente["cNPJ"] = "";
  presente["valor"] = 100.0;
  presente["formaPagamento"] = nlohmann::json::array(
      {{{"indice", "01"}, {"descricao", "DINHEIRO"}, {"valor", 100.0}}});
  presente["observacao"] = "";
  presente["lista"] = nlohmann::json::array({"CARTAO PRESENTE\nNUMERO: 000123\nVALOR: 100,00\n"});
  presente["nrCartaoPresente"] = "000123";

  const std::string ok = MensagemJson(200, "Operação realizada com sucesso");

  return {
      {"GET", "/healthcheckdatabase", 200, kTexto, "ok", "", ""},
      {"GET", "/quelmar/funcoes/v1/buscaversaoapiweb", 200, kTexto, versaoExigida, "", ""},
      {"GET", "/quelmar/impressao/v1/retornarelatorios", 200, kJson, relatorios, "", ""},
      {"POST", "/quelmar/versaoweb/v1/versaoweb", 200, kJson, ok, "", ""},
      {"POST", "/quelmar/cupom/v1/cancelarvenda", 200, kJson, ok, "", ""},
      {"POST", "/quelmar/cupom/v1/atualizarcupom", 200, kJson, ok, "", ""},
      {"GET", "/quelmar/cupom/v1/gerarregistrosvendas", 200, kTexto, registroZ, "", ""},
      // The exchange voucher asks the same path with LISTA and reads {"lista":[...]}.
      {"GET", "/quelmar/cupom/v1/cupomgerencial", 200, kTexto, gerencial, "LISTA", troca.dump()},
      {"GET", "/quelmar/cupom/v1/cupomgerencialpresente", 200, kTexto, Codificado(presente.dump()), "", ""},
      {"PUT", "/quelmar/cfe/v1/cfe", 200, kJson, ok, "", ""},
      {"DELETE", "/quelmar/cfe/v1/cfe", 200, kJson, ok, "", ""},
      {"POST", "/quelmar/cfe/v1/gravasessao", 200, kJson, ok, "", ""},
      {"DELETE", "/quelmar/controleedicao/v1/controleedicao", 200, kJson, ok, "", ""},
      {"POST", "/quelmar/vendas/v1/finalizavenda", 200, kJson, ok, "", ""},
      {"POST", "/quelmar/vendas/v1/ishopp", 200, kJson, ok, "", ""},
      // Datadog's log intake accepts a record with 202 and an empty object.
      {"POST", "/v1/input", 202, "application/json", "{}", "", ""},
  };
}

}  // namespace zandrino::sim
