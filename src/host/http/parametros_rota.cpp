#include "host/http/parametros_rota.h"

#include "host/json/mensagem.h"
#include "host/log/log.h"
#include "platform/base/erro.h"

namespace zandrino {
namespace {
const std::pair<std::string, std::string>* Procurar(const ParametrosConsulta& consulta,
                                                    const std::string& nome) {
  for (const auto& par : consulta)
    if (IguaisSemCaixa(par.first, nome)) return &par;
  return nullptr;
}
}  // namespace

void CompletaParametros(ParametrosConsulta& consulta, const std::vector<std::string>& nomes) {
  for (const auto& nome : nomes)
    if (!Procurar(consulta, nome)) consulta.emplace_back(nome, "");
}

void ValidaParametro(const std::string& nome, const ParametrosConsulta& consulta, bool& erro,
                     std::string& mensagem) {
  auto* par = Procurar(consulta, nome);
  if (par && !par->second.empty()) return;
  erro = true;
  if (mensagem.empty())
    mensagem = "Parametros em branco ou não informados: " + nome;
  else
    mensagem += ", " + nome;
}

std::string ParametrosFaltando(Requisicao& requisicao, const std::vector<std::string>& nomes) {
  CompletaParametros(requisicao.consulta, nomes);
  bool erro = false;
  std::string mensagem;
  for (const auto& nome : nomes) ValidaParametro(nome, requisicao.consulta, erro, mensagem);
  return erro ? mensagem : std::string();
}

std::string ParametroObrigatorio(const Requisicao& requisicao, const std::string& nome) {
  auto* par = Procurar(requisicao.consulta, nome);
  if (!par) throw EZandrino("Item not found");
  return par->second;
}

void ExecutarProtegido(Requisicao& requisicao, Resposta& resposta, const std::function<void()>& trabalho,
                       const std::string& textoFixo) {
  try {
    trabalho();
  } catch (const std::exception& erro) {
    TLog::SalvarLog(erro, &requisicao);
    resposta.Enviar(textoFixo.empty() ? std::string(erro.what()) : textoFixo, 400);
  }
}

void ExecutarComEnvelope(Requisicao& requisicao, Resposta& resposta,
                         const std::function<void()>& trabalho) {
  try {
    trabalho();
  } catch (const std::exception& erro) {
    TLog::SalvarLog(erro, &requisicao);
    resposta.EnviarJson(TMensagem::CarregaMensagem(400, erro.what(), ""), 400);
  }
}

}  // namespace zandrino
