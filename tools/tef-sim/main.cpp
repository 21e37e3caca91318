// tef-sim: a TEF manager (TEF Dial / PayGo file exchange) for tests and demos.
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>

#include "platform/base/arquivo_atomico.h"
#include "simulador_tef.h"

namespace {

std::atomic<bool> parar{false};

void AoSinal(int) { parar = true; }

constexpr const char* kAjuda = R"(Uso: tef-sim --requisicao PASTA --resposta PASTA [opções]

Simula o gerenciador TEF (TEF Dial / PayGo): vigia intpos.001 na pasta de
requisição e responde com intpos.sts e intpos.001 na pasta de resposta.
CRT é aprovada ou recusada pelo valor ou por regras; ADM e CNC respondem com
comprovante de duas vias; CNF, NCN e ATV são apenas reconhecidos (intpos.sts).
CNC só é aprovada para uma CRT aprovada por este simulador, não desfeita (NCN)
nem já cancelada, com a mesma rede, NSU, data (022-000) e valor; uma NCN do
próprio CNC devolve a venda à situação de aprovada.

Opções:
  --requisicao PASTA     pasta onde a automação grava intpos.001 (obrigatória)
  --resposta PASTA       pasta onde o simulador grava intpos.sts e intpos.001 (obrigatória)
  --regras ARQUIVO       regras em JSON, relidas a cada solicitação (veja abaixo)
  --aprovar-ate VALOR    CRT acima deste valor são recusadas (ex.: 100.00)
  --silencioso           não reconhece nem responde nada (gerenciador inativo)
  --sem-resposta         reconhece (intpos.sts) mas nunca responde
  --atraso-ms N          espera N ms antes de gravar cada resposta
  --atraso-sts-ms N      espera N ms antes de gravar cada intpos.sts
  --rede NOME            rede autorizadora (010-000)
  --bandeira NOME        bandeira (040-000)
  --parcelas N           parcelas informadas (018-000)
  --diario ARQUIVO       anexa cada solicitação recebida como uma linha JSON
  --uma-vez              trata uma solicitação e termina
  --help                 mostra esta ajuda

Arquivo de regras (todas as chaves são opcionais):
  {"aprovarAte": 100.0, "silencioso": false, "semResposta": false,
   "atrasoStsMs": 0, "atrasoRespostaMs": 0, "rede": "REDECARD",
   "bandeira": "MASTERCARD", "parcelas": 1, "mensagemAprovada": "TRANSACAO APROVADA",
   "mensagemRecusa": "TRANSACAO NEGADA", "admAprovado": true, "cncAprovado": true,
   "mensagemCancelamentoRecusado": "TRANSACAO NAO ENCONTRADA",
   "viasDiferenciadas": true,
   "regras": [{"operacao": "CRT", "valor": 13.13, "acao": "recusar", "mensagem": "SALDO INSUFICIENTE"},
              {"operacao": "CRT", "valorMinimo": 500, "acao": "atrasar", "atrasoMs": 2000}]}
  Ações: aprovar, recusar, silencio, sem-resposta, atrasar. Vale a primeira regra
  cuja operação ("*" para qualquer) e valor casam.
)";

}  // namespace

int main(int argc, char** argv) {
  using namespace zandrino;
  std::string requisicao, resposta, arquivoRegras, diario;
  RegrasSimulador regras;
  bool umaVez = false;
  try {
    for (int i = 1; i < argc; ++i) {
      std::string arg = argv[i];
      auto valor = [&]() -> std::string {
        if (i + 1 >= argc) throw std::runtime_error("falta o valor de " + arg);
        return argv[++i];
      };
      if (arg == "--help" || arg == "-h") {
        std::cout << kAjuda;
        return 0;
      } else if (arg == "--requisicao") requisicao = valor();
      else if (arg == "--resposta") resposta = valor();
      else if (arg == "--regras") arquivoRegras = valor();
      else if (arg == "--aprovar-ate") regras.aprovarAte = std::stod(valor());
      else if (arg == "--silencioso") regras.silencioso = true;
      else if (arg == "--sem-resposta") regras.semResposta = true;
      else if (arg == "--atraso-ms") regras.atrasoRespostaMs = std::stoi(valor());
      else if (arg == "--atraso-sts-ms") regras.atrasoStsMs = std::stoi(valor());
      else if (arg == "--rede") regras.rede = valor();
      else if (arg == "--bandeira") regras.bandeira = valor();
      else if (arg == "--parcelas") regras.parcelas = std::stoi(valor());
      else if (arg == "--diario") diario = valor();
      else if (arg == "--uma-vez") umaVez = true;
      else throw std::runtime_error("opção desconhecida: " + arg);
    }
    if (requisicao.empty() || resposta.empty())
      throw std::runtime_error("--requisicao e --resposta são obrigatórias");
    CriarPasta(requisicao);
    CriarPasta(resposta);
  } catch (const std::exception& erro) {
    std::cerr << "tef-sim: " << erro.what() << "\n(tef-sim --help mostra as opções)\n";
    return 2;
  }

  SimuladorTEF simulador(requisicao, resposta, regras);
  if (!arquivoRegras.empty()) simulador.DefinirArquivoRegras(arquivoRegras);
  if (!diario.empty()) simulador.DefinirDiario(diario);
  std::signal(SIGINT, AoSinal);
  std::signal(SIGTERM, AoSinal);
  if (umaVez) {
    while (!parar && !simulador.ProcessarUmaVez()) {
      struct timespec pausa{0, 10 * 1000 * 1000};
      nanosleep(&pausa, nullptr);
    }
    return 0;
  }
  simulador.Rodar(parar);
  return 0;
}
