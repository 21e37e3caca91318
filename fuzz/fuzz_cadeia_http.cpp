// A request as the transport hands it over, run through the service's real
// middleware chain (host/http/configurar) and a route table: the service's own
// routes and a few that read JSON bodies, answer JSON objects (compression,
// conditional GET) and fail on purpose.
//
// Input, readable in the seeds:
//   METHOD /path?query
//   Name: value          (headers, up to an empty line)
//
//   body
// Whatever comes in, no error escapes the chain, the answer is a valid status
// that is never a server error, and no C++ library message reaches the client.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "host/core/programa.h"
#include "host/http/configurar.h"
#include "host/http/leitor_requisicao.h"
#include "host/http/parametros_rota.h"
#include "host/http/servidor_http.h"
#include "host/json/mapeador.h"
#include "host/json/mensagem.h"
#include "host/log/destinos_log.h"
#include "host/routes/rotas_servico.h"
#include "host/settings/settings.h"
#include "platform/base/erro.h"
#include "verificacao.h"

namespace zandrino {
namespace {

// The error log is written for many inputs; entries go nowhere.
class RegistroDescartado : public IRegistroEventos {
 public:
  void EscreverErro(const std::string&, const std::string&) override {}
  void EscreverInformacao(const std::string&, const std::string&) override {}
};

std::string ProximaLinha(std::string_view& texto) {
  const size_t fim = texto.find('\n');
  std::string linha(texto.substr(0, fim));
  texto.remove_prefix(fim == std::string_view::npos ? texto.size() : fim + 1);
  if (!linha.empty() && linha.back() == '\r') linha.pop_back();
  return linha;
}

Requisicao Montar(std::string_view texto) {
  Requisicao requisicao;
  requisicao.versao = "HTTP/1.1";
  // A different address for each input: the failed-login lockout of one
  // address must not turn the answers of every later input into 429s.
  static uint32_t sequencia = 0;
  ++sequencia;
  requisicao.ipCliente = "127." + std::to_string((sequencia >> 16) & 0xFF) + "." +
                         std::to_string((sequencia >> 8) & 0xFF) + "." + std::to_string(sequencia & 0xFF);
  const std::string inicial = ProximaLinha(texto);
  const size_t espaco = inicial.find(' ');
  requisicao.metodo = inicial.substr(0, espaco);
  const std::string alvo = espaco == std::string::npos ? "/" : inicial.substr(espaco + 1);
  const size_t interrogacao = alvo.find('?');
  requisicao.caminho = DecodificarUrl(alvo.substr(0, interrogacao), false);
  if (interrogacao != std::string::npos) {
    requisicao.consultaTexto = alvo.substr(interrogacao + 1);
    requisicao.consulta = LerConsulta(requisicao.consultaTexto);
  }
  while (!texto.empty()) {
    const std::string linha = ProximaLinha(texto);
    if (linha.empty()) break;
    const size_t doisPontos = linha.find(':');
    std::string valor = doisPontos == std::string::npos ? "" : linha.substr(doisPontos + 1);
    valor.erase(0, valor.find_first_not_of(' '));
    requisicao.cabecalhos.emplace_back(linha.substr(0, doisPontos), valor);
  }
  requisicao.corpo = std::string(texto);
  return requisicao;
}

void RegistrarRotasDoTeste(TabelaRotas& rotas) {
  rotas.Registrar("POST", "fuzz", "mensagem", [](Requisicao& requisicao, Resposta& resposta) {
    ExecutarComEnvelope(requisicao, resposta, [&] {
      resposta.EnviarJson(ParaTextoJson(DeJson<TMensagem>(requisicao.corpo)));
    });
  });
  rotas.Registrar("GET", "fuzz", "consulta", [](Requisicao& requisicao, Resposta& resposta) {
    ExecutarProtegido(requisicao, resposta, [&] {
      const std::string faltando = ParametrosFaltando(requisicao, {"CODIGO", "MENSAGEM"});
      if (!faltando.empty()) throw EZandrino(faltando);
      TMensagem mensagem;
      DeJson(requisicao.Parametro("CODIGO"), mensagem.FCodigo);
      mensagem.FMensagem = ParametroObrigatorio(requisicao, "MENSAGEM");
      resposta.EnviarJson(ParaTextoJson(mensagem));
    });
  });
  // An error no handler catches: the chain's error middleware answers it.
  rotas.Registrar("POST", "fuzz", "falha", [](Requisicao& requisicao, Resposta&) {
    throw EZandrino("Falha pedida: " + requisicao.corpo.substr(0, 40));
  });
}

struct Servico {
  std::filesystem::path pasta;
  ServidorHttp servidor;
  std::shared_ptr<LogAcesso> log;

  Servico() {
    std::string modelo = (std::filesystem::temp_directory_path() / "zandrino-fuzz-XXXXXX").string();
    pasta = mkdtemp(modelo.data());
    DefinirPrograma(pasta.string(), "zandrino");
    DefinirRegistroEventos(std::make_shared<RegistroDescartado>());
    // A closed port: error reports never leave the machine.
    GravarIni("DATADOG", "URL", "http://127.0.0.1:9/v1/input", CaminhoIni());
    log = Configurar(servidor);
    RegistrarRotasServico(servidor.Rotas());
    RegistrarRotasDoTeste(servidor.Rotas());
  }
  ~Servico() {
    log->Descarregar();
    std::error_code erro;
    std::filesystem::remove_all(pasta, erro);
  }
};

Servico& ServicoUnico() {
  static Servico servico;
  return servico;
}

// Texts that only come from the C++ library, never from the service.
constexpr const char* kMensagensDeBiblioteca[] = {
    "basic_string", "_M_", "stoi", "stol", "stod", "vector::", "map::at", "std::", "bad_alloc",
    "json.exception"};

}  // namespace
}  // namespace zandrino

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zandrino::ServicoUnico();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
  using namespace zandrino;
  const std::string_view texto = fuzz::ComoTexto(dados, tamanho);
  Servico& servico = ServicoUnico();
  Requisicao requisicao = Montar(texto);
  Resposta resposta;
  try {
    servico.servidor.Cadeia().Executar(requisicao, resposta, [&](Requisicao& r, Resposta& s) {
      servico.servidor.Rotas().Atender(r, s);
    });
  } catch (const std::exception& erro) {
    std::fprintf(stderr, "escaped: %s\n", erro.what());
    fuzz::Exigir(false, "no error escapes the chain");
  }
  if (resposta.status >= 500) std::fprintf(stderr, "%d %s\n", resposta.status, resposta.corpo.c_str());
  fuzz::Exigir(resposta.status >= 200 && resposta.status < 500, "the answer is a client-side status");
  // Compressed answers keep their text for the access log.
  const std::string& corpo = resposta.textoOriginal.empty() ? resposta.corpo : resposta.textoOriginal;
  for (const char* mensagem : kMensagensDeBiblioteca) {
    if (corpo.find(mensagem) != std::string::npos && texto.find(mensagem) == std::string_view::npos) {
      std::fprintf(stderr, "answer: %s\n", corpo.c_str());
      fuzz::Exigir(false, "no C++ library message reaches the client");
    }
  }
  return 0;
}
