#include "peripherals/cnpj/controller_receita_federal.h"

#include <mutex>

#include "host/http/codificacao_url.h"
#include "peripherals/cnpj/cadastro_ie.h"
#include "peripherals/cnpj/cliente_receita.h"
#include "peripherals/cnpj/comprovante_cnpj.h"
#include "peripherals/cnpj/janela_receita.h"
#include "peripherals/cnpj/modelo_cnpj.h"
#include "platform/base/erro.h"

namespace zandrino {
namespace {

// One card window at a time: a second request is refused at once instead of
// waiting for a user who is busy with the first.
std::mutex& Vez() {
  static std::mutex vez;
  return vez;
}

std::string SemPontuacao(const std::string& cnpj) {
  std::string saida;
  for (char c : cnpj)
    if (c != '.' && c != '/' && c != '-') saida.push_back(c);
  return saida;
}

std::string IEDoXml(const std::string& xml) {
  const size_t abre = xml.find("<IE>");
  if (abre == std::string::npos) return {};
  const size_t fecha = xml.find("</IE>", abre + 4);
  return fecha == std::string::npos ? std::string() : xml.substr(abre + 4, fecha - abre - 4);
}

}  // namespace

std::string TControllerReceitaFederal::ConsultaReceitaFederal(const std::string& pCNPJ, const TEmpresa& pEmpresa) {
  auto janela = JanelaReceitaFederal();
  if (!janela)
    throw EZandrino(
        "Consulta na Receita Federal indisponível: não há tela neste computador para mostrar a janela de consulta");
  std::unique_lock<std::mutex> vez(Vez(), std::try_to_lock);
  if (!vez.owns_lock()) throw EZandrino("Já existe uma consulta na Receita Federal aberta neste computador");

  TReceitaFederal cartao;
  const auto pagina =
      janela->ConsultarComprovante(EnderecoReceita() + kPaginaSolicitacaoCNPJ + "?cnpj=" + CodificaURL(pCNPJ));
  if (pagina) cartao = LerComprovanteCNPJ(*pagina);
  cartao.FCEP = CepSemPontuacao(cartao.FCEP);

  auto cadastro = CriarConsultaCadastroIE(pEmpresa);
  if (cadastro->TemCertificado()) {
    const auto resultado = cadastro->Consultar(cartao.FUF, SemPontuacao(pCNPJ));
    AplicarCadastros(resultado, cartao.FIE, cartao.FNomeFantasia);
    if (cartao.FIE.empty()) cartao.FIE = IEDoXml(resultado.xml);
  }
  return ParaTextoJson(cartao);
}

}  // namespace zandrino
