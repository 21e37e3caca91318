#pragma once
// The persistent state of the virtual ECF (ecf_virtual.h): money in cents and
// rates in hundredths of a percent, so totals never drift the way doubles do.
// Internal to the virtual printer.
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/ecf/driver_ecf.h"

namespace zandrino::ecf_virtual {

struct AliqV {
  int64_t aliq = 0;  // 1800 = 18 %
  std::string tipo = "T";
  int64_t total = 0;
  bool operator==(const AliqV&) const = default;
};

struct FormaV {
  std::string desc;
  bool vinc = true;
  int64_t total = 0;
  bool operator==(const FormaV&) const = default;
};

struct CnfV {
  std::string desc;
  std::string tipo = "+";  // "-" for money leaving the till (sangria)
  int64_t total = 0;
  int contador = 0;
  bool operator==(const CnfV&) const = default;
};

struct RgV {
  std::string desc;
  int contador = 0;
  bool operator==(const RgV&) const = default;
};

struct ItemV {
  std::string codigo, descricao, unidade, totalizador;
  int64_t qtdMil = 0, unitMil = 0, bruto = 0, desconto = 0, acrescimo = 0;
  bool cancelado = false;
  bool operator==(const ItemV&) const = default;
};

struct PagV {
  std::string forma;
  int64_t valor = 0;
  std::string obs;
  bool operator==(const PagV&) const = default;
};

// One document: the one being printed, or one kept in the MFD.
// tipo: "CF" fiscal coupon, "NF" non-fiscal receipt, "RG" gerencial report,
// "CC" linked receipt, "LX" X reading, "RZ" Z reduction, "LMF" fiscal-memory
// reading, "CAN" cancellation of the previous document.
struct DocV {
  std::string tipo;
  std::string fase;  // "VENDA" or "PAGAMENTO" while a coupon or receipt is open
  int coo = 0, ccf = 0, gnf = 0, grg = 0, cdc = 0, crz = 0;
  int64_t dataHora = 0;  // ms since the epoch
  std::string cpf, nome, endereco;
  std::vector<ItemV> itens;
  std::vector<PagV> pagamentos;
  int64_t descAcr = 0;
  std::map<std::string, int64_t> contribuicoes;  // totaliser -> cents of this document
  bool cancelado = false;
  int64_t troco = 0;
  int cooReferencia = 0;  // the coupon a linked receipt or cancellation refers to
  std::vector<std::string> linhas;
  bool operator==(const DocV&) const = default;
};

// One entry of the fiscal memory (also the "last Z" data).
struct ReducaoV {
  int crz = 0, coo = 0, cro = 0, ccf = 0, gnf = 0, grg = 0, cdc = 0, cooInicial = 0;
  std::string diaMovimento;  // "YYYY-MM-DD", empty for a day without movement
  int64_t emissao = 0;
  int64_t gt = 0;
  std::map<std::string, int64_t> totais;
  std::vector<AliqV> aliquotas;
  std::vector<FormaV> formas;
  std::vector<CnfV> cnfs;
  bool operator==(const ReducaoV&) const = default;
};

// The whole device: identification, counters, the day's totals, the tables,
// the open document and the fiscal memory.
struct Memoria {
  std::string numSerie, cnpj, ie, numECF = "001", numLoja = "0001", versaoSB = "01.00.01", mfAdicional;
  int64_t dataHoraSB = 0;
  int coo = 0, ccf = 0, cro = 1, crz = 0, gnf = 0, grg = 0, cdc = 0, cooInicial = 1;
  int64_t gt = 0;
  bool horarioVerao = false, arredonda = true;
  std::string diaMovimento;
  std::string diaUltimaZ;
  std::map<std::string, int64_t> totais;  // VB, DT, AT, DS, AS, Can-T, Can-S, F1, I1, N1, FS1, IS1, NS1, OPNF, TROCO
  std::vector<AliqV> aliquotas;
  std::vector<FormaV> formas;
  std::vector<CnfV> cnfs;
  std::vector<RgV> relatorios;
  DocV doc;        // tipo empty when no document is open
  DocV ultimoDoc;  // the last coupon or receipt finished, for cancellation and linked receipts
  std::vector<ReducaoV> reducoes;
  // The last document finished, as it goes to the MFD: the state is saved
  // before the MFD line is written, and activation writes it again when a
  // crash came in between.
  DocV ultimoRegistroMFD;
  // Bumped by every full save of the state: the open coupon's journal
  // (AnexarDiario) extends only the generation it was written for.
  int geracao = 0;
  // Journal entries applied on top of the saved state (not saved itself).
  int entradasDiario = 0;
};

// What one command leaves to do once its new state is saved.
struct Contexto {
  std::string pasta;
  DataHoraECF agora;
  std::vector<std::string> fita;       // lines to append to the tape
  std::optional<DocV> documentoFinal;  // a finished document for the MFD
};

// --- time ---
int64_t ParaMs(DataHoraECF t);
DataHoraECF DeMs(int64_t ms);
std::string Formatar(DataHoraECF t, const char* formato);  // local time, strftime format
std::string Dia(DataHoraECF t);                             // "YYYY-MM-DD"
DataHoraECF DeDia(const std::string& dia);                  // "YYYY-MM-DD" at local midnight
std::string DiaBr(const std::string& dia);                  // "YYYY-MM-DD" -> "DD/MM/YYYY"
// The device's clock: the system's plus the seconds in "relogio.txt".
DataHoraECF RelogioDe(const std::string& pasta);

// --- the files in the device's folder ---
// A new device: random serial number, CNPJ and IE, and the tables of a
// typical shop.
Memoria MemoriaNova(DataHoraECF agora);
// The saved state plus the open coupon's journal ("cupom_aberto.jsonl");
// a torn last journal line is ignored. Raises when the state is unreadable.
Memoria LerMemoria(const std::string& pasta);
// Saves the whole state atomically, then drops the journal, which the saved
// state includes. `m.geracao` must differ from the journal's.
void GravarMemoria(const std::string& pasta, const Memoria& m);
// While a coupon stays open, a command that only sold or cancelled items,
// subtotalled, paid or named the consumer is kept as one fsynced line of the
// journal instead of a rewrite of the whole state, so each item costs the
// same however long the coupon is. Returns false, writing nothing, when the
// change from `antes` to `depois` is not of that kind.
bool AnexarDiario(const std::string& pasta, const Memoria& antes, const Memoria& depois);
bool TemDiario(const std::string& pasta);
// Documents of the MFD ("mfd.jsonl"), one per COO, in COO order.
std::vector<DocV> LerMFD(const std::string& pasta);
void AnexarMFD(const std::string& pasta, const DocV& documento);
// Writes the last finished document to the MFD when a crash kept it out.
void CompletarMFD(const std::string& pasta, const Memoria& m);
// Writes again the tape lines of the last document (and of the open one) that
// a run killed after saving its state did not append, keyed by COO.
void CompletarFita(const std::string& pasta, const Memoria& m);
// The binary fiscal-memory image: the reductions as the device keeps them.
std::string ImagemMemoriaFiscal(const Memoria& m);

}  // namespace zandrino::ecf_virtual
