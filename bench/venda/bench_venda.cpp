// A cash sale of N items (20 unless told), timed two ways: over HTTP through
// the running service (--http PORT) and straight on the virtual ECF through
// the device wrapper (--dispositivo PASTA), the device's share of the HTTP time.
// The device is the virtual ECF unless MODELO names another model, then on the
// serial port PORTA_ECF at BAUD_ECF bps (an emulated printer from serial-sim).
//
//   bench-venda --http 10004 [vendas] [itens]
//   bench-venda --dispositivo /tmp/pasta [vendas] [itens]
//   MODELO=EscECF PORTA_ECF=/dev/pts/7 BAUD_ECF=9600 bench-venda --dispositivo /tmp/pasta [vendas] [itens]
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "fiscal_printer/cupom_acbr.h"
#include "host/core/programa.h"

namespace {

using Relogio = std::chrono::steady_clock;
int itensPorVenda = 20;  // --http/--dispositivo ... [itens]

double Ms(Relogio::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void Relatorio(const char* nome, std::vector<double> tempos) {
  std::sort(tempos.begin(), tempos.end());
  double mediana = tempos[tempos.size() / 2];
  double p99 = tempos[std::min(tempos.size() - 1, static_cast<size_t>(tempos.size() * 0.99))];
  std::printf("%s itens=%d vendas=%zu mediana_ms=%.2f p99_ms=%.2f por_item_ms=%.3f\n", nome, itensPorVenda,
              tempos.size(), mediana, p99, mediana / itensPorVenda);
}

nlohmann::json Cupom(int codVenda) {
  nlohmann::json itens = nlohmann::json::array();
  for (int i = 1; i <= itensPorVenda; ++i)
    itens.push_back({{"codITVenda", i},
                     {"codigo", "P" + std::to_string(i)},
                     {"descricao", "PRODUTO " + std::to_string(i)},
                     {"iCMS", i % 2 ? "18" : "FF"},
                     {"quantidade", 1},
                     {"valor", 1.5},
                     {"unidade", "UN"}});
  return {{"codVenda", codVenda},
          {"itens", itens},
          {"formaPagamento", {{{"descricaoMoeda", "DINHEIRO"}, {"valor", itensPorVenda * 1.5}}}}};
}

int Http(int porta, int vendas) {
  httplib::Client cliente("127.0.0.1", porta);
  cliente.set_basic_auth("quelmar", "tobruva");
  cliente.set_read_timeout(600, 0);  // 2000 items on a busy disk take minutes
  cliente.Post("/cupom/conectaecf?IP_PORTA=127.0.0.1:1", "", "application/json");
  std::vector<double> tempos;
  for (int v = 1; v <= vendas; ++v) {
    // Every run of the service gets sale numbers of its own: a number sent
    // again is the same sale, not a new one.
    std::string corpo = Cupom(itensPorVenda * 10000 + v).dump();
    auto inicio = Relogio::now();
    auto r = cliente.Post("/cupom/imprimircupom?EMPRESA=1&USUARIO=bench", corpo, "application/json");
    tempos.push_back(Ms(Relogio::now() - inicio));
    if (!r || nlohmann::json::parse(r->body).value("erroCupom", true)) {
      std::fprintf(stderr, "venda %d falhou: %s\n", v, r ? r->body.c_str() : "sem resposta");
      return 1;
    }
  }
  Relatorio("http", tempos);
  return 0;
}

int Dispositivo(const std::string& pasta, int vendas) {
  using namespace zandrino;
  std::filesystem::create_directories(pasta);
  DefinirPrograma(pasta, "zandrino");
  auto equipamento = std::make_unique<TEquipamento>();
  const char* modelo = std::getenv("MODELO");
  equipamento->Modelo = modelo && *modelo ? modelo : "ECFVirtual";
  const char* porta = std::getenv("PORTA_ECF");
  equipamento->Porta = porta && *porta ? porta : "ECFBench";
  const char* baud = std::getenv("BAUD_ECF");
  equipamento->BaudRate = baud && *baud ? std::atoi(baud) : 9600;
  equipamento->TimeOut = 10;
  equipamento->ICMSPadrao = "1800";
  TCupomACBR ecf(std::move(equipamento));
  if (nlohmann::json::parse(ecf.ConectaECF()).value("status", 8) != 0) {
    std::fprintf(stderr, "o ECF não conectou (MODELO, PORTA_ECF, BAUD_ECF)\n");
    return 1;
  }
  auto forma = ecf.BuscaFormaPagamentoDescricao("DINHEIRO");
  std::vector<double> tempos;
  for (int v = 1; v <= vendas; ++v) {
    auto inicio = Relogio::now();
    ecf.AbreCupom("", "", "");
    for (int i = 1; i <= itensPorVenda; ++i)
      ecf.VendeItem("P" + std::to_string(i), "PRODUTO " + std::to_string(i), i % 2 ? "1800" : "FF",
                    Quantidade::DeEscalado(1000), PrecoUnitario::DeEscalado(1500), 0, "UN", "$");
    ecf.SubtotalizaCupom(Dinheiro{}, "");
    ecf.EfetuaPagamento(forma->indice, Dinheiro::DeCentavos(150) * itensPorVenda, "", false);
    ecf.FechaCupom("");
    ecf.PulaLinhas(3);
    tempos.push_back(Ms(Relogio::now() - inicio));
  }
  Relatorio("dispositivo", tempos);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "uso: bench-venda --http PORTA [vendas] [itens] | --dispositivo PASTA [vendas] [itens]\n");
    return 64;
  }
  std::string modo = argv[1];
  int vendas = argc > 3 ? std::atoi(argv[3]) : 200;
  if (argc > 4) itensPorVenda = std::atoi(argv[4]);
  if (vendas < 1 || itensPorVenda < 1) return 64;
  if (modo == "--http") return Http(std::atoi(argv[2]), vendas);
  if (modo == "--dispositivo") return Dispositivo(argv[2], vendas);
  return 64;
}
