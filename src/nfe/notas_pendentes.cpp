#include "nfe/notas_pendentes.h"

#include "host/log/log.h"
#include "nfe/configurar_nfe.h"
#include "platform/nfe/componente_nfe.h"
#include "platform/nfe/diario_nfe.h"

namespace zandrino {

void AcertarNotasPendentes(const std::string& exceto, int maximo) {
  try {
    const nfe::DiarioNfe diario(PastaDiarioNfe());
    int tentadas = 0;
    for (const auto& chave : diario.Pendentes()) {
      if (chave == exceto) continue;
      if (++tentadas > maximo) break;
      try {
        auto registro = diario.Ler(chave);
        if (!registro || registro->situacao != nfe::SituacaoNota::Enviada) continue;
        auto valor = [&](const char* nome) {
          auto it = registro->contexto.find(nome);
          return it == registro->contexto.end() ? std::string() : it->second;
        };
        nfe::ConfiguracaoNfe configuracao;
        if (valor("modelo") == "65") {
          bool sincrono = false;
          configuracao = ConfigurarNFeNFCe(valor("emp_pat"), valor("emp_cert"), valor("emp_estado"), 0, sincrono);
        } else {
          TEmpresa empresa;
          empresa.Femp_pat = valor("emp_pat");
          empresa.Femp_cert = valor("emp_cert");
          empresa.Femp_estado = valor("emp_estado");
          configuracao = ConfigurarNFe(TTipoTransmissao::tpNormal, empresa, false);
        }
        nfe::ComponenteNfe(std::move(configuracao)).Acertar(chave);
      } catch (const std::exception& erro) {
        TLog::SalvarLogTexto("NF-e " + chave + " sem situação confirmada: " + erro.what());
      }
    }
  } catch (const std::exception& erro) {
    TLog::SalvarLogTexto(std::string("Diário de NF-e: ") + erro.what());
  }
}

}  // namespace zandrino
