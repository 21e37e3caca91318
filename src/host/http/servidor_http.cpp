#include "host/http/servidor_http.h"

#include <sys/resource.h>

#include <algorithm>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/v6_only.hpp>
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
// Connections open at once, in all and per client address (every local
// program is 127.0.0.1, so that one is generous). At the limit the
// connection idle the longest is shed, never the newcomer.
constexpr size_t LimiteConexoes = 10000;
constexpr size_t LimiteConexoesPorEndereco = 1024;
// Descriptors kept for files, devices and outside calls.
constexpr rlim_t DescritoresReservados = 256;
constexpr int LinhasIo = 2;

// One listening socket with its own retry pause.
struct Escuta {
  explicit Escuta(asio::io_context& io) : aceitador(io), pausa(io) {}
  Tcp::acceptor aceitador;
  asio::steady_timer pausa;
  std::string endereco;  // "127.0.0.1:211", "[::1]:211"
};

// Thousands of idle browser connections need as many descriptors: take the
// hard limit the system allows.
void AmpliarLimiteDescritores() {
  rlimit limite{};
  if (::getrlimit(RLIMIT_NOFILE, &limite) == 0 && limite.rlim_cur < limite.rlim_max) {
    limite.rlim_cur = limite.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limite);
  }
}

// The limits the descriptors allow.
RegistroConexoes::Limites LimitesConexoes() {
  RegistroConexoes::Limites limites{LimiteConexoes, LimiteConexoesPorEndereco};
  rlimit limite{};
  if (::getrlimit(RLIMIT_NOFILE, &limite) == 0 && limite.rlim_cur != RLIM_INFINITY) {
    const size_t cabem = limite.rlim_cur > 2 * DescritoresReservados ? limite.rlim_cur - DescritoresReservados
                                                                      : limite.rlim_cur / 2;
    limites.total = std::min(limites.total, cabem);
    limites.porEndereco = std::min(limites.porEndereco, limites.total);
  }
  return limites;
}

}  // namespace

struct ServidorHttp::Transporte {
  asio::io_context io{LinhasIo};
  std::vector<std::unique_ptr<Escuta>> escutas;
  std::shared_ptr<RegistroConexoes> registro = std::make_shared<RegistroConexoes>(LimitesConexoes());
  std::vector<std::thread> linhas;
  int porta = 0;

  void Aceitar(Escuta& escuta, const std::shared_ptr<NucleoHttp>& nucleo, Trabalhadores& trabalhadores) {
    escuta.aceitador.async_accept(asio::make_strand(io), [this, &escuta, nucleo, &trabalhadores](
                                                             boost::system::error_code erro, Tcp::socket socket) {
      if (erro == asio::error::operation_aborted || !escuta.aceitador.is_open()) return;
      if (erro) {
        // Out of descriptors or memory: try again shortly instead of spinning.
        escuta.pausa.expires_after(std::chrono::milliseconds(50));
        escuta.pausa.async_wait([this, &escuta, nucleo, &trabalhadores](boost::system::error_code e) {
          if (!e) Aceitar(escuta, nucleo, trabalhadores);
        });
        return;
      }
      boost::system::error_code semEndereco;
      const auto remoto = socket.remote_endpoint(semEndereco);
      const std::string endereco = semEndereco ? std::string() : remoto.address().to_string();
      auto conexao = std::make_shared<ConexaoHttp>(std::move(socket), nucleo, trabalhadores, registro,
                                                   LimitesRequisicao{}, PrazosConexao{});
      std::shared_ptr<ConexaoHttp> descartada;
      if (const uint64_t id = registro->Adicionar(conexao, endereco, descartada)) conexao->Iniciar(id);
      // Otherwise every connection is busy: the newcomer closes with `conexao`.
      if (descartada) asio::post(descartada->ExecutorConexao(), [descartada] { descartada->Descartar(); });
      Aceitar(escuta, nucleo, trabalhadores);
    });
  }
};

namespace {

std::string TextoEndereco(const asio::ip::address& endereco, int porta) {
  const std::string ip = endereco.to_string();
  return (endereco.is_v6() ? "[" + ip + "]" : ip) + ":" + std::to_string(porta);
}

// The machine has no such address (or no IPv6 at all, or a link-local
// address names no interface of its own): the address is left out, where
// any other failure stops the whole listen.
bool EnderecoIndisponivel(const boost::system::error_code& erro) {
  return erro == boost::system::errc::address_not_available ||
         erro == boost::system::errc::address_family_not_supported ||
         erro == asio::error::address_family_not_supported || erro == boost::system::errc::invalid_argument;
}

// Opens, binds and listens one socket; the error says why it could not.
boost::system::error_code AbrirEscuta(Escuta& escuta, const Tcp::endpoint& ponto) {
  boost::system::error_code erro;
  auto& aceitador = escuta.aceitador;
  aceitador.open(ponto.protocol(), erro);
  // "::" must not take IPv4 as well: "0.0.0.0" may be listened on beside it.
  if (!erro && ponto.address().is_v6()) aceitador.set_option(asio::ip::v6_only(true), erro);
  // SO_REUSEADDR only: SO_REUSEPORT would let a second Zandrino share the
  // port instead of being refused.
  if (!erro) aceitador.set_option(Tcp::acceptor::reuse_address(true), erro);
  if (!erro) aceitador.bind(ponto, erro);
  // A wide backlog: a browser opening several connections at once must not
  // wait for SYN retries.
  if (!erro) aceitador.listen(asio::socket_base::max_listen_connections, erro);
  if (erro) {
    boost::system::error_code ignorado;
    aceitador.close(ignorado);
  }
  return erro;
}

EZandrino FalhaEscuta(const std::string& endereco) {
  return EZandrino("Não foi possível iniciar a escuta em " + endereco +
                   ": a porta já está em uso ou não é permitida.");
}

}  // namespace

