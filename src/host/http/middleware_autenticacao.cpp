#include <openssl/evp.h>

#include <stdexcept>

#include "host/http/credenciais_servico.h"
#include "host/http/middlewares.h"

namespace zandrino {
namespace {

constexpr const char* Realm = "Basic realm=\"Enter credentials\"";

std::string DecodificarBase64(const std::string& texto) {
  std::string limpo;
  for (char c : texto)
    if (c != ' ' && c != '\r' && c != '\n') limpo += c;
  if (limpo.empty() || limpo.size() % 4 != 0) throw std::invalid_argument("Invalid Base64 text");
  std::string saida(limpo.size() / 4 * 3, '\0');
  int tamanho = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(saida.data()),
                                reinterpret_cast<const unsigned char*>(limpo.data()),
                                static_cast<int>(limpo.size()));
  if (tamanho < 0) throw std::invalid_argument("Invalid Base64 text");
  size_t preenchimento = 0;
  for (auto it = limpo.rbegin(); it != limpo.rend() && *it == '='; ++it) ++preenchimento;
  // Base64 ends with at most two "="; "====" would make the size negative.
  if (preenchimento > 2) throw std::invalid_argument("Invalid Base64 text");
  saida.resize(static_cast<size_t>(tamanho) - preenchimento);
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

    bool valido = false;
    try {
      std::string par = DecodificarBase64(valor.substr(6));
      auto doisPontos = par.find(':');
      if (doisPontos != std::string::npos)
        valido = CredenciaisValidas(par.substr(0, doisPontos), par.substr(doisPontos + 1));
    } catch (const std::invalid_argument&) {
      valido = false;  // garbage after "Basic " is simply wrong credentials
    } catch (const std::exception& erro) {
      resposta.Enviar(erro.what(), 500);
      return;
    }
    if (!valido) return Negar(resposta, "Unauthorized");
    proximo();
  };
}

}  // namespace zandrino
