#pragma once
#include <cstdint>
#include <string>

#include "bureaus/scpc/modelo_boavista_scpc.h"
#include "bureaus/scpc/tipos_cdl.h"
#include "bureaus/settings/ini_boavista_scpc.h"

namespace zandrino::scpc {

// The customer's CPF or CNPJ as the CDL services take it: "/", "." and "-"
// removed, the rest read as a 64-bit integer (leading zeros disappear).
// Raises "CPF/CNPJ inválido: <text>" for anything else.
int64_t DocumentoCDL(const std::string& texto);

// The request ConsultarSCPC sends for `documento` with the settings of
// section BOAVISTA_CDL (codes that are not decimal numbers go as 0).
ConsultarSCPC PedidoConsultaSCPC(const std::string& codigoCdl, const std::string& codigoAssociado,
                                 const std::string& codigoFilial, const std::string& senha,
                                 const std::string& usuario, int64_t documento);

// SCPC query and record removal through the CDL web services. One per request.
class TControllerBoaVistaSCPC {
 public:
  // Queries the customer's records and gives the report text.
  std::string ConsultaBoaVistaSCPC(const std::string& pCNPJ);
  // Removes the customer's debtor record for one bill with the given settings
  // (already checked complete) and gives the JSON text of the TCliente answer.
  // Raises the service's DescricaoMensagem when it does not confirm the removal.
  std::string RemoveClienteSPC(const TBoaVistaSCPC& BoaVistaSCPC, const TIniBoaVistaSCPC& pIniBoaVistaSCPC);
};

// The maintenance record of a removal, as RemoveClienteSPC sends it; `hoje`
// is today as DD/MM/YYYY.
ManutencaoRegistroCreditoSCPC PedidoRemocaoCredito(const TBoaVistaSCPC& dados, const TIniBoaVistaSCPC& ini,
                                                   const std::string& hoje);
ManutencaoRegistroJuridicoSCPC PedidoRemocaoJuridico(const TBoaVistaSCPC& dados, const TIniBoaVistaSCPC& ini,
                                                     const std::string& hoje);

// The outgoing message as the message file keeps it: the password element's
// content replaced by asterisks.
std::string SemSenha(std::string mensagem);

}  // namespace zandrino::scpc
