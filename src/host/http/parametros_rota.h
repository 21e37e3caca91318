#pragma once
#include <functional>
#include <string>
#include <vector>

#include "host/core/requisicao.h"
#include "host/http/resposta.h"

namespace zandrino {

// Adds every listed name missing from the query (compared without regard to
// case) with an empty value, so later reads of those keys do not fail.
void CompletaParametros(ParametrosConsulta& consulta, const std::vector<std::string>& nomes);

// Checks one required parameter: when missing or empty, sets `erro` and adds
// its name to `mensagem` ("Parametros em branco ou não informados: A, B").
void ValidaParametro(const std::string& nome, const ParametrosConsulta& consulta, bool& erro,
                     std::string& mensagem);

// Checks the names in order; empty text when all are present and filled,
// otherwise the message listing the missing ones.
std::string ParametrosFaltando(Requisicao& requisicao, const std::vector<std::string>& nomes);

// A query value that must be there: raises "Item not found" when the key is
// missing (a present but empty value is returned as it is).
std::string ParametroObrigatorio(const Requisicao& requisicao, const std::string& nome);

// The three ways a handler answers a failure.
// Guarded: every error goes to the error log with the request and is answered
// 400 with its message, or with `textoFixo` when one is given.
void ExecutarProtegido(Requisicao& requisicao, Resposta& resposta, const std::function<void()>& trabalho,
                       const std::string& textoFixo = "");
// Envelope: as guarded, but the 400 answer is the message envelope with code 400.
void ExecutarComEnvelope(Requisicao& requisicao, Resposta& resposta,
                         const std::function<void()>& trabalho);

}  // namespace zandrino
