#pragma once
// Set-up of our NF-e library for one operation, from the company record, its
// settings file (NFE<emp_pat>.ini / NFE.ini, NFCE<emp_pat>.ini), the process's
// proxy and the certificate store certificados/ of the program folder.
#include <optional>
#include <string>
#include <vector>

#include "host/company/empresa.h"
#include "platform/nfe/certificado_a1.h"
#include "platform/nfe/componente_nfe.h"

namespace zandrino {

enum class TTipoTransmissao { tpNormal, tpFormularioSeguranca, tpContingenciaSVC, tpContingenciaDPEC };

// NF-e operations (issue, query, correction letter, cancellation). Raises the
// certificate messages ("Certificado não encontrado!!\n..." and the expiry
// message).
nfe::ConfiguracaoNfe ConfigurarNFe(TTipoTransmissao tipo, const TEmpresa& empresa, bool cce);

// NFC-e operations; `sincrono` receives the `Sincrono` setting.
nfe::ConfiguracaoNfe ConfigurarNFeNFCe(const std::string& empresa, const std::string& certificado,
                                       const std::string& estado, int tipoTransmissao, bool& sincrono);

// The certificate store: certificados/ in the program folder, each file's
// password in section CERTIFICADOS of the settings file (key = file name),
// scrambled at its first read. Files that cannot be opened are logged and
// skipped; those whose password is missing or refused are also listed in `fechados`.
std::string PastaCertificados();
std::vector<nfe::CertificadoA1> CertificadosInstalados(std::vector<nfe::CertificadoFechado>* fechados = nullptr);
// The password of one store file as the settings hold it (plain or
// scrambled), without writing anything back; none when the file has no
// entry. Raises EZandrino when a scrambled value cannot be decoded.
std::optional<std::string> LerSenhaCertificado(const std::string& arquivo);

// Contingency addresses for transmission type 2: SVC-AN for AC, AL, AP, MG,
// PB, RJ, RS, RO, RR, SC, SE, SP, TO, DF, ES and RN, SVC-RS for the others.
std::string ContingenciaSVC(const std::string& uf);

// CNPJ as events carry it: digits and the letters of "ISENTO" only.
std::string CnpjEvento(const std::string& cnpj);

// The company code (emp_pat) that names settings files: empty, or letters,
// digits, "_" and "-" (up to 40). Raises "Código de empresa inválido: ...".
std::string CodigoEmpresaConferido(const std::string& codigo);

// The journal of notes sent to SEFAZ (nfe::DiarioNfe) and the NFC-e sale
// markers, in the program folder.
std::string PastaDiarioNfe();
std::string PastaVendasNfce();

// The saved-files folder of a setting value: backslashes become slashes.
std::string PastaSalvarDe(const std::string& valor);

}  // namespace zandrino
