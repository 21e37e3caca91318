#pragma once
// The four products of the Serasa integrator: each Consultar calls the
// product's SOAP 1.2 service with the account's e-mail and password and
// gives the formatted result with the boxes the operator must see. Nothing
// here shows a window; the query window shows the boxes when the query ends.
#include <string>
#include <vector>

#include "bureaus/serasa/resultado_consulta.h"

namespace zandrino::serasa {

// Where the integrator's services are, read from CONSULTA_SERASA at each query.
struct IntegradorSerasa {
  std::string base;                        // URL: scheme and host the service paths go after
  long timeoutMs = 20000;                  // TIMEOUT seconds: whole call, connection included
  std::vector<std::string> sitesConexao;   // TESTECONEXAO: sites of the connectivity check
};
IntegradorSerasa LerIntegrador();

// The service paths on the integrator's host.
inline constexpr const char* kCaminhoCDC = "/webservices/producao/cdc/cdc.asmx";
inline constexpr const char* kCaminhoAdministracao = "/webservices/producao/sws/administracao.asmx";
inline constexpr const char* kCaminhoCredNet = "/webservices/producao/serasa/crednet.asmx";
inline constexpr const char* kCaminhoPefin = "/webservices/producao/serasa/pefin.asmx";
inline constexpr const char* kNamespaceSerasa = "SOAWebServices";

// Confirmation of registration data, in the variant `pTipoCons`.
class TCDC {
 public:
  static ResultadoConsulta Consultar(TTipoCDC pTipoCons, const std::string& pLogin, const std::string& pSenha,
                                     const std::string& pDocto);
};

// Financial pendencies.
class TPefin {
 public:
  static ResultadoConsulta Consultar(const std::string& pLogin, const std::string& pSenha, const std::string& pDocto);
};

// CredNet, for a customer of the state `pEstado`.
class TCredNet {
 public:
  static ResultadoConsulta Consultar(const std::string& pLogin, const std::string& pSenha, const std::string& pDocto,
                                     const std::string& pEstado);
};

// The account itself: balance, or this month's statement.
class TAdministracao {
 public:
  static ResultadoConsulta Consultar(TTipoAdm pTipoCons, const std::string& pLogin, const std::string& pSenha);
};

// The result of a query cut by an error: the error box when one of the
// connectivity sites answers, the connection warning when none does.
ResultadoConsulta ResultadoFalha(const std::string& mensagem, bool internetAlcancavel);

}  // namespace zandrino::serasa
