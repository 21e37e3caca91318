// SEFAZ's status service of each company's state answers a connection.
#include <future>
#include <map>

#include "app/verificacao/empresas_nfe.h"
#include "app/verificacao/verificacoes.h"
#include "host/settings/embaralhador.h"
#include "host/settings/senha_circunflexo.h"
#include "host/settings/settings.h"
#include "platform/http_client/conexao_tcp.h"
#include "platform/nfe/servicos_nfe.h"

namespace zandrino {
namespace {

// Each connection may take this long; they all run at once, so the whole
// check waits about as long as the slowest one.
constexpr long kLimiteConexaoMs = 4000;

// The proxy of quelmar.ini, as the NF-e library uses it; a password typed in
// the clear is read as it is and stays so.
ProxyTunel ProxyDasConfiguracoes() {
  const std::string arquivo = CaminhoQuelmarIni();
  ProxyTunel proxy;
  proxy.servidor = LerIni("Proxy", "servidor", arquivo, "");
  proxy.porta = LerIni("Proxy", "porta", arquivo, "");
  proxy.usuario = LerIni("Proxy", "usuario", arquivo, "");
  try {
    proxy.senha = SenhaDoValor(LerIni("Proxy", "senha", arquivo, ""), kEmbaralhadorProxy);
  } catch (const std::exception&) {
    proxy.senha.clear();
  }
  return proxy;
}

std::string Ambiente(int ambiente) { return ambiente == 1 ? "produção" : "homologação"; }

}  // namespace

ItensVerificacao VerificarSefaz() {
  const auto empresas = EmpresasNfe();
  if (empresas.empty()) return {};
  const std::string tabela = nfe::ArquivoServicosNfe(PastaPrograma());
  const ProxyTunel proxy = ProxyDasConfiguracoes();
  ItensVerificacao itens;
  // One attempt per address, started together.
  std::map<std::string, std::shared_future<std::string>> tentativas;
  std::vector<std::pair<std::string, std::string>> pedidos;  // item, address
  for (const auto& e : empresas) {
    const std::string item = "SEFAZ " + NomeEmpresa(e);
    if (e.uf.empty()) {
      itens.push_back(Ok(item, "não verificada: o estado da empresa vem com a primeira nota (ou com a chave UF em " +
                                   e.arquivo + ")"));
      continue;
    }
    std::string endereco;
    try {
      endereco = nfe::EnderecoServico(tabela, nfe::SecaoServicos(e.uf, e.ambiente, e.modelo), "NFeStatusServico4");
    } catch (const std::exception& falha) {
      itens.push_back(Problema(item, falha.what(), "confira a UF da empresa ou atualize a tabela " + tabela));
      continue;
    }
    if (!tentativas.count(endereco))
      tentativas[endereco] = std::async(std::launch::async, [endereco, proxy] {
                               return TentarConexao(endereco, proxy, kLimiteConexaoMs);
                             }).share();
    pedidos.emplace_back(item + " " + e.uf + " " + Ambiente(e.ambiente), endereco);
  }
  for (const auto& [item, endereco] : pedidos) {
    const std::string falha = tentativas[endereco].get();
    if (falha.empty()) {
      itens.push_back(Ok(item, endereco + " alcançável" + (proxy.servidor.empty() ? "" : " pelo proxy")));
    } else {
      itens.push_back(Problema(item, endereco + " não responde: " + falha,
                               "confira a internet, o firewall e o proxy (quelmar.ini, seção Proxy) deste computador"));
    }
  }
  return itens;
}

}  // namespace zandrino
