#pragma once
// The companies set up for NF-e and NFC-e: one per NFE<emp_pat>.ini and
// NFCE<emp_pat>.ini of the program folder (NFE.ini is the NF-e default).
#include <string>
#include <vector>

namespace zandrino {

struct EmpresaNfe {
  std::string codigo;       // emp_pat; empty for NFE.ini
  std::string arquivo;      // "NFCE1.ini"
  std::string secao;        // "NFe" or "NFCE"
  int modelo = 55;          // 55 NF-e, 65 NFC-e
  int ambiente = 2;         // 1 production, 2 homologation
  // The company's state and certificate (emp_estado, emp_cert) come with each
  // request, not from the settings: they are taken from the company's newest
  // note in the journal (NFe/diario). Before its first note the state may be
  // given by the key UF of the company's file, for this check only.
  std::string uf;
  std::string certificado;
};

// Read once per process (the check runs once and exits).
std::vector<EmpresaNfe> EmpresasNfe();
// Read now (the status page follows the settings and the journal as they change).
std::vector<EmpresaNfe> LerEmpresasNfe();

// "empresa 1 (NFCE1.ini)".
std::string NomeEmpresa(const EmpresaNfe& empresa);

}  // namespace zandrino
