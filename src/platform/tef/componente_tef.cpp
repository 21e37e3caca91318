/*
 * Takes card payments through a TEF manager program by exchanging files: a request goes into one
 * folder, and an acknowledgement and then an answer are read from another. An operation first
 * settles what earlier ones left behind, then records its request as in progress, sends it with
 * Trocar and saves the outcome. Approved transactions stay in a list until a decision, CNF or NCN,
 * is set and delivered. That list, the request in progress and the ids still awaited are mirrored
 * in a JSON file, so a new run can go on where the last one stopped. State must be saved before
 * the exchange file it came from is deleted.
 */
#include "platform/tef/componente_tef.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/base/arquivo_atomico.h"
#include "platform/base/data_local.h"
#include "platform/base/erro.h"

namespace zandrino {
namespace fs = std::filesystem;

namespace {

// Asked by CRT when a card is refused while other cards of the same sale are already approved; a
// "no" undoes those cards.
constexpr const char* kPerguntaContinuar =
    "Gostaria de continuar a transação com outra(s) forma(s) de pagamento ?";

std::string FormatarValor(Dinheiro valor) { return FormatarDinheiro(valor, Separador::Virgula); }

// Text for the cancellation messages. NSU and value are left out when the answer has none, so the
// operator sees no empty fields.
std::string Descrever(const RespostaGerenciador& resposta) {
  std::string texto = "Rede: " + resposta.Rede();
  if (!resposta.NSU().empty()) texto += "\nNSU: " + resposta.NSU();
  if (resposta.Valor() > Dinheiro{}) texto += "\nValor: " + FormatarValor(resposta.Valor());
  return texto;
}

// The error_code overload does not raise on a file system error; such an error reads as "not
// there".
bool Existe(const std::string& caminho) {
  std::error_code erro;
  return fs::exists(caminho, erro);
}

// A missing file is no error here, and a failed removal passes silently, so callers can use it
// without checking first.
void Remover(const std::string& caminho) {
  std::error_code erro;
  fs::remove(caminho, erro);
}

// Reads an exchange file the manager may still be writing: nothing until
// the trailer is there. A complete but malformed file raises.
std::optional<ArquivoTEF> LerArquivoCompleto(const std::string& caminho) {
  if (!Existe(caminho)) return std::nullopt;
  LeitorArquivoTEF leitor;
  leitor.Alimentar(LerArquivo(caminho));
  leitor.Encerrar();
  if (!leitor.Completo()) return std::nullopt;
  return leitor.Arquivo();
}

// A malformed line may be the manager's half-written last line; only a file
// that stays malformed is refused.
std::optional<ArquivoTEF> LerComTolerancia(const std::string& caminho, int& falhas) {
  // The caller keeps `falhas` across polls of one file. Failures 1 to 4 return nothing, so the
  // poll goes on; the fifth in a row deletes the file and raises. An absent or merely incomplete
  // file resets the count to 0. At the default pause of 60 ms a bad file gets about 240 ms to
  // become readable.
  try {
    auto arquivo = LerArquivoCompleto(caminho);
    falhas = 0;
    return arquivo;
  } catch (const EZandrino&) {
    if (++falhas >= 5) {
      Remover(caminho);
      throw;
    }
    return std::nullopt;
  }
}

// Decides whether an administrative, cancellation or late answer needs a CNF or NCN: it must be
// approved and carry a finalisation code, an NSU or a receipt. CRT does not ask this; it records
// every approved sale.
bool PrecisaConfirmacao(const RespostaGerenciador& resposta) {
  return resposta.Aprovada() && (!resposta.Finalizacao().empty() || !resposta.NSU().empty() ||
                                 resposta.TemComprovante());
}

}  // namespace

std::optional<GerenciadorTEF> GerenciadorPorNome(const std::string& nomeComPrefixo) {
  // Only the built name is upper-cased, not the argument, so "GPTEFDIAL" matches and "GPTefDial"
  // gives nothing.
  for (auto g : {GerenciadorTEF::Nenhum, GerenciadorTEF::TefDial, GerenciadorTEF::PayGo}) {
    std::string nome = "GP" + NomeGerenciador(g);
    for (char& c : nome) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (nome == nomeComPrefixo) return g;
  }
  return std::nullopt;
}

std::string NomeGerenciador(GerenciadorTEF gerenciador) {
  switch (gerenciador) {
    case GerenciadorTEF::Nenhum: return "Nenhum";
    case GerenciadorTEF::TefDial: return "TefDial";
    case GerenciadorTEF::PayGo: return "PayGo";
  }
  // Reached only by a value cast from a number outside the enumerators.
  return "";
}

ComponenteTEFArquivos::ComponenteTEFArquivos(ConfiguracaoTEF configuracao)
    : configuracao_(std::move(configuracao)) {
  // The path methods join folder and file name by plain concatenation, so each folder must end in
  // a separator.
  configuracao_.pastaRequisicao = ComBarra(configuracao_.pastaRequisicao);
  configuracao_.pastaResposta = ComBarra(configuracao_.pastaResposta);
  configuracao_.pastaEstado = ComBarra(configuracao_.pastaEstado);
  // A pause of zero or less would make the polling loops in Trocar spin without sleeping.
  if (configuracao_.esperaMs <= 0) configuracao_.esperaMs = 10;
}

// Deliberately leaves pending transactions alone: a component destroyed in
// the middle of a sale is the same as an interrupted run, resolved at the
// next initialisation.
ComponenteTEFArquivos::~ComponenteTEFArquivos() = default;

std::string ComponenteTEFArquivos::ArquivoRequisicao() const {
  return configuracao_.pastaRequisicao + "intpos.001";
}
std::string ComponenteTEFArquivos::ArquivoTemporario() const {
  return configuracao_.pastaRequisicao + "intpos.tmp";
}
// Same file name as the request; only the folder tells them apart. The two folders must therefore
// differ, or Trocar would meet its own request while looking for the answer.
std::string ComponenteTEFArquivos::ArquivoResposta() const {
  return configuracao_.pastaResposta + "intpos.001";
}
std::string ComponenteTEFArquivos::ArquivoStatus() const {
  return configuracao_.pastaResposta + "intpos.sts";
}
std::string ComponenteTEFArquivos::ArquivoEstado() const {
  return configuracao_.pastaEstado + "pendentes_tef.json";
}

void ComponenteTEFArquivos::DefinirEventos(EventosTEF eventos) {
  std::lock_guard lock(guarda_);
  eventos_ = std::move(eventos);
}

bool ComponenteTEFArquivos::Inicializado() const {
  std::lock_guard lock(guarda_);
  return inicializado_;
}

// Called with guarda_ already held, before an operation touches state or files.
void ComponenteTEFArquivos::ExigirInicializado() const {
  if (!inicializado_) throw EZandrino("Componente TEF não inicializado.");
  if (configuracao_.gerenciador == GerenciadorTEF::Nenhum)
    throw EZandrino("Nenhum gerenciador TEF configurado.");
}

void ComponenteTEFArquivos::Inicializar() {
  std::lock_guard lock(guarda_);
  if (configuracao_.gerenciador == GerenciadorTEF::Nenhum)
    throw EZandrino("Nenhum gerenciador TEF configurado.");
  CriarPasta(configuracao_.pastaEstado);
  CarregarEstado();
  // Set before the leftovers are settled: a manager that is down now must not keep the component
  // from starting.
  inicializado_ = true;
  // Transactions still pending here were approved in a run that ended before
  // the sale was settled: the sale's owner says whether it finished; when it
  // cannot tell, the card is not charged.
  std::vector<RespostaGerenciador> desfeitas;
  bool mudou = false;
  for (auto& transacao : transacoes_) {
    // An entry that already has a decision keeps it; only its delivery is outstanding.
    if (!transacao.decisao.empty()) continue;
    bool concluida = false;
    // Without the hook or without a sale key the transaction counts as not finished.
    // Administrative and cancellation entries have an empty key, so if still undecided here they
    // are undone.
    if (configuracao_.vendaConcluida && !transacao.venda.empty()) {
      try {
        // An exception from the hook leaves `concluida` false, which leads to NCN. For example,
        // with pending cards of sales A (finished) and B (hook raised), A gets CNF, B gets NCN,
        // and one message is shown for B.
        concluida = configuracao_.vendaConcluida(transacao.venda);
      } catch (const std::exception& erro) {
        Registrar(std::string("Venda não conferida: ") + erro.what());
      }
    }
    transacao.decisao = concluida ? "CNF" : "NCN";
    mudou = true;
    // A copy, because ResolverDecididos erases delivered entries before the messages are shown.
    if (!concluida) desfeitas.push_back(transacao.resposta);
  }
  if (mudou) SalvarEstado();
  try {
    ResolverEmCurso();
    ResolverDecididos();
  } catch (const std::exception& erro) {
    Registrar(std::string("Pendências não resolvidas: ") + erro.what());
  }
  for (const auto& resposta : desfeitas)
    Mostrar(MensagemTEF::OK, "Transação TEF não confirmada foi cancelada.\n" + Descrever(resposta));
}

void ComponenteTEFArquivos::Desinicializar() {
  std::lock_guard lock(guarda_);
  // The pending list is kept in memory and on disk; the next Inicializar reads it again from disk.
  inicializado_ = false;
}

void ComponenteTEFArquivos::CarregarEstado() {
  transacoes_.clear();
  emCurso_.reset();
  aguardadas_.clear();
  std::string texto = LerArquivo(ArquivoEstado());
  // An empty text means nothing was saved, so the component starts with an empty list.
  if (texto.empty()) return;
  try {
    auto json = nlohmann::json::parse(texto);
    ultimoId_ = json.value("ultimoId", int64_t{0});
    // SalvarEstado writes null when no request is in progress, hence the check for an object.
    if (json.contains("emCurso") && json["emCurso"].is_object())
      emCurso_ = EmCurso{json["emCurso"].value("id", int64_t{0}),
                         json["emCurso"].value("operacao", std::string())};
    aguardadas_ = json.value("aguardadas", std::vector<int64_t>{});
    for (const auto& item : json.value("transacoes", nlohmann::json::array())) {
      Transacao transacao;
      transacao.decisao = item.value("decisao", std::string());
      // The answer is stored as the text of its exchange file and decoded back here, so fields
      // this class never looks at are kept too.
      transacao.resposta.arquivo = ArquivoTEF::DecodificarTexto(item.value("resposta", std::string()));
      transacao.venda = item.value("venda", std::string());
      transacoes_.push_back(std::move(transacao));
    }
  } catch (const std::exception& erro) {
    // Kept aside for whoever investigates; starting over is the only way to
    // keep taking payments.
    std::error_code ignorado;
    fs::rename(ArquivoEstado(), ArquivoEstado() + ".corrompido", ignorado);
    Registrar(std::string("Lista de pendências ilegível, guardada como .corrompido: ") + erro.what());
    transacoes_.clear();
    emCurso_.reset();
  }
}

void ComponenteTEFArquivos::SalvarEstado() {
  nlohmann::json json;
  json["ultimoId"] = ultimoId_;
  json["gerenciador"] = NomeGerenciador(configuracao_.gerenciador);
  json["emCurso"] = emCurso_ ? nlohmann::json{{"id", emCurso_->id}, {"operacao", emCurso_->operacao}}
                             : nlohmann::json();
  json["aguardadas"] = aguardadas_;
  json["transacoes"] = nlohmann::json::array();
  for (const auto& transacao : transacoes_)
    json["transacoes"].push_back(
        {{"decisao", transacao.decisao},
         {"resposta", transacao.resposta.arquivo.Texto()},
         {"venda", transacao.venda}});
  GravarArquivoAtomico(ArquivoEstado(), json.dump(2));
}

int64_t ComponenteTEFArquivos::NovoId() {
  // Increasing across runs, so an answer left over from an earlier run can
  // never be taken for the answer to this request.
  int64_t semente = static_cast<int64_t>(std::time(nullptr)) % 100000000;
  // The clock gives up to eight digits: at 1712345678 seconds the seed is 12345678. A second id in
  // that same second is 12345679, from the +1. When the seed wraps to 0, about every 3.2 years,
  // the maximum keeps the ids rising from the saved one.
  ultimoId_ = std::max(ultimoId_ + 1, semente);
  // Keeps the id within ten digits.
  if (ultimoId_ >= 9999999999) ultimoId_ = 1;
  return ultimoId_;
}

void ComponenteTEFArquivos::Registrar(const std::string& texto) {
  if (configuracao_.arquivoLog.empty()) return;
  try {
    AnexarLinha(configuracao_.arquivoLog, AgoraFormatado("%d/%m/%Y %H:%M:%S ") + texto);
  } catch (const std::exception&) {
    // The log is a help for support; a full disk must not stop a payment.
  }
}

// Without a message hook the result is false, so a question counts as answered "no".
bool ComponenteTEFArquivos::Mostrar(MensagemTEF tipo, const std::string& texto) {
  Registrar("Mensagem " + std::to_string(static_cast<int>(tipo)) + ": " + texto);
  if (!eventos_.exibirMensagem) return false;
  return eventos_.exibirMensagem(tipo, texto);
}

void ComponenteTEFArquivos::RemoverArquivosTroca() {
  Remover(ArquivoResposta());
  Remover(ArquivoStatus());
  Remover(ArquivoTemporario());
  Remover(ArquivoRequisicao());
}

std::optional<RespostaGerenciador> ComponenteTEFArquivos::Trocar(const ArquivoTEF& pedido,
                                                                 bool esperarResposta) {
  using Relogio = std::chrono::steady_clock;
  // This also deletes an answer that came late. Operations therefore call ResolverEmCurso first,
  // which takes such an answer over before it is lost.
  RemoverArquivosTroca();
  // The manager's acknowledgement and answer must repeat this id in 001-000; it is how Trocar
  // tells its own files from leftovers.
  int64_t id = pedido.Inteiro("001-000", -1);
  std::string operacao = pedido.Valor("000-000");
  Registrar("Enviado " + operacao + ":\n" + pedido.Texto());

  // Managers pick up intpos.001 only: the file appears complete, by rename.
  GravarArquivoAtomico(ArquivoTemporario(), pedido.Bytes());
  std::error_code erro;
  fs::rename(ArquivoTemporario(), ArquivoRequisicao(), erro);
  if (erro) throw EZandrino("Não foi possível gravar a solicitação TEF: " + erro.message());

  auto pausa = std::chrono::milliseconds(configuracao_.esperaMs);
  // A steady clock, so a change of the system time neither shortens nor stretches the wait.
  auto limite = Relogio::now() + std::chrono::milliseconds(configuracao_.tempoStsMs);
  int falhas = 0;
  bool reconhecido = false;
  while (!reconhecido) {
    auto status = LerComTolerancia(ArquivoStatus(), falhas);
    if (status) {
      if (status->Inteiro("001-000", -1) == id) {
        reconhecido = true;
        break;
      }
      Remover(ArquivoStatus());  // acknowledgement of an older request
    }
    // Checked after the read, so the file is looked at once even with a time-out of zero, and once
    // more after the last pause.
    if (Relogio::now() >= limite) break;
    std::this_thread::sleep_for(pausa);
  }
  if (!reconhecido) {
    // A request the manager never took must not be acted on later.
    bool naoLido = Existe(ArquivoRequisicao());
    Remover(ArquivoRequisicao());
    // The request file still being there means the manager never took it, so no answer can follow
    // and the operation is forgotten. If it is gone, emCurso_ stays, and ResolverEmCurso will
    // await the answer. The id check matters because ATV and the confirmations pass through here
    // with ids of their own.
    if (naoLido && emCurso_ && emCurso_->id == id) {
      emCurso_.reset();
      SalvarEstado();
    }
    Registrar("Sem confirmação de recebimento (" + operacao + ")");
    throw EZandrino("Gerenciador Padrão não está ativo! O gerenciador TEF " +
                    NomeGerenciador(configuracao_.gerenciador) + " não respondeu em " +
                    std::to_string(configuracao_.tempoStsMs / 1000) + " segundos.");
  }
  // Confirmations and ATV end with the acknowledgement; no answer file follows for them.
  if (!esperarResposta) {
    Remover(ArquivoStatus());
    return std::nullopt;
  }

  // The answer has its own time-out, counted from the acknowledgement. `falhas` starts again
  // because it now counts another file.
  limite = Relogio::now() + std::chrono::milliseconds(configuracao_.tempoRespostaMs);
  falhas = 0;
  for (;;) {
    auto arquivo = LerComTolerancia(ArquivoResposta(), falhas);
    if (arquivo) {
      if (arquivo->Inteiro("001-000", -1) == id) {
        // The answer stays in the exchange folder until the caller has saved
        // what it says: a run killed in between settles it at start.
        Remover(ArquivoStatus());
        Registrar("Recebido:\n" + arquivo->Texto());
        return RespostaGerenciador{*arquivo};
      }
      // An answer to another request: if its id is awaited, its undo is queued, otherwise the file
      // is discarded. The `true` prevents delivery now, since that would call Trocar again and
      // wipe the files of the exchange still under way.
      if (!ResolverTardia(*arquivo, true)) Remover(ArquivoResposta());
    }
    if (Relogio::now() >= limite) break;
    std::this_thread::sleep_for(pausa);
  }
  // With the file gone, ResolverEmCurso will treat the request as taken and put its id among those
  // awaited.
  Remover(ArquivoRequisicao());
  Registrar("Sem resposta (" + operacao + ")");
  // emCurso_ stays: an answer that arrives late is undone before the next
  // operation, so no card is charged for a sale that failed here.
  throw EZandrino("O gerenciador TEF " + NomeGerenciador(configuracao_.gerenciador) +
                  " não respondeu em " + std::to_string(configuracao_.tempoRespostaMs / 1000) +
                  " segundos. A transação não foi efetuada.");
}

// Turns every failure into false, so the caller can keep the decision and retry it. The message
// has a fresh id; the transaction it settles is named by network, NSU and finalisation code.
// emCurso_ is left alone because no answer is expected.
bool ComponenteTEFArquivos::EnviarDecisao(OperacaoTEF operacao, const RespostaGerenciador& resposta) {
  try {
    Trocar(MontarConfirmacao(operacao, NovoId(), resposta.Rede(), resposta.NSU(),
                             resposta.Finalizacao()),
           false);
    return true;
  } catch (const std::exception& erro) {
    Registrar(std::string(NomeOperacao(operacao)) + " não entregue: " + erro.what());
    return false;
  }
}

// Runs before each new operation. It turns a request left in progress into an awaited id and then
// handles an answer already in the folder. For example, CRT 12345678 timed out after being taken:
// its id joins aguardadas_, and an answer with 001-000 = 12345678 is then recognised and undone.
void ComponenteTEFArquivos::ResolverEmCurso() {
  std::optional<ArquivoTEF> tardia;
  try {
    tardia = LerArquivoCompleto(ArquivoResposta());
  } catch (const std::exception& erro) {
    Registrar(std::string("Resposta tardia ilegível: ") + erro.what());
  }
  // Even with nothing in progress, the file may answer an id awaited since an earlier operation.
  if (!emCurso_) {
    if (tardia) ResolverTardia(*tardia);
    return;
  }
  int64_t id = emCurso_->id;
  emCurso_.reset();
  // Taken by the manager when the request file is gone: its answer may still
  // come, and is then undone by whichever operation meets it first.
  if (!Existe(ArquivoRequisicao())) {
    aguardadas_.push_back(id);
    constexpr size_t kMaximoAguardadas = 20;
    // With 21 ids the oldest is dropped; an answer to it would no longer be recognised.
    if (aguardadas_.size() > kMaximoAguardadas)
      aguardadas_.erase(aguardadas_.begin(), aguardadas_.end() - kMaximoAguardadas);
  }
  Remover(ArquivoRequisicao());
  SalvarEstado();
  // Must come after the id was added above: ResolverTardia accepts only answers whose id is in
  // aguardadas_.
  if (tardia) ResolverTardia(*tardia);
}

bool ComponenteTEFArquivos::ResolverTardia(const ArquivoTEF& arquivo, bool noMeioDeTroca) {
  auto aguardada = std::find(aguardadas_.begin(), aguardadas_.end(), arquivo.Inteiro("001-000", -1));
  // Not awaited, for instance an answer whose transaction was already saved when the run stopped
  // before deleting the file. It must not be undone here.
  if (aguardada == aguardadas_.end()) return false;
  aguardadas_.erase(aguardada);
  RespostaGerenciador resposta{arquivo};
  Remover(ArquivoResposta());
  Registrar("Resposta tardia:\n" + arquivo.Texto());
  // Recorded already decided and without a sale key, so it never shows up in Pendentes. A refused
  // answer needs no undo and only leaves the awaited list.
  if (PrecisaConfirmacao(resposta)) transacoes_.push_back({"NCN", resposta, {}});
  SalvarEstado();
  if (PrecisaConfirmacao(resposta) && !noMeioDeTroca) {
    ResolverDecididos();
    Mostrar(MensagemTEF::OK, "Transação TEF não confirmada foi cancelada.\n" + Descrever(resposta));
  }
  return true;
}

void ComponenteTEFArquivos::ResolverDecididos() {
  // The index stays put after an erase because the next entry moves into that place. `transacao`
  // remains valid during the sending: a confirmation does not wait for an answer, so nothing is
  // added to the list meanwhile.
  for (size_t i = 0; i < transacoes_.size();) {
    auto& transacao = transacoes_[i];
    if (transacao.decisao.empty()) {
      ++i;
      continue;
    }
    auto operacao = transacao.decisao == "CNF" ? OperacaoTEF::CNF : OperacaoTEF::NCN;
    // Stops at the first failure instead of letting each remaining entry run into the same
    // time-out.
    if (!EnviarDecisao(operacao, transacao.resposta)) return;  // manager down: next time
    transacoes_.erase(transacoes_.begin() + static_cast<std::ptrdiff_t>(i));
    // Saved after each delivery, so a run that stops later does not resend what was already
    // acknowledged.
    SalvarEstado();
  }
}

// Sets the decision on the undecided transactions of one sale and tries to deliver it. An empty
// `venda` matches only entries without a key, not all of them. A manager that is down raises
// nothing: the decision stays in the list for the next ResolverDecididos.
void ComponenteTEFArquivos::Decidir(const std::string& decisao, const std::string& venda) {
  bool mudou = false;
  for (auto& transacao : transacoes_)
    if (transacao.decisao.empty() && transacao.venda == venda) transacao.decisao = decisao, mudou = true;
  // The decision is on disk before the first message goes out: a run that
  // stops half-way resends exactly this decision.
  if (mudou) SalvarEstado();
  ResolverDecididos();
}

bool ComponenteTEFArquivos::CRT(Dinheiro valor, const std::string& indiceFormaPagamento,
                                const std::string& documentoVinculado, int moeda,
                                const std::string& venda) {
  // Held for the whole exchange, so calls from other threads wait until it ends. The mutex must be
  // recursive: Pendentes locks it again below, and a hook may call back into the component on this
  // same thread.
  std::lock_guard lock(guarda_);
  ExigirInicializado();
  ValidarValorTEF(valor);  // before anything is recorded or sent
  ResolverEmCurso();
  ResolverDecididos();
  auto pendentes = Pendentes(venda);
  // Counts only the undecided cards of this sale. With the default of 5, the sixth card is refused
  // before a request is recorded.
  if (static_cast<int>(pendentes.size()) >= configuracao_.maxCartoes)
    throw EZandrino("Número máximo de cartões (" + std::to_string(configuracao_.maxCartoes) +
                    ") atingido.");
  Registrar("CRT forma de pagamento " + indiceFormaPagamento);
  int64_t id = NovoId();
  emCurso_ = EmCurso{id, "CRT"};
  // On disk before the request goes out; otherwise a run that stops during the exchange would not
  // know that an answer to this id must be undone.
  SalvarEstado();
  // With `true`, Trocar either returns an answer or raises, so the dereference never meets an
  // empty optional. When it raises, emCurso_ stays for ResolverEmCurso, unless the request was
  // never taken.
  auto resposta = *Trocar(MontarCRT(id, valor, documentoVinculado, moeda, configuracao_.automacao), true);
  respostaAtual_ = resposta;
  emCurso_.reset();
  if (resposta.Aprovada()) {
    transacoes_.push_back({"", resposta, venda});
    // A single save both ends the request in progress and records the card. If the run stops
    // before the file is deleted, the leftover answer is no longer awaited and the card is not
    // undone through it.
    SalvarEstado();
    Remover(ArquivoResposta());
    if (!resposta.MensagemOperador().empty())
      Mostrar(MensagemTEF::ExibirOperador, resposta.MensagemOperador());
    return true;
  }
  SalvarEstado();
  Remover(ArquivoResposta());
  Mostrar(MensagemTEF::OK, resposta.MensagemOperador().empty() ? "Transação não aprovada."
                                                               : resposta.MensagemOperador());
  // `pendentes` was read before this card, so it holds the cards approved earlier in the sale. A
  // "yes" leaves them pending for the next CRT.
  if (!pendentes.empty() && !Mostrar(MensagemTEF::PerguntaSimNao, kPerguntaContinuar))
    Decidir("NCN", venda);
  return false;
}

// Settles an administrative or cancellation transaction at once, since no sale will confirm it
// later: CNF when the receipt was printed, NCN when printing raised. The result tells whether it
// was printed, not whether the decision was delivered.
bool ComponenteTEFArquivos::ImprimirEConfirmar(const RespostaGerenciador& resposta) {
  if (!PrecisaConfirmacao(resposta)) return true;
  // Recorded undecided before printing, so a run that stops at the printer leaves an entry that
  // the next Inicializar undoes.
  transacoes_.push_back({"", resposta, {}});
  SalvarEstado();
  // Stays true when there is no receipt or no print hook; the transaction is then confirmed.
  bool impresso = true;
  if (resposta.TemComprovante() && eventos_.imprimirVia) {
    try {
      if (eventos_.comandarECF) eventos_.comandarECF(ComandoECFTEF::AbreRelatorio);
      // At least one copy, even if the setting is zero or negative. With two differentiated
      // copies, the first prints the first-copy lines and the second the second-copy lines;
      // otherwise both print the first.
      int vias = std::max(1, configuracao_.numeroVias);
      for (int via = 1; via <= vias; ++via)
        eventos_.imprimirVia(TipoRelatorioTEF::Gerencial,
                             via == 1 || !configuracao_.viasDiferenciadas
                                 ? resposta.LinhasPrimeiraVia()
                                 : resposta.LinhasSegundaVia(),
                             resposta);
      if (eventos_.comandarECF) eventos_.comandarECF(ComandoECFTEF::FechaRelatorio);
    } catch (const std::exception& erro) {
      Registrar(std::string("Falha ao imprimir o comprovante: ") + erro.what());
      impresso = false;
    }
  }
  // The operator may have given up while it printed, which already undid it:
  // only a transaction still undecided takes this decision.
  const std::string texto = resposta.arquivo.Texto();
  // Looked up again by its text, because a print hook may have called back and changed the list; a
  // position or reference kept from before could be stale.
  for (auto& transacao : transacoes_)
    if (transacao.decisao.empty() && transacao.venda.empty() && transacao.resposta.arquivo.Texto() == texto) {
      transacao.decisao = impresso ? "CNF" : "NCN";
      break;
    }
  SalvarEstado();
  ResolverDecididos();
  return impresso;
}

bool ComponenteTEFArquivos::ADM() {
  std::lock_guard lock(guarda_);
  ExigirInicializado();
  ResolverEmCurso();
  ResolverDecididos();
  int64_t id = NovoId();
  emCurso_ = EmCurso{id, "ADM"};
  SalvarEstado();
  auto resposta = *Trocar(MontarADM(id, configuracao_.automacao), true);
  respostaAtual_ = resposta;
  emCurso_.reset();
  SalvarEstado();
  Remover(ArquivoResposta());
  if (!resposta.Aprovada()) {
    if (!resposta.MensagemOperador().empty()) Mostrar(MensagemTEF::OK, resposta.MensagemOperador());
    return false;
  }
  if (!resposta.MensagemOperador().empty())
    Mostrar(MensagemTEF::ExibirOperador, resposta.MensagemOperador());
  return ImprimirEConfirmar(resposta);
}

bool ComponenteTEFArquivos::ATV() {
  std::lock_guard lock(guarda_);
  ExigirInicializado();
  // Failures of the exchange become false, but a component that is not initialised has already
  // raised above. Pending decisions are delivered first, so this probe also settles them.
  try {
    ResolverEmCurso();
    ResolverDecididos();
    Trocar(MontarATV(NovoId()), false);
    return true;
  } catch (const std::exception& erro) {
    Registrar(std::string("ATV: ") + erro.what());
    return false;
  }
}

bool ComponenteTEFArquivos::CNC(const std::string& rede, const std::string& nsu,
                                std::chrono::system_clock::time_point dataHora, Dinheiro valor) {
  std::lock_guard lock(guarda_);
  ExigirInicializado();
  ResolverEmCurso();
  ResolverDecididos();
  // Day, month, four-digit year, then time: 7 March 2024, 14:05:09 gives "07032024" and "140509".
  const std::string data = FormatarDataHora(dataHora, "%d%m%Y"), hora = FormatarDataHora(dataHora, "%H%M%S");
  int64_t id = NovoId();
  // Built before emCurso_ is set, so a refused value leaves no request recorded as in progress.
  auto pedido = MontarCNC(id, rede, nsu, data, hora, valor, configuracao_.automacao);  // refuses a bad value
  emCurso_ = EmCurso{id, "CNC"};
  SalvarEstado();
  auto resposta = *Trocar(pedido, true);
  respostaAtual_ = resposta;
  emCurso_.reset();
  SalvarEstado();
  Remover(ArquivoResposta());
  if (!resposta.Aprovada()) {
    Mostrar(MensagemTEF::OK, resposta.MensagemOperador().empty() ? "Cancelamento não efetuado."
                                                                 : resposta.MensagemOperador());
    return false;
  }
  if (!resposta.MensagemOperador().empty())
    Mostrar(MensagemTEF::ExibirOperador, resposta.MensagemOperador());
  return ImprimirEConfirmar(resposta);
}

void ComponenteTEFArquivos::NCN(const std::string& rede, const std::string& nsu,
                                const std::string& finalizacao, Dinheiro valor,
                                const std::string& documentoVinculado) {
  std::lock_guard lock(guarda_);
  ExigirInicializado();
  ResolverEmCurso();
  ResolverDecididos();
  auto pedido = MontarConfirmacao(OperacaoTEF::NCN, NovoId(), rede, nsu, finalizacao);
  if (valor > Dinheiro{}) pedido.Definir("003-000", ValorEmCentavos(valor, ZeroPermitido::Sim));
  if (!documentoVinculado.empty()) pedido.Definir("002-000", documentoVinculado);
  // Unlike the decisions in transacoes_, this one is not queued: a missing acknowledgement raises
  // to the caller, and nothing is retried later.
  Trocar(pedido, false);
}

void ComponenteTEFArquivos::ConfirmarPendentes(const std::string& venda) {
  std::lock_guard lock(guarda_);
  ExigirInicializado();
  Decidir("CNF", venda);
}

void ComponenteTEFArquivos::CancelarPendentes(const std::string& venda) {
  std::lock_guard lock(guarda_);
  ExigirInicializado();
  Decidir("NCN", venda);
}

// Returns copies of the answers still undecided. A transaction whose CNF or NCN is set but not yet
// delivered no longer counts as pending.
std::vector<RespostaGerenciador> ComponenteTEFArquivos::Pendentes(const std::string& venda) const {
  std::lock_guard lock(guarda_);
  std::vector<RespostaGerenciador> pendentes;
  for (const auto& transacao : transacoes_)
    if (transacao.decisao.empty() && transacao.venda == venda) pendentes.push_back(transacao.resposta);
  return pendentes;
}

RespostaGerenciador ComponenteTEFArquivos::RespostaAtual() const {
  std::lock_guard lock(guarda_);
  return respostaAtual_;
}

void ComponenteTEFArquivos::CarregarResposta(const std::string& caminho) {
  // Needs no initialisation and leaves the pending list alone; only the current answer is
  // replaced.
  std::lock_guard lock(guarda_);
  std::string bytes = LerArquivo(caminho);
  if (bytes.empty()) throw EZandrino("Arquivo de resposta TEF não encontrado: " + caminho);
  try {
    respostaAtual_ = RespostaGerenciador{ArquivoTEF::Decodificar(bytes)};
  } catch (const EZandrino&) {
    // A receipt saved as plain printed lines (a reprint of what the web page
    // kept) is a receipt all the same.
    ArquivoTEF arquivo;
    std::vector<std::string> linhas;
    std::string atual;
    // Splits the text into lines and drops the carriage return before a line break. "A\r\nB"
    // becomes the lines "A" and "B", stored as 028-000 = 2, 029-001 = A and 029-002 = B.
    for (char c : Cp1252ParaUtf8(bytes)) {
      if (c == '\n') {
        if (!atual.empty() && atual.back() == '\r') atual.pop_back();
        linhas.push_back(atual);
        atual.clear();
      } else {
        atual += c;
      }
    }
    // The last line may have no line break after it.
    if (!atual.empty()) linhas.push_back(atual);
    arquivo.Definir("028-000", std::to_string(linhas.size()));
    for (size_t i = 0; i < linhas.size(); ++i) {
      char chave[8];
      std::snprintf(chave, sizeof chave, "029-%03zu", (i + 1) % 1000);
      arquivo.Definir(chave, linhas[i]);
    }
    respostaAtual_ = RespostaGerenciador{arquivo};
  }
}

}  // namespace zandrino
