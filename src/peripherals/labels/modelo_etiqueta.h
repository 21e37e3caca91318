#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/json/mapeador.h"

namespace zandrino {

// Composition data shared by every label of a request.
struct TComposicao {
  std::vector<std::string> Fsimbologia;  // care symbol codes (2 printed)
  std::vector<std::string> Fobs;         // note lines (8 positions)
  std::vector<std::string> Fcomposicao;  // carried, not printed
  ZANDRINO_CAMPOS(TComposicao, Fsimbologia, Fobs, Fcomposicao)
};

// One composition label.
struct TEtiqueta {
  std::string FnumeroOp;
  std::string Fcodigo;
  std::string Fcodigo2;
  std::string Fdescricao;
  std::string Fcor;
  int32_t Fquantidade = 0;
  std::string Ftamanho;
  std::string FordemCompra;
  std::string Fbarra;
  std::string FdescricaoCor;
  std::string FbarraLog;
  std::string Fcodcli;
  std::vector<std::string> FComposicoes;  // fibre lines (10 positions)
  ZANDRINO_CAMPOS(TEtiqueta, FnumeroOp, Fcodigo, Fcodigo2, Fdescricao, Fcor, Fquantidade, Ftamanho, FordemCompra,
                  Fbarra, FdescricaoCor, FbarraLog, Fcodcli, FComposicoes)
};

// The labels of one production order (the request body).
struct TControleEtiquetaComposicao {
  std::string FEtiqueta;
  std::vector<std::optional<TEtiqueta>> FEtiquetas;  // a null element ends the list
  TComposicao FComposicoes;
  std::string FnumeroOp;
  std::string Fperiodo;
  std::string Fquantidade;
  std::string Fcodigo;
  std::string Fgrade;
  std::string Fdescricao;
  std::string Fmarca;
  std::string Ftipo;
  ZANDRINO_CAMPOS(TControleEtiquetaComposicao, FEtiqueta, FEtiquetas, FComposicoes, FnumeroOp, Fperiodo, Fquantidade,
                  Fcodigo, Fgrade, Fdescricao, Fmarca, Ftipo)
};

}  // namespace zandrino
