#include "peripherals/ishopp/troca_ishopp.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>

#include "host/settings/settings.h"
#include "platform/base/arquivo_atomico.h"
#include "platform/base/erro.h"
#include "platform/process/processos.h"
#include "platform/tef/protocolo_tef.h"

namespace zandrino {
namespace {

namespace fs = std::filesystem;
using Relogio = std::chrono::steady_clock;

constexpr auto kPasso = std::chrono::milliseconds(100);
// An answer file whose size has not changed for this long is complete even
// when the client is still running (a client that stays open after writing).
constexpr auto kArquivoParado = std::chrono::milliseconds(500);
// The longest one operation waits for the one before it: the longest
// exchange (5 s + 3 checks) and the end of its client, with room to spare.
constexpr auto kEsperaVez = std::chrono::seconds(30);
constexpr int kEsperaEncerrarMs = 2000;

// The two files are shared by every operation: one at a time.
std::timed_mutex& Vez() {
  static std::timed_mutex vez;
  return vez;
}

std::string Pasta() {
  const std::string pasta = LerIni(kSecaoIshopp, kChaveDiretorioIshopp, CaminhoIni(), "");
  if (pasta.empty())
    throw EZandrino(std::string("Pasta do iShopp não configurada (") + kSecaoIshopp + "/" + kChaveDiretorioIshopp + ")");
  std::error_code erro;
  if (!fs::is_directory(pasta, erro)) throw EZandrino("Pasta do iShopp não encontrada: " + pasta);
  return pasta;
}

std::string Carimbo() {
  const auto agora = std::chrono::system_clock::now();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(agora.time_since_epoch()).count();
  return std::to_string(ms);
}

// An answer left by an earlier run must never be read as this run's answer:
// it is moved aside (kept for whoever looks into a dispute with the mall).
void AfastarRetornoAntigo(const std::string& retorno) {
  std::error_code erro;
  if (!fs::exists(fs::symlink_status(retorno, erro))) return;
  for (int tentativa = 0; tentativa < 100; ++tentativa) {
    const std::string destino = retorno + "." + Carimbo() + (tentativa ? "-" + std::to_string(tentativa) : "") + ".antigo";
    if (fs::exists(fs::symlink_status(destino, erro))) continue;
    fs::rename(retorno, destino, erro);
    if (!erro) return;
    break;
  }
  throw EZandrino("Não foi possível afastar o retorno antigo do iShopp " + retorno +
                  (erro ? ": " + erro.message() : std::string()));
}

// Size of the file, or -1 when it is not (yet) there.
intmax_t Tamanho(const std::string& caminho) {
  std::error_code erro;
  const auto tamanho = fs::file_size(caminho, erro);
  return erro ? -1 : static_cast<intmax_t>(tamanho);
}

std::optional<std::string> LerRetorno(const std::string& caminho) {
  if (Tamanho(caminho) < 0) return std::nullopt;
  return Cp1252ParaUtf8(LerArquivo(caminho));
}

}  // namespace

std::vector<std::string> DividirComando(const std::string& comando) {
  std::vector<std::string> palavras;
  std::string atual;
  bool emPalavra = false;
  for (size_t i = 0; i < comando.size(); ++i) {
    const char c = comando[i];
    if (c == ' ' || c == '\t') {
      if (emPalavra) palavras.push_back(std::move(atual));
      atual.clear();
      emPalavra = false;
      continue;
    }
    emPalavra = true;
    if (c == '\'') {
      const size_t fim = comando.find('\'', i + 1);
      if (fim == std::string::npos) throw EZandrino("Comando do cliente do iShopp com aspas sem fechar: " + comando);
      atual += comando.substr(i + 1, fim - i - 1);
      i = fim;
    } else if (c == '"') {
      size_t j = i + 1;
      for (; j < comando.size() && comando[j] != '"'; ++j) {
        if (comando[j] == '\\' && j + 1 < comando.size() && (comando[j + 1] == '"' || comando[j + 1] == '\\')) ++j;
        atual.push_back(comando[j]);
      }
      if (j >= comando.size()) throw EZandrino("Comando do cliente do iShopp com aspas sem fechar: " + comando);
      i = j;
    } else if (c == '\\' && i + 1 < comando.size()) {
      atual.push_back(comando[++i]);
    } else {
      atual.push_back(c);
    }
  }
  if (emPalavra) palavras.push_back(std::move(atual));
  if (palavras.empty()) throw EZandrino("Comando do cliente do iShopp vazio");
  return palavras;
}

std::optional<std::string> TrocarComClienteIshopp(const std::string& requisicao, const EsperaIshopp& espera) {
  std::unique_lock<std::timed_mutex> vez(Vez(), std::defer_lock);
  if (!vez.try_lock_for(kEsperaVez))
    throw EZandrino("Outra operação do iShopp ainda está em andamento; tente novamente");

  const std::string pasta = Pasta();
  std::string comando = LerIni(kSecaoIshopp, kChaveClienteIshopp, CaminhoIni(), "");
  if (comando.empty()) comando = kClienteIshoppPadrao;
  auto argumentos = DividirComando(comando);
  const std::string programa = argumentos.front();
  argumentos.erase(argumentos.begin());

  const std::string arquivoRetorno = pasta + "/" + kArquivoRetornoIshopp;
  GravarArquivoAtomico(pasta + "/" + kArquivoRequisicaoIshopp, Utf8ParaCp1252(requisicao));
  AfastarRetornoAntigo(arquivoRetorno);

  ProcessoFilho cliente;
  try {
    cliente = ProcessoFilho::Iniciar(programa, argumentos, pasta);
  } catch (const EZandrino& erro) {
    throw EZandrino(std::string("Não foi possível iniciar o cliente do iShopp: ") + erro.what());
  }

  const auto limite = Relogio::now() + std::chrono::milliseconds(espera.inicialMs) +
                      std::chrono::milliseconds(static_cast<int64_t>(espera.verificacoes) * espera.intervaloMs);
  const bool aguardaRetorno = espera.verificacoes > 0;
  std::optional<std::string> retorno;
  intmax_t tamanhoAnterior = -1;
  auto desdeMudanca = Relogio::now();
  while (Relogio::now() < limite) {
    const bool rodando = cliente.Rodando();
    if (aguardaRetorno) {
      const intmax_t tamanho = Tamanho(arquivoRetorno);
      if (tamanho != tamanhoAnterior) {
        tamanhoAnterior = tamanho;
        desdeMudanca = Relogio::now();
      }
      if (tamanho >= 0 && (!rodando || Relogio::now() - desdeMudanca >= kArquivoParado)) break;
    }
    if (!rodando && !aguardaRetorno) break;
    // A client that ended without answering will not answer later.
    if (!rodando && Tamanho(arquivoRetorno) < 0) break;
    std::this_thread::sleep_for(kPasso);
  }
  if (aguardaRetorno) retorno = LerRetorno(arquivoRetorno);
  if (cliente.Rodando()) cliente.Encerrar(kEsperaEncerrarMs);
  return retorno;
}

}  // namespace zandrino
