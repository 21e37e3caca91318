// Zandrino: the shop's local service. Composition root: reads the command
// line, wires the real adapters and runs the listen switch.
#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QMetaObject>

#include <atomic>
#include <cstdlib>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "app/controladores_processo.h"
#include "fiscal_printer/rotas_cupom_reporte.h"
#include "host/sale/caixa.h"
#include "app/rotas.h"
#include "app/verificacao/verificacao.h"
#include "fiscal_printer/controller_cupom.h"
#include "nfe/notas_pendentes.h"
#include "gui/janela.h"
#include "host/core/programa.h"
#include "host/docs/documento_openapi.h"
#include "host/status/painel_estado.h"
#include "app/painel/fontes_painel.h"
#include "host/core/versao.h"
#include "host/listener/aba_servidor.h"
#include "host/listener/chave_escuta.h"
#include "host/listener/interfaces_escuta.h"
#include "host/log/destinos_log.h"
#include "host/log/log.h"
#include "host/upkeep/proxy_curl.h"
#include "host/upkeep/verificacoes_inicio.h"
#include "host/upkeep/versao_web.h"
#include "peripherals/labels/controller_etiqueta.h"
#include "platform/base/arquivo_atomico.h"
#include "platform/systemd/notificacao_servico.h"

namespace zandrino {
namespace {

struct Opcoes {
  bool servico = false;   // "/service" or "--service" first: listen at once
  bool semJanela = false;
  bool verificar = false;  // --check: the installation check, then exit
  bool json = false;       // --json (with --check)
  std::string pasta;      // --home
  std::string openapi;    // --openapi FILE: the route description, then exit
};

void Uso() {
  std::cerr << "uso: zandrino [/service | --service] [--headless] [--home PASTA]\n"
               "      zandrino --check [--home PASTA] [--json]\n"
               "      zandrino --openapi ARQUIVO\n";
}

bool LerOpcoes(int argc, char** argv, Opcoes& opcoes) {
  std::vector<std::string> argumentos(argv + 1, argv + argc);
  for (size_t i = 0; i < argumentos.size(); ++i) {
    const std::string& arg = argumentos[i];
    if (i == 0 && (arg == "/service" || arg == "--service")) opcoes.servico = true;
    else if (arg == "--headless") opcoes.semJanela = true;
    else if (arg == "--check") opcoes.verificar = true;
    else if (arg == "--json") opcoes.json = true;
    else if (arg == "--home" && i + 1 < argumentos.size()) opcoes.pasta = argumentos[++i];
    else if (arg == "--openapi" && i + 1 < argumentos.size()) opcoes.openapi = argumentos[++i];
    else if (arg == "--help" || arg == "-h") return false;
    else if (arg == "/service" || arg == "--service") continue;  // only the first counts
    else {
      std::cerr << "zandrino: argumento desconhecido: " << arg << "\n";
      return false;
    }
  }
  if (opcoes.json && !opcoes.verificar) {
    std::cerr << "zandrino: --json só vale com --check\n";
    return false;
  }
  return true;
}

std::string PastaExecutavel(std::string& nome) {
  std::error_code erro;
  auto executavel = std::filesystem::read_symlink("/proc/self/exe", erro);
  nome = erro ? "zandrino" : executavel.filename().string();
  return erro ? std::string("./") : executavel.parent_path().string();
}

// Set by the start checks when the program must end (it cannot be updated).
std::atomic<bool>& EncerramentoPedido() {
  static std::atomic<bool> pedido{false};
  return pedido;
}

// Set when the close found the checkout still busy.
std::atomic<bool>& RequisicaoPresa() {
  static std::atomic<bool> presa{false};
  return presa;
}

std::string UsuarioSistema() {
  if (auto* conta = getpwuid(getuid())) return conta->pw_name;
  return std::to_string(getuid());
}

// Stopping by a signal is the system closing the program: no one is at a
// screen to confirm, so both close entries name the system account.
void Fechar(ChaveEscuta& chave) {
  NotificarServicoEncerrando();
  TLog::SalvarLogInformacao("Tentativa de fechar zandrino");
  TLog::SalvarLogInformacao("Zandrino Finalizada pelo usuário: " + UsuarioSistema());
  chave.Parar();
  PararReenvioCanceladas();
  PararAcertoNotas();
  EncerrarReportesCupom();
  if (!LiberarControladores()) RequisicaoPresa() = true;
  chave.DescarregarLogAcesso();
  // Bounded by the report's own 5 s time-out.
  TControllerVersaoWeb::Aguardar(6000);
  AguardarEnviosDatadog(2000);
}

// The end of the process. A request that still holds the checkout (blocked
// on a device or on the operator) must not see the program's objects
// destroyed under it: the process then ends without running destructors,
// as a kill would, and the next start settles that sale from its journal.
int Terminar(int codigo) {
  if (!RequisicaoPresa()) return codigo;
  TLog::SalvarLogTexto("Zandrino encerrada com uma operação do caixa em andamento");
  std::cout.flush();
  std::cerr.flush();
  std::_Exit(codigo);
}

bool Pressionar(ChaveEscuta& chave) {
  try {
    chave.Pressionar();
  } catch (const std::exception& erro) {
    TLog::SalvarLog(erro);
    std::cerr << "zandrino: " << erro.what() << "\n";
  }
  return chave.Escutando();
}

// The desktop window owns the start (its "/service" press or auto-start
// timer), the close sequence and the signals from here on.
int ExecutarComJanela(int& argc, char** argv, ChaveEscuta& chave, const Opcoes& opcoes) {
  DefinirFonteAvisoTEF(AvisoTEFAtual);
  AcoesJanela acoes;
  acoes.aoFechar = NotificarServicoEncerrando;
  // Runs on the window's worker: it waits for the checkout like a request.
  acoes.ativarECF = [](const TEquipamento& equipamento) {
    return Caixa::Processo().Executar([&] {
      auto cupom = TControllerCupom::Processo();
      if (!cupom) {
        cupom = std::make_shared<TControllerCupom>(std::make_unique<TEquipamento>(equipamento));
        TControllerCupom::DefinirProcesso(cupom);
      }
      return cupom->ConectaECF();
    });
  };
  // Runs on the window's worker: a serial write may take seconds.
  acoes.enviarComandoEtiqueta = [] { TControllerEtiqueta("", nullptr).Imprimir(); };
  acoes.liberarControladores = [] {
    PararReenvioCanceladas();
    PararAcertoNotas();
    EncerrarReportesCupom();
    if (!LiberarControladores()) RequisicaoPresa() = true;
  };
  IniciarReenvioCanceladas();
  IniciarAcertoNotas();
  int codigo = ExecutarJanela(argc, argv, chave, opcoes.servico, std::move(acoes));
  TControllerVersaoWeb::Aguardar(6000);
  if (RequisicaoPresa()) AguardarEnviosDatadog(2000);
  return Terminar(codigo);
}

// The document GET /openapi.json serves, from a route table filled as the
// listen switch fills it; nothing listens, no device is opened.
int EscreverOpenAPI(const std::string& arquivo) {
  try {
    TabelaRotas rotas;
    RegistrarRotas(rotas);
    GravarArquivoAtomico(arquivo, DocumentoOpenAPI(rotas.Documentadas()).dump(2) + "\n");
    return 0;
  } catch (const std::exception& erro) {
    std::cerr << "zandrino: " << erro.what() << "\n";
    return 1;
  }
}

int Executar(int& argc, char** argv, const Opcoes& opcoes) {
  std::string nome;
  std::string pasta = PastaExecutavel(nome);
  DefinirPrograma(opcoes.pasta.empty() ? pasta : std::filesystem::absolute(opcoes.pasta).string(), nome);
  // The check reads and tries, and ends here: nothing below (folders,
  // settings, signals, the window) runs for it.
  if (opcoes.verificar) return ExecutarVerificacao(opcoes.json);
  if (!opcoes.openapi.empty()) return EscreverOpenAPI(opcoes.openapi);
  // The status page shows the last errors: the error log keeps them in memory too.
  auto errosRecentes = std::make_shared<RegistroComMemoria>(RegistroEventosAtual());
  DefinirRegistroEventos(errosRecentes);
  DefinirErrosRecentes(errosRecentes);
  InstalarFontesPainel();

  // SIGINT/SIGTERM are taken by the main thread only, through sigwait.
  sigset_t sinais;
  sigemptyset(&sinais);
  sigaddset(&sinais, SIGINT);
  sigaddset(&sinais, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &sinais, nullptr);
  signal(SIGPIPE, SIG_IGN);

  try {
    CriarPasta(std::filesystem::current_path().string() + "/Importar");
  } catch (const std::exception& erro) {
    TLog::SalvarLog(erro);
  }
  CarregarServidor();

  EtapasEscuta etapas;
  etapas.verificacoesInicio = [](const std::string& legenda) {
    // A program that cannot be updated must not serve. The press is
    // abandoned and the program ends through its own close sequence, from
    // its main thread, so no worker is cut in the middle of a file.
    bool continuar = VerificacoesInicio(legenda, [] { EncerramentoPedido() = true; });
    if (!EncerramentoPedido()) return continuar;
    if (auto* aplicacao = QCoreApplication::instance())
      QMetaObject::invokeMethod(aplicacao, [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    return false;
  };
  etapas.prepararControladores = PrepararControladores;
  etapas.registrarRotas = RegistrarRotas;
  etapas.inicioUnico = [] {
    ConfigurarProxyCurl();
    TControllerVersaoWeb::Salvar();
  };
  // Scripts and the end-to-end tests wait for this line, in both modes; the
  // service manager is told after it.
  etapas.aoEscutar = [](int porta, const std::vector<std::string>& enderecos) {
    DefinirEnderecosEscuta(enderecos);
    const std::string onde = DescreverEnderecos(enderecos);
    std::cout << "Zandrino escutando na porta " << porta << " (" << onde << ")" << std::endl;
    NotificarServicoPronto("Escutando em " + onde);
  };
  // Whoever started the program from a console sees why the network was not opened.
  etapas.aoAvisar = [](const std::string& aviso) { std::cerr << "zandrino: " << aviso << std::endl; };
  ChaveEscuta chave(std::move(etapas));

  if (PodeMostrarJanela(opcoes.semJanela)) return ExecutarComJanela(argc, argv, chave, opcoes);

  bool escutando = false;
  if (opcoes.servico) {
    escutando = Pressionar(chave);
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    if (DeveIniciarAutomaticamente()) escutando = Pressionar(chave);
  }
  if (!escutando) {
    std::cerr << "zandrino: a escuta não foi iniciada (sem janela, use /service; veja o registro de "
                 "erros)\n";
    Fechar(chave);
    return Terminar(EncerramentoPedido() ? 1 : 2);
  }
  IniciarReenvioCanceladas();
  IniciarAcertoNotas();

  int sinal = 0;
  sigwait(&sinais, &sinal);
  Fechar(chave);
  return Terminar(0);
}

}  // namespace
}  // namespace zandrino

int main(int argc, char** argv) {
  zandrino::Opcoes opcoes;
  if (!zandrino::LerOpcoes(argc, argv, opcoes)) {
    zandrino::Uso();
    return 64;
  }
  return zandrino::Executar(argc, argv, opcoes);
}