ServidorHttp::ServidorHttp()
    : nucleo_(std::make_shared<NucleoHttp>()), trabalhadores_(std::make_unique<Trabalhadores>(LimiteManipuladores)) {}

ServidorHttp::~ServidorHttp() { Parar(); }

CadeiaMiddleware& ServidorHttp::Cadeia() { return nucleo_->cadeia; }
TabelaRotas& ServidorHttp::Rotas() { return nucleo_->rotas; }

void ServidorHttp::Escutar(const std::string& host, int porta) {
  // One address only: when it is left out nothing listens, and that raised.
  EscutarEm({host == "localhost" ? "127.0.0.1" : host}, porta);
}

std::vector<ServidorHttp::EnderecoOmitido> ServidorHttp::EscutarEm(const std::vector<std::string>& enderecos,
                                                                 int porta) {
  std::lock_guard lock(guarda_);
  if (transporte_) return {};
  if (porta < 0 || porta > 65535)
    throw FalhaEscuta((enderecos.empty() ? std::string() : enderecos.front()) + ":" + std::to_string(porta));
  std::vector<std::pair<std::string, asio::ip::address>> pontos;
  for (const auto& texto : enderecos) {
    boost::system::error_code erro;
    auto endereco = asio::ip::make_address(texto, erro);
    if (erro) throw EZandrino("Não foi possível iniciar a escuta em " + texto + ": não é um endereço IP.");
    pontos.emplace_back(texto, endereco);
  }
  AmpliarLimiteDescritores();
  // With port 0, a later address may find the first one's port taken by
  // someone else on its own address: all start again on a new port.
  const int tentativas = porta == 0 ? 5 : 1;
  for (int tentativa = 1;; ++tentativa) {
    auto transporte = std::make_unique<Transporte>();
    std::vector<EnderecoOmitido> omitidos;
    int portaEscuta = porta;
    bool deNovo = false;
    for (const auto& [texto, endereco] : pontos) {
      auto escuta = std::make_unique<Escuta>(transporte->io);
      const auto erro = AbrirEscuta(*escuta, Tcp::endpoint(endereco, static_cast<unsigned short>(portaEscuta)));
      if (EnderecoIndisponivel(erro)) {
        omitidos.push_back({texto, erro.message()});
        continue;
      }
      if (erro && porta == 0 && !transporte->escutas.empty() && erro == boost::system::errc::address_in_use &&
          tentativa < tentativas) {
        deNovo = true;
        break;
      }
      if (erro) throw FalhaEscuta(TextoEndereco(endereco, portaEscuta));
      if (portaEscuta == 0) portaEscuta = escuta->aceitador.local_endpoint().port();
      escuta->endereco = TextoEndereco(endereco, portaEscuta);
      transporte->escutas.push_back(std::move(escuta));
    }
    if (deNovo) continue;  // the sockets close with the transport
    if (transporte->escutas.empty())
      throw EZandrino("Não foi possível iniciar a escuta na porta " + std::to_string(porta) +
                      ": nenhum dos endereços existe nesta máquina.");
    transporte->porta = portaEscuta;
    for (auto& escuta : transporte->escutas) transporte->Aceitar(*escuta, nucleo_, *trabalhadores_);
    for (int i = 0; i < LinhasIo; ++i) transporte->linhas.emplace_back([io = &transporte->io] { io->run(); });
    transporte_ = std::move(transporte);
    return omitidos;
  }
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
    for (auto& escuta : bruto->escutas) escuta->aceitador.close(erro);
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
  for (auto& escuta : transporte->escutas) escuta->aceitador.close(erro);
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

std::vector<std::string> ServidorHttp::EnderecosAtuais() const {
  std::lock_guard lock(guarda_);
  std::vector<std::string> enderecos;
  if (transporte_)
    for (const auto& escuta : transporte_->escutas) enderecos.push_back(escuta->endereco);
  return enderecos;
}

size_t ServidorHttp::ConexoesAbertas() const {
  std::lock_guard lock(guarda_);
  return transporte_ ? transporte_->registro->Quantas() : 0;
}

}  // namespace zandrino
