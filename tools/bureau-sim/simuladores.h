#pragma once
// The bureau-sim services besides the CDL ones, each registered on the one
// loopback server; `registrar` records every request.
#include <httplib.h>

#include <functional>
#include <string>

namespace bureau_sim {

using Registro = std::function<void(const httplib::Request&)>;

// The Serasa integrator's four SOAP 1.2 services at their production paths.
void RegistrarSerasa(httplib::Server& servidor, const Registro& registrar);
// The SCC JSON service under /scc/ (login and consultas/relato).
void RegistrarSCC(httplib::Server& servidor, const Registro& registrar, const std::string& respostas);

}  // namespace bureau_sim
