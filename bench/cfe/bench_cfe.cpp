// A CF-e of N items issued N times, over HTTP against the service or by the
// SAT component alone (sale data built and sent to the device, no HTTP,
// controller, files or back office), against the same device library.
//
//   bench-cfe --http PORT VEZES ITENS [PRIMEIRO_ID]
//   bench-cfe --componente BIBLIOTECA PASTA VEZES ITENS
// Prints one line: modo=... vezes=... itens=... mediana_ms=... p99_ms=...
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cfe/config_cfe.h"
#include "cfe/modelo_cfe.h"
#include "cfe/montagem_cfe.h"
#include "platform/sat/componente_sat.h"
#include "platform/sat/xml_sat.h"

namespace {

nlohmann::json Cfe(int id, int itens) {
  nlohmann::json lista = nlohmann::json::array();
  for (int i = 1; i <= itens; ++i)
    lista.push_back({{"codigo", std::to_string(i)}, {"descricao", "Produto de teste " + std::to_string(i)},
                     {"nCM", "21069090"}, {"natureza", "5102"}, {"unidade", "UN"}, {"quantidade", 1},
                     {"preco", 2.5}, {"valor", 2.5}, {"valorLiq", 2.5}, {"claTrib", "00"}, {"percICMS", 18},
                     {"claPis", "01"}, {"valorPis", 0.04}, {"percPis", 1.65}, {"basePisCofins", 2.5},
                     {"claCofins", "01"}, {"valorCofins", 0.19}, {"percCofins", 7.6}});
  return {{"id", id},
          {"codUF", "35"},
          {"caixa", "1"},
          {"cliente", {{"nome", "CONSUMIDOR FINAL"}}},
          {"itens", lista},
          {"valor", 2.5 * itens},
          {"pagamentos", {{{"tipo", 0}, {"valor", 2.5 * itens}}}},
          {"empresaDao",
           {{"emp_pat", "1"}, {"emp_cnpj", "11222333000181"}, {"emp_inscricao", "111111111111"}, {"emp_crt", "3"},
            {"emp_cep", "01001000"}, {"emp_estado", "SP"}}}};
}

void Relatar(const char* modo, std::vector<double> ms, int itens) {
  std::sort(ms.begin(), ms.end());
  const double mediana = ms[ms.size() / 2];
  const double p99 = ms[std::min(ms.size() - 1, static_cast<size_t>(ms.size() * 0.99))];
  std::printf("modo=%s vezes=%zu itens=%d mediana_ms=%.3f p99_ms=%.3f\n", modo, ms.size(), itens, mediana, p99);
}

double Agora() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 5 && std::string(argv[1]) == "--http") {
    const int porta = std::atoi(argv[2]), vezes = std::atoi(argv[3]), itens = std::atoi(argv[4]);
    // Every issue is a new record: the service refuses a record issued before.
    const int primeiro = argc >= 6 ? std::atoi(argv[5]) : 100000;
    httplib::Client cliente("127.0.0.1", porta);
    cliente.set_basic_auth("quelmar", "tobruva");
    cliente.set_read_timeout(60, 0);
    std::vector<double> ms;
    for (int i = 0; i < vezes; ++i) {
      const std::string corpo = Cfe(primeiro + i, itens).dump();
      const double t0 = Agora();
      auto r = cliente.Put("/cfe/cfe?EMPRESA=1&USUARIO=bench&PARAMETRO=1", corpo, "application/json");
      ms.push_back(Agora() - t0);
      if (!r || r->status != 200) {
        std::fprintf(stderr, "falha: %s\n", r ? r->body.c_str() : "sem resposta");
        return 1;
      }
    }
    Relatar("http", ms, itens);
    return 0;
  }
  if (argc >= 6 && std::string(argv[1]) == "--componente") {
    const std::string biblioteca = argv[2], pasta = argv[3];
    const int vezes = std::atoi(argv[4]), itens = std::atoi(argv[5]);
    zandrino::ConfiguracaoSAT c;
    c.biblioteca = biblioteca;
    c.codigoAtivacao = "12345678";
    c.arquivoSessoes = pasta + "/sessoes_bench.txt";
    zandrino::ComponenteSAT sat(c);
    zandrino::TConfigCFE config;
    config.FSignAc = "SGR-SAT SISTEMA DE GESTAO E RETAGUARDA DO SAT";
    config.FVersaoDadosEnt = "0.07";
    zandrino::IdentidadesCFe id;
    id.cnpjSoftwareHouse = id.cnpjEmitente = "11222333000181";
    id.ieEmitente = "111111111111";
    std::vector<double> ms;
    for (int i = 0; i < vezes; ++i) {
      zandrino::TCFE cfe;
      zandrino::DeJson(Cfe(200000 + i, itens).dump(), cfe);
      const double t0 = Agora();
      if (sat.ConsultarSAT().codigoRetorno != 8000) return 1;
      auto r = sat.EnviarDadosVenda(zandrino::XmlVendaSAT(zandrino::MontarVendaSAT(cfe, config, id, false)));
      ms.push_back(Agora() - t0);
      if (r.codigoRetorno != 6000) {
        std::fprintf(stderr, "falha: %s\n", r.texto.c_str());
        return 1;
      }
    }
    Relatar("componente", ms, itens);
    return 0;
  }
  std::fprintf(stderr, "uso: bench-cfe --http PORTA VEZES ITENS | --componente BIBLIOTECA PASTA VEZES ITENS\n");
  return 2;
}
