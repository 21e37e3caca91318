#pragma once
#include <string>

#include "host/json/data_hora.h"
#include "host/json/mapeador.h"

namespace zandrino::scpc {

// The body of POST /boavista/removeclientespc: the overdue bill whose debtor
// record is removed.
struct TBoaVistaSCPC {
  std::string Fvalor_duplicata;  // decimal text, sent unchanged
  std::string Fcnpj;             // CPF or CNPJ, punctuation allowed
  TDataHora Fdt_emissao;
  TDataHora Fdt_vencto_ajustada;
  TDataHora Fdt_emissao_ajustada;
  std::string Ftipo;             // "1": credit record; anything else: legal-entity record
  std::string Fcodcli;
  std::string Fnum_docto;
  std::string Fnumero;           // used when num_docto is empty
  ZANDRINO_CAMPOS(TBoaVistaSCPC, Fvalor_duplicata, Fcnpj, Fdt_emissao, Fdt_vencto_ajustada, Fdt_emissao_ajustada,
                  Ftipo, Fcodcli, Fnum_docto, Fnumero)
};

// The answer of the removal: how the web page updates its customer.
struct TCliente {
  std::string Fregistro_spc;
  std::string Fcolocado_spc;
  std::string Fdt_saida_spc;
  std::string Fduplicata_spc;
  std::string Fcodcli;
  ZANDRINO_CAMPOS(TCliente, Fregistro_spc, Fcolocado_spc, Fdt_saida_spc, Fduplicata_spc, Fcodcli)
};

}  // namespace zandrino::scpc
