#pragma once
// The small CDL message types every part of an answer uses (codes and names,
// member and branch, phone), each with its table in wire order.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bureaus/scpc/familia_cdl_cadastro.h"

namespace zandrino::scpc {

using soap::Decimal;
using soap::Tabela;

// Code and name, both attributes; several types are this one under another name.
struct CodigoNome {
  int32_t FCodigo = 0;
  std::string FNome;
  static constexpr const char* kNomeTipo = "CodigoNome";
  static const Tabela<CodigoNome>& Descricao();
};

using Agencia = CodigoNome;
using Banco = CodigoNome;
using MotivoDevolucao = CodigoNome;
using Associado = CodigoNome;
struct QualificacaoAssociado {
  std::string FSPC;
  int32_t FAssociado = 0, FFilial = 0;
  bool FFlagSPC = false, FFlagAssociado = false, FFlagFilial = false;
  static constexpr const char* kNomeTipo = "QualificacaoAssociado";
  static const Tabela<QualificacaoAssociado>& Descricao();
};

using Filial = CodigoNome;
struct SPC {
  std::string FCodigo, FNome;
  static constexpr const char* kNomeTipo = "SPC";
  static const Tabela<SPC>& Descricao();
};

struct SPCAssociadoFilial {
  std::optional<SPC> FSPC;
  std::optional<Associado> FAssociado;
  std::optional<Filial> FFilial;
  static constexpr const char* kNomeTipo = "SPCAssociadoFilial";
  static const Tabela<SPCAssociadoFilial>& Descricao();
};

struct Telefone {
  int32_t FDDD = 0;
  int64_t FNumero = 0;
  static constexpr const char* kNomeTipo = "Telefone";
  static const Tabela<Telefone>& Descricao();
};

using TipoDocumento = CodigoNome;
}  // namespace zandrino::scpc
