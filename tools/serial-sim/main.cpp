// serial-sim: plays a serial device behind a pseudo-terminal until SIGTERM.
//
//   serial-sim balanca  [--protocolo P] [--peso KG] [--estado E] [--intervalo-ms N]
//                       [--link CAMINHO] [--caminho-em ARQUIVO]
//   serial-sim etiqueta [--gravar ARQUIVO] [--link CAMINHO] [--caminho-em ARQUIVO]
//   serial-sim ecf      --pasta PASTA [--protocolo escecf] [--velocidade BPS] [--link CAMINHO]
//                       [--caminho-em ARQUIVO]
//
// P: filizola, toledo, magna, lider, toledo2090, toledo2180, urano, uranopop,
//    generica, sobrequisicao, continuo.
// E: estavel, instavel, negativo, sobrecarga, muda (never answers),
//    desconectar (closes the terminal at the first request, then reopens).
// ecf: a fiscal printer whose fiscal memory lives in PASTA (kept between runs,
// as a real printer keeps it when switched off); with --velocidade each answer
// takes the time of its bytes on a serial line at that speed.
// The device path (or the link) is printed on the standard output, and
// written to ARQUIVO with --caminho-em.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "platform/base/numeros.h"
#include "simulador_ecf.h"
#include "simulador_serial.h"

using namespace zandrino::sim;

namespace {

volatile std::sig_atomic_t parar = 0;
void AoSinal(int) { parar = 1; }

int Uso(const char* erro) {
  std::fprintf(stderr, "serial-sim: %s\nuso: serial-sim balanca|etiqueta|ecf [opções] (veja o início de main.cpp)\n",
               erro);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Uso("falta o dispositivo");
  OpcoesSimulador o;
  std::string dispositivo = argv[1], caminhoEm, pastaECF, protocoloECF = "escecf";
  int velocidadeECF = 0;
  bool ecf = dispositivo == "ecf";
  if (dispositivo == "balanca") o.tipo = TipoDispositivo::Balanca;
  else if (dispositivo == "etiqueta") o.tipo = TipoDispositivo::Etiqueta;
  else if (!ecf) return Uso("dispositivo desconhecido");
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    if (i + 1 >= argc) return Uso(("falta o valor de " + a).c_str());
    std::string v = argv[++i];
    if (a == "--protocolo" && ecf) {
      if (!ProtocoloECFSimConhecido(v)) return Uso(("protocolo de ECF desconhecido: " + v).c_str());
      protocoloECF = v;
    } else if (a == "--pasta") {
      pastaECF = v;
    } else if (a == "--velocidade") {
      velocidadeECF = std::atoi(v.c_str());
    } else if (a == "--protocolo") {
      if (!ProtocoloBalancaSimConhecido(v)) return Uso(("protocolo desconhecido: " + v).c_str());
      o.protocolo = v;
    } else if (a == "--peso") {
      auto peso = zandrino::LerDouble(v, zandrino::Separador::Ponto);
      if (!peso) return Uso(("peso inválido: " + v).c_str());
      o.peso = *peso;
    } else if (a == "--estado") {
      if (v == "estavel") o.estado = EstadoBalancaSim::Estavel;
      else if (v == "instavel") o.estado = EstadoBalancaSim::Instavel;
      else if (v == "negativo") o.estado = EstadoBalancaSim::Negativo;
      else if (v == "sobrecarga") o.estado = EstadoBalancaSim::Sobrecarga;
      else if (v == "muda") o.estado = EstadoBalancaSim::Muda;
      else if (v == "desconectar") o.estado = EstadoBalancaSim::Desconectar;
      else return Uso(("estado desconhecido: " + v).c_str());
    } else if (a == "--intervalo-ms") {
      o.intervaloMs = std::atoi(v.c_str());
    } else if (a == "--link") {
      o.link = v;
    } else if (a == "--gravar") {
      o.gravar = v;
    } else if (a == "--caminho-em") {
      caminhoEm = v;
    } else {
      return Uso(("opção desconhecida: " + a).c_str());
    }
  }
  std::signal(SIGTERM, AoSinal);
  std::signal(SIGINT, AoSinal);
  if (ecf && pastaECF.empty()) return Uso("falta --pasta");
  try {
    std::unique_ptr<SimuladorSerial> serial;
    std::unique_ptr<SimuladorECF> impressora;
    if (ecf) impressora = std::make_unique<SimuladorECF>(protocoloECF, pastaECF, o.link, velocidadeECF);
    else serial = std::make_unique<SimuladorSerial>(o);
    const std::string caminho = ecf ? impressora->Caminho() : serial->Caminho();
    std::printf("%s\n", caminho.c_str());
    std::fflush(stdout);
    if (!caminhoEm.empty()) {
      // Written whole, then renamed: a reader never sees half a path.
      std::string temporario = caminhoEm + ".tmp";
      FILE* f = std::fopen(temporario.c_str(), "w");
      if (!f) return Uso("não foi possível gravar --caminho-em");
      std::fprintf(f, "%s\n", caminho.c_str());
      std::fclose(f);
      std::rename(temporario.c_str(), caminhoEm.c_str());
    }
    while (!parar) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "serial-sim: %s\n", e.what());
    return 1;
  }
  return 0;
}
