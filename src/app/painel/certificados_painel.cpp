#include "app/painel/certificados_painel.h"

#include <set>

#include "app/verificacao/apoio_verificacao.h"
#include "app/verificacao/certificados_loja.h"
#include "app/verificacao/empresas_nfe.h"

namespace zandrino {
namespace {

// A certificate this close to its end is shown in red, so it is renewed in time.
constexpr long kDiasAviso = 30;

CertificadoPainel Linha(const std::string& empresa, const CertificadoDaLoja& loja) {
  CertificadoPainel c;
  c.empresa = empresa;
  c.arquivo = loja.arquivo;
  if (!loja.certificado) {
    c.certificado = "—";
    c.problema = loja.problema;
    c.alerta = true;
    return c;
  }
  c.certificado = NomeCertificado(*loja.certificado);
  c.validade = DataTexto(loja.certificado->validoAte);
  c.dias = DiasAte(loja.certificado->validoAte);
  if (c.dias < 0)
    c.problema = "vencido";
  else if (c.dias < kDiasAviso)
    c.problema = "vence em " + std::to_string(c.dias) + " dias";
  c.alerta = c.dias < kDiasAviso;
  return c;
}

}  // namespace

std::vector<CertificadoPainel> CertificadosPainel() {
  const auto loja = CertificadosDaLoja();
  std::vector<CertificadoPainel> linhas;
  std::set<std::string> usados;
  for (const auto& e : LerEmpresasNfe()) {
    const std::string empresa = (e.modelo == 65 ? "NFC-e " : "NF-e ") + NomeEmpresa(e);
    if (e.certificado.empty()) {
      CertificadoPainel c;
      c.empresa = empresa;
      c.certificado = "—";
      c.problema = "ainda não conhecido: vem com a primeira nota da empresa";
      linhas.push_back(std::move(c));
      continue;
    }
    // The one the notes use: NFC-e takes the store's first match, NF-e the last.
    const CertificadoDaLoja* escolhido = nullptr;
    for (const auto& c : loja) {
      if (!c.certificado || !nfe::SujeitoCorresponde(c.certificado->sujeito, e.certificado)) continue;
      escolhido = &c;
      if (e.modelo == 65) break;
    }
    if (!escolhido) {
      CertificadoPainel c;
      c.empresa = empresa;
      c.certificado = e.certificado;
      c.problema = "não instalado em certificados/ (ou sua senha não o abre)";
      c.alerta = true;
      linhas.push_back(std::move(c));
      continue;
    }
    usados.insert(escolhido->arquivo);
    linhas.push_back(Linha(empresa, *escolhido));
  }
  for (const auto& c : loja)
    if (!usados.count(c.arquivo)) linhas.push_back(Linha("", c));
  return linhas;
}

}  // namespace zandrino
