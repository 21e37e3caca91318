#pragma once
// The records the NF-e and NFC-e routes exchange with the web page.
#include <cstdint>
#include <string>

#include "host/company/empresa.h"
#include "host/json/data_hora.h"
#include "host/json/mapeador.h"

namespace zandrino {

// Request and answer of /nfce/emitir.
struct TGerarNFCE {
  std::string Fchave_nfce;
  std::string Fchave_offline;
  std::string Fprotocolo_nfce;
  std::string Femissao_nfce;  // "dd/mm/yyyy hh:nn:ss"
  std::string Frecibo_nfce;
  std::string Flote_nfce;
  int32_t FCod_Status = 0;
  std::string FMotivo;
  std::string FDezenasNfPremia;
  int32_t FMsgNfPremia = 0;
  bool FEmitiuSucesso = false;
  std::string FXML;  // in: the unsigned NFC-e; out: signed
  std::string FJustificativa;
  TDataHora FDataContigencia;
  TEmpresa FEmpresa;
  std::string FFatura;
  std::string FSerie;
  std::string FTipo;

  ZANDRINO_CAMPOS(TGerarNFCE, Fchave_nfce, Fchave_offline, Fprotocolo_nfce, Femissao_nfce, Frecibo_nfce,
                  Flote_nfce, FCod_Status, FMotivo, FDezenasNfPremia, FMsgNfPremia, FEmitiuSucesso, FXML,
                  FJustificativa, FDataContigencia, FEmpresa, FFatura, FSerie, FTipo)
};

// Answer of the queries (and of the cancellations, which end with a query).
struct TRetornoConsulta {
  int32_t FcStat = 0;
  std::string FProtocolo;
  TDataHora FDhRecbto;
  std::string FxMotivo;
  std::string FXml;   // the query service's raw answer
  std::string FsRet;  // always empty

  ZANDRINO_CAMPOS(TRetornoConsulta, FcStat, FProtocolo, FDhRecbto, FxMotivo, FXml, FsRet)
};

// Answer of /nfe/gerar, request of /nfe/cancelar.
struct TRetornoNota {
  std::string FXml;
  std::string FcSat;
  std::string FxMotivo;
  std::string FChaveNFe;
  std::string FProtocolo;
  std::string FRecibo;
  int32_t FcMsg = 0;
  std::string FxMsg;
  std::string FJustificativa;
  std::string FLote;
  TDataHora FDataHora;

  ZANDRINO_CAMPOS(TRetornoNota, FXml, FcSat, FxMotivo, FChaveNFe, FProtocolo, FRecibo, FcMsg, FxMsg,
                  FJustificativa, FLote, FDataHora)
};

// Request and answer of /nfe/cce.
struct TRetornoCce {
  std::string FDtEvento;
  std::string FLote;
  int32_t FSeq = 0;
  std::string FStat;
  std::string FMotivo;
  std::string FIdChave;
  std::string FEmp_cnpj;
  std::string FMsg;
  std::string FChave;
  TDataHora FDataHora;
  std::string FArq;
  std::string FXml;
  std::string FProtocolo;
  std::string FFatura;
  std::string FSerie;

  ZANDRINO_CAMPOS(TRetornoCce, FDtEvento, FLote, FSeq, FStat, FMotivo, FIdChave, FEmp_cnpj, FMsg, FChave,
                  FDataHora, FArq, FXml, FProtocolo, FFatura, FSerie)
};

}  // namespace zandrino
