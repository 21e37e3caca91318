/*
 * Turns the wrapper's JSON status answers into exceptions for the card-payment controller. Each
 * printing method makes one wrapper call and hands the answer to ExigirStatusOk, which returns the
 * value on status 0 and throws otherwise. The class keeps no state beyond its reference to the
 * wrapper, which must outlive it.
 */
#include "fiscal_printer/impressora_fiscal_ecf.h"

#include <nlohmann/json.hpp>

#include "platform/base/erro.h"

namespace zandrino {

nlohmann::json ExigirStatusOk(const std::string& respostaJson, const std::string& operacao) {
  // With exceptions switched off, malformed text yields a discarded value, so it ends in the same
  // EZandrino as JSON that is not an object.
  nlohmann::json j = nlohmann::json::parse(respostaJson, nullptr, false);
  if (j.is_discarded() || !j.is_object()) throw EZandrino(operacao + ": resposta inválida do ECF");
  // A missing status becomes -1 and falls through to the general error, never to success.
  int status = j.value("status", -1);
  // A missing "valor" is returned as JSON null.
  if (status == stiOk) return j.value("valor", nlohmann::json());
  if (status == stiInativo) throw EZandrino(operacao + ": ECF não está ativo");
  if (status == stiSemPapel) throw EZandrino("Impressora sem papel!");
  throw EZandrino(operacao + ": erro no ECF (status " + std::to_string(status) + ")");
}

void ImpressoraFiscalECF::AbreCupomVinculado(const std::string& coo, const std::string& codFormaPagto,
                                             Dinheiro valor) {
  ExigirStatusOk(ecf_.AbreCupomVinculado(coo, codFormaPagto, valor), "Abrir comprovante vinculado");
}

void ImpressoraFiscalECF::LinhaRelatorioGerencial(const std::string& linha) {
  // Device errors escape from this call, and a printer that is not connected
  // is an error too: the TEF controller retries the line.
  ExigirStatusOk(ecf_.LinhaRelatorioGerencial(linha), "Linha do relatório gerencial");
}

void ImpressoraFiscalECF::FechaRelatorio() { ExigirStatusOk(ecf_.FechaRelatorio(), "Fechar relatório"); }

void ImpressoraFiscalECF::AbreRelatorioGerencial(int indice) {
  ExigirStatusOk(ecf_.AbreRelatorioGerencial(indice), "Abrir relatório gerencial");
}

void ImpressoraFiscalECF::CupomVinculado(const std::string& coo, const std::string& codFormaPagto, Dinheiro valor,
                                         const std::vector<std::string>& linhas, int vias) {
  ExigirStatusOk(ecf_.CupomVinculado(coo, codFormaPagto, valor, linhas, vias), "Comprovante vinculado");
}

std::string ImpressoraFiscalECF::Estado() {
  return ExigirStatusOk(ecf_.Estado(), "Estado do ECF").get<std::string>();
}

bool ImpressoraFiscalECF::PoucoPapel() {
  auto valor = ExigirStatusOk(ecf_.PoucoPapel(), "Pouco papel");
  // A value that is not a boolean counts as paper available.
  return valor.is_boolean() && valor.get<bool>();
}

void ImpressoraFiscalECF::Reconectar() {
  // The result of closing is not checked; only the new connection decides whether this succeeds.
  ecf_.Desativar();
  ExigirStatusOk(ecf_.ConectaECF(), "Conectar ECF");
}

void ImpressoraFiscalECF::PulaLinhasEntreCupons() {
  ExigirStatusOk(ecf_.PulaLinhas(ecf_.Equipamento().NumLinha), "Pular linhas");
}

void ImpressoraFiscalECF::CortaPapel(bool parcial) { ExigirStatusOk(ecf_.CortaPapel(parcial), "Cortar papel"); }

}  // namespace zandrino
