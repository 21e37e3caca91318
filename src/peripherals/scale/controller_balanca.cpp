#include "peripherals/scale/controller_balanca.h"

#include "host/ultimo_contato/ultimo_contato.h"

#include <cmath>
#include <thread>

#include "host/settings/settings.h"
#include "peripherals/scale/leitura_serial.h"
#include "peripherals/scale/modelos_balanca.h"
#include "peripherals/scale/protocolo_balanca.h"
#include "platform/base/numeros.h"
#include "platform/serial/nome_porta_serial.h"

namespace zandrino {
namespace {

constexpr char ENQ = 0x05, ETX = 0x03, CR = 0x0D;
constexpr std::chrono::milliseconds kEsperaSerial{1000};
constexpr std::chrono::milliseconds kTempoEscrita{1000};
constexpr size_t kLeituraSerial = 40;

int Inteiro(const std::string& texto, int padrao) {
  auto v = LerInteiro(texto);
  if (!v || *v < -100000 || *v > 100000) return padrao;
  return static_cast<int>(*v);
}

std::string Ler(const char* secao, const char* chave, const std::string& padrao) {
  return LerIni(secao, chave, CaminhoIni(), padrao);
}

template <typename E>
E Indice(const char* secao, const char* chave, int maximo) {
  int i = Inteiro(Ler(secao, chave, "0"), 0);
  return static_cast<E>(i < 0 || i > maximo ? 0 : i);
}

int Velocidade(const std::string& texto) {
  int v = Inteiro(texto, 0);
  if (!VelocidadeSerialValida(v)) throw ESerial("Velocidade inválida para a balança: \"" + texto + "\"");
  return v;
}

// A ComPort setting written either as the component's name ("br9600",
// "dbEight", "sbTwoStopBits", "prEven", "fcRTSCTS") or as plain text.
std::string SemPrefixo(std::string texto, const char* prefixo) {
  if (texto.rfind(prefixo, 0) == 0) texto.erase(0, std::string(prefixo).size());
  return texto;
}

}  // namespace

ConfiguracaoSerial TControllerBalanca::ConfiguracaoModelo() {
  ConfiguracaoSerial c;
  c.dispositivo = DispositivoSerialDoIni(Ler("BALANCA_ACBR", "PORTA", "COM1"), CaminhoIni());
  c.velocidade = Velocidade(Ler("BALANCA_ACBR", "BAUDRATE", "9600"));
  c.bitsDados = Inteiro(Ler("BALANCA_ACBR", "DATA", "8"), 8);
  c.paridade = Indice<Paridade>("BALANCA_ACBR", "PARITY", 4);
  c.parada = Indice<BitsParada>("BALANCA_ACBR", "STOP", 2);
  c.fluxo = Indice<ControleFluxo>("BALANCA_ACBR", "HANDSHAKE", 3);
  return c;
}

ConfiguracaoSerial TControllerBalanca::ConfiguracaoComPort() {
  ConfiguracaoSerial c;
  c.dispositivo = DispositivoSerialDoIni(Ler("ComPort", "Port", "COM1"), CaminhoIni());
  c.velocidade = Velocidade(SemPrefixo(Ler("ComPort", "BaudRate", "9600"), "br"));
  const std::string bits = SemPrefixo(Ler("ComPort", "DataBits", "8"), "db");
  c.bitsDados = bits == "Five" ? 5 : bits == "Six" ? 6 : bits == "Seven" ? 7 : Inteiro(bits, 8);
  const std::string parada = Ler("ComPort", "StopBits", "sbOneStopBit");
  c.parada = parada == "sbTwoStopBits" || parada == "2" ? BitsParada::Dois
             : parada == "sbOne5StopBits" || parada == "1,5" ? BitsParada::UmEMeio
                                                                : BitsParada::Um;
  const std::string paridade = SemPrefixo(Ler("ComPort", "Parity", "prNone"), "pr");
  c.paridade = paridade == "Odd" ? Paridade::Impar
               : paridade == "Even" ? Paridade::Par
               : paridade == "Mark" ? Paridade::Marca
               : paridade == "Space" ? Paridade::Espaco
                                     : Paridade::Nenhuma;
  const std::string fluxo = SemPrefixo(Ler("ComPort", "FlowControl", "fcNone"), "fc");
  c.fluxo = fluxo == "XonXoff" ? ControleFluxo::XonXoff
            : fluxo == "Hardware" || fluxo == "RTSCTS" ? ControleFluxo::RtsCts
                                                       : ControleFluxo::Nenhum;
  return c;
}

double TControllerBalanca::LerPesoModelo(PortaSerial& porta, int modelo, std::chrono::milliseconds limite) {
  std::string nome = NomeModeloBalanca(modelo);
  if (nome.empty()) throw EZandrino("Modelo de balança desconhecido: " + std::to_string(modelo));
  if (modelo == 0) throw EZandrino("Nenhum modelo de balança configurado (balNenhum)");
  auto protocolo = ProtocoloDoModelo(modelo);
  if (!protocolo) throw EZandrino("O modelo de balança " + nome + " não tem driver neste sistema");
  porta.DescartarEntrada();
  porta.Escrever(protocolo->pedido, kTempoEscrita);
  std::string resposta =
      porta.Ler(256, limite, [&](const std::string& lido) { return RespostaBalancaCompleta(*protocolo, lido); });
  if (resposta.empty())
    throw EZandrino("A balança " + nome + " não respondeu em " + std::to_string(limite.count()) + " ms");
  if (!RespostaBalancaCompleta(*protocolo, resposta))
    throw EZandrino("Resposta incompleta da balança " + nome + ": " + BytesLegiveis(resposta));
  return PesoInformado(DecodificarPeso(*protocolo, resposta));
}

std::string TControllerBalanca::PesoPorModelo(int pTipo) {
  const int modelo = Inteiro(Ler("BALANCA_ACBR", "MODELO", "0"), 0);
  ConfiguracaoSerial c = ConfiguracaoModelo();
  auto reserva = ReservarDispositivo(c.dispositivo);
  auto porta = AbrirPortaSerial(c);
  if (pTipo != 0 && pTipo != 1) return "";
  double peso = LerPesoModelo(*porta, modelo);
  // -1, -2 and -10 tell a state, not a weight: no adjust may turn them into
  // a weight (-0,1 or -100 would read as one).
  if (peso < 0) return TextoDecimal(peso);
  if (pTipo == 1) {
    static const char* kAjustes[] = {"2", "1", "0", "-1", "-2"};
    int indice = Inteiro(Ler("BALANCA_ACBR", "AJUSTA_DECIMAL", "2"), 2);
    int a = indice >= 0 && indice < 5 ? Inteiro(kAjustes[indice], 2) : 2;
    if (a > 0) peso *= std::pow(10.0, a);
    if (a < 0) peso /= std::pow(10.0, -a);
  }
  // The Toledo 2090 gives tenths of a gram in the weight field.
  if (modelo == 3) peso /= 10;
  return TextoDecimal(peso);
}

std::string TControllerBalanca::CapturarPeso(int pTipo) {
  ConfiguracaoSerial c = ConfiguracaoComPort();
  const int protocolo = Inteiro(Ler("BALANCA", "PROTOCOLO", "-1"), -1);
  const int decimal = Inteiro(Ler("BALANCA", "DECIMAL", ""), 0);
  auto reserva = ReservarDispositivo(c.dispositivo);
  auto porta = AbrirPortaSerial(c);
  if (protocolo == 0) {
    // Frames the driver kept from before are no weight of now.
    porta->DescartarEntrada();
    // The first read only empties a partial line: it stops at the line end.
    porta->Ler(kLeituraSerial, kEsperaSerial, [](const std::string& l) { return l.find(CR) != std::string::npos; });
    std::string texto = porta->Ler(kLeituraSerial, kEsperaSerial);
    if (pTipo != 0 && pTipo != 2) return "";
    return TextoDecimal(PegaPesoBalanca(texto, CR, decimal));
  }
  if (protocolo == 1) {
    porta->DescartarEntrada();
    porta->Escrever(std::string(1, ENQ), kTempoEscrita);
    std::string recebido =
        porta->Ler(kLeituraSerial, kEsperaSerial, [](const std::string& l) { return l.find(ETX) != std::string::npos; });
    return TextoPesoSobRequisicao(recebido, pTipo);
  }
  return "";
}

std::string TControllerBalanca::ChamaPeso(int pTipo, const std::string& pParametro) {
  std::string peso = ComContato("Balança", [&] { return pParametro == "1" ? CapturarPeso(pTipo) : PesoPorModelo(pTipo); });
  // A negative reading is a state of the scale (unstable, overload), not a weight.
  if (!peso.empty() && peso[0] == '-')
    AnotarContato("Balança", "respondeu sem peso válido", "leitura " + peso, Alerta::Sim);
  else
    AnotarContato("Balança", "respondeu", "último peso " + peso);
  return peso;
}

}  // namespace zandrino
