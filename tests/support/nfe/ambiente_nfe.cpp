#include "ambiente_nfe.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <unistd.h>

#include "host/settings/settings.h"

namespace zandrino::teste {

namespace fs = std::filesystem;

namespace {

int Digito(const std::string& chave43) {
  int soma = 0, peso = 2;
  for (auto it = chave43.rbegin(); it != chave43.rend(); ++it) {
    soma += (*it - '0') * peso;
    peso = peso == 9 ? 2 : peso + 1;
  }
  return soma % 11 < 2 ? 0 : 11 - soma % 11;
}

std::string Trocar(std::string texto, const std::regex& padrao, const std::string& novo) {
  return std::regex_replace(texto, padrao, novo, std::regex_constants::format_first_only);
}

}  // namespace

AmbienteNfe::AmbienteNfe() {
  pastaSim = servico.Pasta() + "/sim";
  pastaXml = servico.Pasta() + "/xmlnfe";
  servico.IniciarSimulador();
  InstalarCertificado(CertificadosGerados() + "/1.pfx", "empresa.pfx", "segredo");
  Nfce("DiretorioLog", pastaXml);
  Nfce("IdCSC", "000001");
  Nfce("CSC", "0123456789ABCDEF0123456789ABCDEF");
  Nfce("Sincrono", "S");
  Nfe("DiretorioLog", pastaXml);
}

AmbienteNfe::~AmbienteNfe() {
  PararSefaz();
  if (::testing::Test::HasFailure()) {
    std::string saida = servico.SaidaServico();
    std::printf("--- service output (last 3000 bytes) ---\n%s\n", saida.substr(saida.size() > 3000 ? saida.size() - 3000 : 0).c_str());
  }
}

void AmbienteNfe::IniciarSefaz(bool confiarCa) {
  sim_ = ProcessoFilho::Iniciar(SEFAZ_SIM_BIN, {"--dir", pastaSim}, servico.Pasta(), servico.Pasta() + "/sim.log");
  ASSERT_TRUE(Aguardar([&] { return !LerTexto(pastaSim + "/porta").empty(); })) << LerTexto(servico.Pasta() + "/sim.log");
  fs::copy_file(pastaSim + "/servicos-nfe.ini", servico.Pasta() + "/servicos-nfe.ini",
                fs::copy_options::overwrite_existing);
  if (confiarCa)
    fs::copy_file(pastaSim + "/ca.pem", servico.Pasta() + "/cadeia-sefaz.pem", fs::copy_options::overwrite_existing);
}

void AmbienteNfe::PararSefaz() {
  if (sim_.Pid()) sim_.Encerrar(5000);
}

std::string AmbienteNfe::PortaSefaz() const {
  std::ifstream arquivo(pastaSim + "/porta");
  std::string porta;
  arquivo >> porta;
  return porta;
}

void AmbienteNfe::IniciarServico() { ASSERT_TRUE(servico.IniciarServico()) << servico.SaidaServico(); }

void AmbienteNfe::InstalarCertificado(const std::string& origem, const std::string& nome, const std::string& senha) {
  fs::create_directories(servico.Pasta() + "/certificados");
  fs::copy_file(origem, servico.Pasta() + "/certificados/" + nome, fs::copy_options::overwrite_existing);
  servico.GravarIni("CERTIFICADOS", nome, senha);
}

void AmbienteNfe::Nfce(const std::string& chave, const std::string& valor) {
  zandrino::GravarIni("NFCE", chave, valor, servico.Pasta() + "/NFCE1.ini");
}

void AmbienteNfe::Nfe(const std::string& chave, const std::string& valor) {
  zandrino::GravarIni("NFe", chave, valor, servico.Pasta() + "/NFE1.ini");
}

void AmbienteNfe::ModoSefaz(const std::string& json) {
  httplib::Client controle("127.0.0.1", std::stoi(LerTexto(pastaSim + "/porta-controle")));
  auto r = controle.Post("/__sim/modo", json, "application/json");
  ASSERT_TRUE(r && r->status == 200);
}

nlohmann::json AmbienteNfe::ChamadasSefaz(bool resumo) {
  httplib::Client controle("127.0.0.1", std::stoi(LerTexto(pastaSim + "/porta-controle")));
  auto r = controle.Get(resumo ? "/__sim/chamadas?resumo=1" : "/__sim/chamadas");
  return r ? nlohmann::json::parse(r->body) : nlohmann::json::array();
}

int AmbienteNfe::RecebidasSefaz() {
  httplib::Client controle("127.0.0.1", std::stoi(LerTexto(pastaSim + "/porta-controle")));
  auto r = controle.Get("/__sim/recebidas");
  return r && r->status == 200 ? std::stoi(r->body) : -1;
}

int AmbienteNfe::ChamadasDaChave(const std::string& servico, const std::string& chave) {
  int n = 0;
  for (const auto& c : ChamadasSefaz())
    if (c["servico"] == servico && std::string(c["pedido"]).find(chave) != std::string::npos) ++n;
  return n;
}

std::string AmbienteNfe::EmpresaNfce(const std::string& uf, const std::string& certificado) {
  return nlohmann::json{{"emp_estado", uf}, {"emp_pat", "1"}, {"emp_cert", certificado},
                        {"emp_cnpj", "23.285.089/0001-85"}}
      .dump();
}

std::string AmbienteNfe::EmpresaNfe(const std::string& certificado) {
  return nlohmann::json{{"emp_estado", "RS"}, {"emp_pat", "1"}, {"emp_cert", certificado},
                        {"emp_cnpj", "06.929.383/0001-63"}, {"emp_csrt_id", "0"}}
      .dump();
}

httplib::Result AmbienteNfe::Post(const std::string& caminho, const std::string& corpo) {
  return servico.Cliente().Post(caminho.c_str(), corpo, "application/json");
}

std::string CertificadosGerados() {
  static const std::string pasta = [] {
    std::string destino = fs::temp_directory_path().string() + "/zandrino-a1-" + std::to_string(getpid());
    fs::create_directories(destino);
    for (const char* n : {"1", "2"}) {
      const std::string base = destino + "/" + n;
      std::string saida;
      int status = Executar(
          "openssl req -x509 -newkey rsa:2048 -nodes -days 365 -keyout " + base + ".key -out " + base +
              ".pem -subj '/C=BR/O=ICP-Brasil/OU=Certificado PJ A1/CN=EMPRESA TESTE LTDA:23285089000185' && "
              "openssl pkcs12 -export -in " + base + ".pem -inkey " + base + ".key -out " + base +
              ".pfx -passout pass:segredo && grep -v CERTIFICATE " + base + ".pem | tr -d '\\n' > " + base + ".b64",
          &saida);
      if (status != 0) ADD_FAILURE() << saida;
    }
    std::atexit([] {
      std::error_code erro;
      fs::remove_all(fs::temp_directory_path().string() + "/zandrino-a1-" + std::to_string(getpid()), erro);
    });
    return destino;
  }();
  return pasta;
}

std::string NotaNfce(const std::string& cUF, const std::string& cNF, std::string* chave, const std::string& nNF) {
  std::string xml = LerTexto(std::string(NFE_TESTES) + "/nfce.xml");
  std::smatch id;
  std::regex_search(xml, id, std::regex("Id=\"NFe([0-9]{44})\""));
  std::string k = id[1].str();
  k = cUF + k.substr(2, 33) + cNF;  // cUF(2) AAMM CNPJ mod serie nNF tpEmis(33) cNF(8)
  if (!nNF.empty()) {
    k.replace(25, 9, std::string(9 - nNF.size(), '0') + nNF);
    xml = Trocar(xml, std::regex("<nNF>[0-9]+</nNF>"), "<nNF>" + nNF + "</nNF>");
  }
  k += std::to_string(Digito(k));
  xml = Trocar(xml, std::regex("Id=\"NFe[0-9]{44}\""), "Id=\"NFe" + k + "\"");
  xml = Trocar(xml, std::regex("<cUF>[0-9]+</cUF>"), "<cUF>" + cUF + "</cUF>");
  xml = Trocar(xml, std::regex("<cNF>[0-9]+</cNF>"), "<cNF>" + cNF + "</cNF>");
  xml = Trocar(xml, std::regex("<cDV>[0-9]</cDV>"), "<cDV>" + k.substr(43) + "</cDV>");
  if (chave) *chave = k;
  return xml;
}

std::string NotaNfe(std::string* chave) {
  std::string xml = LerTexto(std::string(NFE_TESTES) + "/nfe.xml");
  std::smatch id;
  std::regex_search(xml, id, std::regex("Id=\"NFe([0-9]{44})\""));
  if (chave) *chave = id[1].str();
  return xml;
}

std::string NfceUnica(const std::string& numero, std::string* chave) {
  return NotaNfce("41", numero, chave, std::to_string(std::stoi(numero)));
}

std::string NotaNfeCnf(const std::string& cNF, std::string* chave) {
  std::string xml = NotaNfe();
  std::smatch id;
  std::regex_search(xml, id, std::regex("Id=\"NFe([0-9]{44})\""));
  const std::string nNF = std::to_string(std::stoi(cNF));
  std::string k = id[1].str().substr(0, 25) + std::string(9 - nNF.size(), '0') + nNF + id[1].str().substr(34, 1) + cNF;
  xml = Trocar(xml, std::regex("<nNF>[0-9]+</nNF>"), "<nNF>" + nNF + "</nNF>");
  k += std::to_string(Digito(k));
  xml = Trocar(xml, std::regex("Id=\"NFe[0-9]{44}\""), "Id=\"NFe" + k + "\"");
  xml = Trocar(xml, std::regex("<cNF>[0-9]+</cNF>"), "<cNF>" + cNF + "</cNF>");
  xml = Trocar(xml, std::regex("<cDV>[0-9]</cDV>"), "<cDV>" + k.substr(43) + "</cDV>");
  if (chave) *chave = k;
  return xml;
}

std::string EmContingencia(const std::string& xml, int tpEmis, std::string* chave) {
  std::smatch id;
  std::regex_search(xml, id, std::regex("Id=\"NFe([0-9]{44})\""));
  std::string k = id[1].str().substr(0, 34) + std::to_string(tpEmis) + id[1].str().substr(35, 8);
  k += std::to_string(Digito(k));
  std::string nota = Trocar(xml, std::regex("Id=\"NFe[0-9]{44}\""), "Id=\"NFe" + k + "\"");
  nota = Trocar(nota, std::regex("<tpEmis>[0-9]</tpEmis>"), "<tpEmis>" + std::to_string(tpEmis) + "</tpEmis>");
  nota = Trocar(nota, std::regex("<cDV>[0-9]</cDV>"), "<cDV>" + k.substr(43) + "</cDV>");
  nota = Trocar(nota, std::regex("</verProc>"),
                "</verProc><dhCont>2020-03-11T15:30:00-03:00</dhCont><xJust>SEFAZ fora do ar no momento da venda</xJust>");
  if (chave) *chave = k;
  return nota;
}

int Ocorrencias(const std::string& texto, const std::string& trecho) {
  int n = 0;
  for (size_t pos = texto.find(trecho); pos != std::string::npos; pos = texto.find(trecho, pos + trecho.size())) ++n;
  return n;
}

std::string Consulta(const std::vector<std::pair<std::string, std::string>>& parametros) {
  std::string texto;
  for (const auto& [nome, valor] : parametros) {
    texto += (texto.empty() ? "?" : "&") + nome + "=";
    for (unsigned char c : valor) {
      if (std::isalnum(c) || c == '-' || c == '_' || c == '.') {
        texto += static_cast<char>(c);
      } else {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%%%02X", c);
        texto += hex;
      }
    }
  }
  return texto;
}

int Executar(const std::string& comando, std::string* saida) {
  FILE* tubo = popen(("(" + comando + ") 2>&1").c_str(), "r");
  std::string texto;
  char bloco[512];
  while (size_t n = fread(bloco, 1, sizeof bloco, tubo)) texto.append(bloco, n);
  int status = pclose(tubo);
  if (saida) *saida = texto;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace zandrino::teste
