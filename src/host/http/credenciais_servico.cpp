#include "host/http/credenciais_servico.h"

#include <chrono>
#include <mutex>

#include "host/log/log.h"
#include "host/settings/assinatura_arquivo.h"
#include "host/settings/embaralhador.h"
#include "host/settings/senha_circunflexo.h"
#include "host/settings/settings.h"

namespace zandrino {
namespace {

// The accepted password never stays in the file in the clear: a value typed
// by hand is scrambled behind "^" at its first read.
std::string LerSenhaServico(const std::string& caminho) {
  const std::string guardada = LerIni("AUTENTICACAO", "SENHA", caminho, kSenhaServicoPadrao);
  if (!guardada.empty() && guardada[0] == '^') return Desembaralhar(guardada.substr(1), kEmbaralhadorServico);
  if (LerIni("AUTENTICACAO", "SENHA", caminho, "").empty()) return guardada;  // the default, not stored
  try {
    GravarIni("AUTENTICACAO", "SENHA", SenhaCircunflexo(guardada, kEmbaralhadorServico), caminho);
  } catch (const std::exception& erro) {
    TLog::SalvarLog(erro);
  }
  return guardada;
}

}  // namespace

CredenciaisServico LerCredenciaisServico() {
  // Every request asks for them. Looking at the file's signature (a stat) on
  // each one cost the busy front door a tenth of its time, so the signature
  // is taken again only after this process wrote settings, when the file's
  // path changed, or a second after the last look.
  using Relogio = std::chrono::steady_clock;
  constexpr auto Intervalo = std::chrono::seconds(1);
  static std::mutex guarda;
  static std::string caminhoLido;
  static AssinaturaArquivo assinaturaLida;
  static unsigned long long geracaoLida = 0;
  static Relogio::time_point olhadaEm{};
  static bool lido = false;
  static CredenciaisServico credenciais;

  const std::string caminho = CaminhoIni();
  const unsigned long long geracao = GeracaoGravacoesIni();
  const auto agora = Relogio::now();
  std::lock_guard lock(guarda);
  if (lido && caminho == caminhoLido && geracao == geracaoLida && agora - olhadaEm < Intervalo)
    return credenciais;
  const AssinaturaArquivo atual = AssinaturaDe(caminho);
  olhadaEm = agora;
  geracaoLida = geracao;
  if (!lido || caminho != caminhoLido || !(atual == assinaturaLida)) {
    credenciais.usuario = LerIni("AUTENTICACAO", "USUARIO", caminho, kUsuarioServicoPadrao);
    credenciais.senha = LerSenhaServico(caminho);
    caminhoLido = caminho;
    // The write-back above changed the file: take its new signature.
    assinaturaLida = AssinaturaDe(caminho);
    geracaoLida = GeracaoGravacoesIni();
    lido = true;
  }
  return credenciais;
}

bool IguaisTempoConstante(const std::string& a, const std::string& b) {
  unsigned diferenca = static_cast<unsigned>(a.size() ^ b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char outro = b.empty() ? 0 : static_cast<unsigned char>(b[i % b.size()]);
    diferenca |= static_cast<unsigned char>(a[i]) ^ outro;
  }
  return diferenca == 0;
}

}  // namespace zandrino
