/*
 * Converts driver data into the form the wrapper puts in its JSON answers, without state or device
 * access. ParaRegistros walks a table and leaves each element to the matching ParaRegistro
 * overload, so a new overload belongs above that template.
 */
#pragma once
// Helpers shared by the wrapper's source files: counters as fixed-width text
// and the component's table records as the wrapper answers them.
#include <string>
#include <vector>

#include "fiscal_printer/resultado_impressora.h"
#include "platform/ecf/driver_ecf.h"

namespace zandrino::registros_ecf {

inline std::string Zeros(int n, int largura) {
  std::string s = std::to_string(n);
  // Longer numbers are not cut: 45 at width 4 gives "0045", 12345 stays "12345".
  if (static_cast<int>(s.size()) < largura) s.insert(0, largura - s.size(), '0');
  return s;
}

inline TECFAliquota ParaRegistro(const AliquotaECF& a) {
  return {a.sequencia, a.indice, AliquotaPercentual::DeEscalado(a.aliquotaCentesimos), std::string(1, a.tipo),
          a.total};
}
inline TECFFormaPagamento ParaRegistro(const FormaPagamentoECF& f) {
  return {f.indice, f.descricao, f.permiteVinculado, f.total};
}
inline TECFComprovanteNaoFiscal ParaRegistro(const ComprovanteNaoFiscalECF& c) {
  return {c.indice, c.descricao, c.formaPagamento, c.total, c.contador};
}
inline TECFRelatorioGerencial ParaRegistro(const RelatorioGerencialECF& r) {
  return {r.indice, r.descricao, r.contador};
}

// R must be named by the caller, as it cannot be deduced; order is kept.
template <class R, class T>
std::vector<R> ParaRegistros(const std::vector<T>& lista) {
  std::vector<R> v;
  for (const auto& x : lista) v.push_back(ParaRegistro(x));
  return v;
}

}  // namespace zandrino::registros_ecf
