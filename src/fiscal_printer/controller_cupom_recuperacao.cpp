// What a run killed in the middle of a sale really did, told from the pending
// journals, the printer and the card decisions.
#include <algorithm>
#include <cstdlib>

#include "fiscal_printer/controller_cupom.h"
#include "host/core/programa.h"
#include "host/integration/arquivos.h"
#include "host/integration/diario_json.h"
#include "host/integration/pendentes.h"
#include "host/log/log.h"
#include "platform/base/erro.h"

namespace zandrino {
namespace {

constexpr const char* kMarcaUsuario = "usuario:";

std::optional<long long> Numero(const std::string& texto) {
  if (texto.empty()) return std::nullopt;
  char* fim = nullptr;
  long long valor = std::strtoll(texto.c_str(), &fim, 10);
  if (!fim || *fim != '\0') return std::nullopt;
  return valor;
}

std::string Usuario(const DiarioJson& diario) {
  for (const auto& marca : diario.marcas)
    if (marca.rfind(kMarcaUsuario, 0) == 0) return marca.substr(std::string(kMarcaUsuario).size());
  return {};
}

}  // namespace

bool TControllerCupom::VendaConcluida(const std::string& chave) {
  // "cupom/<empresa>/<number>": only coupons keep a journal.
  if (chave.rfind("cupom/", 0) != 0) return false;
  size_t barra = chave.rfind('/');
  auto numero = Numero(chave.substr(barra + 1));
  if (!numero) return false;
  std::string empresa = chave.substr(6, barra - 6);
  const std::string arquivo = CaminhoPendente(static_cast<int>(*numero));
  try {
    auto diario = LerDiario(arquivo);
    if (diario.Marcado("cancelando") || diario.registro.value("empresa", std::string()) != empresa) return false;
    if (diario.Marcado("confirmando") || diario.Marcado("fechado")) return true;
    // Killed between the printer closing the coupon and the mark: the printer tells.
    auto controlador = Processo();
    return controlador && controlador->CupomFechadoNaImpressora(diario.registro.value("nrCupom", std::string()));
  } catch (const std::exception&) {
    return false;  // no journal: the sale never reached its confirmation
  }
}

bool TControllerCupom::CupomFechadoNaImpressora(const std::string& coo) {
  auto nosso = Numero(coo);
  if (!nosso) return false;
  try {
    CupomAcbr_->ConectaECF();
    auto estado = CupomAcbr_->AcbrECF().Estado();
    if (estado == EstadoECF::Venda || estado == EstadoECF::Pagamento) return false;
    // The printer's last coupon still standing is ours: a card receipt printed
    // after it took a COO of its own, so the COO counter alone cannot tell.
    if (auto ultimo = CupomAcbr_->AcbrECF().CooUltimoCupomFechado()) return *ultimo == *nosso;
    // Our coupon is the printer's last document: nothing ran after the kill.
    return Numero(CupomAcbr_->LerContador("COO")) == nosso;
  } catch (const std::exception& erro) {
    TLog::SalvarLog(erro);
    return false;
  }
}

std::vector<TControllerCupom::VendaRecuperada> TControllerCupom::RecuperarVendas() {
  std::lock_guard lock(venda_);
  std::vector<VendaRecuperada> recuperadas;
  std::vector<std::string> arquivos;
  BuscaArquivos(arquivos, PastaPrograma() + "ECF/INTEGRA/", "PENDENTE_*.json");
  std::sort(arquivos.begin(), arquivos.end());
  for (const auto& arquivo : arquivos) {
    VendaRecuperada venda;
    DiarioJson diario;
    try {
      diario = LerDiario(arquivo);
      DeJson(diario.registro.dump(), venda.retorno);
    } catch (const std::exception& erro) {
      // Kept for support: moving it would send the back office a record it cannot read.
      TLog::SalvarLog(EZandrino("Venda pendente ilegível " + arquivo + ": " + erro.what()));
      continue;
    }
    venda.usuario = Usuario(diario);
    const auto& r = venda.retorno;
    if (diario.Marcado("cancelando")) {
      venda.concluida = false;
    } else {
      // A coupon closed on the printer is a sale; its cards were all approved
      // before it closed, and the TEF component confirmed them at start by
      // the same rule (VendaConcluida).
      venda.concluida = diario.Marcado("confirmando") || diario.Marcado("fechado") ||
                        CupomFechadoNaImpressora(r.FNrCupom);
    }
    if (venda.concluida) {
      venda.retorno.FErroCupom = false;
      venda.retorno.FMensagemErro.clear();
    } else {
      try {
        AnexarDiario(arquivo, {{"marca", "cancelando"}});
      } catch (const std::exception& erro) {
        TLog::SalvarLog(erro);
      }
      // A coupon still open is this sale's (nothing printed since the kill).
      try {
        CupomAcbr_->ConectaECF();
        auto estado = CupomAcbr_->AcbrECF().Estado();
        if (estado == EstadoECF::Venda || estado == EstadoECF::Pagamento) CupomAcbr_->AcbrECF().CancelaCupom();
      } catch (const std::exception& erro) {
        TLog::SalvarLog(erro);
      }
      CancelaPendente(r.FCodVenda);
    }
    TLog::SalvarLogInformacao("Venda " + std::to_string(r.FCodVenda) + " interrompida recuperada como " +
                              (venda.concluida ? "venda" : "cancelamento"));
    recuperadas.push_back(std::move(venda));
  }
  return recuperadas;
}

}  // namespace zandrino
