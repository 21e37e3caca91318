/*
 * Polls a request folder for intpos.001 and plays the manager's side of a TEF file exchange in an
 * answer folder. A request is parsed, removed and recorded, then matched against the scripted
 * rules, which decide whether it gets a status file, an answer or silence. Approved answers go
 * into an in-memory table keyed by NSU, and later CNC, CNF and NCN requests look their transaction
 * up there. One non-recursive mutex guards the rules, the received list, the callback, the NSU
 * counter and that table, so a method holding it must not call another that locks it.
 */
#include "simulador_tef.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/base/texto.h"
#include "platform/base/arquivo_atomico.h"
#include "platform/base/data_local.h"
#include "platform/base/erro.h"

namespace zandrino {
namespace fs = std::filesystem;

namespace {

// Pads to three digits for field keys, so 7 gives "007". The buffer has room for seven digits and
// the terminator.
std::string Tres(size_t n) {
  char texto[8];
  std::snprintf(texto, sizeof texto, "%03zu", n);
  return texto;
}

// Pads on the left only: "VIA CLIENTE" has 11 characters, so it gets (40 - 11) / 2 = 14 spaces.
// Text already at the width or beyond is returned uncut.
std::string Centralizar(const std::string& texto, size_t largura = 40) {
  if (texto.size() >= largura) return texto;
  return std::string((largura - texto.size()) / 2, ' ') + texto;
}

void Esperar(int ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Every condition present must hold, and an absent one matches anything. The exact value is
// compared in rounded cents, because doubles such as 10.10 may differ in their last bits; the
// range limits are compared as plain doubles.
bool Casa(const RegraSimulador& regra, const std::string& operacao, double valor) {
  if (regra.operacao != "*" && regra.operacao != operacao) return false;
  if (regra.valor && std::llround(*regra.valor * 100) != std::llround(valor * 100)) return false;
  if (regra.valorMinimo && valor < *regra.valorMinimo) return false;
  if (regra.valorMaximo && valor > *regra.valorMaximo) return false;
  return true;
}

std::string Aparado(const std::string& texto) { return Aparar(texto, " \t"); }

int64_t Centavos(const ArquivoTEF& arquivo) { return CentavosParaValor(arquivo.Valor("003-000")).Centavos(); }

// Writes the line count under the counter key, then the lines numbered from 001. Seven lines with
// group "029" become 029-001 to 029-007.
void AdicionarLinhas(ArquivoTEF& arquivo, const std::string& contador, const std::string& grupo,
                     const std::vector<std::string>& linhas) {
  arquivo.Definir(contador, std::to_string(linhas.size()));
  for (size_t i = 0; i < linhas.size(); ++i) arquivo.Definir(grupo + "-" + Tres(i + 1), linhas[i]);
}

}  // namespace

// Starts from the struct's defaults, so a key left out of the text returns to its default and not
// to the value of an earlier load. A key with the wrong type makes the JSON library throw, and
// that is rethrown as EZandrino.
RegrasSimulador LerRegrasSimulador(const std::string& texto) {
  RegrasSimulador regras;
  try {
    auto json = nlohmann::json::parse(texto);
    if (!json.is_object()) throw EZandrino("o arquivo de regras deve ser um objeto JSON");
    regras.aprovarAte = json.value("aprovarAte", regras.aprovarAte);
    regras.silencioso = json.value("silencioso", regras.silencioso);
    regras.semResposta = json.value("semResposta", regras.semResposta);
    regras.atrasoStsMs = json.value("atrasoStsMs", regras.atrasoStsMs);
    regras.atrasoRespostaMs = json.value("atrasoRespostaMs", regras.atrasoRespostaMs);
    regras.rede = json.value("rede", regras.rede);
    regras.bandeira = json.value("bandeira", regras.bandeira);
    regras.parcelas = json.value("parcelas", regras.parcelas);
    regras.mensagemAprovada = json.value("mensagemAprovada", regras.mensagemAprovada);
    regras.mensagemRecusa = json.value("mensagemRecusa", regras.mensagemRecusa);
    regras.admAprovado = json.value("admAprovado", regras.admAprovado);
    regras.cncAprovado = json.value("cncAprovado", regras.cncAprovado);
    regras.mensagemCancelamentoRecusado =
        json.value("mensagemCancelamentoRecusado", regras.mensagemCancelamentoRecusado);
    regras.viasDiferenciadas = json.value("viasDiferenciadas", regras.viasDiferenciadas);
    for (const auto& item : json.value("regras", nlohmann::json::array())) {
      RegraSimulador regra;
      regra.operacao = item.value("operacao", regra.operacao);
      if (item.contains("valor")) regra.valor = item["valor"].get<double>();
      if (item.contains("valorMinimo")) regra.valorMinimo = item["valorMinimo"].get<double>();
      if (item.contains("valorMaximo")) regra.valorMaximo = item["valorMaximo"].get<double>();
      regra.acao = item.value("acao", regra.acao);
      regra.mensagem = item.value("mensagem", regra.mensagem);
      regra.atrasoMs = item.value("atrasoMs", regra.atrasoMs);
      regra.parcelas = item.value("parcelas", regra.parcelas);
      // Checked at load time because ProcessarUmaVez has no branch for an unknown action and would
      // quietly apply the general settings to a misspelt one.
      if (regra.acao != "aprovar" && regra.acao != "recusar" && regra.acao != "silencio" &&
          regra.acao != "sem-resposta" && regra.acao != "atrasar")
        throw EZandrino("ação desconhecida: " + regra.acao);
      regras.regras.push_back(regra);
    }
  } catch (const nlohmann::json::exception& erro) {
    throw EZandrino(std::string("Regras do simulador inválidas: ") + erro.what());
  }
  return regras;
}

// The first NSU lies between 100000 and 899999: a clock remainder of 23456 gives 123456. It has
// six digits from the start, which Responder needs when it takes the last five for 013-000.
SimuladorTEF::SimuladorTEF(std::string pastaRequisicao, std::string pastaResposta,
                           RegrasSimulador regras)
    : pastaRequisicao_(ComBarra(std::move(pastaRequisicao))),
      pastaResposta_(ComBarra(std::move(pastaResposta))),
      regras_(std::move(regras)),
      proximoNsu_(100000 + static_cast<int64_t>(std::time(nullptr) % 800000)) {}

void SimuladorTEF::DefinirRegras(RegrasSimulador regras) {
  std::lock_guard lock(guarda_);
  regras_ = std::move(regras);
}

// Returns a copy, so the caller can work through a whole request without the lock. When a rules
// file is set, a valid one replaces whatever DefinirRegras stored; an empty text leaves the
// current rules in place.
RegrasSimulador SimuladorTEF::RegrasAtuais() {
  std::lock_guard lock(guarda_);
  if (!arquivoRegras_.empty()) {
    std::string texto = LerArquivo(arquivoRegras_);
    if (!texto.empty()) {
      try {
        regras_ = LerRegrasSimulador(texto);
      } catch (const std::exception& erro) {
        // Someone editing the file by hand: keep the last good rules.
        std::cerr << "tef-sim: " << erro.what() << "\n";
      }
    }
  }
  return regras_;
}

std::vector<SimuladorTEF::Recebido> SimuladorTEF::Recebidos() const {
  std::lock_guard lock(guarda_);
  return recebidos_;
}

// Filters the copy returned by the other overload, which takes and releases the lock itself.
// Locking here as well would deadlock.
std::vector<SimuladorTEF::Recebido> SimuladorTEF::Recebidos(const std::string& operacao) const {
  std::vector<Recebido> filtrados;
  for (auto& recebido : Recebidos())
    if (recebido.operacao == operacao) filtrados.push_back(recebido);
  return filtrados;
}

// Builds the answer in memory without writing it or touching transacoes_. It locks guarda_ for the
// NSU, so the caller must not hold it.
ArquivoTEF SimuladorTEF::Responder(const ArquivoTEF& pedido, const RegrasSimulador& regras,
                                   const RegraSimulador* regra, bool aprovar) {
  std::string operacao = pedido.Valor("000-000");
  ArquivoTEF resposta;
  resposta.Definir("000-000", operacao);
  resposta.Definir("001-000", pedido.Valor("001-000"));
  if (pedido.Contem("002-000")) resposta.Definir("002-000", pedido.Valor("002-000"));
  if (pedido.Contem("003-000")) resposta.Definir("003-000", pedido.Valor("003-000"));
  if (operacao == "CRT") resposta.Definir("004-000", pedido.Valor("004-000"));
  // A matching rule's own message wins for approvals and refusals alike; the general messages are
  // used only when it has none.
  std::string mensagem = regra && !regra->mensagem.empty()
                             ? regra->mensagem
                             : (aprovar ? regras.mensagemAprovada : regras.mensagemRecusa);
  // A refusal ends here, with no receipt and without using up an NSU.
  if (!aprovar) {
    resposta.Definir("009-000", "FF");
    resposta.Definir("030-000", mensagem);
    return resposta;
  }
  std::string nsu;
  {
    std::lock_guard lock(guarda_);
    nsu = std::to_string(proximoNsu_++);
  }
  int parcelas = regra && regra->parcelas > 0 ? regra->parcelas : regras.parcelas;
  double valor = CentavosParaValor(pedido.Valor("003-000")).ParaDouble();
  char valorTexto[32];
  std::snprintf(valorTexto, sizeof valorTexto, "%.2f", valor);
  std::string valorBr = valorTexto;
  for (char& c : valorBr)
    if (c == '.') c = ',';

  resposta.Definir("009-000", "0");
  resposta.Definir("010-000", regras.rede);
  resposta.Definir("011-000", operacao == "CNC" ? "11" : "10");
  resposta.Definir("012-000", nsu);
  // NSU 123456 gives "A23456" here and "11234560" in 027-000.
  resposta.Definir("013-000", "A" + nsu.substr(nsu.size() - 5));
  if (operacao == "CRT") resposta.Definir("018-000", std::to_string(parcelas));
  resposta.Definir("022-000", AgoraFormatado("%d%m%Y"));
  resposta.Definir("023-000", AgoraFormatado("%H%M%S"));
  // For a CNC, 012-000 of the request names the sale being cancelled, while 012-000 of the answer
  // is the cancellation's own new NSU.
  if (operacao == "CNC") resposta.Definir("025-000", pedido.Valor("012-000"));
  resposta.Definir("027-000", "1" + nsu + "0");

  std::string titulo = operacao == "CRT"   ? "COMPROVANTE DE PAGAMENTO"
                       : operacao == "CNC" ? "CANCELAMENTO DE VENDA"
                                           : "RELATORIO ADMINISTRATIVO";
  // Builds one receipt copy. A CRT in 3 instalments has 8 lines, so 028-000 holds 16 for both
  // copies together, and 712-000 and 714-000 hold 8 each. An ADM copy has no value line.
  auto via = [&](const std::string& nomeVia) {
    std::vector<std::string> linhas = {Centralizar(regras.bandeira), Centralizar(titulo),
                                       "REDE: " + regras.rede,
                                       "DATA: " + AgoraFormatado("%d/%m/%Y %H:%M:%S"), "NSU: " + nsu};
    if (operacao != "ADM") linhas.push_back("VALOR: R$ " + valorBr);
    if (operacao == "CRT" && parcelas > 1) linhas.push_back("PARCELAS: " + std::to_string(parcelas));
    linhas.push_back(Centralizar(nomeVia));
    return linhas;
  };
  auto cliente = via("VIA CLIENTE");
  auto loja = via("VIA ESTABELECIMENTO");
  std::vector<std::string> completo = cliente;
  completo.insert(completo.end(), loja.begin(), loja.end());
  AdicionarLinhas(resposta, "028-000", "029", completo);
  resposta.Definir("030-000", mensagem);
  resposta.Definir("040-000", regras.bandeira);
  if (regras.viasDiferenciadas) {
    AdicionarLinhas(resposta, "712-000", "713", cliente);
    AdicionarLinhas(resposta, "714-000", "715", loja);
  }
  return resposta;
}

bool SimuladorTEF::ProcessarUmaVez() {
  std::string caminho = pastaRequisicao_ + "intpos.001";
  if (!fs::exists(caminho)) return false;
  ArquivoTEF pedido;
  try {
    LeitorArquivoTEF leitor;
    leitor.Alimentar(LerArquivo(caminho));
    leitor.Encerrar();
    // The file stays in place and false is returned, so Rodar waits and reads it again on a later
    // pass.
    if (!leitor.Completo()) return false;  // still being written
    pedido = leitor.Arquivo();
  } catch (const std::exception& erro) {
    std::cerr << "tef-sim: solicitação ignorada: " << erro.what() << "\n";
    // An unreadable request is removed and counted as handled; left in the folder, it would be
    // read and rejected on every pass.
    fs::remove(caminho);
    return true;
  }
  std::error_code ignorado;
  fs::remove(caminho, ignorado);

  // This local copy must live until the end of the method, because regra points into its list.
  RegrasSimulador regras = RegrasAtuais();
  std::string operacao = pedido.Valor("000-000");
  std::function<void(const Recebido&)> aoReceber;
  {
    std::lock_guard lock(guarda_);
    recebidos_.push_back({operacao, pedido});
    // Copied under the lock but called after its release, so the callback may itself call
    // Recebidos, Transacoes or DefinirRegras without deadlocking.
    aoReceber = aoReceber_;
  }
  if (aoReceber) aoReceber({operacao, pedido});
  if (!diario_.empty()) {
    nlohmann::ordered_json linha;
    linha["operacao"] = operacao;
    for (const auto& campo : pedido.Campos()) linha["campos"][campo.chave] = campo.valor;
    AnexarLinha(diario_, linha.dump());
  }

  double valor = CentavosParaValor(pedido.Valor("003-000")).ParaDouble();
  const RegraSimulador* regra = nullptr;
  // The first match wins, so a broad "*" rule placed early hides the narrower ones after it.
  for (const auto& candidata : regras.regras)
    if (Casa(candidata, operacao, valor)) {
      regra = &candidata;
      break;
    }
  std::string acao = regra ? regra->acao : "";
  // The request has already been recorded, but a silenced CNF or NCN leaves its transaction
  // unchanged, since Confirmar and Desfazer run further down.
  if (regras.silencioso || acao == "silencio") return true;

  Esperar(regras.atrasoStsMs);
  ArquivoTEF status;
  status.Definir("000-000", operacao);
  status.Definir("001-000", pedido.Valor("001-000"));
  GravarArquivoAtomico(pastaResposta_ + "intpos.sts", status.Bytes());
  if (operacao == "NCN") Desfazer(pedido);
  if (operacao == "CNF") Confirmar(pedido);

  // Other operations, CNF and NCN among them, end with the status file.
  if (operacao != "CRT" && operacao != "ADM" && operacao != "CNC") return true;
  if (regras.semResposta || acao == "sem-resposta") return true;
  // The two delays add up: 200 ms general plus 500 ms in the rule waits 700 ms. The rule's delay
  // applies whatever its action is.
  Esperar(regras.atrasoRespostaMs + (regra ? regra->atrasoMs : 0));

  bool aprovar;
  std::string recusa;
  // A scripted "aprovar" comes before the other checks, so it approves even a CNC that names no
  // known sale. "atrasar" has no branch here and falls to the general settings: with aprovarAte at
  // 100, a CRT of 100.00 passes and one of 100.01 is declined.
  if (acao == "aprovar") aprovar = true;
  else if (acao == "recusar") aprovar = false;
  else if (operacao == "CRT") aprovar = valor <= regras.aprovarAte;
  else if (operacao == "ADM") aprovar = regras.admAprovado;
  else if (!regras.cncAprovado) aprovar = false;
  else aprovar = (recusa = ConferirCancelamento(pedido, regras)).empty();
  ArquivoTEF resposta = Responder(pedido, regras, regra, aprovar);
  // Replaces the general refusal text with the specific reason, unless the matching rule has a
  // message of its own.
  if (!recusa.empty() && !(regra && !regra->mensagem.empty())) resposta.Definir("030-000", recusa);
  // Booked before the answer is written, so whoever sees the answer file already finds the
  // transaction in Transacoes().
  if (aprovar) Registrar(pedido, resposta);
  GravarArquivoAtomico(pastaResposta_ + "intpos.001", resposta.Bytes());
  return true;
}

// The checks run from identity to state to value, so a sale already cancelled is reported as such
// even when the value differs too.
std::string SimuladorTEF::ConferirCancelamento(const ArquivoTEF& pedido, const RegrasSimulador& regras) {
  std::lock_guard lock(guarda_);
  auto achada = transacoes_.find(Aparado(pedido.Valor("012-000")));
  // The manager finds the sale by network, NSU and date; a sale it undid
  // (NCN) was never charged, so there is nothing to cancel either.
  if (achada == transacoes_.end() || achada->second.operacao != "CRT" || achada->second.desfeita ||
      achada->second.rede != Aparado(pedido.Valor("010-000")) ||
      achada->second.data != Aparado(pedido.Valor("022-000")))
    return regras.mensagemCancelamentoRecusado;
  if (achada->second.cancelada) return "TRANSACAO JA CANCELADA";
  if (achada->second.centavos != Centavos(pedido)) return "VALOR NAO CONFERE";
  return {};
}

// Approved ADM answers are booked too, but ConferirCancelamento accepts only CRT entries as
// cancellable. A CNC marks its sale as cancelled at once, without waiting for a CNF, and keeps the
// sale's NSU so that Desfazer can reverse the mark.
void SimuladorTEF::Registrar(const ArquivoTEF& pedido, const ArquivoTEF& resposta) {
  std::lock_guard lock(guarda_);
  Transacao transacao;
  transacao.operacao = resposta.Valor("000-000");
  transacao.rede = resposta.Valor("010-000");
  transacao.data = resposta.Valor("022-000");
  transacao.centavos = Centavos(pedido);
  if (transacao.operacao == "CNC") {
    transacao.nsuOriginal = Aparado(pedido.Valor("012-000"));
    auto original = transacoes_.find(transacao.nsuOriginal);
    if (original != transacoes_.end()) original->second.cancelada = true;
  }
  transacoes_[resposta.Valor("012-000")] = transacao;
}

// An NSU that is not in the table is ignored. The entry is flagged and kept, so Transacoes() still
// shows it.
void SimuladorTEF::Desfazer(const ArquivoTEF& pedido) {
  std::lock_guard lock(guarda_);
  auto achada = transacoes_.find(Aparado(pedido.Valor("012-000")));
  if (achada == transacoes_.end()) return;
  achada->second.desfeita = true;
  // A cancellation whose receipt was not printed is undone: the sale it
  // named is charged again and may still be cancelled.
  if (achada->second.operacao == "CNC") {
    auto original = transacoes_.find(achada->second.nsuOriginal);
    if (original != transacoes_.end()) original->second.cancelada = false;
  }
}

// Only sets the flag. ConferirCancelamento does not look at it, so a sale can be cancelled before
// its CNF arrives.
void SimuladorTEF::Confirmar(const ArquivoTEF& pedido) {
  std::lock_guard lock(guarda_);
  auto achada = transacoes_.find(Aparado(pedido.Valor("012-000")));
  if (achada != transacoes_.end()) achada->second.confirmada = true;
}

// A request already past the copy in ProcessarUmaVez still uses the old callback; the new one
// applies from the next request.
void SimuladorTEF::DefinirAoReceber(std::function<void(const Recebido&)> aoReceber) {
  std::lock_guard lock(guarda_);
  aoReceber_ = std::move(aoReceber);
}

std::map<std::string, SimuladorTEF::Transacao> SimuladorTEF::Transacoes() const {
  std::lock_guard lock(guarda_);
  return transacoes_;
}

// After a handled request it looks again at once, and it sleeps only when nothing was ready or an
// error was logged, so a lasting failure is retried at the polling pace. The stop flag is read
// between passes, so a request in progress finishes first, its delays included.
void SimuladorTEF::Rodar(const std::atomic<bool>& parar, int esperaMs) {
  while (!parar.load()) {
    try {
      if (ProcessarUmaVez()) continue;
    } catch (const std::exception& erro) {
      std::cerr << "tef-sim: " << erro.what() << "\n";
    }
    Esperar(esperaMs);
  }
}

}  // namespace zandrino
