#pragma once
// What the virtual ECF writes: the lines of its tape and the fiscal files
// made from its memory (the Ato COTEPE 17/04 MFD file, the mirror and the
// fiscal-memory reading). Internal to the virtual printer.
#include <functional>
#include <string>
#include <vector>

#include "platform/ecf/ecf_virtual_estado.h"

namespace zandrino::ecf_virtual {

constexpr int kColunas = 48;

// --- text of the tape ---
std::string Moeda(int64_t centavos);                 // 1234,50
std::string Zeros(int64_t n, int largura);           // left-padded with zeros
std::string Indice(size_t posicao);                  // 0 -> "01"
// Left text, right text, blanks between, within the tape width.
std::string Colunas(const std::string& esquerda, const std::string& direita);
std::string Centro(const std::string& texto);

// One line on the tape (and in the open document, for the MFD).
void Imprimir(Memoria& m, Contexto& c, const std::string& linha);
void Cabecalho(Memoria& m, Contexto& c, const std::string& titulo);
void Rodape(Memoria& m, Contexto& c);
// The day's totals and counters, as the X reading and the Z print them.
void ImprimirTotaisDoDia(Memoria& m, Contexto& c);

// --- fiscal files ---
bool NoPeriodo(const PeriodoMFD& p, int coo, const std::string& dia);
// The day a reduction belongs to: its movement day, or the day it was issued.
std::string DiaDaReducao(const ReducaoV& r);
std::vector<std::string> LinhasMemoriaFiscal(const Memoria& m, const std::function<bool(const ReducaoV&)>& filtro,
                                             bool simplificada);
// The MFD file of the period (records E01, E02, E12-E16, E21), CR LF ended.
std::string TextoArquivoMFD(const Memoria& m, const std::vector<DocV>& documentos, const PeriodoMFD& periodo);
// The tape of the period's documents, as printed.
std::string TextoEspelhoMFD(const std::vector<DocV>& documentos, const PeriodoMFD& periodo);

}  // namespace zandrino::ecf_virtual
