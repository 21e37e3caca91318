#include "peripherals/labels/controller_etiqueta.h"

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

}  // namespace

TControllerEtiqueta::TControllerEtiqueta(const std::string& AReimpresaso, const TControleEtiquetaComposicao* AComposicao)
    : FEtiquetaComposicao(AComposicao), FCaminho(PastaPrograma()), FReimpressao(AReimpresaso == "0") {}

std::string TControllerEtiqueta::CaminhoTrabalho() { return PastaPrograma() + "Etiquetas/VESMARA.pcl"; }

void TControllerEtiqueta::Log(const std::string& mensagem) {
  AnexarLinha(PastaPrograma() + "impressao_composicao.log", AgoraFormatado("%d/%m/%Y %H:%M:%S") + " - " + mensagem);
}

void TControllerEtiqueta::Imprimir() {
  if (!FEtiquetaComposicao) throw EZandrino("Nenhuma etiqueta para imprimir");
  const std::string ini = CaminhoIni();
  DadosConfeccao confeccao{LerIni("ETIQUETA", "CNPJ_CONFECCAO", ini, ""), LerIni("ETIQUETA", "CIDADE_CONFECCAO", ini, "")};
  const std::string bytes = ParaWindows1252(MontarTrabalhoEtiquetas(
      *FEtiquetaComposicao, FReimpressao ? Reimpressao::Sim : Reimpressao::Nao, confeccao));

  ConfiguracaoSerial c;
  const std::string porta = LerIni("ETIQUETA", "PORTA", ini, "COM1");
  c.dispositivo = DispositivoSerialDoIni(porta, ini);
  c.velocidade = InteiroOu(LerIni("ETIQUETA", "BAUDRATE", ini, "9600"), 9600);
  if (!VelocidadeSerialValida(c.velocidade)) c.velocidade = 9600;
  int fluxo = InteiroOu(LerIni("ETIQUETA", "HANDSHAKE", ini, "0"), 0);
  c.fluxo = static_cast<ControleFluxo>(fluxo >= 0 && fluxo <= 3 ? fluxo : 0);

  std::lock_guard trabalho(guardaTrabalho);
  const std::string caminho = FCaminho + "Etiquetas/VESMARA.pcl";
  GravarArquivoAtomico(caminho, bytes);
  Log("Arquivo PCL gerado: " + caminho);
  Log("Enviando para a porta " + porta + " (" + c.dispositivo + ")");
  try {
    auto reserva = ReservarDispositivo(c.dispositivo);
    auto serial = AbrirPortaSerial(c);
    // Ten bits a byte, twice over, and five seconds for the printer to take it.
    const auto limite = std::chrono::milliseconds(5000 + bytes.size() * 20000 / static_cast<size_t>(c.velocidade));
    serial->Escrever(bytes, limite);
  } catch (const std::exception& erro) {
    Log("Falha ao enviar para a porta " + porta + ": " + erro.what());
    throw;
  }
}

}  // namespace zandrino
