#pragma once
// The table of SEFAZ web-service addresses, servicos-nfe.ini: one section
// per "<UF>-<1 production|2 homologation>-<55|65>" plus "SVC-AN-..." and
// "SVC-RS-..."; keys are the service names (NFeAutorizacao4, ...) and, for
// model 65, URL-QRCode and URL-ConsultaNFCe.
#include <string>

namespace zandrino::nfe {

// The table in use: servicos-nfe.ini in the program folder when present,
// otherwise the one installed with the program.
std::string ArquivoServicosNfe(const std::string& pastaPrograma);

// "SP-2-65", or the contingency section ("SVC-AN-2-55") when `contingencia`
// names one ("SVC-AN", "SVC-RS"; empty for the unit's own authoriser).
std::string SecaoServicos(const std::string& uf, int ambiente, int modelo, const std::string& contingencia = "");

// The address of one service. Raises EZandrino "Serviço <chave> não
// encontrado para <secao> em <arquivo>" when the table lacks it.
std::string EnderecoServico(const std::string& arquivo, const std::string& secao, const std::string& chave);

}  // namespace zandrino::nfe
