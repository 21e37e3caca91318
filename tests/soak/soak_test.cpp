// The crash soak: sales in cash, with one card and with two cards run through
// the real service while it is killed with SIGKILL at chosen points (items,
// payment, card exchange, close, confirmation, or after a random time) and
// started again on the same folder. At the end every sale must be exactly one
// reported sale or one cancellation, agreeing with what the printer and the
// TEF manager did; no coupon may be open, no approved card unsettled, and the
// printer's counters must agree with its tape and MFD.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <iostream>
#include <random>

#include "conferencia_soak.h"
#include "loja_soak.h"

namespace zandrino::teste {
namespace {

using Relogio = std::chrono::steady_clock;
// A sale of at most 10 items and two cards answers in a few seconds.
constexpr int kRespostaS = 30;

int Ambiente(const char* nome, int padrao) {
  const char* valor = std::getenv(nome);
  return valor && *valor ? std::atoi(valor) : padrao;
}

std::string Contar(size_t n, const char* de) { return std::to_string(n) + " " + de; }

// Where the service dies: a condition on the printer's state or on the TEF
// exchange, watched while the sale runs.
enum class Ponto { Itens, Pagamento, CartaoEmVoo, CartaoAprovado, Fechamento, Confirmacao, Tempo };

const char* NomePonto(Ponto p) {
  switch (p) {
    case Ponto::Itens:
      return "items";
    case Ponto::Pagamento:
      return "payment";
    case Ponto::CartaoEmVoo:
      return "card exchange (CRT in flight)";
    case Ponto::CartaoAprovado:
      return "card exchange (CRT approved)";
    case Ponto::Fechamento:
      return "close";
    case Ponto::Confirmacao:
      return "confirmation (CNF in flight)";
    case Ponto::Tempo:
      return "random time";
  }
  return "?";
}

struct Plano {
  Ponto ponto;
  int n = 0;         // which item, payment, card or CNF (1-based; items and payments from 0)
  int atrasoMs = 0;  // after the condition holds
};

nlohmann::json Pagamento(const std::string& descricao, int64_t centavos, bool cartao) {
  return {{"descricaoMoeda", descricao}, {"valor", centavos / 100.0}, {"usaTEF", cartao},
          {"qtde_Parcela", 1},           {"tipo_Cartao", 0},          {"codCondivenda", 3}};
}

class Soak {
 public:
  explicit Soak(uint32_t semente) : aleatorio_(semente) {}

  VendaSoak NovaVenda(int codVenda) {
    VendaSoak v;
    v.codVenda = codVenda;
    static const char* tipos[] = {"cash", "one card", "two cards"};
    int tipo = Sortear(0, 2);
    v.tipo = tipos[tipo];
    v.itens = Sortear(3, 10);
    itens_ = nlohmann::json::array();
    for (int i = 1; i <= v.itens; ++i) {
      int64_t centavos = Sortear(100, 2000);
      v.totalCentavos += centavos;
      itens_.push_back({{"codITVenda", i},
                        {"codigo", CodigoItem(codVenda, i)},
                        {"descricao", "PRODUTO " + std::to_string(i)},
                        {"iCMS", i % 2 ? "18" : "FF"},
                        {"quantidade", 1},
                        {"valor", centavos / 100.0},
                        {"unidade", "UN"}});
    }
    pagamentos_ = nlohmann::json::array();
    if (tipo == 0) {
      pagamentos_.push_back(Pagamento("DINHEIRO", v.totalCentavos, false));
    } else if (tipo == 1) {
      v.cartoes = {v.totalCentavos};
      pagamentos_.push_back(Pagamento("CARTAO CREDITO", v.totalCentavos, true));
    } else {
      int64_t primeiro = Sortear(100, static_cast<int>(v.totalCentavos) - 100);
      v.cartoes = {primeiro, v.totalCentavos - primeiro};
      pagamentos_.push_back(Pagamento("CARTAO CREDITO", primeiro, true));
      pagamentos_.push_back(Pagamento("CARTAO DEBITO", v.totalCentavos - primeiro, true));
    }
    return v;
  }

  nlohmann::json Corpo(const VendaSoak& v) const {
    return {{"codVenda", v.codVenda},        {"cNPJ", ""},      {"itens", itens_},
            {"formaPagamento", pagamentos_}, {"valorTroco", 0}, {"mensagem", "VOLTE SEMPRE"}};
  }

