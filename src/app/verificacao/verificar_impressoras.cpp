// The CUPS printers the settings name.
#include <algorithm>

#include "app/verificacao/verificacoes.h"
#include "host/settings/settings.h"
#include "platform/base/texto.h"
#include "platform/ini/ini_profile.h"
#include "platform/printing/impressoras.h"

namespace zandrino {
namespace {

// Upper bound, in milliseconds, for the one call that lists the CUPS queues; every name is then
// compared with that single list.
constexpr int kLimiteCupsMs = 3000;

// A printer some setting names, together with the texts its report item will need.
struct ImpressoraNomeada {
  std::string item;   // "Impressora (RELATORIOS/Vendas)"
  std::string nome;   // the CUPS queue
  std::string correcao;
};

// Gathers names from three places of the settings. Each RELATORIOS key with a non-blank value
// counts; the TEF receipt printer counts only while a manager other than "Nenhum" is chosen, and
// the cheque printer only for model 2. The same queue may appear more than once, under different
// items.
std::vector<ImpressoraNomeada> ImpressorasNomeadas() {
  const std::string ini = CaminhoIni();
  std::vector<ImpressoraNomeada> nomeadas;
  for (const auto& relatorio : ChavesPerfilIni(ini, "RELATORIOS")) {
    const std::string nome = Aparar(LerIni("RELATORIOS", relatorio, ini, ""));
    if (!nome.empty())
      nomeadas.push_back({"Impressora (RELATORIOS/" + relatorio + ")", nome,
                          "instale a impressora no CUPS (http://localhost:631 ou lpadmin) ou escolha outra "
                          "na aba Relatórios"});
  }
  const std::string tef = LerIni("TEF", "TEF", ini, "");
  const std::string recibos = Aparar(LerIni("TEF", "Impressora", ini, ""));
  if (!tef.empty() && tef != "Nenhum" && !recibos.empty())
    nomeadas.push_back({"Impressora (TEF/Impressora)", recibos,
                        "instale a impressora de comprovantes no CUPS ou escolha outra na aba TEF"});
  const std::string cheque = Aparar(LerIni("CHEQUE", "PORTA", ini, ""));
  // Model 2 is the cheque model that prints through CUPS, so PORTA holds a queue name here; a
  // missing MODELO reads as -1 and adds nothing.
  if (InteiroOu(LerIni("CHEQUE", "MODELO", ini, "-1"), -1) == 2 && !cheque.empty())
    nomeadas.push_back({"Impressora (CHEQUE/PORTA)", cheque,
                        "instale a impressora de cheques no CUPS ou escolha outra na aba Cheque"});
  return nomeadas;
}

}  // namespace

// With no printer named, CUPS is not asked at all. If the listing throws, one CUPS item stands in
// for all the printers, since none of them can be judged.
ItensVerificacao VerificarImpressoras() {
  const auto nomeadas = ImpressorasNomeadas();
  if (nomeadas.empty()) return {};
  std::vector<std::string> instaladas;
  try {
    instaladas = ListarImpressorasComLimite(kLimiteCupsMs);
  } catch (const std::exception& falha) {
    return {Problema("CUPS", falha.what(), "inicie o CUPS (systemctl start cups) e confira a impressão deste computador")};
  }
  ItensVerificacao itens;
  for (const auto& i : nomeadas) {
    // The match is exact, including case: "Vendas" does not find a queue called "vendas".
    if (std::find(instaladas.begin(), instaladas.end(), i.nome) != instaladas.end())
      itens.push_back(Ok(i.item, i.nome + " instalada no CUPS"));
    else
      itens.push_back(Problema(i.item, "a impressora \"" + i.nome + "\" não existe no CUPS (" + ServidorImpressao() + ")",
                               i.correcao));
  }
  return itens;
}

}  // namespace zandrino
