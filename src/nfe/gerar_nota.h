#pragma once
// NF-e (model 55): issue, query, correction letter, cancellation and the
// list of installed certificates, for the /nfe routes.
#include <string>
#include <vector>

#include "nfe/modelos_nfe.h"

namespace zandrino {

class TGerarNota {
 public:
  TRetornoNota GerarNFeACBr(const std::string& xml, const std::string& lote, const TEmpresa& empresa);
  TRetornoConsulta ConsultaNFeACBr(const std::string& chave, const TEmpresa& empresa);
  // Fills and returns the same record.
  TRetornoCce& GerarCCe(TRetornoCce& pedido, const TEmpresa& empresa);
  void CancelarNfeACBr(const TRetornoNota& pedido, const TEmpresa& empresa);
};

// Subjects of the store's certificates, double quotes removed, store order.
std::vector<std::string> SujeitosCertificados();

}  // namespace zandrino