  // Half of the sales are killed, at a point that exists in their kind.
  std::optional<Plano> Planejar(const VendaSoak& v) {
    if (Sortear(0, 99) >= 55) return std::nullopt;
    std::vector<Ponto> pontos = {Ponto::Itens, Ponto::Pagamento, Ponto::Fechamento, Ponto::Tempo};
    if (!v.cartoes.empty())
      pontos.insert(pontos.end(), {Ponto::CartaoEmVoo, Ponto::CartaoAprovado, Ponto::Confirmacao, Ponto::CartaoAprovado,
                                   Ponto::Confirmacao});
    Plano p{pontos[Sortear(0, static_cast<int>(pontos.size()) - 1)]};
    const int cartoes = static_cast<int>(v.cartoes.size());
    switch (p.ponto) {
      case Ponto::Itens:
        p.n = Sortear(0, v.itens);
        break;
      case Ponto::Pagamento:
        p.n = Sortear(0, static_cast<int>(pagamentos_.size()) - 1);
        break;
      case Ponto::CartaoEmVoo:
        p.n = Sortear(1, cartoes);
        break;
      case Ponto::CartaoAprovado:
        p.n = Sortear(1, cartoes);
        p.atrasoMs = Sortear(0, 40);
        break;
      case Ponto::Confirmacao:
        p.n = Sortear(1, cartoes);
        break;
      case Ponto::Fechamento:
        p.atrasoMs = Sortear(0, 30);
        break;
      case Ponto::Tempo: {
        auto media = duracaoMs_.count(v.tipo) ? duracaoMs_[v.tipo] : 300.0;
        p.atrasoMs = Sortear(0, static_cast<int>(media * 1.2));
        break;
      }
    }
    return p;
  }

  void Registrar(const VendaSoak& v, double ms) {
    auto& media = duracaoMs_[v.tipo];
    media = media == 0 ? ms : 0.8 * media + 0.2 * ms;
  }

  int Sortear(int de, int ate) { return std::uniform_int_distribution<int>(de, ate)(aleatorio_); }

