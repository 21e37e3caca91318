#pragma once
// One client connection of the HTTP server, on Asio. Internal to the server.
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/http/cadeia_middleware.h"
#include "host/http/leitor_requisicao.h"
#include "host/http/resposta_http.h"
#include "host/http/tabela_rotas.h"
#include "host/http/trabalhadores.h"

namespace zandrino {

namespace asio = boost::asio;
using Tcp = asio::ip::tcp;
using Executor = asio::any_io_executor;  // the connection's strand

// The chain and the route table, shared with handlers still running after
// the server object is gone (a handler blocked on a device at exit).
struct NucleoHttp {
  CadeiaMiddleware cadeia;
  TabelaRotas rotas;
  void Atender(Requisicao& requisicao, Resposta& resposta) const;
};

class ConexaoHttp;

// The open connections of one listening session: handlers reach their
// connection through it, and only while the session lives.
class RegistroConexoes {
 public:
  // Connections kept open at once, in all and per client address.
  struct Limites {
    size_t total = 10000;
    size_t porEndereco = 1024;
  };
  RegistroConexoes() = default;
  explicit RegistroConexoes(Limites limites) : limites_(limites) {}

  // Takes a new connection, idle until its first request. When the address
  // or the whole server is at its limit, the connection idle the longest
  // (of that address, or of any) is shed to make room: given in `descartada`
  // for the caller to close on its own thread. Zero when nothing could be
  // shed: the new connection is not taken.
  uint64_t Adicionar(std::shared_ptr<ConexaoHttp> conexao, const std::string& endereco,
                     std::shared_ptr<ConexaoHttp>& descartada);
  uint64_t Adicionar(std::shared_ptr<ConexaoHttp> conexao);
  // A request is being read past the front door, run or answered: the
  // connection is not shed meanwhile. Ociosa: it waits for its next request.
  void Ocupada(uint64_t id);
  void Ociosa(uint64_t id);
  void Remover(uint64_t id);
  size_t Quantas() const;
  std::vector<std::shared_ptr<ConexaoHttp>> Todas() const;
  // Ends the session: later answers are dropped. Returns the connections,
  // for the caller to release once the I/O threads are stopped.
  std::unordered_map<uint64_t, std::shared_ptr<ConexaoHttp>> Encerrar();
  // Hands an answer to its connection's thread, unless the session ended.
  void Entregar(uint64_t id, std::string bytes, bool fechar);

 private:
  struct Entrada {
    std::shared_ptr<ConexaoHttp> conexao;
    std::string endereco;
    uint64_t ociosaDesde = 0;  // order in which it became idle; 0 while busy
    bool descartada = false;   // shed: no longer counted, closing
  };
  void TornarOciosa(uint64_t id, Entrada& entrada);
  void TornarOcupada(uint64_t id, Entrada& entrada);
  void Descontar(Entrada& entrada);
  std::shared_ptr<ConexaoHttp> Descartar(const std::string* endereco);

  mutable std::mutex guarda_;
  Limites limites_;
  bool encerrado_ = false;
  uint64_t proximo_ = 1;
  uint64_t marca_ = 1;
  size_t contadas_ = 0;  // connections counted against the limits
  std::unordered_map<uint64_t, Entrada> conexoes_;
  std::unordered_map<std::string, size_t> porEndereco_;
  // Idle connections by the order they became idle: all, and per address.
  std::set<std::pair<uint64_t, uint64_t>> ociosas_;
  std::unordered_map<std::string, std::set<std::pair<uint64_t, uint64_t>>> ociosasPorEndereco_;
};

// Time limits of one connection.
struct PrazosConexao {
  std::chrono::milliseconds cabecalho{10000};   // whole header, from the wait's start
  std::chrono::milliseconds corpo{10000};       // between two reads of the body
  std::chrono::milliseconds corpoTotal{120000}; // the whole body, from the header's end
  std::chrono::milliseconds escrita{60000};     // one whole answer
  std::chrono::milliseconds despedida{2000};    // draining after a refusal
};

class ConexaoHttp : public std::enable_shared_from_this<ConexaoHttp> {
 public:
  ConexaoHttp(Tcp::socket socket, std::shared_ptr<NucleoHttp> nucleo, Trabalhadores& trabalhadores,
              std::shared_ptr<RegistroConexoes> registro, LimitesRequisicao limites, PrazosConexao prazos);
  void Iniciar(uint64_t id);
  Executor ExecutorConexao() { return executor_; }
  // Sends the answer of a handler (on the connection's strand).
  void Escrever(std::string bytes, bool fechar);
  // The server stops: closes now, or right after the answer of a handler
  // still running (on the connection's strand).
  void Concluir();
  // Shed to make room for a newer connection: closes unless a request came
  // meanwhile (on the connection's strand).
  void Descartar();

 private:
  void Ler();
  void Processar();
  void Despachar();
  void Recusar();
  bool Julgar();
  void Barrar(DecisaoPortaria decisao);
  void EnviarEDespedir();
  void Despedir();
  void Drenar();
  void Encerrar();
  void Armar(std::chrono::milliseconds prazo);
  void Desarmar();
  void Esperar();

  Executor executor_;
  Tcp::socket socket_;
  asio::steady_timer relogio_;
  asio::steady_timer atraso_;       // a refusal held back (a failed login)
  std::shared_ptr<NucleoHttp> nucleo_;
  Trabalhadores& trabalhadores_;
  std::shared_ptr<RegistroConexoes> registro_;
  PrazosConexao prazos_;
  LeitorRequisicao leitor_;
  uint64_t id_ = 0;
  asio::steady_timer::time_point prazo_{};
  bool semPrazo_ = false;
  bool esperando_ = false;
  std::string ip_;
  std::unique_ptr<char[]> entrada_;
  size_t capacidade_ = 0;
  size_t inicio_ = 0;
  size_t fim_ = 0;
  size_t limiteEntrada_ = 0;
  std::string saida_;
  bool continuarEnviado_ = false;
  bool julgado_ = false;            // the front door judged this request's header
  Requisicao cabecalho_;            // what it judged
  size_t drenagemRestante_ = 0;
  asio::steady_timer::time_point fimCorpo_{};
  bool ocupado_ = false;            // a handler runs for this connection
  bool fecharAposResposta_ = false;
  bool encerrado_ = false;
};

}  // namespace zandrino
