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

}  // namespace

Middleware MiddlewareAutenticacaoBasica() {
  return [](Requisicao& requisicao, Resposta& resposta, const Proximo& proximo) {
    std::string valor;
    if (requisicao.TemCabecalho("authorization"))
      valor = requisicao.Cabecalho("authorization");
    else if (requisicao.TemParametro("authorization"))
      valor = requisicao.Parametro("authorization");
    else
      return Negar(resposta, "Authorization not found");

    if (valor.size() < 6 || !IguaisSemCaixa(valor.substr(0, 6), "basic "))
      return Negar(resposta, "Invalid authorization type");

    // Guessing is slowed per address; the right pair from another address
    // is never held up by someone else's guesses.
    const auto agora = TentativasAutenticacao::Relogio::now();
    if (long long segundos = Tentativas().SegundosBloqueado(requisicao.ipCliente, agora)) {
      resposta.Enviar("Too many failed authorizations", 429);
      resposta.DefinirCabecalho("Retry-After", std::to_string(segundos));
      return;
    }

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

    bool valido = false;
    if (decodificado) {
      try {
        valido = CredenciaisValidas(usuario, senha);
      } catch (const std::exception& erro) {
        resposta.Enviar(erro.what(), 500);
        return;
      }
    }
    if (valido) {
      proximo();
      return;
    }
    if (Tentativas().RegistrarFalha(requisicao.ipCliente, agora))
      TLog::SalvarLogTexto("Autenticação bloqueada por 1 minuto após 10 falhas em 1 minuto do endereço " +
                           requisicao.ipCliente);
    Negar(resposta, "Unauthorized");
  };
}

}  // namespace zandrino
