#include "host/http/servidor_http.h"

#include <sys/resource.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/post.hpp>
#include <thread>
#include <vector>

#include "host/http/conexao_http.h"
#include "host/http/trabalhadores.h"
#include "platform/base/erro.h"

namespace zandrino {
namespace {

// Handlers running at once; beyond it requests wait their turn. Only
// requests count here, never idle connections.
constexpr size_t LimiteManipuladores = 1024;
// Connections open at once; further ones are closed as they come.
constexpr size_t LimiteConexoes = 10000;
constexpr int LinhasIo = 2;

// Thousands of idle browser connections need as many descriptors: take the
// hard limit the system allows.
void AmpliarLimiteDescritores() {
  rlimit limite{};
  if (::getrlimit(RLIMIT_NOFILE, &limite) == 0 && limite.rlim_cur < limite.rlim_max) {
    limite.rlim_cur = limite.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limite);
  }
}

}  // namespace

struct ServidorHttp::Transporte {
  asio::io_context io{LinhasIo};
  Tcp::acceptor aceitador{io};
  asio::steady_timer pausa{io};
  std::shared_ptr<RegistroConexoes> registro = std::make_shared<RegistroConexoes>();
  std::vector<std::thread> linhas;
  int porta = 0;

  void Aceitar(const std::shared_ptr<NucleoHttp>& nucleo, Trabalhadores& trabalhadores) {
    aceitador.async_accept(asio::make_strand(io), [this, nucleo, &trabalhadores](boost::system::error_code erro,
                                                                                Tcp::socket socket) {
      if (erro == asio::error::operation_aborted || !aceitador.is_open()) return;
      if (erro) {
        // Out of descriptors or memory: try again shortly instead of spinning.
        pausa.expires_after(std::chrono::milliseconds(50));
        pausa.async_wait([this, nucleo, &trabalhadores](boost::system::error_code e) {
          if (!e) Aceitar(nucleo, trabalhadores);
        });
        return;
      }
      if (registro->Quantas() < LimiteConexoes) {
        auto conexao = std::make_shared<ConexaoHttp>(std::move(socket), nucleo, trabalhadores, registro,
                                                     LimitesRequisicao{}, PrazosConexao{});
        conexao->Iniciar(registro->Adicionar(conexao));
      }
      Aceitar(nucleo, trabalhadores);
    });
  }
};

ServidorHttp::ServidorHttp()
    : nucleo_(std::make_shared<NucleoHttp>()), trabalhadores_(std::make_unique<Trabalhadores>(LimiteManipuladores)) {}

ServidorHttp::~ServidorHttp() { Parar(); }

CadeiaMiddleware& ServidorHttp::Cadeia() { return nucleo_->cadeia; }
TabelaRotas& ServidorHttp::Rotas() { return nucleo_->rotas; }

void ServidorHttp::Escutar(const std::string& host, int porta) {
  std::lock_guard lock(guarda_);
  if (transporte_) return;
  AmpliarLimiteDescritores();
  auto transporte = std::make_unique<Transporte>();
  boost::system::error_code erro;
  auto endereco = asio::ip::make_address(host == "localhost" ? "127.0.0.1" : host, erro);
  Tcp::endpoint ponto(endereco, static_cast<unsigned short>(porta));
  auto& aceitador = transporte->aceitador;
  if (!erro) aceitador.open(ponto.protocol(), erro);
  // SO_REUSEADDR only: SO_REUSEPORT would let a second Zandrino share the
  // port instead of being refused.
  if (!erro) aceitador.set_option(Tcp::acceptor::reuse_address(true), erro);
  if (!erro) aceitador.bind(ponto, erro);
  // A wide backlog: a browser opening several connections at once must not
  // wait for SYN retries.
  if (!erro) aceitador.listen(asio::socket_base::max_listen_connections, erro);
  if (porta < 0 || porta > 65535 || erro)
    throw EZandrino("Não foi possível iniciar a escuta em " + host + ":" + std::to_string(porta) +
                    ": a porta já está em uso ou não é permitida.");
  transporte->porta = aceitador.local_endpoint().port();
  transporte->Aceitar(nucleo_, *trabalhadores_);
  for (int i = 0; i < LinhasIo; ++i) transporte->linhas.emplace_back([io = &transporte->io] { io->run(); });
  transporte_ = std::move(transporte);
}

void ServidorHttp::Parar() {
  std::unique_ptr<Transporte> transporte;
  {
    std::lock_guard lock(guarda_);
    transporte = std::move(transporte_);
  }
  if (!transporte) return;
  // No new connections; idle ones close now, and a request whose handler is
  // running gets its answer if it comes within the second.
  auto* bruto = transporte.get();
  asio::post(transporte->io, [bruto] {
    boost::system::error_code erro;
    bruto->aceitador.close(erro);
  });
  for (auto& conexao : transporte->registro->Todas())
    asio::post(conexao->ExecutorConexao(), [conexao] { conexao->Concluir(); });
  const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (transporte->registro->Quantas() > 0 && std::chrono::steady_clock::now() < limite)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // Then everything goes, whatever the clients or handlers still do; answers
  // of handlers still running are dropped.
  auto conexoes = transporte->registro->Encerrar();
  transporte->io.stop();
  for (auto& linha : transporte->linhas) linha.join();
  boost::system::error_code erro;
  transporte->aceitador.close(erro);
  conexoes.clear();  // closes every socket
  transporte.reset();
  auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(limite - std::chrono::steady_clock::now());
  if (resta.count() > 0) trabalhadores_->AguardarOcioso(resta);
}

bool ServidorHttp::Escutando() const {
  std::lock_guard lock(guarda_);
  return transporte_ != nullptr;
}

int ServidorHttp::PortaAtual() const {
  std::lock_guard lock(guarda_);
  return transporte_ ? transporte_->porta : 0;
}

size_t ServidorHttp::ConexoesAbertas() const {
  std::lock_guard lock(guarda_);
  return transporte_ ? transporte_->registro->Quantas() : 0;
}

}  // namespace zandrino
