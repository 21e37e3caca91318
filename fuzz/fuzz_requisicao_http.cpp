// Raw bytes of a connection through the request reader into the middleware
// chain and the route table, then out as an answer: what any local program
// or web page can send to the service's port.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "host/core/programa.h"
#include "host/http/configurar.h"
#include "host/http/leitor_requisicao.h"
#include "host/http/resposta_http.h"
#include "host/http/servidor_http.h"
#include "host/routes/rotas_servico.h"
#include "host/settings/settings.h"

namespace {

using namespace zandrino;

// The service as the binary wires it (chain and service routes), never
// listening. Destroyed at exit like any static, so the access log's writer
// is stopped before the settings it reads go away.
struct Servico {
  ServidorHttp servidor;
  std::shared_ptr<LogAcesso> log;
  explicit Servico(const std::string& pasta) {
    DefinirPrograma(pasta, "zandrino");
    GravarIni("DATADOG", "URL", "http://127.0.0.1:9/v1/input", CaminhoIni());
    log = Configurar(servidor);
    RegistrarRotasServico(servidor.Rotas());
  }
};

ServidorHttp& ServidorDoServico() {
  static Servico servico([] {
    char modelo[] = "/tmp/zandrino-fuzz-http-XXXXXX";
    return std::string(mkdtemp(modelo));
  }());
  return servico.servidor;
}

void Atender(Requisicao& requisicao, Resposta& resposta) {
  auto& servidor = ServidorDoServico();
  try {
    servidor.Cadeia().Executar(requisicao, resposta,
                               [&servidor](Requisicao& r, Resposta& s) { servidor.Rotas().Atender(r, s); });
  } catch (const std::exception& erro) {
    resposta.Enviar(erro.what(), 500);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
  if (tamanho == 0) return 0;
  // The first byte picks how the bytes arrive: whole, or in small reads.
  const size_t bloco = dados[0] % 4 == 0 ? tamanho : 1 + dados[0] % 61;
  std::string_view fluxo(reinterpret_cast<const char*>(dados) + 1, tamanho - 1);
  LimitesRequisicao limites;
  limites.bytesCorpo = 1 << 20;
  LeitorRequisicao leitor(limites);
  std::string pendente;
  size_t posicao = 0;
  for (int pedidos = 0; pedidos < 64;) {
    if (posicao < fluxo.size()) {
      size_t n = std::min(bloco, fluxo.size() - posicao);
      pendente.append(fluxo.substr(posicao, n));
      posicao += n;
    }
    size_t usados = leitor.Alimentar(pendente);
    pendente.erase(0, usados);
    if (leitor.Estado() == EstadoLeitura::Recusada) {
      Resposta resposta;
      resposta.Enviar(leitor.MotivoRecusa(), leitor.StatusRecusa());
      SerializarResposta(resposta, {leitor.Http10(), false, false});
      break;
    }
    if (leitor.Estado() == EstadoLeitura::Completa) {
      ModoResposta modo{leitor.Http10(), leitor.ManterConexao(), leitor.Head()};
      Requisicao requisicao = leitor.Extrair("127.0.0.1");
      Resposta resposta;
      Atender(requisicao, resposta);
      SerializarResposta(resposta, modo);
      leitor.Reiniciar();
      ++pedidos;
      if (!modo.manter) break;
      continue;
    }
    if (usados == 0 && posicao >= fluxo.size()) break;
  }
  return 0;
}
