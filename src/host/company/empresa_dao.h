/*
 * Holds one company record as plain public data, with no checks of its own. ZANDRINO_CAMPOS names
 * the members to the JSON mapper, and its list has to be kept in step with the declarations by
 * hand. The member Femp_cnpj corresponds to the key "emp_cnpj", which Coluna turns into the column
 * name "Emp_cnpj".
 */
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "host/json/data_hora.h"
#include "host/json/mapeador.h"

namespace zandrino {

// The full company (branch) record the web front end sends with fiscal and
// bureau requests. Keys are the back office's column names in lower case
// ("emp_cnpj"), in the back office's order.
struct TEmpresaDAO {
  // Table of the back office that holds this record; nothing here reads it,
  // it documents where the record comes from.
  static constexpr const char* Tabela = "Empresa";
  // Column of a field, from its JSON key: "emp_cnpj" -> "Emp_cnpj".
  static std::string Coluna(std::string_view chave);

  // Text members start empty, so an empty string does not tell a value that was never filled from
  // one that was filled with nothing.
  std::string Fbusca_cep;
  std::string Femp_ad;
  // The double and int32_t members each need their "= 0": without it, a default-initialised record
  // would hold indeterminate numbers. A 0 read later may therefore be this start value and not one
  // that was sent.
  double Femp_arquivo = 0;
  std::string Femp_artigo;
  std::string Femp_bairro;
  std::string Femp_bairro_cont;
  std::string Femp_baixa;
  std::string Femp_banco;
  // Kept as text so that a leading zero survives: 01001000 stored as a number would come back as
  // 1001000.
  std::string Femp_cep;
  std::string Femp_cep_cont;
  std::string Femp_cert;
  std::string Femp_cidade;
  std::string Femp_cnae;
  // A CNPJ has 14 positions and may begin with zeros; int32_t ends at 2147483647, ten digits, and
  // would drop the zeros as well.
  std::string Femp_cnpj;
  std::string Femp_cnpj_aut;
  std::string Femp_cnpj_cont;
  std::string Femp_cod_cofins;
  std::string Femp_cod_mun_cont;
  std::string Femp_cod_pis;
  std::string Femp_codcli_resp;
  // A double, unlike the text member Femp_cod_cofins. A value such as 0.65 has no exact binary
  // form, so totals and comparisons need rounding.
  double Femp_cofins = 0;
  double Femp_cofins_entr = 0;
  std::string Femp_compl_cont;
  std::string Femp_conf_nf;
  std::string Femp_conta_cli;
  std::string Femp_conta_cli_ad;
  std::string Femp_conta_for;
  std::string Femp_conta_for_ad;
  std::string Femp_conta_mascara;
  std::string Femp_contr_serie;
  double Femp_contr_soc = 0;
  std::string Femp_contribuinte;
  std::string Femp_convenio;
  std::string Femp_copia_cd_cc;
  std::string Femp_copia_cfd_cf;
  std::string Femp_cor;
  std::string Femp_cpf_cont;
  std::string Femp_crc_cont;
  std::string Femp_crt;
  std::string Femp_csrt;
  std::string Femp_csrt_cnpj;
  std::string Femp_csrt_email;
  std::string Femp_csrt_fone;
  std::string Femp_csrt_id;
  std::string Femp_csrt_nome;
  // A whole number, while Femp_cod_cofins and Femp_cod_pis are text: 01 and 1 are the same value
  // here.
  int32_t Femp_cst_nfse = 0;
  double Femp_custo_finan = 0;
  // The TDataHora members have no initialiser here and rely on that type's own default
  // construction.
  TDataHora Femp_data;
  std::string Femp_demo;
  std::string Femp_deposito;
  TDataHora Femp_dtblocox;
  TDataHora Femp_dtcaixa;
  TDataHora Femp_dtcont;
  TDataHora Femp_dtsped;
  std::string Femp_dupli_demo;
  std::string Femp_ean_fim;
  std::string Femp_ean_ini;
  std::string Femp_email;
  std::string Femp_email_cont;
  std::string Femp_email_contab;
  std::string Femp_end_cont;
  std::string Femp_endereco;
  std::string Femp_especie;
  std::string Femp_estado;
  std::string Femp_fantasia;
  std::string Femp_fax;
  std::string Femp_fax_cont;
  std::string Femp_fone_cont;
  double Femp_i_1 = 0;
  double Femp_i_2 = 0;
  std::string Femp_icms_esp;
  // An int32_t here but a std::string in TEmpresa, so passing the id between the two records needs
  // a conversion.
  int32_t Femp_id = 0;
  double Femp_imp_esp = 0;
  int32_t Femp_indice = 0;
  std::string Femp_inscr_municipal;
  std::string Femp_inscricao;
  double Femp_irpj = 0;
  std::string Femp_marca;
  std::string Femp_mes_esp;
  double Femp_minfat = 0;
  std::string Femp_mod_bc;
  std::string Femp_moeda;
  int32_t Femp_nlojista = 0;
  std::string Femp_nome;
  std::string Femp_nome_cont;
  std::string Femp_num_cont;
  std::string Femp_numero;
  std::string Femp_obs;
  std::string Femp_origem_duplic;
  std::string Femp_pat;
  // Stored as given, with no scaling or range check: 9 stays 9 and does not become 0.09.
  double Femp_perc_csll1 = 0;
  double Femp_perc_csll2 = 0;
  double Femp_perc_difal = 0;
  double Femp_perc_irlp1 = 0;
  double Femp_perc_irlp2 = 0;
  double Femp_perc_irpj = 0;
  double Femp_pis = 0;
  double Femp_pis_entr = 0;
  std::string Femp_qualidade;
  std::string Femp_recebe_duplica;
  std::string Femp_responsavel;
  std::string Femp_rntrc;
  std::string Femp_sep_dup_cte;
  std::string Femp_sep_dupli;
  std::string Femp_serienf;
  std::string Femp_serienfce;
  std::string Femp_serienfs;
  std::string Femp_situacao;
  double Femp_sufra_cofins = 0;
  double Femp_sufra_icms = 0;
  double Femp_sufra_pis = 0;
  std::string Femp_suspenso_difal;
  double Femp_taxa = 0;
  std::string Femp_telefone;
  std::string Femp_tiponf;
  double Femp_val_nota = 0;
  // From here on the names lack the "emp_" part, as Fbusca_cep does at the top, so code must not
  // assume that prefix: the key "forcavenda" gives the column "Forcavenda".
  std::string Fforcavenda;
  std::string Fimg_rodape;
  std::string Flink_banner;
  double Fperc_imposto = 0;

