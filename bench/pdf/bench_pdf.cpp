// POST /arquivo/imprimir against the real service and a private cupsd whose
// printer writes to a file: per report size, the time until the service
// answers "true" (decode, copy, job handed to CUPS) and until CUPS has
// finished the job.
//
//   bench-pdf [reports per size, default 50]
//
// Prints one line per size: "pdf_kb=K resposta_mediana_ms=.. resposta_p95_ms=..
// impresso_mediana_ms=.. impresso_p95_ms=.. relatorios=N".
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/http/codificacao_url.h"
#include "host/integration/texto.h"
#include "servico_teste.h"
#include "support/cups/cups_temporario.h"

namespace {

using Relogio = std::chrono::steady_clock;

// A whole PDF of about `kb` kilobytes (a comment block fills it).
std::string Pdf(size_t kb, int numero) {
  std::string pdf = "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                    "2 0 obj << /Type /Pages /Kids [] /Count 0 >> endobj\n% relatorio " +
                    std::to_string(numero) + "\n";
  const std::string linha = "% " + std::string(77, 'x') + "\n";
  while (pdf.size() < kb * 1024) pdf += linha;
  return pdf + "trailer << /Root 1 0 R >>\n%%EOF\n";
}

double Quantil(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[static_cast<size_t>(q * static_cast<double>(v.size() - 1))];
}

double Ms(Relogio::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

int main(int argc, char** argv) {
  using namespace zandrino;
  using namespace zandrino::teste;
  const int relatorios = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
  try {
    CupsTemporario cups;
    cups.AdicionarImpressora("Relatorios");
    ServicoTeste servico;
    servico.IniciarSimulador();
    servico.GravarIni("RELATORIOS", "VENDAS", "Relatorios");
    if (!servico.IniciarServico()) {
      std::fprintf(stderr, "bench-pdf: o serviço não subiu:\n%s\n", servico.SaidaServico().c_str());
      return 1;
    }
    auto cliente = servico.Cliente();
    cliente.set_read_timeout(120, 0);
    for (size_t kb : {16, 256, 2048}) {
      std::vector<double> resposta, impresso;
      for (int i = 0; i < relatorios; ++i) {
        const std::string corpo = CodificaURL(Base64(Pdf(kb, i)));
        const size_t antes = cups.Trabalhos("Relatorios").size();
        const auto inicio = Relogio::now();
        auto r = cliente.Post("/arquivo/imprimir?RELATORIO=VENDAS", corpo, "text/plain");
        const auto respondido = Relogio::now();
        if (!r || r->status != 200 || r->body != "true") {
          std::fprintf(stderr, "bench-pdf: resposta inesperada: %s\n", r ? r->body.c_str() : "nenhuma");
          return 1;
        }
        auto trabalhos = cups.Trabalhos("Relatorios");
        if (trabalhos.size() != antes + 1) {
          std::fprintf(stderr, "bench-pdf: o trabalho não chegou ao CUPS\n");
          return 1;
        }
        const int id = std::max_element(trabalhos.begin(), trabalhos.end(), [](const auto& a, const auto& b) {
                         return a.id < b.id;
                       })->id;
        if (!cups.AguardarTrabalho(id).concluido) {
          std::fprintf(stderr, "bench-pdf: trabalho %d não concluído\n%s\n", id, cups.LogServidor().c_str());
          return 1;
        }
        resposta.push_back(Ms(respondido - inicio));
        impresso.push_back(Ms(Relogio::now() - inicio));
      }
      std::printf("pdf_kb=%zu resposta_mediana_ms=%.1f resposta_p95_ms=%.1f impresso_mediana_ms=%.1f "
                  "impresso_p95_ms=%.1f relatorios=%d\n",
                  kb, Quantil(resposta, 0.5), Quantil(resposta, 0.95), Quantil(impresso, 0.5), Quantil(impresso, 0.95),
                  relatorios);
      std::fflush(stdout);
    }
  } catch (const std::exception& erro) {
    std::fprintf(stderr, "bench-pdf: %s\n", erro.what());
    return 1;
  }
  return 0;
}
