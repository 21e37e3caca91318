#include "peripherals/labels/controller_etiqueta.h"

#include "host/ultimo_contato/ultimo_contato.h"

#include <mutex>

#include "host/core/programa.h"
#include "host/settings/settings.h"
#include "peripherals/labels/trabalho_etiqueta.h"
#include "platform/base/arquivo_atomico.h"
#include "platform/base/data_local.h"
#include "platform/base/texto.h"
#include "platform/serial/nome_porta_serial.h"
#include "platform/serial/porta_serial.h"

namespace zandrino {
namespace {

// One job file: a second request waits until the first was sent whole.
std::mutex guardaTrabalho;

ConfiguracaoSerial ConfiguracaoEtiqueta(const std::string& ini, const std::string& porta) {
  ConfiguracaoSerial c;
  c.dispositivo = DispositivoSerialDoIni(porta, ini);
  c.velocidade = InteiroOu(LerIni("ETIQUETA", "BAUDRATE", ini, "9600"), 9600);
  if (!VelocidadeSerialValida(c.velocidade)) throw ESerial("Velocidade inválida para a impressora de etiquetas: " + std::to_string(c.velocidade));
  c.bitsDados = InteiroOu(LerIni("ETIQUETA", "DATA", ini, "8"), 8);
  int paridade = InteiroOu(LerIni("ETIQUETA", "PARITY", ini, "0"), 0);
  c.paridade = static_cast<Paridade>(paridade >= 0 && paridade <= 4 ? paridade : 0);
  int parada = InteiroOu(LerIni("ETIQUETA", "STOP", ini, "0"), 0);
  c.parada = static_cast<BitsParada>(parada >= 0 && parada <= 2 ? parada : 0);
  return c;
}

}  // namespace

std::string PortaEtiqueta(const std::string& ini) {
  // ETIQUETA/PORTA holds the position in COM1 to COM10 (anything that is not
  // a number reads as COM1); a COM name or a device path is taken as it is.
  const std::string valor = LerIni("ETIQUETA", "PORTA", ini, "0");
  if (!valor.empty() && (valor[0] == '/' || valor.rfind("COM", 0) == 0)) return valor;
  int posicao = InteiroOu(valor, 0);
  return "COM" + std::to_string(posicao >= 0 && posicao <= 9 ? posicao + 1 : 1);
}

TControllerEtiqueta::TControllerEtiqueta(const std::string& AReimpresaso, const TControleEtiquetaComposicao* AComposicao)
    : FEtiquetaComposicao(AComposicao), FCaminho(PastaPrograma()), FReimpressao(AReimpresaso == "0") {}

std::string TControllerEtiqueta::CaminhoTrabalho() { return PastaPrograma() + "Etiquetas/VESMARA.pcl"; }

void TControllerEtiqueta::Log(const std::string& mensagem) {
  AnexarLinha(PastaPrograma() + "impressao_composicao.log", AgoraFormatado("%d/%m/%Y %H:%M:%S") + " - " + mensagem);
}

void TControllerEtiqueta::Imprimir() {
  // Without a request (the window's button) a header ticket with empty
  // fields goes out: the operator sees that the printer answers.
  const TControleEtiquetaComposicao vazio;
  const TControleEtiquetaComposicao& pedido = FEtiquetaComposicao ? *FEtiquetaComposicao : vazio;
  const std::string ini = CaminhoIni();
  DadosConfeccao confeccao{LerIni("ETIQUETA", "CNPJ_CONFECCAO", ini, ""), LerIni("ETIQUETA", "CIDADE_CONFECCAO", ini, "")};
  const std::string bytes = ParaWindows1252(
      MontarTrabalhoEtiquetas(pedido, FReimpressao ? Reimpressao::Sim : Reimpressao::Nao, confeccao));
  const std::string porta = PortaEtiqueta(ini);
  const ConfiguracaoSerial c = ConfiguracaoEtiqueta(ini, porta);

  std::lock_guard trabalho(guardaTrabalho);
  const std::string caminho = FCaminho + "Etiquetas/VESMARA.pcl";
  GravarArquivoAtomico(caminho, bytes);
  Log("Arquivo PCL gerado: " + caminho);
  Log("Enviando para a porta " + porta + " (" + c.dispositivo + ")");
  try {
    ComContato(
        "Etiquetas",
        [&] {
          auto reserva = ReservarDispositivo(c.dispositivo);
          auto serial = AbrirPortaSerial(c);
          // Ten bits a byte, twice over, and five seconds for the printer to take it.
          const auto limite =
              std::chrono::milliseconds(5000 + bytes.size() * 20000 / static_cast<size_t>(c.velocidade));
          serial->Escrever(bytes, limite);
        },
        "porta " + porta);
  } catch (const std::exception& erro) {
    Log("Falha ao enviar para a porta " + porta + ": " + erro.what());
    throw;
  }
}

}  // namespace zandrino
