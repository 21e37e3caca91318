#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/http_client/cliente_http.h"

namespace zandrino {

// HTTP method of a web-API call.
enum class TTipoRequisicao { Get, Post, Put, ttrDelete };

// "GET", "POST", "PUT" or "DELETE".
std::string NomeMetodo(TTipoRequisicao metodo);

// Address of a web-API path: "https" when the process uses HTTPS, else "http", then
// "://", the web-API server (host:port) and the path, read at the moment of the call.
std::string EnderecoAPIWeb(const std::string& caminho);

// Settings key holding the HMAC key of the web API's bearer tokens.
inline constexpr const char* kSecaoAPIWeb = "API_WEB";
inline constexpr const char* kChaveJWT = "CHAVE_JWT";
// PEM file with the certificate (or its CA) of a back office served over HTTPS with a
// certificate of its own; empty: the system's CA store alone.
inline constexpr const char* kChaveCertificadoCA = "CERTIFICADO_CA";
// The key the web API ships with; a shop that changes it on the web API sets the same
// value under API_WEB/CHAVE_JWT.
inline constexpr const char* kChaveJWTPadrao = "Qm4tLp9XwVc2Rn7Ks0Jd5Fh8Gy1Tz3Ub6Ea9Wq2Ho4M=";

// Client of the maker's web API (and of the RFID reader service). One instance per
// piece of work and per thread. Authenticates with a bearer token signed by this
// program, or with HTTP Basic when made with the mode "Basic". Never raises from a
// call: the caller reads status() and response() afterwards.
class TConexaoREST {
 public:
  // Bearer-token mode. `cliente` replaces the libcurl client (tests).
  explicit TConexaoREST(std::unique_ptr<IClienteHttp> cliente = nullptr);
  // Stores user, password and mode; mode "Basic" sends HTTP Basic with them instead
  // of a token, any other mode (normally empty) sends the bearer token.
  TConexaoREST(const std::string& pUsuario, const std::string& pSenha, const std::string& typeAuth,
               std::unique_ptr<IClienteHttp> cliente = nullptr);
  ~TConexaoREST();
  TConexaoREST(const TConexaoREST&) = delete;
  TConexaoREST& operator=(const TConexaoREST&) = delete;

  // Performs one call and leaves its outcome in status() and response().
  // A web-API call while API_WEB/servidor is not host:port, or any address
  // without a plain host[:port], is not made: status 0 and erro() says why.
  //
  // `url` is used unchanged (compose it with EnderecoAPIWeb). The pairs Params[i]=Valor[i]
  // are appended after a "?" that is added even when `url` already ends with one, so the
  // usual "...?" paths produce "??NAME=value&...": the web API expects that form.
  // A non-empty `body` travels as the single parameter JSON: form body
  // (application/x-www-form-urlencoded) for POST and PUT, query for GET and DELETE.
  //
  // Nothing is encoded, neither the pairs nor the body: a value holding "&", "=", "%"
  // or "+" changes what the peer reads (a body with "&" is cut into several form
  // fields, "%41" arrives as "A"). Callers whose text can hold those characters encode
  // it themselves before the call, as the resend of cancelled sales does.
  void ConectaAPI(const std::string& url, const std::string& body,
                  const std::vector<std::string>& Params, const std::vector<std::string>& Valor,
                  TTipoRequisicao method, int timeout);

  const std::string& url() const { return Furl; }            // url of the last call, as given
  const std::string& body() const { return Fbody; }          // body of the last call
  const std::string& method() const { return Fmethod; }      // method of the last call
  const std::string& response() const { return Fresponse; }  // answer body; empty when none
  int32_t status() const { return Fstatus; }                 // HTTP status; 0 when no answer
  const std::string& user() const { return Fuser; }
  const std::string& password() const { return Fpassword; }
  const std::string& tokenJWT() const { return FtokenJWT; }  // empty in Basic mode

  void url(const std::string& valor) { Furl = valor; }
  void body(const std::string& valor) { Fbody = valor; }
  void method(const std::string& valor) { Fmethod = valor; }
  void user(const std::string& valor) { Fuser = valor; }
  void password(const std::string& valor) { Fpassword = valor; }

  // Full address of the last call as it went on the wire (pairs and query JSON included).
  const std::string& enderecoEnviado() const { return FenderecoEnviado; }
  // Why the last call got no answer (status 0); empty otherwise.
  const std::string& erro() const { return Ferro; }

 private:
  // Notes for the status page how the web API answered the last call.
  void AnotarContatoAPIWeb() const;
  void Preparar(std::unique_ptr<IClienteHttp> cliente);
  bool UsaBasic() const;
  static std::string GerarTokenJWT();

  std::string Furl;
  std::string Fmethod;
  std::string Fresponse;
  std::string FTypeAuth;
  int32_t Fstatus = 0;
  std::string Fuser;
  std::string Fpassword;
  std::string Fbody;
  std::unique_ptr<IClienteHttp> FCliente;
  std::string FtokenJWT;
  std::string FenderecoEnviado;
  std::string Ferro;
};

}  // namespace zandrino
