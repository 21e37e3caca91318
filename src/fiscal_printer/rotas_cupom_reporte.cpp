#include "fiscal_printer/rotas_cupom_reporte.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <thread>

#include "host/http/codificacao_url.h"
#include "host/core/programa.h"
#include "host/integration/arquivos.h"
#include "host/json/mensagem.h"
#include "host/log/log.h"
#include "host/web_api/conexao_rest.h"
#include "platform/base/arquivo_atomico.h"
#include "platform/base/erro.h"
#include <nlohmann/json.hpp>

namespace zandrino {
namespace {

// A day of sales at a busy checkout, and then some.
constexpr size_t kMaximoNaFila = 2000;

struct Reporte {
  std::string json, empresa, usuario;
  std::string arquivo;  // the report on disk until the back office took it
};

std::string PastaReportes() { return PastaPrograma() + "ECF/INTEGRA/"; }

class TrabalhadorReportes {
 public:
  ~TrabalhadorReportes() { Encerrar(); }

  void Enfileirar(Reporte reporte) {
    std::lock_guard lock(guarda_);
    if (encerrado_) return;
    // One report on disk is queued once, whoever finds it.
    if (!reporte.arquivo.empty() && !naFila_.insert(reporte.arquivo).second) return;
    if (fila_.size() >= kMaximoNaFila) {
      TLog::SalvarLogTexto("Fila de atualização de cupons cheia: relato mais antigo descartado");
      naFila_.erase(fila_.front().arquivo);  // still on disk: sent at the next start
      fila_.pop_front();
    }
    fila_.push_back(std::move(reporte));
    if (!thread_.joinable()) thread_ = std::thread([this] { Rodar(); });
    sinal_.notify_one();
  }

  void Encerrar() {
    {
      std::lock_guard lock(guarda_);
      encerrado_ = true;
      if (!fila_.empty())
        TLog::SalvarLogTexto("Encerrando com " + std::to_string(fila_.size()) + " cupom(ns) não atualizado(s)");
      fila_.clear();
    }
    sinal_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  size_t Pendentes() {
    std::lock_guard lock(guarda_);
    return fila_.size() + (ocupado_ ? 1 : 0);
  }

 private:
  void Rodar() {
    std::unique_lock lock(guarda_);
    for (;;) {
      sinal_.wait(lock, [this] { return encerrado_ || !fila_.empty(); });
      if (encerrado_) return;
      Reporte reporte = std::move(fila_.front());
      fila_.pop_front();
      ocupado_ = true;
      lock.unlock();
      Enviar(reporte);
      lock.lock();
      naFila_.erase(reporte.arquivo);
      ocupado_ = false;
    }
  }

  // Up to six attempts, one second apart after each failure.
  void Enviar(const Reporte& r) {
    for (int tentativa = 1; tentativa <= 6; ++tentativa) {
      try {
        TConexaoREST conexao;
        conexao.ConectaAPI(EnderecoAPIWeb("/quelmar/cupom/v1/atualizarcupom?"), r.json, {"EMPRESA", "USUARIO"},
                           {CodificaURL(r.empresa), CodificaURL(r.usuario)}, TTipoRequisicao::Post, 60000);
        if (conexao.status() == 200) {
          if (!r.arquivo.empty()) {
            std::error_code erro;
            std::filesystem::remove(r.arquivo, erro);
          }
          return;
        }
        if (Esperar(std::chrono::milliseconds(1000))) return;
        TLog::SalvarLogTexto("Erro ao atualizar cupom. Tentiva " + std::to_string(tentativa) +
                             " da rotina AtualizaDadosCupom");
        TMensagem mensagem;
        try {
          DeJson(conexao.response(), mensagem);
        } catch (const std::exception&) {
          mensagem.FMensagem = conexao.response();
        }
        if (tentativa == 5) throw EZandrino(mensagem.FMensagem);
      } catch (const std::exception& erro) {
        TLog::SalvarLog(EZandrino(std::string("Erro ao Atualizar dados cupom: ") + erro.what()));
      }
      std::lock_guard lock(guarda_);
      if (encerrado_) return;
    }
  }

  // Pauses; true when the worker is stopping.
  bool Esperar(std::chrono::milliseconds tempo) {
    std::unique_lock lock(guarda_);
    return sinal_.wait_for(lock, tempo, [this] { return encerrado_; });
  }

  std::mutex guarda_;
  std::condition_variable sinal_;
  std::deque<Reporte> fila_;
  std::set<std::string> naFila_;
  std::thread thread_;
  bool encerrado_ = false;
  bool ocupado_ = false;
};

TrabalhadorReportes& Trabalhador() {
  static TrabalhadorReportes trabalhador;
  return trabalhador;
}

}  // namespace

void ReportarCupom(std::string json, std::string empresa, std::string usuario,
                   const std::function<void()>& depoisDeGravar) {
  // On disk before it is queued: a run killed before the back office took it
  // sends it at the next start (RetomarReportesCupom).
  std::string arquivo;
  try {
    int codVenda = nlohmann::json::parse(json).value("codVenda", 0);
    std::string nome = PastaReportes() + "REPORTAR_" + std::to_string(codVenda) + "_" + empresa + ".json";
    GravarArquivoAtomico(nome, nlohmann::json{{"json", json}, {"empresa", empresa}, {"usuario", usuario}}.dump());
    arquivo = std::move(nome);
  } catch (const std::exception& erro) {
    TLog::SalvarLog(erro);
  }
  if (depoisDeGravar) depoisDeGravar();
  Trabalhador().Enfileirar({std::move(json), std::move(empresa), std::move(usuario), std::move(arquivo)});
}

void RetomarReportesCupom() {
  std::vector<std::string> arquivos;
  try {
    if (!std::filesystem::is_directory(PastaReportes())) return;
    BuscaArquivos(arquivos, PastaReportes(), "REPORTAR_*.json");
  } catch (const std::exception& erro) {
    TLog::SalvarLog(erro);
    return;
  }
  std::sort(arquivos.begin(), arquivos.end());
  for (const auto& arquivo : arquivos) {
    try {
      auto dados = nlohmann::json::parse(LerArquivo(arquivo));
      Trabalhador().Enfileirar({dados.value("json", std::string()), dados.value("empresa", std::string()),
                                dados.value("usuario", std::string()), arquivo});
    } catch (const std::exception& erro) {
      TLog::SalvarLog(EZandrino("Relato de cupom ilegível " + arquivo + ": " + erro.what()));
    }
  }
}

void EncerrarReportesCupom() { Trabalhador().Encerrar(); }

size_t ReportesCupomPendentes() { return Trabalhador().Pendentes(); }

}  // namespace zandrino
