// The fiscal printer: a model this build drives, its port, and for a printer
// on a serial port what the device itself says (identification and state).
#include "app/verificacao/apoio_verificacao.h"
#include "app/verificacao/verificacoes.h"
#include "host/settings/settings.h"
#include "platform/ecf/modelos_ecf.h"
#include "platform/base/texto.h"
#include "platform/serial/nome_porta_serial.h"

namespace zandrino {
namespace {

constexpr int kModeloVirtual = 17;

// The virtual printer keeps its fiscal memory in the folder its port names
// (relative to the program folder); the first use creates it.
ItemVerificacao PastaECFVirtual(const std::string& porta) {
  if (Aparar(porta).empty())
    return Problema("ECF", "o ECF virtual não tem pasta (ECF/PortaCom vazio)",
                    "informe em ECF/PortaCom a pasta da memória do ECF virtual (por exemplo ECFVirtual)");
  const std::string pasta = porta[0] == '/' ? porta : PastaPrograma() + porta;
  if (auto problema = ProblemaPastaACriar(pasta); !problema.empty())
    return Problema("ECF", "ECF virtual: " + problema, "corrija ECF/PortaCom ou as permissões da pasta");
  return Ok("ECF", "ECFVirtual em " + pasta);
}

const char* TextoEstado(EstadoECF estado) {
  static const char* textos[] = {"Não Inicializada", "Desconhecido", "Livre",     "Venda",    "Pagamento",
                                 "Relatório",        "Bloqueada",    "Requer Z", "Requer X", "Nao Fiscal"};
  const int n = static_cast<int>(estado);
  return n >= 0 && n < 10 ? textos[n] : "Desconhecido";
}

// Asks the printer for its identification and state with the tab's
// settings. Only queries go out: a coupon the service has open is not
// touched. The service may hold the port while it runs; the check then
// reports what the device answered to it, or that it did not answer.
ItemVerificacao PerguntarAoECF(const std::string& modelo, int numero, const std::string& porta,
                               const std::string& ini) {
  std::string dispositivo;
  try {
    dispositivo = DispositivoSerialDoIni(porta, ini);
    auto driver = CriarDriverECF(numero);
    ParametrosConexaoECF p;
    p.porta = dispositivo;
    p.timeOut = InteiroOu(LerIni("ECF", "TimeOut", ini, "7"), 7);
    p.baudRate = InteiroOu(LerIni("ECF", "BaudRate", ini, "9600"), 9600);
    driver->Ativar(p);
    const IdentificacaoECF id = driver->Identificacao();
    const EstadoECF estado = driver->Estado();
    const FlagsECF flags = driver->Flags();
    driver->Desativar();
    std::string mensagem = modelo + " em " + dispositivo + ": " + id.subModelo + ", número de série " + id.numSerie +
                           ", ECF " + id.numECF + ", estado " + TextoEstado(estado);
    if (flags.poucoPapel) mensagem += ", pouco papel";
    if (estado == EstadoECF::RequerZ)
      return Problema("ECF", mensagem, "emita a Redução Z pendente (GET /cupom/reducaoz) antes de vender");
    return Ok("ECF", mensagem);
  } catch (const std::exception& e) {
    const std::string onde = dispositivo.empty() ? porta : dispositivo;
    return Problema("ECF", modelo + " em " + onde + " não respondeu: " + e.what(),
                    "ligue a impressora e confira o cabo, ECF/PortaCom e ECF/BaudRate (a velocidade da impressora)");
  }
}

}  // namespace

ItensVerificacao VerificarECF() {
  const std::string ini = CaminhoIni();
  const std::string modelo = LerIni("ECF", "Modelo", ini, "");
  const std::string porta = LerIni("ECF", "PortaCom", ini, "");
  if (modelo.empty() || modelo == "Nenhum") return {Ok("ECF", "nenhuma impressora fiscal configurada")};
  const int numero = NumeroModeloECF(modelo);
  if (numero < 0)
    return {Problema("ECF", "modelo \"" + modelo + "\" desconhecido (ECF/Modelo)",
                     "escolha na aba ECF um modelo da lista, ou Nenhum")};
  if (!ModelosECF()[static_cast<size_t>(numero)].fabrica)
    return {Problema("ECF", "o modelo " + modelo + " não tem driver nesta versão do Zandrino",
                     "use um modelo com driver (ECFVirtual) ou Nenhum em ECF/Modelo")};
  if (numero == kModeloVirtual) return {PastaECFVirtual(porta)};
  // "USB", "DLL" and "Procurar" are the driver's to resolve.
  if (porta == "USB" || porta == "DLL" || porta == "Procurar") return {Ok("ECF", modelo + " em " + porta)};
  ItemVerificacao dispositivo = VerificarDispositivoSerial("ECF", porta, "ECF/PortaCom");
  if (!dispositivo.ok) return {dispositivo};
  return {dispositivo, PerguntarAoECF(modelo, numero, porta, ini)};
}

}  // namespace zandrino