  // Lists the members in the order they are declared above. A field that is declared but left out
  // here still compiles, yet the mapper is not told of it, so a new field has to be added in both
  // places.
  ZANDRINO_CAMPOS(TEmpresaDAO,
                  Fbusca_cep, Femp_ad, Femp_arquivo, Femp_artigo, Femp_bairro,
                  Femp_bairro_cont, Femp_baixa, Femp_banco, Femp_cep, Femp_cep_cont,
                  Femp_cert, Femp_cidade, Femp_cnae, Femp_cnpj, Femp_cnpj_aut,
                  Femp_cnpj_cont, Femp_cod_cofins, Femp_cod_mun_cont, Femp_cod_pis,
                  Femp_codcli_resp, Femp_cofins, Femp_cofins_entr, Femp_compl_cont,
                  Femp_conf_nf, Femp_conta_cli, Femp_conta_cli_ad, Femp_conta_for,
                  Femp_conta_for_ad, Femp_conta_mascara, Femp_contr_serie, Femp_contr_soc,
                  Femp_contribuinte, Femp_convenio, Femp_copia_cd_cc, Femp_copia_cfd_cf,
                  Femp_cor, Femp_cpf_cont, Femp_crc_cont, Femp_crt, Femp_csrt,
                  Femp_csrt_cnpj, Femp_csrt_email, Femp_csrt_fone, Femp_csrt_id,
                  Femp_csrt_nome, Femp_cst_nfse, Femp_custo_finan, Femp_data, Femp_demo,
                  Femp_deposito, Femp_dtblocox, Femp_dtcaixa, Femp_dtcont, Femp_dtsped,
                  Femp_dupli_demo, Femp_ean_fim, Femp_ean_ini, Femp_email, Femp_email_cont,
                  Femp_email_contab, Femp_end_cont, Femp_endereco, Femp_especie,
                  Femp_estado, Femp_fantasia, Femp_fax, Femp_fax_cont, Femp_fone_cont,
                  Femp_i_1, Femp_i_2, Femp_icms_esp, Femp_id, Femp_imp_esp, Femp_indice,
                  Femp_inscr_municipal, Femp_inscricao, Femp_irpj, Femp_marca, Femp_mes_esp,
                  Femp_minfat, Femp_mod_bc, Femp_moeda, Femp_nlojista, Femp_nome,
                  Femp_nome_cont, Femp_num_cont, Femp_numero, Femp_obs, Femp_origem_duplic,
                  Femp_pat, Femp_perc_csll1, Femp_perc_csll2, Femp_perc_difal,
                  Femp_perc_irlp1, Femp_perc_irlp2, Femp_perc_irpj, Femp_pis, Femp_pis_entr,
                  Femp_qualidade, Femp_recebe_duplica, Femp_responsavel, Femp_rntrc,
                  Femp_sep_dup_cte, Femp_sep_dupli, Femp_serienf, Femp_serienfce,
                  Femp_serienfs, Femp_situacao, Femp_sufra_cofins, Femp_sufra_icms,
                  Femp_sufra_pis, Femp_suspenso_difal, Femp_taxa, Femp_telefone,
                  Femp_tiponf, Femp_val_nota, Fforcavenda, Fimg_rodape, Flink_banner,
                  Fperc_imposto)
};

}  // namespace zandrino
