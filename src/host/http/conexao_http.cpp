#include "host/http/conexao_http.h"

#include <cstring>

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>

namespace zandrino {
namespace {

constexpr size_t BlocoLeitura = 8 * 1024;

Resposta RespostaRecusa(int status, const std::string& motivo) {
  Resposta resposta;
  resposta.Enviar(motivo, status);
  return resposta;
}

}  // namespace

void NucleoHttp::Atender(Requisicao& requisicao, Resposta& resposta) const {
  try {
    cadeia.Executar(requisicao, resposta, [this](Requisicao& r, Resposta& s) { rotas.Atender(r, s); });
  } catch (const std::exception& erro) {
    resposta = Resposta();
    resposta.Enviar(erro.what(), 500);
  } catch (...) {
    resposta = Resposta();
    resposta.Enviar("Internal Server Error", 500);
  }
}

uint64_t RegistroConexoes::Adicionar(std::shared_ptr<ConexaoHttp> conexao) {
  std::lock_guard lock(guarda_);
  uint64_t id = proximo_++;
  if (!encerrado_) conexoes_.emplace(id, std::move(conexao));
  return id;
}

void RegistroConexoes::Remover(uint64_t id) {
  std::shared_ptr<ConexaoHttp> liberada;  // released outside the lock
  std::lock_guard lock(guarda_);
  auto it = conexoes_.find(id);
  if (it == conexoes_.end()) return;
  liberada = std::move(it->second);
  conexoes_.erase(it);
}

size_t RegistroConexoes::Quantas() const {
  std::lock_guard lock(guarda_);
  return conexoes_.size();
}

std::vector<std::shared_ptr<ConexaoHttp>> RegistroConexoes::Todas() const {
  std::lock_guard lock(guarda_);
  std::vector<std::shared_ptr<ConexaoHttp>> todas;
  todas.reserve(conexoes_.size());
  for (const auto& [id, conexao] : conexoes_) todas.push_back(conexao);
  return todas;
}

std::unordered_map<uint64_t, std::shared_ptr<ConexaoHttp>> RegistroConexoes::Encerrar() {
  std::lock_guard lock(guarda_);
  encerrado_ = true;
  return std::move(conexoes_);
}

void RegistroConexoes::Entregar(uint64_t id, std::string bytes, bool fechar) {
  std::lock_guard lock(guarda_);
  if (encerrado_) return;
  auto it = conexoes_.find(id);
  if (it == conexoes_.end()) return;
  auto conexao = it->second;
  asio::post(conexao->ExecutorConexao(), [conexao, bytes = std::move(bytes), fechar]() mutable {
    conexao->Escrever(std::move(bytes), fechar);
  });
}

ConexaoHttp::ConexaoHttp(Tcp::socket socket, std::shared_ptr<NucleoHttp> nucleo, Trabalhadores& trabalhadores,
                         std::shared_ptr<RegistroConexoes> registro, LimitesRequisicao limites, PrazosConexao prazos)
    : executor_(socket.get_executor()),
      socket_(std::move(socket)),
      relogio_(executor_),
      nucleo_(std::move(nucleo)),
      trabalhadores_(trabalhadores),
      registro_(std::move(registro)),
      prazos_(prazos),
      leitor_(limites),
      limiteEntrada_(limites.bytesCabecalho + BlocoLeitura) {}

void ConexaoHttp::Iniciar(uint64_t id) {
  id_ = id;
  boost::system::error_code erro;
  auto remoto = socket_.remote_endpoint(erro);
  if (!erro) ip_ = remoto.address().to_string();
  socket_.set_option(Tcp::no_delay(true), erro);
  asio::dispatch(executor_, [self = shared_from_this()] {
    self->Armar(self->prazos_.cabecalho);
    self->Ler();
  });
}

// A deadline closes the connection. One wait runs at a time: moving the
// deadline later costs nothing (the wait finds it moved and waits again), so
// a request on a busy connection costs no timer call; only an earlier one
// restarts the wait.
void ConexaoHttp::Armar(std::chrono::milliseconds prazo) {
  semPrazo_ = false;
  prazo_ = asio::steady_timer::clock_type::now() + prazo;
  if (esperando_ && prazo_ >= relogio_.expiry()) return;
  relogio_.expires_at(prazo_);  // a wait still running ends as aborted
  Esperar();
}

void ConexaoHttp::Desarmar() { semPrazo_ = true; }

void ConexaoHttp::Esperar() {
  esperando_ = true;
  relogio_.async_wait([self = shared_from_this()](boost::system::error_code erro) {
    if (erro || self->encerrado_) return;  // aborted: a newer wait took over
    self->esperando_ = false;
    const auto agora = asio::steady_timer::clock_type::now();
    if (!self->semPrazo_ && agora >= self->prazo_) return self->Encerrar();
    // A handler runs (no deadline meanwhile) or the deadline moved later.
    self->relogio_.expires_at(self->semPrazo_ ? agora + self->prazos_.cabecalho : self->prazo_);
    self->Esperar();
  });
}

void ConexaoHttp::Ler() {
  if (encerrado_) return;
  if (fim_ == capacidade_) {
    // Keep the unparsed tail at the front, growing only for a header that
    // does not fit yet (the reader refuses one past its limit).
    if (inicio_ > 0) {
      std::memmove(entrada_.get(), entrada_.get() + inicio_, fim_ - inicio_);
      fim_ -= inicio_;
      inicio_ = 0;
    }
    if (fim_ == capacidade_) {
      size_t nova = std::min(limiteEntrada_, std::max(BlocoLeitura, capacidade_ * 2));
      if (nova <= capacidade_) return Recusar();
      std::unique_ptr<char[]> maior(new char[nova]);
      if (fim_ > 0) std::memcpy(maior.get(), entrada_.get(), fim_);
      entrada_ = std::move(maior);
      capacidade_ = nova;
    }
  }
  socket_.async_read_some(asio::buffer(entrada_.get() + fim_, capacidade_ - fim_),
                          [self = shared_from_this()](boost::system::error_code erro, size_t lidos) {
                            if (erro) return self->Encerrar();
                            self->fim_ += lidos;
                            self->Processar();
                          });
}

void ConexaoHttp::Processar() {
  for (;;) {
    if (encerrado_) return;
    size_t usados = leitor_.Alimentar(std::string_view(entrada_.get() + inicio_, fim_ - inicio_));
    inicio_ += usados;
    if (inicio_ == fim_) inicio_ = fim_ = 0;
    switch (leitor_.Estado()) {
      case EstadoLeitura::Recusada:
        return Recusar();
      case EstadoLeitura::Completa:
        return Despachar();
      case EstadoLeitura::Incompleta:
        break;
    }
    if (leitor_.CabecalhoCompleto()) Armar(prazos_.corpo);
    if (leitor_.EsperaContinuar() && !continuarEnviado_) {
      continuarEnviado_ = true;
      saida_ = "HTTP/1.1 100 Continue\r\n\r\n";
      asio::async_write(socket_, asio::buffer(saida_),
                        [self = shared_from_this()](boost::system::error_code erro, size_t) {
                          if (erro) return self->Encerrar();
                          self->Processar();
                        });
      return;
    }
    if (usados == 0 || fim_ == inicio_) return Ler();
  }
}

void ConexaoHttp::Despachar() {
  Desarmar();  // a handler may take as long as it needs
  ocupado_ = true;
  ModoResposta modo{leitor_.Http10(), leitor_.ManterConexao(), leitor_.Head()};
  auto requisicao = std::make_shared<Requisicao>(leitor_.Extrair(ip_));
  trabalhadores_.Executar([nucleo = nucleo_, registro = registro_, id = id_, requisicao, modo] {
    Resposta resposta;
    nucleo->Atender(*requisicao, resposta);
    registro->Entregar(id, SerializarResposta(resposta, modo), !modo.manter);
  });
}

void ConexaoHttp::Escrever(std::string bytes, bool fechar) {
  ocupado_ = false;
  if (encerrado_) return;
  fechar = fechar || fecharAposResposta_;
  saida_ = std::move(bytes);
  Armar(prazos_.escrita);
  asio::async_write(socket_, asio::buffer(saida_),
                    [self = shared_from_this(), fechar](boost::system::error_code erro, size_t) {
                      if (erro) return self->Encerrar();
                      if (fechar) return self->Despedir();
                      self->saida_.clear();
                      self->saida_.shrink_to_fit();
                      self->leitor_.Reiniciar();
                      self->continuarEnviado_ = false;
                      self->Armar(self->prazos_.cabecalho);
                      // Pipelined requests already read are answered before reading more.
                      if (self->fim_ > self->inicio_) return self->Processar();
                      self->Ler();
                    });
}

void ConexaoHttp::Recusar() {
  ModoResposta modo{leitor_.Http10(), false, false};
  saida_ = SerializarResposta(RespostaRecusa(leitor_.StatusRecusa() ? leitor_.StatusRecusa() : 431,
                                             leitor_.StatusRecusa() ? leitor_.MotivoRecusa()
                                                                    : "Cabeçalho da requisição grande demais."),
                              modo);
  Armar(prazos_.despedida);
  asio::async_write(socket_, asio::buffer(saida_), [self = shared_from_this()](boost::system::error_code erro, size_t) {
    if (erro) return self->Encerrar();
    self->Despedir();
  });
}

// Closes our side and drains what the client still sends for a moment, so
// the answer is not destroyed by a reset before the client reads it.
void ConexaoHttp::Despedir() {
  boost::system::error_code erro;
  socket_.shutdown(Tcp::socket::shutdown_send, erro);
  if (erro) return Encerrar();
  Armar(prazos_.despedida);
  if (!entrada_ || capacidade_ == 0) {
    entrada_.reset(new char[BlocoLeitura]);
    capacidade_ = BlocoLeitura;
  }
  Drenar();
}

void ConexaoHttp::Drenar() {
  socket_.async_read_some(asio::buffer(entrada_.get(), capacidade_),
                          [self = shared_from_this()](boost::system::error_code erro, size_t) {
                            if (erro) return self->Encerrar();
                            self->Drenar();
                          });
}

void ConexaoHttp::Concluir() {
  if (ocupado_)
    fecharAposResposta_ = true;
  else
    Encerrar();
}

void ConexaoHttp::Encerrar() {
  if (encerrado_) return;
  encerrado_ = true;
  relogio_.cancel();
  boost::system::error_code erro;
  socket_.close(erro);
  registro_->Remover(id_);
}

}  // namespace zandrino
