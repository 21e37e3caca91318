#pragma once
#include <string>
#include <vector>

#include "host/json/data_hora.h"
#include "host/json/mapeador.h"
#include "platform/base/numeros.h"

namespace zandrino {

// What the web front end got with the Receita's captcha image: the HTTP
// header lines and cookies of that exchange (query JSON of /cliente/consultacnpj).
struct TCaptcha {
  std::vector<std::string> FHeaders;
  std::vector<std::string> Fcooks;
  std::string FImagemCaptcha;  // not used here

  ZANDRINO_CAMPOS(TCaptcha, FHeaders, Fcooks, FImagemCaptcha)
};

// The ERP's customer record, as /cliente/consultacnpj answers it; only the
// registration card's fields and the state registration are filled.
struct TEntidade {
  std::string FCODCLI;
  std::string FNOME;
  std::string FCNPJ;
  TDataHora FDATA_CAD;
  TDataHora FDATA_BUSCA;
  std::string FFANTASIA;
  std::string FATIVO;
  std::string FBLOQUEIO;
  std::string FCONS_FINAL;
  std::string FNUM_RG;
  std::string FEMI_RG;
  std::string FINSCRICAO;
  std::string FSEXO;
  TDataHora FDT_NASC;
  std::string FCOD_PAIS;
  std::string FCEP;
  std::string FENDERECO;
  std::string FNUMERO;
  std::string FCOMPLEMENTO;
  std::string FBAIRRO;
  std::string FTIPO;
  std::string FIE_DESTINATARIO;
  std::string FOBS;
  std::string FEMAIL;
  std::string FDDD_FONE;
  std::string FTELEFONE;
  std::string FSIMPLES;
  std::string FCEP_ENT;
  std::string FEND_ENT;
  std::string FNUM_ENT;
  std::string FCOMP_ENT;
  std::string FBAIRRO_ENT;
  std::string FINSC_COB;
  std::string FCEP_COB;
  std::string FEND_COB;
  std::string FNUM_COB;
  std::string FCOMP_COB;
  std::string FBAIRRO_COB;
  std::string FCODREP;
  Dinheiro FCREDITO;
  Dinheiro FCREDITO_UTILIZADO;
  Dinheiro FLIMITE_FID;
  Dinheiro FLIMITE_UTIL_FID;
  std::string FTABELA;
  std::string FSIT_CLI;
  std::string FREG_ESTADO;
  std::string FLOCAL_TRAB;
  std::string FESTADO_CIVIL;
  std::string FNOME_PAI;
  std::string FNOME_MAE;
  Dinheiro FRENDA;
  TDataHora FDT_ADMISSAO;
  TDataHora FDT_MOD_APP;
  std::string FGRUPO;
  std::string FCLASSE;
  std::string FCOD_CONF_XML;
  std::string FPORTE_EMPRESA;
  std::string FMIDIAS_SOCIAIS;
  std::string FINSC_ENT;
  std::string FCANAL_CONTATO;
  std::string FTP_FRETE;
  std::string FTRANSPORTE;
  std::string FTIPO_ENTIDADE;
  std::string FEMP_CAD;
  Dinheiro FCRED_CONSIGNADO;
  std::string FTIPO_DIAS_VENCTO;
  std::string FMOEDA;
  std::string FINTEGRA_SHOPP;

  ZANDRINO_CAMPOS(TEntidade,
                  FCODCLI, FNOME, FCNPJ, FDATA_CAD, FDATA_BUSCA, FFANTASIA, FATIVO, FBLOQUEIO, FCONS_FINAL,
                  FNUM_RG, FEMI_RG, FINSCRICAO, FSEXO, FDT_NASC, FCOD_PAIS, FCEP, FENDERECO, FNUMERO,
                  FCOMPLEMENTO, FBAIRRO, FTIPO, FIE_DESTINATARIO, FOBS, FEMAIL, FDDD_FONE, FTELEFONE, FSIMPLES,
                  FCEP_ENT, FEND_ENT, FNUM_ENT, FCOMP_ENT, FBAIRRO_ENT, FINSC_COB, FCEP_COB, FEND_COB,
                  FNUM_COB, FCOMP_COB, FBAIRRO_COB, FCODREP, FCREDITO, FCREDITO_UTILIZADO, FLIMITE_FID,
                  FLIMITE_UTIL_FID, FTABELA, FSIT_CLI, FREG_ESTADO, FLOCAL_TRAB, FESTADO_CIVIL, FNOME_PAI,
                  FNOME_MAE, FRENDA, FDT_ADMISSAO, FDT_MOD_APP, FGRUPO, FCLASSE, FCOD_CONF_XML, FPORTE_EMPRESA,
                  FMIDIAS_SOCIAIS, FINSC_ENT, FCANAL_CONTATO, FTP_FRETE, FTRANSPORTE, FTIPO_ENTIDADE, FEMP_CAD,
                  FCRED_CONSIGNADO, FTIPO_DIAS_VENCTO, FMOEDA, FINTEGRA_SHOPP)
};

// The registration card read in the card window, with the state registration.
struct TReceitaFederal {
  std::string FDataAbertura;
  std::string FNomeEmpresa;
  std::string FNomeFantasia;
  std::string FRua;
  std::string FNumeroEndereco;
  std::string FComplemento;
  std::string FCEP;
  std::string FBairro;
  std::string FCidade;
  std::string FUF;
  std::string FSituacaoCadastral;
  std::string FDataSituacaoCadastral;
  std::string FCNAE;
  std::string FIE;

  ZANDRINO_CAMPOS(TReceitaFederal, FDataAbertura, FNomeEmpresa, FNomeFantasia, FRua, FNumeroEndereco, FComplemento, FCEP, FBairro, FCidade, FUF, FSituacaoCadastral, FDataSituacaoCadastral, FCNAE, FIE)
};

}  // namespace zandrino
