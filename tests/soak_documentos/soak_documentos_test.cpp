// The document soak: NFC-e sales against sefaz-sim and CF-e records on the
// simulated SAT run through the real service while it is killed with SIGKILL
// at chosen points (before the send, while SEFAZ or the SAT holds the
// request, after the answer and before the save, or after a random time) and
// started again on the same folder. After each restart the test does what
// the shop's page does: it sends the same sale again (same fatura and serie;
// the same record for a CF-e) until a final answer comes, waiting a moment
// whenever the service says the outcome is not confirmed yet. At the end
// every document must be authorised once and saved, or provably never sent,
// agreeing with what the simulators recorded.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <mutex>
#include <optional>
#include <random>
#include <thread>

#include "conferencia_documentos.h"
#include "loja_documentos.h"

namespace zandrino::teste {
namespace {

namespace fs = std::filesystem;
using Relogio = std::chrono::steady_clock;

// Requests a document may take before the soak gives up on it: a note whose
// batch never reached SEFAZ is only taken as not received after 7 s of
// "not confirmed yet" answers, each waited kEsperaMs.
constexpr int kTentativas = 80;
constexpr int kEsperaMs = 400;

int Ambiente(const char* nome, int padrao) {
  const char* valor = std::getenv(nome);
  return valor && *valor ? std::atoi(valor) : padrao;
}

void Esperar(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Where the service dies. The first seven are NFC-e points, the next five
// CF-e points; Tempo serves both.
enum class Ponto {
  AntesDoEnvio,      // the journal holds the note as sent, nothing has left yet
  SefazLenta,        // SEFAZ holds the request and answers it later (modo lento)
  SefazCalada,       // SEFAZ holds the request and never processes it (modo silencioso)
  RespostaPerdida,   // SEFAZ authorised, the connection dropped (modo perdida)
  RespostaAtrasada,  // SEFAZ authorised, its answer held back (modo atrasada)
  DepoisDaResposta,  // SEFAZ authorised and answered
  ProcGravado,       // the procNFe is saved, the journal not yet updated
  MarcadorCriado,    // the record's marker exists, the device not reached yet
  VendaPresa,        // the SAT holds the sale unprocessed (venda_presa)
  RespostaRetida,    // the SAT issued the CF-e and holds its answer (resposta_atrasada)
  RespostaDoSat,     // the SAT issued and answered
  ArquivoGravado,    // the CF-e is saved under CFe/Vendas (the marker and the report follow)
  Tempo,             // after a random time
};

const char* NomePonto(Ponto p) {
  switch (p) {
    case Ponto::AntesDoEnvio: return "before the send (journal written)";
    case Ponto::SefazLenta: return "SEFAZ holds the request (slow)";
    case Ponto::SefazCalada: return "SEFAZ holds the request unprocessed (silent)";
    case Ponto::RespostaPerdida: return "SEFAZ authorised, connection dropped";
    case Ponto::RespostaAtrasada: return "SEFAZ authorised, answer late";
    case Ponto::DepoisDaResposta: return "SEFAZ answered, before the save";
    case Ponto::ProcGravado: return "procNFe saved, journal not yet";
    case Ponto::MarcadorCriado: return "before the send (marker created)";
    case Ponto::VendaPresa: return "the SAT holds the sale";
    case Ponto::RespostaRetida: return "the SAT issued, answer held";
    case Ponto::RespostaDoSat: return "the SAT answered, before the save";
    case Ponto::ArquivoGravado: return "CF-e saved under CFe/Vendas";
    case Ponto::Tempo: return "random time";
  }
  return "?";
}

struct Plano {
  Ponto ponto;
  int atrasoMs = 0;  // after the condition holds
  int milesimos = 0; // Tempo: after this many thousandths of the kind's mean answer time
  int simMs = 0;     // SEFAZ's delay in the slow and late modes
};

// The run's random choices. Plans, re-send modes and amounts come from the
// seed alone, in document order, so a seed repeats its kill points whatever
// the timings; the notes' cNF come from a stream of their own, since the
// number of notes a sale takes depends on how long SEFAZ leaves it unsettled.
class Soak {
 public:
  explicit Soak(uint32_t semente) : aleatorio_(semente), codigos_(semente ^ 0x9e3779b9u) {}

  int Sortear(int de, int ate) { return std::uniform_int_distribution<int>(de, ate)(aleatorio_); }
  std::string CodigoNumerico() {
    return std::to_string(std::uniform_int_distribution<int>(10000000, 99999999)(codigos_));
  }

  // Most documents are killed once, some again on their first re-send (a
  // kill in the middle of the recovery); the first of each kind runs whole,
  // so the device's key pair and the timings exist before anything dies.
  std::vector<Plano> Planejar(TipoDocumento tipo, bool primeiro) {
    std::vector<Plano> planos;
    if (primeiro || Sortear(0, 99) >= 60) return planos;
    planos.push_back(Escolher(tipo, true));
    if (Sortear(0, 99) < 25) planos.push_back(Escolher(tipo, false));
    return planos;
  }

  // Mean time of an answer of the kind, from the requests nobody killed.
  double Media(TipoDocumento tipo) const {
    auto it = duracaoMs_.find(tipo);
    return it == duracaoMs_.end() ? 300.0 : it->second;
  }
  void Registrar(TipoDocumento tipo, double ms) {
    auto& media = duracaoMs_[tipo];
    media = media == 0 ? ms : 0.8 * media + 0.2 * ms;
  }

 private:
  Plano Escolher(TipoDocumento tipo, bool primeiraTentativa) {
    static const std::vector<Ponto> kNfce = {Ponto::AntesDoEnvio,     Ponto::SefazLenta,       Ponto::SefazCalada,
                                             Ponto::RespostaPerdida,  Ponto::RespostaAtrasada, Ponto::DepoisDaResposta,
                                             Ponto::ProcGravado,      Ponto::Tempo,            Ponto::SefazLenta,
                                             Ponto::DepoisDaResposta, Ponto::ProcGravado};
    static const std::vector<Ponto> kNfceReenvio = {Ponto::SefazLenta, Ponto::DepoisDaResposta, Ponto::ProcGravado,
                                                    Ponto::Tempo};
    static const std::vector<Ponto> kCfe = {Ponto::MarcadorCriado, Ponto::VendaPresa,    Ponto::RespostaRetida,
                                            Ponto::RespostaDoSat,  Ponto::ArquivoGravado, Ponto::Tempo,
                                            Ponto::RespostaRetida, Ponto::RespostaDoSat};
    static const std::vector<Ponto> kCfeReenvio = {Ponto::VendaPresa, Ponto::RespostaRetida, Ponto::ArquivoGravado,
                                                   Ponto::Tempo};
    const auto& pontos = tipo == TipoDocumento::Nfce ? (primeiraTentativa ? kNfce : kNfceReenvio)
                                                     : (primeiraTentativa ? kCfe : kCfeReenvio);
    Plano p{pontos[Sortear(0, static_cast<int>(pontos.size()) - 1)]};
    switch (p.ponto) {
      case Ponto::SefazLenta:
        p.simMs = Sortear(300, 1500);
        break;
      case Ponto::RespostaPerdida:
        p.atrasoMs = Sortear(0, 30);
        break;
      case Ponto::RespostaAtrasada:
        p.simMs = 1500;
        break;
      case Ponto::DepoisDaResposta:
        p.atrasoMs = Sortear(0, 10);
        break;
      case Ponto::RespostaDoSat:
        p.atrasoMs = Sortear(0, 20);
        break;
      case Ponto::Tempo:
        p.milesimos = Sortear(0, 1200);
        break;
      default:
        break;
    }
    return p;
  }

  std::mt19937 aleatorio_, codigos_;
  std::map<TipoDocumento, double> duracaoMs_;
};

// What an answer means to the page.
enum class Desfecho { Final, Aguardar, Outro, Nenhum };

Desfecho Classificar(TipoDocumento tipo, int status, const std::string& corpo, bool* jaEmitido) {
  if (status == 0) return Desfecho::Nenhum;
  if (status == 200) return Desfecho::Final;
  if (tipo == TipoDocumento::Nfce) {
    // The note's outcome is not confirmed yet, or another request holds it.
    for (const char* trecho : {"ainda não teve a situação confirmada", "ainda não confirmou",
                               "será consultada na SEFAZ antes de qualquer novo envio", "já está sendo"})
      if (corpo.find(trecho) != std::string::npos) return Desfecho::Aguardar;
    return Desfecho::Outro;
  }
  const std::string mensagem = AmbienteCFe::Mensagem({status, corpo});
  if (mensagem == "CFE já Emitido!") {
    *jaEmitido = true;
    return Desfecho::Final;
  }
  for (const char* trecho : {"ainda não informou como terminou", "não está respondendo", "em processamento"})
    if (mensagem.find(trecho) != std::string::npos) return Desfecho::Aguardar;
  return Desfecho::Outro;
}

// The CF-e of a record: its item code names the record ("R<id>"), so that
// the device's documents can be told apart.
nlohmann::json CorpoCfe(int id, int centavos) {
  const double valor = centavos / 100.0;
  auto cfe = AmbienteCFe::Cfe(id);
  cfe["itens"] = nlohmann::json::array({AmbienteCFe::Item("R" + std::to_string(id), "00", valor)});
  cfe["valor"] = valor;
  cfe["valorLiquido"] = valor;
  cfe["pagamentos"] = nlohmann::json::array({{{"tipo", 0}, {"valor", valor}}});
  return cfe;
}

class Corrida {
 public:
  Corrida(LojaDocumentos& loja, Soak& soak) : loja_(loja), soak_(soak) {}

  int reinicios = 0;
  int mortes = 0;

  // Runs one document to its final answer (or out of attempts).
  DocumentoSoak Rodar(TipoDocumento tipo, int numero, const std::vector<Plano>& planos, bool notaNova, int centavos) {
    DocumentoSoak d;
    d.tipo = tipo;
    d.numero = numero;
    d.notaNova = tipo == TipoDocumento::Nfce && notaNova;
    std::string xml, chave;
    for (int tentativa = 0; tentativa < kTentativas; ++tentativa) {
      if (tipo == TipoDocumento::Nfce && (tentativa == 0 || d.notaNova)) {
        // A note of its own number: the page numbers each note it makes.
        xml = NotaNfce("41", soak_.CodigoNumerico(), &chave, std::to_string(++numeroNota_));
        d.chaves.push_back(chave);
      }
      const std::optional<Plano> plano =
          tentativa < static_cast<int>(planos.size()) ? std::optional<Plano>(planos[tentativa]) : std::nullopt;
      std::string morte;
      const auto inicio = Relogio::now();
      int status = 0;
      std::string corpo;
      {
        Vigia vigia(*this, plano, d, chave, &morte);
        if (tipo == TipoDocumento::Nfce) {
          auto r = loja_.EmitirNfce(xml, "S" + std::to_string(numero), "1");
          if (r) {
            status = r->status;
            corpo = r->body;
          }
        } else {
          auto r = loja_.EmitirCfe(CorpoCfe(numero, centavos));
          status = r.status;
          corpo = r.corpo;
        }
      }
      const double ms = std::chrono::duration<double, std::milli>(Relogio::now() - inicio).count();
      ++d.tentativas;
      if (morte.empty() && status == 0 && !loja_.Rodando()) {
        ADD_FAILURE() << d.Nome() << ": the service ended on its own; its output:\n"
                      << LerTexto(loja_.Pasta() + "/servico.out");
        morte = "nowhere: the service ended on its own";
      } else if (morte.empty() && status == 0 && loja_.Matar()) {
        morte = "no answer (connection lost or 60 s without one), killed then";
      }
      if (plano && morte.empty()) d.poupados.push_back(NomePonto(plano->ponto));
      if (!morte.empty() || status == 0) {
        if (!morte.empty()) {
          ++mortes;
          d.mortes.push_back(morte);
        }
        loja_.Recolher();
        std::string saida;
        if (!loja_.Iniciar(&saida)) {
          ADD_FAILURE() << "the service did not start again: " << saida;
          d.status = 0;
          return d;
        }
        ++reinicios;
      } else if (status == 200 && tentativa == 0 && !plano) {
        soak_.Registrar(tipo, ms);
      }
      bool jaEmitido = false;
      switch (Classificar(tipo, status, corpo, &jaEmitido)) {
        case Desfecho::Final:
          d.status = status;
          d.resposta = corpo;
          d.jaEmitido = jaEmitido;
          if (tipo == TipoDocumento::Cfe && status == 200) {
            auto json = nlohmann::json::parse(corpo, nullptr, false);
            d.chaveFinal = json.is_object() ? json.value("chaveCFE", "") : "";
          }
          return d;
        case Desfecho::Aguardar:
          ++d.aguardos;
          Esperar(kEsperaMs);
          break;
        case Desfecho::Outro:
          d.outras.push_back("HTTP " + std::to_string(status) + " " + corpo.substr(0, 200));
          Esperar(kEsperaMs);
          break;
        case Desfecho::Nenhum:
          break;
      }
      d.status = status;
      d.resposta = corpo;
    }
    return d;
  }

 private:
  // Arms the plan's switch, watches for its condition on a thread and kills
  // the service when it holds; on destruction stops watching and turns the
  // switches off (the request has ended by then, answered or not).
  class Vigia {
   public:
    Vigia(Corrida& corrida, const std::optional<Plano>& plano, const DocumentoSoak& d, const std::string& chave,
          std::string* morte)
        : loja_(corrida.loja_), plano_(plano), morte_(morte) {
      if (!plano_) return;
      const Plano p = *plano_;
      std::function<bool(std::string&)> pronto;
      const auto inicio = Relogio::now();
      switch (p.ponto) {
        case Ponto::AntesDoEnvio:
          pronto = [this, chave](std::string&) { return fs::exists(loja_.PendenteNfe(chave)); };
          break;
        case Ponto::SefazLenta:
        case Ponto::SefazCalada: {
          const long antes = loja_.RecebidasSefaz();
          loja_.ModoSefaz(p.ponto == Ponto::SefazLenta ? nlohmann::json{{"modo", "lento"}, {"atrasoMs", p.simMs}}
                                                      : nlohmann::json{{"modo", "silencioso"}});
          sefaz_ = true;
          pronto = [this, antes](std::string& como) {
            const long agora = loja_.RecebidasSefaz();
            como = "request " + std::to_string(agora - antes) + " of this attempt at SEFAZ";
            return agora > antes;
          };
          break;
        }
        case Ponto::RespostaPerdida:
        case Ponto::RespostaAtrasada:
        case Ponto::DepoisDaResposta: {
          const long antes = loja_.LotesJulgados();
          if (p.ponto == Ponto::RespostaPerdida) loja_.ModoSefaz({{"modo", "perdida"}});
          if (p.ponto == Ponto::RespostaAtrasada) loja_.ModoSefaz({{"modo", "atrasada"}, {"atrasoMs", p.simMs}});
          sefaz_ = p.ponto != Ponto::DepoisDaResposta;
          pronto = [this, antes, chave](std::string& como) {
            if (loja_.LotesJulgados() <= antes) return false;
            como = fs::exists(loja_.ProcNfe(chave)) ? "procNFe already saved" : "procNFe not saved";
            return true;
          };
          break;
        }
        case Ponto::ProcGravado:
          pronto = [this, chave](std::string&) { return fs::exists(loja_.ProcNfe(chave)); };
          break;
        case Ponto::MarcadorCriado:
          pronto = [this, numero = d.numero](std::string&) { return fs::exists(loja_.MarcadorCfe(numero)); };
          break;
        case Ponto::VendaPresa: {
          const size_t antes = LerTexto(loja_.cfe.PastaSat() + "/sat.log").size();
          loja_.cfe.Chave("venda_presa");
          chaveSat_ = "venda_presa";
          pronto = [this, antes](std::string&) {
            return LerTexto(loja_.cfe.PastaSat() + "/sat.log").find("EnviarDadosVenda sessao", antes) !=
                   std::string::npos;
          };
          break;
        }
        case Ponto::RespostaRetida:
        case Ponto::RespostaDoSat: {
          // The device keeps each answer in respostas/<session> (a name
          // with ".tmp" is one still being written).
          auto respostas = [this] {
            size_t n = 0;
            for (const auto& nome : LojaDocumentos::Arquivos(loja_.cfe.PastaSat() + "/respostas"))
              n += nome.find(".tmp") == std::string::npos;
            return n;
          };
          const size_t antes = respostas();
          if (p.ponto == Ponto::RespostaRetida) {
            loja_.cfe.Chave("resposta_atrasada");
            chaveSat_ = "resposta_atrasada";
          }
          pronto = [respostas, antes](std::string&) { return respostas() > antes; };
          break;
        }
        case Ponto::ArquivoGravado: {
          const size_t antes = LojaDocumentos::Arquivos(loja_.PastaVendasCfe(), "CFe", ".xml").size();
          pronto = [this, antes](std::string&) {
            return LojaDocumentos::Arquivos(loja_.PastaVendasCfe(), "CFe", ".xml").size() > antes;
          };
          break;
        }
        case Ponto::Tempo: {
          const long alvo = static_cast<long>(p.milesimos * corrida.soak_.Media(d.tipo) / 1000);
          pronto = [inicio, alvo](std::string& como) {
            const auto passou =
                std::chrono::duration_cast<std::chrono::milliseconds>(Relogio::now() - inicio).count();
            como = "after " + std::to_string(passou) + " ms";
            return passou >= alvo;
          };
          break;
        }
      }
      // HTTP questions to the simulator are dearer than a look at a file.
      const bool http = p.ponto == Ponto::SefazLenta || p.ponto == Ponto::SefazCalada ||
                        p.ponto == Ponto::RespostaPerdida || p.ponto == Ponto::RespostaAtrasada ||
                        p.ponto == Ponto::DepoisDaResposta;
      thread_ = std::thread([this, pronto, p, http] {
        while (!parar_) {
          std::string como;
          bool agora = false;
          try {
            agora = pronto(como);
          } catch (const std::exception& erro) {
            como = erro.what();
          }
          if (agora) {
            if (p.atrasoMs && p.ponto != Ponto::Tempo) {
              Esperar(p.atrasoMs);
              como += (como.empty() ? "" : ", ") + std::string("then ") + std::to_string(p.atrasoMs) + " ms";
            }
            if (loja_.Matar()) *morte_ = std::string(NomePonto(p.ponto)) + (como.empty() ? "" : " (" + como + ")");
            return;
          }
          Esperar(http ? 2 : 1);
        }
      });
    }
    ~Vigia() {
      parar_ = true;
      if (thread_.joinable()) thread_.join();
      if (sefaz_) loja_.ModoSefaz({{"modo", "normal"}});
      if (!chaveSat_.empty()) loja_.cfe.SemChave(chaveSat_);
    }

   private:
    LojaDocumentos& loja_;
    std::optional<Plano> plano_;
    std::string* morte_;
    std::atomic<bool> parar_{false};
    std::thread thread_;
    bool sefaz_ = false;
    std::string chaveSat_;
  };

  LojaDocumentos& loja_;
  Soak& soak_;
  int numeroNota_ = 0;
};

TEST(SoakDocumentos, KilledNfceAndCfeEndAuthorisedOnceAndSavedOrNeverSent) {
  const uint32_t semente =
      static_cast<uint32_t>(Ambiente("ZANDRINO_SOAK_SEED", static_cast<int>(std::random_device{}() & 0x7fffffff)));
  const int totalNfce = Ambiente("ZANDRINO_SOAK_NFCE", 100);
  const int totalCfe = Ambiente("ZANDRINO_SOAK_CFE", 50);
  std::cout << "soak_documentos: seed " << semente << " (ZANDRINO_SOAK_SEED=" << semente << " repeats this run), "
            << totalNfce << " NFC-e, " << totalCfe << " CF-e" << std::endl;
  Soak soak(semente);
  LojaDocumentos loja;
  std::string saida;
  ASSERT_TRUE(loja.Iniciar(&saida)) << saida;

  // The two kinds interleaved, as a shop with both would issue them.
  std::vector<TipoDocumento> ordem(totalNfce, TipoDocumento::Nfce);
  ordem.insert(ordem.end(), totalCfe, TipoDocumento::Cfe);
  std::shuffle(ordem.begin(), ordem.end(), std::mt19937(semente));

  Corrida corrida(loja, soak);
  std::vector<DocumentoSoak> documentos;
  int nfce = 0, cfe = 0;
  const auto inicio = Relogio::now();
  for (const auto tipo : ordem) {
    const bool primeiro = tipo == TipoDocumento::Nfce ? nfce == 0 : cfe == 0;
    const int numero = tipo == TipoDocumento::Nfce ? 1 + nfce++ : 5001 + cfe++;
    const auto planos = soak.Planejar(tipo, primeiro);
    const bool notaNova = soak.Sortear(0, 1) == 1;
    const int centavos = soak.Sortear(100, 50000);
    documentos.push_back(corrida.Rodar(tipo, numero, planos, notaNova, centavos));
    const auto& d = documentos.back();
    std::cout << "soak_documentos: " << d.Nome() << ": "
              << (d.status == 200 ? "answered" : d.jaEmitido ? "answered \"CFE já Emitido!\"" : "no final answer")
              << (d.aguardos ? ", " + std::to_string(d.aguardos) + " x not confirmed yet" : "")
              << (d.outras.empty() ? "" : ", " + std::to_string(d.outras.size()) + " other errors (first: " +
                                              d.outras.front() + ")")
              << std::endl;
    if (::testing::Test::HasFatalFailure()) break;
  }
  loja.Encerrar();
  const auto segundos = std::chrono::duration_cast<std::chrono::seconds>(Relogio::now() - inicio).count();

  auto resultado = Conferir(loja, documentos);
  int recuperados = 0, reenvios = 0, aguardos = 0, matos = 0;
  for (const auto& d : documentos) {
    reenvios += d.tentativas - 1;
    aguardos += d.aguardos;
    if (!d.mortes.empty()) ++matos;
    if (!d.mortes.empty() && (d.status == 200 || d.jaEmitido)) ++recuperados;
  }
  std::cout << "soak_documentos: seed " << semente << ", " << documentos.size() << " documents, " << corrida.mortes
            << " kills, " << corrida.reinicios << " restarts, " << segundos << " s" << std::endl;
  std::cout << "soak_documentos:   issued: " << resultado.contagens["NFC-e authorised"] << " NFC-e authorised, "
            << resultado.contagens["CF-e issued"] << " CF-e issued" << std::endl;
  std::cout << "soak_documentos:   killed: " << matos << " documents (" << corrida.mortes << " kills)" << std::endl;
  std::cout << "soak_documentos:   recovered: " << recuperados << " killed documents ended authorised or issued"
            << std::endl;
  std::cout << "soak_documentos:   retried: " << reenvios << " re-sends, " << aguardos
            << " of them after \"not confirmed yet\"" << std::endl;
  for (const auto& [nome, n] : resultado.contagens)
    std::cout << "soak_documentos:   " << nome << ": " << n << std::endl;
  for (const auto& aviso : resultado.avisos) std::cout << "soak_documentos: note: " << aviso << std::endl;
  std::cout << "soak_documentos: " << resultado.falhas.size() << " mismatches" << std::endl;
  for (const auto& falha : resultado.falhas) ADD_FAILURE() << falha;
  if (!resultado.falhas.empty())
    std::cout << "soak_documentos: repeat with ZANDRINO_SOAK_SEED=" << semente << std::endl;
}

}  // namespace
}  // namespace zandrino::teste
