#pragma once
// The checks of `zandrino --check`, one per configured part. Each reads the
// settings of the program folder (DefinirPrograma) and tries the part
// without changing anything: no settings are written (passwords stored in
// the clear stay so), no device gets a command, no folder is created.
#include "app/verificacao/item_verificacao.h"

namespace zandrino {

// The main settings file exists and can be read.
ItensVerificacao VerificarArquivoConfiguracao();
// Servidor/porta: free and allowed on every address the network policy names.
ItensVerificacao VerificarPortaEscuta();
// Servidor/Interfaces as it reads, and the built-in login on an open network.
ItensVerificacao VerificarPoliticaRede();
// ECF/Modelo known to this build with a driver, ECF/PortaCom present.
ItensVerificacao VerificarECF();
// TEF/TEF known, its exchange folders present and writable.
ItensVerificacao VerificarTEF();
// Each CFE*.ini: the SAT library loads and has every function we call; the
// integrador's folders when set.
ItensVerificacao VerificarSAT();
// Each file of certificados/: password set and right, not expired, days left.
ItensVerificacao VerificarCertificados();
// Each company (NFE*.ini, NFCE*.ini): schema package, CSC, its certificate.
ItensVerificacao VerificarEmpresas();
// The schema packages and the SEFAZ address table with its date.
ItensVerificacao VerificarDadosNfe();
// SEFAZ's NFeStatusServico4 of each company's state answers a connection.
ItensVerificacao VerificarSefaz();
// The CUPS printers the settings name (RELATORIOS, TEF/Impressora).
ItensVerificacao VerificarImpressoras();
// The serial ports of the scale, the cheque printer and the label printer.
ItensVerificacao VerificarPortasSeriais();
// The web API (API_WEB) answers its health check.
ItensVerificacao VerificarAPIWeb();

// A serial device setting (COM name or path, see DispositivoSerialDoIni):
// present, a character device, readable and writable by this process. The
// port is not opened.
ItemVerificacao VerificarDispositivoSerial(const std::string& item, const std::string& porta,
                                           const std::string& chave);

}  // namespace zandrino
