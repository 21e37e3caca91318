#pragma once
// The SCC service's JSON: the route's body TSCC and the parts of the Relato
// answer that Zandrino reads. Keys follow the field names; members the
// classes do not name are ignored, and a missing member leaves its field
// empty, zero or false.
#include <optional>
#include <string>
#include <vector>

#include "host/company/empresa.h"
#include "host/json/mapeador.h"
#include "platform/base/numeros.h"

namespace zandrino::scc {

// The body of POST /serasa/consultascc; only Cnpj is used.
struct TSCC {
  std::string FCnpj, FNumero, FParametro, FUF, FUsuarioPermitido, FEmp_pat;
  std::optional<TEmpresa> FEmpresaDao;
  ZANDRINO_CAMPOS(TSCC, FCnpj, FNumero, FParametro, FUF, FUsuarioPermitido, FEmp_pat, FEmpresaDao)
};

// One line of the summary.
struct TDetalhesClass_003 {
  bool Fconstam_dados = false;
  std::string Fdiscriminacao, Fmes_final_intervalo, Forigem_ultima_ocorrencia;
  double Fqtd_ocorrencias = 0;
  Dinheiro Fvlr_total, Fvlr_ultima_ocorrencia;
  ZANDRINO_CAMPOS(TDetalhesClass_003, Fconstam_dados, Fdiscriminacao, Fmes_final_intervalo, Forigem_ultima_ocorrencia,
                  Fqtd_ocorrencias, Fvlr_total, Fvlr_ultima_ocorrencia)
};
struct TResumoClass_002 {
  std::vector<TDetalhesClass_003> Fdetalhes;
  ZANDRINO_CAMPOS(TResumoClass_002, Fdetalhes)
};

struct TDetalheClass {
  std::string Fcod_situacao_cadastral, Fdesc_situacao_cadastral, Fdesc_situacao_cadastral_completa,
      Fraiz_cnpj_consultado;
  ZANDRINO_CAMPOS(TDetalheClass, Fcod_situacao_cadastral, Fdesc_situacao_cadastral, Fdesc_situacao_cadastral_completa,
                  Fraiz_cnpj_consultado)
};
struct TDados_controle_empresaClass {
  TDetalheClass Fdetalhe;
  ZANDRINO_CAMPOS(TDados_controle_empresaClass, Fdetalhe)
};

struct TDetalheClass_002 {
  std::string Fnire, Fopcao_tributaria, Fraiz_cnpj_empresa, Frazao_social, Ftipo_sociedade;
  ZANDRINO_CAMPOS(TDetalheClass_002, Fnire, Fopcao_tributaria, Fraiz_cnpj_empresa, Frazao_social, Ftipo_sociedade)
};
struct TIdentificacaoClass {
  TDetalheClass_002 Fdetalhe;
  ZANDRINO_CAMPOS(TIdentificacaoClass, Fdetalhe)
};

struct TDetalheClass_003 {
  std::string Fbairro, Fendereco_completo, Flogradouro;
  ZANDRINO_CAMPOS(TDetalheClass_003, Fbairro, Fendereco_completo, Flogradouro)
};
struct TEndereco_empresaClass {
  TDetalheClass_003 Fdetalhe;
  ZANDRINO_CAMPOS(TEndereco_empresaClass, Fdetalhe)
};

struct TDetalheClass_004 {
  std::string Fcep, Fcidade, Fuf;
  ZANDRINO_CAMPOS(TDetalheClass_004, Fcep, Fcidade, Fuf)
};
struct TLocalizacao_empresaClass {
  TDetalheClass_004 Fdetalhe;
  ZANDRINO_CAMPOS(TLocalizacao_empresaClass, Fdetalhe)
};

struct TDetalheClass_014 {
  std::string Fclassificacao_risco, Fdesc_risco, Fdt_consulta, Fhr_consulta;
  double Fpontuacao = 0;
  std::string Fpratica_recomendada;
  double Frisco_inadimplencia = 0;
  ZANDRINO_CAMPOS(TDetalheClass_014, Fclassificacao_risco, Fdesc_risco, Fdt_consulta, Fhr_consulta, Fpontuacao,
                  Fpratica_recomendada, Frisco_inadimplencia)
};
struct TSerasa_score_positivo_empresasClass {
  TDetalheClass_014 Fdetalhe;
  ZANDRINO_CAMPOS(TSerasa_score_positivo_empresasClass, Fdetalhe)
};

// The Relato report (the parts read; the rest of the answer is skipped).
struct TRelatoClass {
  TDados_controle_empresaClass Fdados_controle_empresa;
  TEndereco_empresaClass Fendereco_empresa;
  TIdentificacaoClass Fidentificacao;
  TLocalizacao_empresaClass Flocalizacao_empresa;
  TResumoClass_002 Fresumo;
  TSerasa_score_positivo_empresasClass Fserasa_score_positivo_empresas;
  ZANDRINO_CAMPOS(TRelatoClass, Fdados_controle_empresa, Fendereco_empresa, Fidentificacao, Flocalizacao_empresa,
                  Fresumo, Fserasa_score_positivo_empresas)
};

}  // namespace zandrino::scc
