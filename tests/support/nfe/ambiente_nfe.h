#pragma once
// A Zandrino with a company set up for NF-e and NFC-e against sefaz-sim:
// the simulator's address table and CA in the program folder, the test A1
// certificate in certificados/ with its password in CERTIFICADOS.
#include <nlohmann/json.hpp>

#include <string>

#include "servico_teste.h"

namespace zandrino::teste {

// The subject name (emp_cert) of the generated test certificates.
inline constexpr const char* kEmpresaCert = "EMPRESA TESTE LTDA:23285089000185";

class AmbienteNfe {
 public:
  AmbienteNfe();
  ~AmbienteNfe();

  ServicoTeste servico;
  std::string pastaSim;
  std::string pastaXml;   // DiretorioLog of both settings files

  // Starts the simulator and writes its table and chain; `confiarCa` false
  // leaves cadeia-sefaz.pem out (the server certificate is then unknown).
  void IniciarSefaz(bool confiarCa = true);
  void PararSefaz();
  void IniciarServico();
  // Installs a store file with its password.
  void InstalarCertificado(const std::string& origem, const std::string& nome, const std::string& senha);
  void Nfce(const std::string& chave, const std::string& valor);
  void Nfe(const std::string& chave, const std::string& valor);

  // Simulator switches and recorded calls.
  void ModoSefaz(const std::string& json);
  std::string PortaSefaz() const;
  // `resumo`: service and status only, without the requests (cheap to poll).
  nlohmann::json ChamadasSefaz(bool resumo = false);
  // Requests the simulator has received on its services (answered or not).
  int RecebidasSefaz();
  // Calls of `servico` the simulator recorded for `chave`.
  int ChamadasDaChave(const std::string& servico, const std::string& chave);
  // Where the library saves the authorised note of a key.
  std::string ProcNfe(const std::string& chave) const { return pastaXml + "/" + chave + "-procNFe.xml"; }
  // The journal's record of a key that is still waiting for its outcome.
  std::string Pendente(const std::string& chave) const {
    return servico.Pasta() + "/NFe/diario/pendentes/" + chave + ".xml";
  }

  // Company records (JSON text) for the two fixture notes.
  static std::string EmpresaNfce(const std::string& uf = "PR", const std::string& certificado = kEmpresaCert);
  static std::string EmpresaNfe(const std::string& certificado = kEmpresaCert);

  httplib::Result Post(const std::string& caminho, const std::string& corpo);

 private:
  ProcessoFilho sim_;
};

// Two A1 certificates made once per test run with OpenSSL, with the same
// subject "CN=EMPRESA TESTE LTDA:23285089000185, OU=Certificado PJ A1,
// O=ICP-Brasil, C=BR" (password "segredo"): <folder>/1.pfx and 2.pfx, their
// certificates' base64 in 1.b64 and 2.b64.
std::string CertificadosGerados();

// The fixture NFC-e (tests/nfe/data/nfce.xml) with another cUF or cNF (and
// number nNF when given), its key and check digit recomputed. The key comes
// out in `chave`.
std::string NotaNfce(const std::string& cUF, const std::string& cNF, std::string* chave = nullptr,
                     const std::string& nNF = "");
// An NFC-e of its own number: nNF and cNF both `numero` (8 digits).
std::string NfceUnica(const std::string& numero, std::string* chave = nullptr);
std::string NotaNfe(std::string* chave = nullptr);
// The fixture NF-e with cNF and nNF both `cNF` (8 digits; key and check
// digit recomputed).
std::string NotaNfeCnf(const std::string& cNF, std::string* chave = nullptr);
// The note turned into a contingency note of form `tpEmis` (4 EPEC, 5
// security form, 9 NFC-e offline): tpEmis, dhCont and xJust set, key and
// check digit recomputed. The key comes out in `chave`.
std::string EmContingencia(const std::string& xml, int tpEmis, std::string* chave = nullptr);
// How many times `trecho` occurs in `texto`.
int Ocorrencias(const std::string& texto, const std::string& trecho);

// Query text: "?A=..&B=.." with the values URL-encoded.
std::string Consulta(const std::vector<std::pair<std::string, std::string>>& parametros);

// Exit status of a shell command, its output in `saida`.
int Executar(const std::string& comando, std::string* saida = nullptr);

}  // namespace zandrino::teste
