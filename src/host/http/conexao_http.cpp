#include "host/http/conexao_http.h"

#include <cstring>

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>

namespace zandrino {
namespace {

constexpr size_t BlocoLeitura = 8 * 1024;
// What a refused client may still send before the connection is closed on it.
constexpr size_t kDrenagemMaxima = 256 * 1024;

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
  std::shared_ptr<ConexaoHttp> descartada;
  return Adicionar(std::move(conexao), "", descartada);
}

uint64_t RegistroConexoes::Adicionar(std::shared_ptr<ConexaoHttp> conexao, const std::string& endereco,
                                     std::shared_ptr<ConexaoHttp>& descartada) {
  std::lock_guard lock(guarda_);
  if (encerrado_) return 0;
  // The address's own idle connections go first: one client never sheds
  // another's while it holds connections of its own it does not use.
  if (porEndereco_[endereco] >= limites_.porEndereco) {
    descartada = Descartar(&endereco);
    if (!descartada) return 0;
  } else if (contadas_ >= limites_.total) {
    descartada = Descartar(nullptr);
    if (!descartada) return 0;
  }
  const uint64_t id = proximo_++;
  Entrada& entrada = conexoes_[id];
  entrada.conexao = std::move(conexao);
  entrada.endereco = endereco;
  ++porEndereco_[endereco];
  ++contadas_;
  TornarOciosa(id, entrada);
  return id;
}

std::shared_ptr<ConexaoHttp> RegistroConexoes::Descartar(const std::string* endereco) {
  std::set<std::pair<uint64_t, uint64_t>>* fila = &ociosas_;
  if (endereco) {
    auto it = ociosasPorEndereco_.find(*endereco);
    if (it == ociosasPorEndereco_.end()) return nullptr;
    fila = &it->second;
  }
  if (fila->empty()) return nullptr;
  const uint64_t id = fila->begin()->second;
  // The entry stays until the connection closes: an answer already on its
  // way still finds it.
  Entrada& entrada = conexoes_.at(id);
  TornarOcupada(id, entrada);
  Descontar(entrada);
  entrada.descartada = true;
  return entrada.conexao;
}

void RegistroConexoes::Descontar(Entrada& entrada) {
  if (entrada.descartada) return;
  --contadas_;
  if (--porEndereco_[entrada.endereco] == 0) porEndereco_.erase(entrada.endereco);
}

void RegistroConexoes::TornarOciosa(uint64_t id, Entrada& entrada) {
  if (entrada.ociosaDesde || entrada.descartada) return;
  entrada.ociosaDesde = marca_++;
  ociosas_.emplace(entrada.ociosaDesde, id);
  ociosasPorEndereco_[entrada.endereco].emplace(entrada.ociosaDesde, id);
}

void RegistroConexoes::TornarOcupada(uint64_t id, Entrada& entrada) {
  if (!entrada.ociosaDesde) return;
  ociosas_.erase({entrada.ociosaDesde, id});
  auto it = ociosasPorEndereco_.find(entrada.endereco);
  if (it != ociosasPorEndereco_.end()) {
    it->second.erase({entrada.ociosaDesde, id});
    if (it->second.empty()) ociosasPorEndereco_.erase(it);
  }
  entrada.ociosaDesde = 0;
}

void RegistroConexoes::Ocupada(uint64_t id) {
  std::lock_guard lock(guarda_);
  auto it = conexoes_.find(id);
  if (it != conexoes_.end()) TornarOcupada(id, it->second);
}

void RegistroConexoes::Ociosa(uint64_t id) {
  std::lock_guard lock(guarda_);
  auto it = conexoes_.find(id);
  if (it != conexoes_.end()) TornarOciosa(id, it->second);
}

void RegistroConexoes::Remover(uint64_t id) {
  std::shared_ptr<ConexaoHttp> liberada;  // released outside the lock
  std::lock_guard lock(guarda_);
  auto it = conexoes_.find(id);
  if (it == conexoes_.end()) return;
  TornarOcupada(id, it->second);
  Descontar(it->second);
  liberada = std::move(it->second.conexao);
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
  for (const auto& [id, entrada] : conexoes_) todas.push_back(entrada.conexao);
  return todas;
}

std::unordered_map<uint64_t, std::shared_ptr<ConexaoHttp>> RegistroConexoes::Encerrar() {
  std::lock_guard lock(guarda_);
  encerrado_ = true;
  std::unordered_map<uint64_t, std::shared_ptr<ConexaoHttp>> todas;
  for (auto& [id, entrada] : conexoes_) todas.emplace(id, std::move(entrada.conexao));
  conexoes_.clear();
  ociosas_.clear();
  ociosasPorEndereco_.clear();
  porEndereco_.clear();
  contadas_ = 0;
  return todas;
}

void RegistroConexoes::Entregar(uint64_t id, std::string bytes, bool fechar) {
  std::lock_guard lock(guarda_);
  if (encerrado_) return;
  auto it = conexoes_.find(id);
  if (it == conexoes_.end()) return;
  auto conexao = it->second.conexao;
  asio::post(conexao->ExecutorConexao(), [conexao, bytes = std::move(bytes), fechar]() mutable {
    conexao->Escrever(std::move(bytes), fechar);
  });
}

ConexaoHttp::ConexaoHttp(Tcp::socket socket, std::shared_ptr<NucleoHttp> nucleo, Trabalhadores& trabalhadores,
                         std::shared_ptr<RegistroConexoes> registro, LimitesRequisicao limites, PrazosConexao prazos)
    : executor_(socket.get_executor()),
      socket_(std::move(socket)),
      relogio_(executor_),
      atraso_(executor_),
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
    if (!julgado_ && leitor_.CabecalhoCompleto() && leitor_.Estado() != EstadoLeitura::Recusada && !Julgar())
      return;
    switch (leitor_.Estado()) {
      case EstadoLeitura::Recusada:
        return Recusar();
      case EstadoLeitura::Completa:
        return Despachar();
      case EstadoLeitura::Incompleta:
        break;
    }
    if (leitor_.CabecalhoCompleto()) {
      // Between two reads, and for the whole body: a body trickled a byte
      // at a time does not hold the connection for ever.
      const auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(
          fimCorpo_ - asio::steady_timer::clock_type::now());
      Armar(std::max(std::chrono::milliseconds(0), std::min(prazos_.corpo, resta)));
    }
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

// The front door, on the header alone: a request refused here costs no
// more than its header, whatever body it announces.
bool ConexaoHttp::Julgar() {
  julgado_ = true;
  registro_->Ocupada(id_);
  Requisicao cabecalho = leitor_.ExtrairCabecalho(ip_);
  DecisaoPortaria decisao = nucleo_->cadeia.Portar(cabecalho);
  if (!decisao.seguir) {
    Barrar(std::move(decisao));
    return false;
  }
  leitor_.LimitarCorpo(nucleo_->rotas.LimiteCorpo(cabecalho.metodo, cabecalho.caminho));
  fimCorpo_ = asio::steady_timer::clock_type::now() + prazos_.corpoTotal;
  cabecalho.credenciaisConferidas = decisao.credenciaisConferidas;
  cabecalho_ = std::move(cabecalho);
  return true;
}

// Answers the front door's refusal, after its delay, and closes: the body
// it announced is never read.
// A request with no body keeps its connection (pipelined requests behind it
// are answered as usual); one that announced a body is closed unread.
void ConexaoHttp::Barrar(DecisaoPortaria decisao) {
  const bool semCorpo = leitor_.Estado() == EstadoLeitura::Completa;
  const bool manter = semCorpo && leitor_.ManterConexao();
  std::string bytes = SerializarResposta(decisao.resposta, ModoResposta{leitor_.Http10(), manter, leitor_.Head()});
  ocupado_ = true;  // an answer is on its way: the connection is not shed
  auto enviar = [self = shared_from_this(), bytes = std::move(bytes), semCorpo, manter]() mutable {
    if (semCorpo) return self->Escrever(std::move(bytes), !manter);
    self->ocupado_ = false;
    self->saida_ = std::move(bytes);
    self->EnviarEDespedir();
  };
  if (decisao.atraso.count() <= 0) return enviar();
  Armar(decisao.atraso + prazos_.escrita);
  atraso_.expires_after(decisao.atraso);
  atraso_.async_wait([self = shared_from_this(), enviar = std::move(enviar)](boost::system::error_code erro) mutable {
    if (erro || self->encerrado_) return;
    enviar();
  });
}

void ConexaoHttp::Despachar() {
  Desarmar();  // a handler may take as long as it needs
  ocupado_ = true;
  registro_->Ocupada(id_);
  ModoResposta modo{leitor_.Http10(), leitor_.ManterConexao(), leitor_.Head()};
  // The header the front door judged, with the body that came after it.
  auto requisicao = std::make_shared<Requisicao>(std::move(cabecalho_));
  requisicao->corpo = leitor_.ExtrairCorpo();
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
                      self->julgado_ = false;
                      self->registro_->Ociosa(self->id_);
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
  EnviarEDespedir();
}

void ConexaoHttp::EnviarEDespedir() {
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
  drenagemRestante_ = kDrenagemMaxima;
  if (!entrada_ || capacidade_ == 0) {
    entrada_.reset(new char[BlocoLeitura]);
    capacidade_ = BlocoLeitura;
  }
  Drenar();
}

// Up to a bound: a client still pushing a large refused body is closed on
// rather than read at full speed for the whole farewell.
void ConexaoHttp::Drenar() {
  socket_.async_read_some(asio::buffer(entrada_.get(), capacidade_),
                          [self = shared_from_this()](boost::system::error_code erro, size_t lidos) {
                            if (erro || lidos >= self->drenagemRestante_) return self->Encerrar();
                            self->drenagemRestante_ -= lidos;
                            self->Drenar();
                          });
}

void ConexaoHttp::Concluir() {
  if (ocupado_)
    fecharAposResposta_ = true;
  else
    Encerrar();
}

void ConexaoHttp::Descartar() {
  if (!ocupado_ && !julgado_) Encerrar();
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
