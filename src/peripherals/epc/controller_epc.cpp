#include "peripherals/epc/controller_epc.h"

#include <charconv>

#include "host/core/programa.h"
#include "host/json/mensagem.h"
#include "host/settings/endereco_servidor.h"
#include "host/settings/settings.h"
#include "host/web_api/conexao_rest.h"
#include "platform/base/erro.h"

namespace zandrino {
namespace {

constexpr int kTempoServicoEPC = 5000;

}  // namespace

int NumeroIntegracaoEPC(const std::string& texto) {
  const char* inicio = texto.data();
  const char* fim = texto.data() + texto.size();
  if (inicio != fim && *inicio == '+') ++inicio;
  int valor = 0;
  auto [resto, erro] = std::from_chars(inicio, fim, valor);
  if (erro != std::errc() || resto != fim || inicio == fim) return 1;
  return valor;
}

std::string CaminhoComandoEPC(int integracao, ComandoEPC comando) {
  if (integracao == static_cast<int>(IntegracaoEPC::ItagRFIDMonitor)) {
    switch (comando) {
      case ComandoEPC::Iniciar: return "/ItagRFIDMonitor/CarregaComando?comando=iniciar";
      case ComandoEPC::Parar: return "/ItagRFIDMonitor/CarregaComando?comando=parar";
      case ComandoEPC::Retornar: return "/ItagRFIDMonitor/RetornaTag";
      case ComandoEPC::Limpar: return "/ItagRFIDMonitor/CarregaComando?comando=limparLeitura";
    }
  }
  if (integracao == static_cast<int>(IntegracaoEPC::MiddlewarePDV)) {
    switch (comando) {
      case ComandoEPC::Iniciar: return "/middlewarespdv/readandclearbuffer";
      case ComandoEPC::Parar: return "/middlewarespdv/stop";
      case ComandoEPC::Retornar: return "/middlewarespdv/buffer";
      case ComandoEPC::Limpar: return "/middlewarespdv/clearbuffer";
    }
  }
  return {};
}

std::string EnderecoServicoEPC() {
  const std::string ini = CaminhoIni();
  const std::string endereco =
      LerIni(kSecaoEPC, kChaveIPEPC, ini, kIPEPCPadrao) + ":" + LerIni(kSecaoEPC, kChavePortaEPC, ini, kPortaEPCPadrao);
  // The same rule as API_WEB/servidor: the command's path is glued behind
  // this address, so anything but host:port (a path, "#", "@", a scheme)
  // would send the command elsewhere.
  if (!EnderecoHostPortaValido(endereco)) throw EZandrino(MensagemEnderecoEPCInvalido(endereco));
  return endereco;
}

std::string MensagemEnderecoEPCInvalido(const std::string& endereco) {
  return "Endereço do serviço RFID inválido em EPC/IPEPC e PortaEPC: \"" + endereco +
         "\". Informe só o servidor (IP ou nome) em IPEPC e a porta em PortaEPC.";
}

std::string TControllerEPC::Executar(const std::string& integracao, ComandoEPC comando) {
  const std::string caminho = CaminhoComandoEPC(NumeroIntegracaoEPC(integracao), comando);
  TConexaoREST api("", "", "");
  api.ConectaAPI("http://" + EnderecoServicoEPC() + caminho, "", {}, {}, TTipoRequisicao::Get, kTempoServicoEPC);
  if (api.status() == 0)
    throw EZandrino("O serviço RFID não respondeu (" + (api.erro().empty() ? std::string("sem resposta") : api.erro()) + ")");
  if (api.status() != 200) {
    // The service's message object; a body that is not one raises the JSON reader's text.
    const auto mensagem = DeJson<TMensagem>(api.response());
    throw EZandrino(mensagem.FMensagem);
  }
  return api.response();
}

void TControllerEPC::IniciaBipagemCodigoEPC(const std::string& integracao) { Executar(integracao, ComandoEPC::Iniciar); }
void TControllerEPC::ParaBipagemCodigoEPC(const std::string& integracao) { Executar(integracao, ComandoEPC::Parar); }
void TControllerEPC::LimpaListaEPC(const std::string& integracao) { Executar(integracao, ComandoEPC::Limpar); }
std::string TControllerEPC::RetornaCodigosEPC(const std::string& integracao) {
  return Executar(integracao, ComandoEPC::Retornar);
}

}  // namespace zandrino
