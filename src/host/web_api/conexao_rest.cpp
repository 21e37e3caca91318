#include "host/web_api/conexao_rest.h"

#include "host/ultimo_contato/ultimo_contato.h"

#include <chrono>

#include "host/core/estado_processo.h"
#include "host/settings/endereco_servidor.h"
#include "host/settings/settings.h"
#include "host/web_api/token_jwt.h"

namespace zandrino {

namespace {

// The web API accepts a token for 24 hours; an instance lives for one piece of work.
constexpr std::chrono::minutes kValidadeToken{1440};

// Why `url` must not be called; empty when it may. A web-API call is refused
// while API_WEB/servidor is not host:port (a value like "host:port/other/path"
// would carry the bearer token to another path), and any call whose address
// has no plain host[:port] after the scheme is refused as well.
std::string MotivoRecusa(const std::string& url) {
  const std::string servidor = EstadoProcesso::Instancia().ServidorAPIWeb();
  for (const char* esquema : {"http://", "https://"}) {
    const std::string base = esquema + servidor;
    if (!servidor.empty() && url.compare(0, base.size(), base) == 0 && !EnderecoHostPortaValido(servidor))
      return MensagemEnderecoAPIWebInvalido(servidor);
  }
  size_t inicio = url.find("://");
  if (inicio == std::string::npos) return "Endereço de chamada inválido: " + url;
  const std::string esquema = url.substr(0, inicio);
  if (esquema != "http" && esquema != "https") return "Endereço de chamada inválido: " + url;
  inicio += 3;
  const size_t fim = url.find_first_of("/?#", inicio);
  const std::string autoridade = url.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio);
  // A host without a port is fine (the scheme's own); with one it must be valid.
  const bool valida = EnderecoHostPortaValido(autoridade) || EnderecoHostPortaValido(autoridade + ":1");
  if (!valida) return "Endereço de chamada inválido: " + url;
  return {};
}

}  // namespace

std::string NomeMetodo(TTipoRequisicao metodo) {
  switch (metodo) {
    case TTipoRequisicao::Get: return "GET";
    case TTipoRequisicao::Post: return "POST";
    case TTipoRequisicao::Put: return "PUT";
    case TTipoRequisicao::ttrDelete: return "DELETE";
  }
  return "GET";
}

std::string EnderecoAPIWeb(const std::string& caminho) {
  const auto& estado = EstadoProcesso::Instancia();
  return std::string(estado.UsaHttps() ? "https" : "http") + "://" + estado.ServidorAPIWeb() + caminho;
}

TConexaoREST::TConexaoREST(std::unique_ptr<IClienteHttp> cliente) { Preparar(std::move(cliente)); }

TConexaoREST::TConexaoREST(const std::string& pUsuario, const std::string& pSenha,
                           const std::string& typeAuth, std::unique_ptr<IClienteHttp> cliente)
    : FTypeAuth(typeAuth), Fuser(pUsuario), Fpassword(pSenha) {
  Preparar(std::move(cliente));
}

TConexaoREST::~TConexaoREST() = default;

void TConexaoREST::Preparar(std::unique_ptr<IClienteHttp> cliente) {
  FCliente = cliente ? std::move(cliente) : CriarClienteHttp();
  // One token per instance, reused by every call it makes.
  if (!UsaBasic()) FtokenJWT = GerarTokenJWT();
}

bool TConexaoREST::UsaBasic() const { return FTypeAuth == "Basic"; }

std::string TConexaoREST::GerarTokenJWT() {
  std::string chave = kChaveJWTPadrao;
  try {
    chave = LerIni(kSecaoAPIWeb, kChaveJWT, CaminhoIni(), kChaveJWTPadrao);
  } catch (...) {
    // An unreadable settings file is the same as a file without the key.
  }
  try {
    return GerarTokenHS256(chave, std::chrono::system_clock::now() + kValidadeToken);
  } catch (...) {
    // No token: the web API answers 401 and the caller sees that status.
    return {};
  }
}

void TConexaoREST::ConectaAPI(const std::string& url, const std::string& body,
                              const std::vector<std::string>& Params,
                              const std::vector<std::string>& Valor, TTipoRequisicao method,
                              int timeout) {
  Fresponse.clear();
  Fstatus = 0;
  Ferro.clear();
  FenderecoEnviado.clear();
  try {
    Furl = url;
    Fbody = body;
    Fmethod = NomeMetodo(method);
    if (std::string motivo = MotivoRecusa(url); !motivo.empty()) {
      Ferro = motivo;
      return;
    }

    // Built from nothing on every call, so nothing of an earlier call is carried over.
    PedidoHttp pedido;
    pedido.metodo = Fmethod;
    pedido.timeoutMs = timeout;
    pedido.arquivoCA = LerIni(kSecaoAPIWeb, kChaveCertificadoCA, CaminhoIni(), "");

    if (UsaBasic()) {
      pedido.usuarioBasic = Fuser;
      pedido.senhaBasic = Fpassword;
    } else {
      pedido.cabecalhos.emplace_back("Authorization", "Bearer " + FtokenJWT);
    }

    std::string endereco = url;
    if (!Params.empty()) {
      endereco += "?";
      for (size_t i = 0; i < Params.size(); ++i) {
        // A missing value is sent empty rather than failing the whole call.
        endereco += Params[i] + "=" + (i < Valor.size() ? Valor[i] : std::string()) + "&";
      }
      endereco.pop_back();
    }

    if (!body.empty()) {
      if (method == TTipoRequisicao::Post || method == TTipoRequisicao::Put) {
        pedido.corpo = "JSON=" + body;
        pedido.cabecalhos.emplace_back("Content-Type", "application/x-www-form-urlencoded");
      } else {
        const auto interrogacao = endereco.find('?');
        if (interrogacao == std::string::npos) {
          endereco += "?";
        } else if (endereco.back() != '?' && endereco.back() != '&') {
          endereco += "&";
        }
        endereco += "JSON=" + body;
      }
    }

    pedido.url = endereco;
    FenderecoEnviado = endereco;
    const RespostaHttp resposta = FCliente->Executar(pedido);
    Fstatus = static_cast<int32_t>(resposta.status);
    Fresponse = resposta.corpo;
    Ferro = resposta.erro;
  } catch (const std::exception& e) {
    Fstatus = 0;
    Fresponse.clear();
    Ferro = e.what();
  } catch (...) {
    Fstatus = 0;
    Fresponse.clear();
    Ferro = "falha desconhecida";
  }
  AnotarContatoAPIWeb();
}

void TConexaoREST::AnotarContatoAPIWeb() const {
  // Only calls to the back office's web API; the path without its query,
  // which may carry the request's values.
  const std::string base = EnderecoAPIWeb("");
  if (base.size() <= std::string("https://").size() || Furl.rfind(base, 0) != 0) return;
  const std::string chamada = Fmethod + " " + Furl.substr(base.size(), Furl.find('?') - base.size());
  if (Fstatus == 0)
    AnotarContato("API web", "sem resposta: " + Ferro, "última chamada " + chamada, Alerta::Sim);
  else
    AnotarContato("API web", "respondeu " + std::to_string(Fstatus), "última chamada " + chamada,
                  Fstatus >= 500 ? Alerta::Sim : Alerta::Nao);
}

}  // namespace zandrino
