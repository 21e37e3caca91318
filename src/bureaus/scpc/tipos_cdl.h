#pragma once
// The requests Zandrino writes to the CDL consultation and maintenance
// services, each with its table (wire order as the provider's description
// has it). The answers are read into the message family of familia_cdl.h.
#include <cstdint>
#include <optional>
#include <string>

#include "bureaus/scpc/familia_cdl.h"

namespace zandrino::scpc {

// Parameters of ConsultarSCPC (consultation service), in wire order.
struct ConsultarSCPC {
  std::string FCodigoCDL;
  int32_t FCodigoAssociado = 0, FCodigoFilial = 0;
  std::string FSenha, FUsuario;
  int32_t FOcorrencia = 0, FOperacao = 0;
  int64_t FDocumento = 0;
  int32_t FTipoDocumento = 0;
  std::string FRazaoSocial;
  int32_t FDDD = 0, FTelefone = 0, FCodigoBanco = 0, FCodigoAgencia = 0;
  std::string FContaCorrente;
  int32_t FNumeroCheque = 0, FQuantidadeCheques = 0;
  bool FFlagConsultaCreditoNacional = false, FFlagConsultaChequeNacional = false, FFlagConsultaBanrisul = false;
  static constexpr const char* kNomeTipo = "ConsultarSCPC";
  static const Tabela<ConsultarSCPC>& Descricao();
};

// Parameters shared by the maintenance operations.
struct ParametrosManutencao {
  std::string FcodigoCDL;
  int32_t FcodigoAssociado = 0, FcodigoFilial = 0;
  std::string Fsenha, Fusuario;
  int32_t Focorrencia = 0, Foperacao = 0;
  int64_t Fdocumento = 0;
  int32_t FtipoDocumento = 0;
};

struct ManutencaoRegistroCreditoSCPC : ParametrosManutencao {
  std::optional<RegistroCredito> FregistroCredito;
  static constexpr const char* kNomeTipo = "ManutencaoRegistroCreditoSCPC";
  static const Tabela<ManutencaoRegistroCreditoSCPC>& Descricao();
};

struct ManutencaoRegistroJuridicoSCPC : ParametrosManutencao {
  std::optional<RegistroJuridico> FregistroJuridico;
  static constexpr const char* kNomeTipo = "ManutencaoRegistroJuridicoSCPC";
  static const Tabela<ManutencaoRegistroJuridicoSCPC>& Descricao();
};

}  // namespace zandrino::scpc
