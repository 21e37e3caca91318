#pragma once
// The fiscal rules of the virtual ECF (ecf_virtual.h): which command fits
// which state, how a document moves the counters and totalisers, and the
// device's capacities. Each rule works on a copy of the state; a rule that
// raises leaves the device as it was. Internal to the virtual printer.
#include <string>

#include "platform/ecf/ecf_virtual_estado.h"

namespace zandrino::ecf_virtual {

std::string Maiusc(std::string s);
std::string Hoje(const Contexto& c);

// --- states ---
EstadoECF EstadoDe(const Memoria& m, const std::string& hoje);
void ExigirLivre(const Memoria& m, const Contexto& c);
// Fiscal-memory readings are allowed whenever no document is open, also
// while the printer waits for or has done the day's Z.
void ExigirSemDocumento(const Memoria& m);
// Tables change only between a Z and the first document of the next day.
void ExigirSemMovimento(const Memoria& m);
void ExigirCupomEmVenda(const Memoria& m);
// Raises EECFSemPapel when "papel.txt" says "SEM".
void VerificarPapel(const std::string& pasta);

// --- documents ---
// Opens a document, advancing COO and the document's own counters.
void AbrirDocumento(Memoria& m, Contexto& c, const std::string& tipo, bool movimento);
// Closes the open document and hands it to the MFD.
void FecharDocumento(Memoria& m, Contexto& c);
int64_t SubtotalDe(const DocV& d);
int64_t PagoDe(const DocV& d);

// --- the fiscal coupon ---
// Quantity and unit price in thousandths; the discount or surcharge in
// hundredths (cents for "$", hundredths of a percent for "%").
void VenderItem(Memoria& m, Contexto& c, const std::string& codigo, const std::string& descricao,
                const std::string& aliquota, int64_t quantidadeMilesimos, int64_t valorUnitarioMilesimos,
                int64_t descontoAcrescimoCentesimos, const std::string& tipoDescontoAcrescimo,
                const std::string& unidade, const std::string& descontoAcrescimo);
void CancelarItem(Memoria& m, Contexto& c, int numItem);
void SubtotalizarCupom(Memoria& m, Contexto& c, Dinheiro descontoAcrescimo);
// Cancels the open coupon, or the last one issued today.
void CancelarCupom(Memoria& m, Contexto& c);
// Registers one payment of the open coupon or receipt.
void Pagar(Memoria& m, Contexto& c, const std::string& codFormaPagto, Dinheiro valor, const std::string& observacao,
           bool saida);
// Closes the open coupon or receipt once it is fully paid.
void Encerrar(Memoria& m, Contexto& c, const std::string& observacao);
size_t PosicaoForma(const Memoria& m, const std::string& codFormaPagto);

// --- non-fiscal receipts ---
void RegistrarItemNaoFiscal(Memoria& m, Contexto& c, const std::string& codCNF, Dinheiro valor,
                            const std::string& observacao);
void SubtotalizarNaoFiscal(Memoria& m, Contexto& c, int64_t ajuste);
bool Saida(const Memoria& m);  // the open receipt takes money out of the till
void CancelarNaoFiscal(Memoria& m, Contexto& c);

// --- the day ---
void EmitirReducaoZ(Memoria& m, Contexto& c);

// --- capacities ---
// Cents of a value the device received; raises when it does not fit
// `maximo` cents either way.
int64_t Centavos(Dinheiro valor, int64_t maximo, const std::string& oQue);
// Raises when any counter or totaliser of `depois` passed its capacity, or
// the grand total went back from `antes`.
void VerificarCapacidades(const Memoria& antes, const Memoria& depois);

// --- totals as the driver interface reports them ---
ReducaoV Retrato(const Memoria& m);
DadosReducaoZECF Dados(const Memoria& m, const ReducaoV& r);

}  // namespace zandrino::ecf_virtual
