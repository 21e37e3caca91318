#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zandrino {

// The SAT functions and their two-digit code FF (ER SAT 6.1). The codes run
// from AtivarSAT to ConsultarUltimaSessaoFiscal without a gap
// (FuncoesNecessariasSAT walks them).
enum class FuncaoSAT {
  AtivarSAT = 4,
  ComunicarCertificadoICPBRASIL = 5,
  EnviarDadosVenda = 6,
  CancelarUltimaVenda = 7,
  ConsultarSAT = 8,
  TesteFimAFim = 9,
  ConsultarStatusOperacional = 10,
  ConsultarNumeroSessao = 11,
  ConfigurarInterfaceDeRede = 12,
  AssociarAssinatura = 13,
  AtualizarSoftwareSAT = 14,
  ExtrairLogs = 15,
  BloquearSAT = 16,
  DesbloquearSAT = 17,
  TrocarCodigoDeAtivacao = 18,
  ConsultarUltimaSessaoFiscal = 19,
};

// The C name of a function ("EnviarDadosVenda").
const char* NomeFuncaoSAT(FuncaoSAT funcao);

// One answer of the device, read field by field. Every answer is
// "numeroSessao|EEEEE|..." separated by "|"; fields past the ones a function
// defines are kept in `campos` and otherwise ignored.
struct RespostaSAT {
  std::string texto;                // the answer as received
  std::vector<std::string> campos;  // every field
  int numeroSessao = 0;             // 0 when not a number
  int codigoRetorno = 0;            // EEEEE; 0 when missing or not a number
  // CCCC of the sale and cancellation answers (alert or rejection); none in
  // the 5-field error shape "sessao|06001|mensagem|cod|mensagemSEFAZ".
  std::optional<int> codigoErro;
  std::string mensagem;
  std::string codigoSefaz;
  std::string mensagemSefaz;
  // The fields after the standard part, in order.
  std::vector<std::string> dados;

  // The answer carries a return code (the device answered something readable).
  bool TemRetorno() const { return codigoRetorno > 0; }
  // The field of `dados` at `i`; empty when the answer is shorter.
  std::string Dado(size_t i) const { return i < dados.size() ? dados[i] : std::string(); }
};

// Reads an answer of `funcao`. Never raises: an empty or garbled answer gives
// codigoRetorno 0. ConsultarNumeroSessao answers in the format of the session
// asked about, so it is read by its return code's function.
RespostaSAT AnalisarRespostaSAT(std::string_view texto, FuncaoSAT funcao);

// The data fields of a sale (06000), cancellation (07000) or last fiscal
// session answer.
struct DadosCFeSAT {
  std::string arquivoCFeBase64;  // the authorised CF-e, Base64
  std::string timeStamp;         // AAAAMMDDhhmmss
  std::string chaveConsulta;     // "CFe" + 44 digits
  std::string valorTotalCFe;
  std::string cpfCnpjValue;
  std::string assinaturaQRCODE;
};
DadosCFeSAT DadosCFe(const RespostaSAT& resposta);

// The 23 fields of ConsultarStatusOperacional after the standard part.
struct StatusOperacionalSAT {
  std::string NSERIE, TIPO_LAN, LAN_IP, LAN_MAC, LAN_MASK, LAN_GW, LAN_DNS_1, LAN_DNS_2, STATUS_LAN,
      NIVEL_BATERIA, MT_TOTAL, MT_USADA, DH_ATUAL, VER_SB, VER_LAYOUT, ULTIMO_CF_E_SAT, LISTA_INICIAL,
      LISTA_FINAL, DH_CFe, DH_ULTIMA, CERT_EMISSAO, CERT_VENCIMENTO, ESTADO_OPERACAO;
};
StatusOperacionalSAT StatusOperacional(const RespostaSAT& resposta);

}  // namespace zandrino