 private:
  std::mt19937 aleatorio_;
  nlohmann::json itens_, pagamentos_;
  std::map<std::string, double> duracaoMs_;
};

// The printer's situation in words, for the report of a kill.
std::string Situacao(const nlohmann::json& estado) {
  if (estado.is_null()) return "printer state unreadable";
  const auto& doc = estado.value("doc", nlohmann::json::object());
  std::string tipo = doc.value("tipo", "");
  if (tipo.empty()) return "printer idle at COO " + std::to_string(estado.value("coo", 0));
  return tipo + " COO " + std::to_string(doc.value("coo", 0)) + " open" +
         (doc.value("fase", "").empty() ? "" : " in " + doc.value("fase", "")) + ", " +
         std::to_string(doc.value("itens", nlohmann::json::array()).size()) + " items, " +
         std::to_string(doc.value("pagamentos", nlohmann::json::array()).size()) + " payments";
}

TEST(Soak, KilledSalesEndAsExactlyOneSaleOrCancellationAgreeingWithPrinterAndTef) {
  const uint32_t semente =
      static_cast<uint32_t>(Ambiente("ZANDRINO_SOAK_SEED", static_cast<int>(std::random_device{}() & 0x7fffffff)));
  const int total = Ambiente("ZANDRINO_SOAK_VENDAS", 100);
  std::cout << "soak: seed " << semente << " (ZANDRINO_SOAK_SEED=" << semente << " repeats this run), " << total
            << " sales" << std::endl;
  Soak soak(semente);
  LojaSoak loja;
  std::string saida;
  ASSERT_TRUE(loja.Iniciar(&saida)) << saida;
  const std::string conectar = "/cupom/conectaecf?IP_PORTA=127.0.0.1:" + std::to_string(loja.PortaBackOffice());
  ASSERT_TRUE(loja.Post(conectar, ""));

  std::vector<VendaSoak> vendas;
  std::set<std::string> nsusAntes;
  auto nsusAgora = [&] {
    std::set<std::string> nsus;
    for (const auto& [nsu, t] : loja.TEF().Transacoes())
      if (t.operacao == "CRT") nsus.insert(nsu);
    return nsus;
  };
  int reinicios = 0;
  const auto inicioSoak = Relogio::now();

  // A run that would pass ctest's limit stops early, so its report is kept.
  const auto limite = std::chrono::seconds(Ambiente("ZANDRINO_SOAK_LIMITE_S", 480));
  for (int k = 1; k <= total; ++k) {
    if (Relogio::now() - inicioSoak > limite) {
      ADD_FAILURE() << "the soak ran out of its " << limite.count() << " s after " << vendas.size()
                    << " sales: sales or restarts are too slow";
      break;
    }
    VendaSoak v = soak.NovaVenda(1000 + k);
    // The last sale is never killed: it lets a service that recovers at the
    // next sale do so for the one before.
    auto plano = k < total ? soak.Planejar(v) : std::nullopt;
    if (plano) v.plano = NomePonto(plano->ponto);
    const auto estadoAntes = loja.EstadoECF();
    v.cooAntes = estadoAntes.value("coo", 0);
    const int ccfAntes = estadoAntes.value("ccf", 0);
    if (!vendas.empty()) {
      vendas.back().cooFim = v.cooAntes;
      auto agora = nsusAgora();
      for (const auto& nsu : agora)
        if (!nsusAntes.count(nsu)) vendas.back().nsus.insert(nsu);
      nsusAntes = std::move(agora);
    }

    // Shared with the simulator's thread, which may still be inside the hook
    // when the sale's answer comes.
    struct Gatilho {
      std::mutex guarda;
      std::string plano, morte;
      int crts = 0, cnfs = 0;
    };
    auto gatilho = std::make_shared<Gatilho>();
    gatilho->plano = v.plano;
    auto matar = [gatilho, &loja](const std::string& como) {
      std::lock_guard lock(gatilho->guarda);
      if (gatilho->morte.empty() && loja.Matar()) gatilho->morte = gatilho->plano + ": " + como;
    };
    // Exchanges are counted by the simulator itself, before it acknowledges or answers.
    if (plano && (plano->ponto == Ponto::CartaoEmVoo || plano->ponto == Ponto::Confirmacao)) {
      loja.TEF().DefinirAoReceber([gatilho, matar, alvo = *plano](const SimuladorTEF::Recebido& r) {
        if (r.operacao == "CRT" && alvo.ponto == Ponto::CartaoEmVoo && ++gatilho->crts == alvo.n)
          matar("CRT " + std::to_string(alvo.n) + " of " + r.arquivo.Valor("003-000") + " cents sent, not answered");
        if (r.operacao == "CNF" && alvo.ponto == Ponto::Confirmacao && ++gatilho->cnfs == alvo.n)
          matar("CNF " + std::to_string(alvo.n) + " of NSU " + r.arquivo.Valor("012-000") + " sent, not acknowledged");
      });
    }
    std::atomic<bool> respondida{false};
    std::thread vigia;
    if (plano && plano->ponto != Ponto::CartaoEmVoo && plano->ponto != Ponto::Confirmacao) {
      vigia = std::thread([&, alvo = *plano, inicio = Relogio::now(), aprovadasAntes = nsusAntes.size()] {
        auto esperar = [&](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
        while (!respondida) {
          bool pronto = false;
          std::string como;
          if (alvo.ponto == Ponto::Tempo) {
            auto passou = std::chrono::duration_cast<std::chrono::milliseconds>(Relogio::now() - inicio).count();
            pronto = passou >= alvo.atrasoMs;
            if (pronto) como = "after " + std::to_string(passou) + " ms, " + Situacao(loja.EstadoECF());
          } else if (alvo.ponto == Ponto::CartaoAprovado) {
            pronto = nsusAgora().size() >= aprovadasAntes + static_cast<size_t>(alvo.n);
            if (pronto) como = "CRT " + std::to_string(alvo.n) + " approved";
          } else {
            auto estado = loja.EstadoECF();
            const auto& doc = estado.value("doc", nlohmann::json::object());
            bool nosso = doc.value("coo", 0) > v.cooAntes;
            std::string tipo = doc.value("tipo", ""), fase = doc.value("fase", "");
            size_t itens = doc.value("itens", nlohmann::json::array()).size();
            size_t pagos = doc.value("pagamentos", nlohmann::json::array()).size();
            if (alvo.ponto == Ponto::Itens)
              pronto = nosso && tipo == "CF" && fase == "VENDA" && itens >= static_cast<size_t>(alvo.n);
            else if (alvo.ponto == Ponto::Pagamento)
              pronto = nosso && tipo == "CF" && fase == "PAGAMENTO" && pagos >= static_cast<size_t>(alvo.n);
            else if (alvo.ponto == Ponto::Fechamento)
              pronto = estado.value("ccf", 0) > ccfAntes && tipo != "CF";
            if (pronto) como = Situacao(estado);
          }
          if (pronto) {
            if (alvo.atrasoMs && alvo.ponto != Ponto::Tempo) {
              esperar(alvo.atrasoMs);
              como += ", then " + std::to_string(alvo.atrasoMs) + " ms";
            }
            matar(como);
            return;
          }
          esperar(1);
        }
      });
    }

    const auto inicio = Relogio::now();
    auto resposta = loja.Post("/cupom/imprimircupom?EMPRESA=7&USUARIO=soak", soak.Corpo(v).dump(), kRespostaS);
    const double ms = std::chrono::duration<double, std::milli>(Relogio::now() - inicio).count();
    respondida = true;
    if (vigia.joinable()) vigia.join();
    loja.TEF().DefinirAoReceber(nullptr);
    {
      std::lock_guard lock(gatilho->guarda);
      v.morte = gatilho->morte;
    }
    if (resposta && resposta->status == 200) {
      auto json = nlohmann::json::parse(resposta->body, nullptr, false);
      v.resposta = json.is_object() ? json : nlohmann::json{{"erroCupom", true}, {"mensagemErro", resposta->body}};
      if (v.morte.empty()) soak.Registrar(v, ms);
    } else if (resposta) {
      v.resposta = nlohmann::json{{"erroCupom", true},
                                  {"mensagemErro", "HTTP " + std::to_string(resposta->status) + " " + resposta->body}};
    }
    if (!v.morte.empty() || !resposta) {
      // Killed, hung or gone on its own: start it again, and let the shop's
      // page connect as it does when the service comes back.
      if (v.morte.empty() && loja.Matar())
        v.morte = "no answer within " + std::to_string(kRespostaS) + " s, killed then: " + Situacao(loja.EstadoECF());
      else if (v.morte.empty())
        v.morte = "nowhere: the service ended on its own";
      loja.Recolher();
      ASSERT_TRUE(loja.Iniciar(&saida)) << saida;
      ++reinicios;
      loja.Post(conectar, "");
    }
    std::cout << "soak: " << v.Nome()
              << (v.resposta ? (v.resposta->value("erroCupom", true) ? " answered with an error" : " answered as paid")
                             : " no answer")
              << std::endl;
    vendas.push_back(std::move(v));
  }

  // Let what runs after a sale finish: the report of the last sale, the
  // resend of cancelled sales.
  loja.Post(conectar, "");
  Aguardar(
      [&] {
        if (!loja.Arquivos("PENDENTE_").empty() || !loja.Arquivos("CANCELADA_").empty()) return false;
        return loja.Chamadas("/quelmar/cupom/v1/atualizarcupom").size() >= loja.Arquivos("VENDA_").size();
      },
      30000);
  loja.Encerrar();
  vendas.back().cooFim = loja.EstadoECF().value("coo", 0);
  for (const auto& nsu : nsusAgora())
    if (!nsusAntes.count(nsu)) vendas.back().nsus.insert(nsu);

  auto resultado = Conferir(loja, vendas, loja.TEF().Transacoes());
  const auto segundos = std::chrono::duration_cast<std::chrono::seconds>(Relogio::now() - inicioSoak).count();
  std::cout << "soak: seed " << semente << ", " << vendas.size() << " sales, " << reinicios << " restarts, " << segundos
            << " s" << std::endl;
  for (const auto& [nome, n] : resultado.contagens) std::cout << "soak:   " << nome << ": " << n << std::endl;
  std::cout << "soak: " << Contar(resultado.falhas.size(), "mismatches") << std::endl;
  for (const auto& [tipo, n] : resultado.tipos) std::cout << "soak:   " << n << " x " << tipo << std::endl;
  for (const auto& falha : resultado.falhas) ADD_FAILURE() << falha;
  if (!resultado.falhas.empty()) std::cout << "soak: repeat with ZANDRINO_SOAK_SEED=" << semente << std::endl;
}

}  // namespace
}  // namespace zandrino::teste
