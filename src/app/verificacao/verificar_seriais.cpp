// Serial ports of the scale, the cheque printer and the label printer. A
// port is looked at, never opened: opening one raises its control lines,
// which some devices take as a command.
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/verificacao/apoio_verificacao.h"
#include "app/verificacao/verificacoes.h"
#include "host/settings/settings.h"
#include "peripherals/cheque/componente_cheque.h"
#include "peripherals/labels/controller_etiqueta.h"
#include "peripherals/scale/controller_balanca.h"
#include "peripherals/scale/modelos_balanca.h"
#include "platform/base/texto.h"
#include "platform/serial/nome_porta_serial.h"

namespace zandrino {
namespace {

// Falls back to the number when the system has no entry for the group. The name is copied into a
// string at once, since getgrgid may reuse its buffer on the next call.
std::string Grupo(gid_t gid) {
  if (auto* grupo = getgrgid(gid)) return grupo->gr_name;
  return std::to_string(gid);
}

// The order matters: the file type and the group come from info, which is filled only when stat
// succeeds. Each test returns at its first failure, so the user sees the cause nearest to the
// root, such as a missing adapter before a lack of permission.
ItemVerificacao Dispositivo(const std::string& item, const std::string& dispositivo, const std::string& chave) {
  struct stat info {};
  if (::stat(dispositivo.c_str(), &info) != 0)
    return Problema(item, "a porta " + dispositivo + " (" + chave + ") não existe",
                    "confira o cabo ou o adaptador USB-serial e a porta em " + chave +
                        " (PORTAS_SERIAIS diz qual dispositivo cada COM é)");
  // Serial ports are character devices; a regular file or a folder at this path is refused here
  // even if it can be read and written.
  if (!S_ISCHR(info.st_mode))
    return Problema(item, dispositivo + " (" + chave + ") não é uma porta serial",
                    "informe em " + chave + " uma porta serial (COM1… ou /dev/tty…)");
  // Asks the system about permission without opening the port. access answers for the real user of
  // the process, and both reading and writing are required.
  if (::access(dispositivo.c_str(), R_OK | W_OK) != 0)
    return Problema(item, "o usuário " + UsuarioAtual() + " não tem acesso a " + dispositivo,
                    "adicione o usuário " + UsuarioAtual() + " ao grupo " + Grupo(info.st_gid) +
                        " (usermod -aG " + Grupo(info.st_gid) + " " + UsuarioAtual() + ") e reinicie o serviço");
  return Ok(item, dispositivo + " acessível");
}

// The scale has two independent sets of settings, by model and by plain serial port. Both are
// checked when present, so the result may hold items for either, both or neither.
ItensVerificacao Balanca() {
  const std::string ini = CaminhoIni();
  ItensVerificacao itens;
  // A missing MODELO reads as 0, which means no scale chosen by model.
  const int modelo = InteiroOu(LerIni("BALANCA_ACBR", "MODELO", ini, "0"), 0);
  if (modelo > 0) {
    // A model without a driver does not end the check: the port is still looked at below, so one
    // scale can give two items.
    if (!ProtocoloDoModelo(modelo))
      itens.push_back(Problema("Balança", "o modelo " + NomeModeloBalanca(modelo) + " não tem driver neste sistema",
                               "escolha na aba Balança um modelo com driver (Toledo, Filizola, Urano…)"));
    try {
      // The port comes from the controller's own configuration, not from a second reading of the
      // key here; a configuration that throws becomes a problem item instead of ending the whole
      // check.
      itens.push_back(Dispositivo("Balança", TControllerBalanca::ConfiguracaoModelo().dispositivo, "BALANCA_ACBR/PORTA"));
    } catch (const std::exception& falha) {
      itens.push_back(Problema("Balança", falha.what(), "corrija a seção BALANCA_ACBR"));
    }
  }
  // The plain serial path, when its settings exist.
  if (ValorPresente(ini, "BALANCA", "PROTOCOLO") || ValorPresente(ini, "ComPort", "Port")) {
    try {
      itens.push_back(Dispositivo("Balança (serial)", TControllerBalanca::ConfiguracaoComPort().dispositivo, "ComPort/Port"));
    } catch (const std::exception& falha) {
      itens.push_back(Problema("Balança (serial)", falha.what(), "corrija as seções BALANCA e ComPort"));
    }
  }
  return itens;
}

// The model decides what is checked. Zero or less gives nothing, 1 depends on the fiscal printer,
// 2 is left to the CUPS check, and any other known model is reported as having no driver, along
// with the state of its port.
ItensVerificacao Cheque() {
  const std::string ini = CaminhoIni();
  const int modelo = InteiroOu(LerIni("CHEQUE", "MODELO", ini, "-1"), -1);
  const std::string porta = LerIni("CHEQUE", "PORTA", ini, "");
  if (modelo <= 0) return {};
  const std::string nome = NomeModeloCheque(modelo);
  // An empty name means the number is not a known cheque model, so there is no point in looking at
  // its port.
  if (nome.empty())
    return {Problema("Cheque", "modelo " + std::to_string(modelo) + " desconhecido (CHEQUE/MODELO)",
                     "escolha o modelo na aba Cheque")};
  // Model 1 has no port of its own here: it is fine as soon as ECF/Modelo names something other
  // than "Nenhum".
  if (modelo == 1) {
    const std::string ecf = LerIni("ECF", "Modelo", ini, "");
    if (ecf.empty() || ecf == "Nenhum")
      return {Problema("Cheque", "chqImpressoraECF sem impressora fiscal configurada",
                       "configure o ECF ou escolha outro modelo em CHEQUE/MODELO")};
    return {Ok("Cheque", "pela impressora fiscal")};
  }
  if (modelo == 2) return {};  // a CUPS printer: VerificarImpressoras
  return {Problema("Cheque", "o modelo " + nome + " não tem driver neste sistema",
                   "use chqImpressoraComum (CUPS) ou chqImpressoraECF em CHEQUE/MODELO"),
          VerificarDispositivoSerial("Cheque", porta, "CHEQUE/PORTA")};
}

// Without ETIQUETA/PORTA in the settings no item is made, so a shop without a label printer sees
// nothing about it.
ItensVerificacao Etiquetas() {
  const std::string ini = CaminhoIni();
  if (!ValorPresente(ini, "ETIQUETA", "PORTA")) return {};
  return {VerificarDispositivoSerial("Etiquetas", PortaEtiqueta(ini), "ETIQUETA/PORTA")};
}

}  // namespace

// Turns the configured port into a device path, then hands it to Dispositivo. A value that can't
// be converted ends here with its own message. chave serves only for the texts shown to the user.
ItemVerificacao VerificarDispositivoSerial(const std::string& item, const std::string& porta,
                                           const std::string& chave) {
  std::string dispositivo;
  try {
    dispositivo = DispositivoSerialDoIni(porta, CaminhoIni());
  } catch (const std::exception& falha) {
    return Problema(item, falha.what(), "informe em " + chave + " uma porta COM1… ou o caminho /dev/tty…");
  }
  return Dispositivo(item, dispositivo, chave);
}

// Joins the three devices in a fixed order: scale, cheque, labels. A device that is not configured
// adds nothing, so the list may be empty.
ItensVerificacao VerificarPortasSeriais() {
  ItensVerificacao itens = Balanca();
  for (auto& item : Cheque()) itens.push_back(std::move(item));
  for (auto& item : Etiquetas()) itens.push_back(std::move(item));
  return itens;
}

}  // namespace zandrino
