#include "simulador_mfe.h"

#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>
#include <vector>

#include "platform/base/arquivo_atomico.h"

namespace zandrino::mfesim {
namespace {

std::string Parametro(const PedidoIntegrador& p, const std::string& nome) {
  for (const auto& [n, v] : p.parametros)
    if (n == nome) return v;
  return {};
}

bool Existe(const std::string& caminho) {
  struct stat st;
  return stat(caminho.c_str(), &st) == 0;
}

std::string NomeResposta() {
  static std::mt19937_64 g{std::random_device{}()};
  char nome[64];
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char quando[16];
  std::strftime(quando, sizeof quando, "%Y%m%d%H%M%S", &tm);
  std::snprintf(nome, sizeof nome, "%016llx%016llx%s.xml", static_cast<unsigned long long>(g()),
                static_cast<unsigned long long>(g()), quando);
  return nome;
}

RespostaIntegrador Falha(const std::string& codigo, const std::string& valor) {
  RespostaIntegrador r;
  r.codigo = codigo;
  r.valor = valor;
  return r;
}

}  // namespace

SimuladorMFE::SimuladorMFE(std::string entrada, std::string saida, std::string bibliotecaSat, std::string pastaEstado)
    : entrada_(std::move(entrada)), saida_(std::move(saida)), bibliotecaSat_(std::move(bibliotecaSat)),
      pastaEstado_(std::move(pastaEstado)) {
  for (std::string* p : {&entrada_, &saida_, &pastaEstado_})
    if (!p->empty() && p->back() != '/') *p += '/';
  CriarPasta(entrada_);
  CriarPasta(saida_);
  CriarPasta(pastaEstado_);
}

RespostaIntegrador SimuladorMFE::MFe(const PedidoIntegrador& p) {
  if (!sat_) sat_ = dlopen(bibliotecaSat_.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!sat_) return Falha("EE", "Biblioteca do MF-e indisponível: " + bibliotecaSat_);
  const int sessao = std::atoi(Parametro(p, "numeroSessao").c_str());
  const std::string cod = Parametro(p, "codigoDeAtivacao");
  void* f = dlsym(sat_, p.metodo.c_str());
  if (!f) return Falha("EM", "Método desconhecido: " + p.metodo);
  const char* retorno = nullptr;
  using S = const char*;
  if (p.metodo == "ConsultarSAT") {
    retorno = reinterpret_cast<S (*)(int)>(f)(sessao);
  } else if (p.metodo == "EnviarDadosVenda" || p.metodo == "TesteFimAFim") {
    retorno = reinterpret_cast<S (*)(int, S, S)>(f)(sessao, cod.c_str(), Parametro(p, "dadosVenda").c_str());
  } else if (p.metodo == "CancelarUltimaVenda") {
    retorno = reinterpret_cast<S (*)(int, S, S, S)>(f)(sessao, cod.c_str(), Parametro(p, "chave").c_str(),
                                                       Parametro(p, "dadosCancelamento").c_str());
  } else if (p.metodo == "ConsultarNumeroSessao") {
    retorno = reinterpret_cast<S (*)(int, S, int)>(f)(sessao, cod.c_str(),
                                                      std::atoi(Parametro(p, "cNumeroDeSessao").c_str()));
  } else {
    retorno = reinterpret_cast<S (*)(int, S)>(f)(sessao, cod.c_str());
  }
  RespostaIntegrador r;
  r.codigo = "AP";
  r.valor = "Arquivo processado";
  r.retorno = retorno ? retorno : "";
  return r;
}

RespostaIntegrador SimuladorMFE::VFPe(const PedidoIntegrador& p) {
  std::string chave;
  for (const auto& [n, v] : p.construtor)
    if (n == "chaveAcessoValidador") chave = v;
  if (chave.empty()) return Falha("ER", "Chave de acesso do validador não informada");
  const std::string arquivo = pastaEstado_ + "pagamentos.json";
  nlohmann::json estado = nlohmann::json::parse(LerArquivo(arquivo), nullptr, false);
  if (!estado.is_object()) estado = {{"proximo", 1}, {"pagamentos", nlohmann::json::object()}};
  RespostaIntegrador r;
  r.codigo = "AP";
  r.valor = "Arquivo processado";
  if (p.metodo == "EnviarPagamento") {
    const int id = estado["proximo"].get<int>();
    estado["proximo"] = id + 1;
    estado["pagamentos"][std::to_string(id)] = {{"valor", Parametro(p, "ValorTotalVenda")},
                                               {"cnpj", Parametro(p, "Cnpj")},
                                               {"pos", Parametro(p, "SerialPos")},
                                               {"origem", Parametro(p, "OrigemPagamento")},
                                               {"icmsBase", Parametro(p, "IcmsBase")}};
    GravarArquivoAtomico(arquivo, estado.dump());
    r.campos = {{"IdPagamento", std::to_string(id)}, {"Mensagem", "Pagamento enviado ao validador"},
                {"StatusPagamento", "EmProcessamento"}};
  } else if (p.metodo == "VerificarStatusValidador") {
    const std::string id = Parametro(p, "idFila");
    if (!estado["pagamentos"].contains(id)) return Falha("ER", "Pagamento não encontrado: " + id);
    std::string valor = estado["pagamentos"][id]["valor"];
    const std::string pos = pastaEstado_ + "pos_valor";
    if (Existe(pos)) {
      valor = LerArquivo(pos);
      while (!valor.empty() && (valor.back() == '\n' || valor.back() == '\r')) valor.pop_back();
      std::remove(pos.c_str());
    }
    r.campos = {{"CodigoAutorizacao", "A" + id},  {"Bin", "411111"},        {"DonoCartao", "CLIENTE TESTE"},
                {"DataExpiracao", "12/30"},       {"InstituicaoFinanceira", "VISA"}, {"Parcelas", "1"},
                {"CodigoPagamento", "NSU" + id},  {"ValorPagamento", valor}, {"IdFila", id},
                {"Tipo", "1"},                    {"UltimosQuatroDigitos", "1111"}};
  } else if (p.metodo == "RespostaFiscal" || p.metodo == "EnviarStatusPagamento") {
    r.campos = {{"IdRespostaFiscal", Parametro(p, "idFila")}};
  } else {
    return Falha("EM", "Método desconhecido: " + p.metodo);
  }
  return r;
}

RespostaIntegrador SimuladorMFE::Responder(const std::string& identificador, const PedidoIntegrador& pedido) {
  RespostaIntegrador r = pedido.componente == "VFP-e" ? VFPe(pedido)
                         : pedido.componente == "MF-e" ? MFe(pedido)
                                                       : Falha("EC", "Componente desconhecido: " + pedido.componente);
  r.identificador = identificador;
  return r;
}

void SimuladorMFE::Atender() {
  if (Existe(pastaEstado_ + "silencioso")) return;
  DIR* pasta = opendir(entrada_.c_str());
  if (!pasta) return;
  std::vector<std::string> nomes;
  while (dirent* e = readdir(pasta)) {
    std::string nome = e->d_name;
    if (nome.size() > 4 && nome[0] != '.' && nome.compare(nome.size() - 4, 4, ".xml") == 0) nomes.push_back(nome);
  }
  closedir(pasta);
  for (const auto& nome : nomes) {
    const std::string caminho = entrada_ + nome;
    const std::string texto = LerArquivo(caminho);
    std::remove(caminho.c_str());
    auto pedido = LerPedidoIntegrador(texto);
    RespostaIntegrador r = pedido ? Responder(pedido->first, pedido->second) : Falha("EA", "Arquivo ilegível");
    // Written aside and renamed in, as the integrador does.
    const std::string final = saida_ + NomeResposta();
    GravarArquivoAtomico(final + ".tmp", XmlRespostaIntegrador(r));
    std::rename((final + ".tmp").c_str(), final.c_str());
  }
}

void SimuladorMFE::Rodar(const std::atomic<bool>& parar, int intervaloMs) {
  while (!parar) {
    Atender();
    std::this_thread::sleep_for(std::chrono::milliseconds(intervaloMs));
  }
}

}  // namespace zandrino::mfesim
