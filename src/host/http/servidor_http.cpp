#include "host/http/servidor_http.h"

#include <httplib.h>
#include <sys/socket.h>

#include "host/http/fila_por_conexao.h"
#include "platform/base/erro.h"

namespace zandrino {
namespace {

constexpr int LimiteConexoes = 1024;

std::string DecodificarUrl(const std::string& texto) {
  return httplib::detail::decode_url(texto, true);
}

// Query pairs in the order they arrived (the library keeps them sorted).
ParametrosConsulta LerConsulta(const std::string& texto) {
  ParametrosConsulta consulta;
  size_t inicio = 0;
  while (inicio < texto.size()) {
    size_t fim = texto.find('&', inicio);
    if (fim == std::string::npos) fim = texto.size();
    std::string par = texto.substr(inicio, fim - inicio);
    if (!par.empty()) {
      size_t igual = par.find('=');
      if (igual == std::string::npos)
        consulta.emplace_back(DecodificarUrl(par), "");
      else
        consulta.emplace_back(DecodificarUrl(par.substr(0, igual)), DecodificarUrl(par.substr(igual + 1)));
    }
    inicio = fim + 1;
  }
  return consulta;
}

Requisicao Converter(const httplib::Request& entrada) {
  Requisicao requisicao;
  requisicao.metodo = entrada.method;
  requisicao.caminho = entrada.path;
  requisicao.versao = entrada.version;
  requisicao.ipCliente = entrada.remote_addr;
  requisicao.cabecalhos.assign(entrada.headers.begin(), entrada.headers.end());
  auto interrogacao = entrada.target.find('?');
  if (interrogacao != std::string::npos) {
    requisicao.consultaTexto = entrada.target.substr(interrogacao + 1);
    requisicao.consulta = LerConsulta(requisicao.consultaTexto);
  }
  requisicao.corpo = entrada.body;
  return requisicao;
}

void Escrever(const Resposta& resposta, const httplib::Request& entrada, httplib::Response& saida) {
  saida.status = resposta.status;
  for (const auto& [nome, valor] : resposta.cabecalhos) saida.set_header(nome, valor);
  if (resposta.status != 204 && resposta.status != 304)
    saida.set_content(resposta.corpo, resposta.tipoConteudo.c_str());
  // Compression is the chain's decision alone (JSON objects only): hide the
  // client's accept-encoding from the library so it never compresses again.
  // The request object is not const where the library owns it.
  const_cast<httplib::Request&>(entrada).headers.erase("Accept-Encoding");
}

}  // namespace

ServidorHttp::ServidorHttp() = default;

ServidorHttp::~ServidorHttp() { Parar(); }

void ServidorHttp::Atender(Requisicao& requisicao, Resposta& resposta) const {
  cadeia_.Executar(requisicao, resposta,
                   [this](Requisicao& r, Resposta& s) { rotas_.Atender(r, s); });
}

void ServidorHttp::Escutar(const std::string& host, int porta) {
  std::lock_guard lock(guarda_);
  if (servidor_) return;
  auto servidor = std::make_unique<httplib::Server>();
  servidor->new_task_queue = [] { return new FilaPorConexao(LimiteConexoes); };
  servidor->set_tcp_nodelay(true);
  // SO_REUSEADDR only: the library's default also sets SO_REUSEPORT, which
  // would let a second Zandrino share the port instead of being refused.
  int soqueteEscuta = -1;
  servidor->set_socket_options([&soqueteEscuta](int sock) {
    int sim = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &sim, sizeof sim);
    soqueteEscuta = sock;
  });
  servidor->set_keep_alive_max_count(100000);
  servidor->set_keep_alive_timeout(5);
  servidor->set_payload_max_length(64 * 1024 * 1024);
  // One handler for every path and verb: the chain and the route table
  // decide everything (the library reads the body before calling it).
  auto atender = [this](const httplib::Request& entrada, httplib::Response& saida) {
    Requisicao requisicao = Converter(entrada);
    Resposta resposta;
    try {
      Atender(requisicao, resposta);
    } catch (const std::exception& erro) {
      resposta.Enviar(erro.what(), 500);
    } catch (...) {
      resposta.Enviar("Internal Server Error", 500);
    }
    Escrever(resposta, entrada, saida);
  };
  const std::string todos = ".*";
  servidor->Get(todos, atender);
  servidor->Post(todos, atender);
  servidor->Put(todos, atender);
  servidor->Patch(todos, atender);
  servidor->Delete(todos, atender);
  servidor->Options(todos, atender);

  int escolhida = porta;
  bool ligado = porta == 0 ? (escolhida = servidor->bind_to_any_port(host)) > 0
                           : servidor->bind_to_port(host, porta);
  if (!ligado)
    throw EZandrino("Não foi possível iniciar a escuta em " + host + ":" + std::to_string(porta) +
                    ": a porta já está em uso ou não é permitida.");
  // The library listens with a backlog of 5: a burst of new connections (a
  // browser opening several at once) would wait for SYN retries of a second.
  if (soqueteEscuta >= 0) ::listen(soqueteEscuta, SOMAXCONN);
  porta_ = escolhida;
  auto* bruto = servidor.get();
  servidor_ = std::move(servidor);
  escuta_ = std::thread([bruto] { bruto->listen_after_bind(); });
  // The library ignores a stop that comes before its accept loop runs: wait
  // for the loop, so a stop right after a start is never lost.
  while (!bruto->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void ServidorHttp::Parar() {
  std::unique_ptr<httplib::Server> servidor;
  std::thread escuta;
  {
    std::lock_guard lock(guarda_);
    servidor = std::move(servidor_);
    escuta = std::move(escuta_);
  }
  if (!servidor) return;
  servidor->stop();
  if (escuta.joinable()) escuta.join();
}

bool ServidorHttp::Escutando() const {
  std::lock_guard lock(guarda_);
  return servidor_ != nullptr;
}

int ServidorHttp::PortaAtual() const {
  std::lock_guard lock(guarda_);
  return servidor_ ? porta_ : 0;
}

}  // namespace zandrino
