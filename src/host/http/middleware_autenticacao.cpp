#include <cctype>
#include <stdexcept>

#include "host/http/credenciais_servico.h"
#include "host/http/middlewares.h"
#include "host/http/tentativas_autenticacao.h"
#include "host/log/log.h"

namespace zandrino {
namespace {

constexpr const char* Realm = "Basic realm=\"Enter credentials\"";

int ValorBase64(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Standard Base64 (RFC 4648, section 4) with its padding; blanks are
// ignored. Any other text raises std::invalid_argument.
std::string DecodificarBase64(const std::string& texto) {
  std::string limpo;
  for (char c : texto)
    if (c != ' ' && c != '\r' && c != '\n' && c != '\t') limpo += c;
  size_t preenchimento = 0;
  while (preenchimento < limpo.size() && limpo[limpo.size() - 1 - preenchimento] == '=') ++preenchimento;
  if (limpo.empty() || limpo.size() % 4 != 0 || preenchimento > 2 || preenchimento == limpo.size())
    throw std::invalid_argument("Invalid Base64 text");
  std::string saida;
  saida.reserve(limpo.size() / 4 * 3);
  unsigned acumulado = 0;
  int bits = 0;
  for (size_t i = 0; i < limpo.size() - preenchimento; ++i) {
    int valor = ValorBase64(static_cast<unsigned char>(limpo[i]));
    if (valor < 0) throw std::invalid_argument("Invalid Base64 text");
    acumulado = (acumulado << 6) | static_cast<unsigned>(valor);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      saida += static_cast<char>((acumulado >> bits) & 0xFF);
    }
  }
  return saida;
}

bool CredenciaisValidas(const std::string& usuario, const std::string& senha) {
  auto aceitas = LerCredenciaisServico();
  // Both compared in full so timing tells nothing about which one failed.
  bool usuarioOk = IguaisTempoConstante(usuario, aceitas.usuario);
  bool senhaOk = IguaisTempoConstante(senha, aceitas.senha);
  return usuarioOk && senhaOk;
}

void Negar(Resposta& resposta, const std::string& texto) {
  resposta.Enviar(texto, 401);
  resposta.DefinirCabecalho("WWW-Authenticate", Realm);
}

TentativasAutenticacao& Tentativas() {
  static TentativasAutenticacao tentativas;
  return tentativas;
}

// What the credentials of a request come to.
struct Autenticacao {
  enum class Veredito { Aceita, Ausente, TipoInvalido, Errada, Falhou } veredito;
  std::string usuario;
  std::string erro;  // Falhou: the settings could not be read
};

Autenticacao Autenticar(const Requisicao& requisicao) {
  using V = Autenticacao::Veredito;
  std::string valor;
  if (requisicao.TemCabecalho("authorization"))
    valor = requisicao.Cabecalho("authorization");
  else if (requisicao.TemParametro("authorization"))
    valor = requisicao.Parametro("authorization");
  else
    return {V::Ausente, {}, {}};
  if (valor.size() < 6 || !IguaisSemCaixa(valor.substr(0, 6), "basic ")) return {V::TipoInvalido, {}, {}};

  std::string usuario, senha;
  bool decodificado = false;
  try {
    std::string par = DecodificarBase64(valor.substr(6));
    auto doisPontos = par.find(':');
    if (doisPontos != std::string::npos) {
      usuario = par.substr(0, doisPontos);
      senha = par.substr(doisPontos + 1);
      decodificado = true;
    }
  } catch (const std::exception&) {
    // Garbage after "Basic " is simply wrong credentials.
  }
  if (!decodificado) return {V::Errada, {}, {}};
  try {
    return {CredenciaisValidas(usuario, senha) ? V::Aceita : V::Errada, usuario, {}};
  } catch (const std::exception& erro) {
    return {V::Falhou, usuario, erro.what()};
  }
}

// Counts the failure; gives how long its answer waits.
std::chrono::milliseconds ContarFalha(const Requisicao& requisicao, const std::string& usuario) {
  const auto atraso =
      Tentativas().RegistrarFalha(requisicao.ipCliente, usuario, TentativasAutenticacao::Relogio::now());
  if (Tentativas().AtrasoComecou(requisicao.ipCliente, usuario))
    TLog::SalvarLogTexto("Autenticação: falhas seguidas do endereço " + requisicao.ipCliente + " para o usuário \"" +
                         usuario + "\"; as respostas a novas falhas passam a demorar até 8 s");
  return atraso;
}

// The refusal of a request whose credentials did not pass; empty when they did.
bool Recusar(const Autenticacao& autenticacao, Resposta& resposta) {
  using V = Autenticacao::Veredito;
  switch (autenticacao.veredito) {
    case V::Aceita:
      return false;
    case V::Ausente:
      Negar(resposta, "Authorization not found");
      return true;
    case V::TipoInvalido:
      Negar(resposta, "Invalid authorization type");
      return true;
    case V::Errada:
      Negar(resposta, "Unauthorized");
      return true;
    case V::Falhou:
      resposta.Enviar(autenticacao.erro, 500);
      return true;
  }
  return true;
}

}  // namespace

Middleware MiddlewareAutenticacaoBasica() {
  return [](Requisicao& requisicao, Resposta& resposta, const Proximo& proximo) {
    if (requisicao.credenciaisConferidas) return proximo();
    const Autenticacao autenticacao = Autenticar(requisicao);
    if (!Recusar(autenticacao, resposta)) return proximo();
    if (autenticacao.veredito == Autenticacao::Veredito::Errada) ContarFalha(requisicao, autenticacao.usuario);
  };
}

Portaria PortariaAutenticacaoBasica() {
  return [](const Requisicao& cabecalho, DecisaoPortaria& decisao) {
    // A preflight carries no credentials; the chain answers it.
    if (cabecalho.metodo == "OPTIONS") return;
    const Autenticacao autenticacao = Autenticar(cabecalho);
    // A settings file that cannot be read is the chain's to report.
    if (autenticacao.veredito == Autenticacao::Veredito::Falhou) return;
    if (!Recusar(autenticacao, decisao.resposta)) {
      decisao.credenciaisConferidas = true;
      return;
    }
    decisao.seguir = false;
    if (autenticacao.veredito == Autenticacao::Veredito::Errada)
      decisao.atraso = ContarFalha(cabecalho, autenticacao.usuario);
  };
}

}  // namespace zandrino
