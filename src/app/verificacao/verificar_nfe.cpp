// NF-e and NFC-e: the certificate store, each company's settings, and the
// program's schema packages and SEFAZ address table.
#include <sys/stat.h>

#include <algorithm>
#include <cctype>

#include "app/verificacao/apoio_verificacao.h"
#include "app/verificacao/certificados_loja.h"
#include "app/verificacao/empresas_nfe.h"
#include "app/verificacao/verificacoes.h"
#include "host/settings/settings.h"
#include "nfe/configurar_nfe.h"
#include "platform/nfe/esquemas.h"
#include "platform/nfe/servicos_nfe.h"

namespace zandrino {
namespace {

// A certificate this close to its end is reported, so it is renewed in time.
constexpr long kDiasAviso = 30;
// A SEFAZ address table older than this may miss a changed address.
constexpr long kDiasTabela = 365;

// Turns the days left into one of three results. With -1 the certificate has expired, 0 to 30
// gives the renewal warning, and 31 or more is fine. The warning is also a Problema, so it counts
// as a failed item for the caller.
ItemVerificacao Validade(const std::string& item, const nfe::CertificadoA1& c) {
  const long dias = DiasAte(c.validoAte);
  const std::string nome = NomeCertificado(c);
  if (dias < 0)
    return Problema(item, nome + " venceu em " + DataTexto(c.validoAte),
                    "renove o certificado A1 e instale o novo .pfx em certificados/ com a senha em CERTIFICADOS");
  if (dias <= kDiasAviso)
    return Problema(item, nome + " vence em " + std::to_string(dias) + " dias (" + DataTexto(c.validoAte) + ")",
                    "renove o certificado A1 antes do vencimento");
  return Ok(item, nome + " válido até " + DataTexto(c.validoAte) + " (" + std::to_string(dias) + " dias)");
}

std::string PastaEsquemas() { return nfe::PastaDadosNfe() + "/schemas"; }

// Returns a problem or nothing; a good package adds no line of its own.
std::optional<ItemVerificacao> Esquemas(const EmpresaNfe& e) {
  // The company's own file wins over the general NFe section. When both are empty, the empty name
  // still goes to PastaPacote, which picks the package for that case.
  std::string pacote = LerIni(e.secao, "Schemas", PastaPrograma() + e.arquivo, "");
  if (pacote.empty()) pacote = LerIni("NFe", "Schemas", CaminhoIni(), "");
  try {
    // Called only for the exception it throws when the package can't be resolved; the folder it
    // returns is not needed here.
    nfe::PastaPacote(PastaEsquemas(), pacote);
  } catch (const std::exception& falha) {
    return Problema("NF-e " + NomeEmpresa(e), falha.what(),
                    "apague a chave Schemas (vale o pacote mais novo) ou instale o pacote em " + PastaEsquemas());
  }
  return std::nullopt;
}

// The NFC-e QR code is signed with the CSC: SEFAZ refuses a note without it.
// Its values are never shown.
std::optional<ItemVerificacao> Csc(const EmpresaNfe& e) {
  // Model 65 is the NFC-e; an NF-e has no CSC to check.
  if (e.modelo != 65) return std::nullopt;
  const std::string arquivo = PastaPrograma() + e.arquivo;
  const std::string id = LerIni("NFCE", "IdCSC", arquivo, "");
  const std::string csc = LerIni("NFCE", "CSC", arquivo, "");
  const std::string correcao = "informe em " + e.arquivo + " (seção NFCE) o IdCSC e o CSC que a SEFAZ deu à empresa";
  // One to six digits: "000001" passes, while an empty value or seven digits fail. The lambda
  // takes unsigned char because isdigit is undefined for negative values, which accented bytes can
  // be where char is signed.
  const bool idNumerico = !id.empty() && id.size() <= 6 && std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
  if (!idNumerico) return Problema("NFC-e " + NomeEmpresa(e), "IdCSC ausente ou inválido (até 6 dígitos)", correcao);
  // The length is tested first, so an empty CSC fails here and never reaches all_of, which would
  // accept it. The message gives the rule but not the value read.
  if (csc.size() < 16 || csc.size() > 36 || !std::all_of(csc.begin(), csc.end(), [](unsigned char c) { return std::isalnum(c) != 0; }))
    return Problema("NFC-e " + NomeEmpresa(e), "CSC ausente ou inválido (16 a 36 letras e dígitos)", correcao);
  return std::nullopt;
}

// The certificate the company's notes name (emp_cert): NFC-e takes the
// first match of the store, NF-e the last.
std::optional<ItemVerificacao> CertificadoDaEmpresa(const EmpresaNfe& e, const std::vector<CertificadoDaLoja>& loja) {
  // A company that names no certificate gets no item, neither good nor bad.
  if (e.certificado.empty()) return std::nullopt;
  const std::string item = "Certificado da " + NomeEmpresa(e);
  const nfe::CertificadoA1* escolhido = nullptr;
  for (const auto& c : loja) {
    // Store entries that did not open have no certificate to compare and are passed over;
    // VerificarCertificados reports them.
    if (!c.certificado || !nfe::SujeitoCorresponde(c.certificado->sujeito, e.certificado)) continue;
    // Points into the caller's store, so the store must outlive this call's use of it. Later
    // matches overwrite earlier ones unless the break stops the loop: if entries 1 and 3 match, an
    // NFC-e company gets entry 1 and an NF-e company entry 3.
    escolhido = &*c.certificado;
    if (e.modelo == 65) break;
  }
  if (!escolhido)
    return Problema(item, "nenhum certificado de certificados/ que abre corresponde a \"" + e.certificado + "\"",
                    "instale o certificado A1 da empresa em certificados/ com a senha em CERTIFICADOS");
  return Validade(item, *escolhido);
}

}  // namespace

// Checks each file of the store, whether a company uses it or not. An empty store is a problem
// only when some company is configured; otherwise nothing is reported.
ItensVerificacao VerificarCertificados() {
  const auto loja = CertificadosDaLoja();
  if (loja.empty()) {
    if (EmpresasNfe().empty()) return {};
    return {Problema("Certificados", "nenhum certificado A1 em " + PastaCertificados(),
                     "copie o .pfx da empresa para " + PastaCertificados() + " e grave a senha em CERTIFICADOS")};
  }
  ItensVerificacao itens;
  for (const auto& c : loja) {
    const std::string item = "Certificado " + c.arquivo;
    // An entry without a certificate carries its own problem and correction texts, which are
    // passed on as they are.
    itens.push_back(c.certificado ? Validade(item, *c.certificado) : Problema(item, c.problema, c.correcao));
  }
  return itens;
}

// Runs the three checks for each company and adds a closing line with its environment only if none
// of them failed.
ItensVerificacao VerificarEmpresas() {
  const auto empresas = EmpresasNfe();
  if (empresas.empty()) return {Ok("NF-e", "nenhuma empresa configurada (nenhum NFE*.ini ou NFCE*.ini)")};
  // Loaded once and shared by all the companies, not once for each.
  const auto loja = CertificadosDaLoja();
  ItensVerificacao itens;
  for (const auto& e : empresas) {
    // Marks where this company's items begin, so an earlier company's problem does not hide this
    // one's closing line. With 4 items before it, only those from index 4 on are examined; if no
    // check added an item, the empty range counts as no problem.
    const size_t antes = itens.size();
    // The three checks run in the order written. The elements of a braced list are const, so
    // achado is a copy, and it is that copy which is moved from.
    for (auto achado : {Esquemas(e), Csc(e), CertificadoDaEmpresa(e, loja)})
      if (achado) itens.push_back(std::move(*achado));
    const bool semProblema = std::all_of(itens.begin() + antes, itens.end(), [](const auto& i) { return i.ok; });
    if (semProblema)
      itens.push_back(Ok((e.modelo == 65 ? "NFC-e " : "NF-e ") + NomeEmpresa(e),
                         e.ambiente == 1 ? "produção" : "homologação"));
  }
  return itens;
}

// The schemas and the address table matter only to companies that issue notes, so without one the
// result is empty.
ItensVerificacao VerificarDadosNfe() {
  if (EmpresasNfe().empty()) return {};
  ItensVerificacao itens;
  // The first and last names are shown as a range, so the text depends on the order in which this
  // list comes back.
  const auto pacotes = nfe::PacotesEsquemas(PastaEsquemas());
  if (pacotes.empty())
    itens.push_back(Problema("Schemas", "nenhum pacote de schemas em " + PastaEsquemas(),
                             "reinstale o Zandrino (o pacote traz os schemas)"));
  else
    itens.push_back(Ok("Schemas", "pacotes " + pacotes.front() + (pacotes.size() > 1 ? " a " + pacotes.back() : "")));
  const std::string tabela = nfe::ArquivoServicosNfe(PastaPrograma());
  struct stat info {};
  if (::stat(tabela.c_str(), &info) != 0) {
    itens.push_back(Problema("Tabela SEFAZ", "a tabela de endereços " + tabela + " não existe",
                             "reinstale o Zandrino ou copie servicos-nfe.ini para a pasta do programa"));
  } else if (DiasAte(info.st_mtime) < -kDiasTabela) {
    itens.push_back(Problema("Tabela SEFAZ", tabela + " é de " + DataTexto(info.st_mtime) + " (mais de um ano)",
                             "atualize o Zandrino ou gere a tabela de novo (scripts/gerar-servicos-nfe.py)"));
  } else {
    itens.push_back(Ok("Tabela SEFAZ", tabela + " de " + DataTexto(info.st_mtime)));
  }
  return itens;
}

}  // namespace zandrino
