// zandrino --check through the real binary: a healthy program folder exits
// 0, a broken one exits 1 with one line per fault, --json says the same, and
// neither run changes a byte of the folder.
#include <fcntl.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cctype>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "host/settings/settings.h"
#include "platform/nfe/diario_nfe.h"
#include "platform/process/processos.h"
#include "servico_teste.h"
#include "simulador_ecf.h"
#include "support/cups/cups_temporario.h"

namespace zandrino::teste {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSujeito = "EMPRESA TESTE LTDA:23285089000185";
constexpr const char* kCsc = "0123456789ABCDEF0123456789ABCDEF";

std::string PastaTemporaria(const std::string& nome) {
  std::string modelo = "/tmp/zandrino-" + nome + "-XXXXXX";
  return mkdtemp(modelo.data());
}

// An A1 certificate valid for a year (password "segredo"), made once per run.
std::string CertificadoValido() {
  static const std::string arquivo = [] {
    static const std::string pasta = PastaTemporaria("a1");
    std::atexit([] {
      std::error_code erro;
      fs::remove_all(pasta, erro);
    });
    OpcoesProcesso opcoes;
    opcoes.arquivoSaida = pasta + "/openssl.out";
    auto gerado = ExecutarPrograma(
        "openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "365", "-keyout", pasta + "/a1.key", "-out",
                    pasta + "/a1.pem", "-subj", std::string("/C=BR/O=ICP-Brasil/OU=Certificado PJ A1/CN=") + kSujeito},
        opcoes);
    EXPECT_EQ(gerado.codigoSaida, 0) << LerTexto(opcoes.arquivoSaida);
    auto exportado = ExecutarPrograma("openssl", {"pkcs12", "-export", "-in", pasta + "/a1.pem", "-inkey", pasta + "/a1.key",
                                                  "-out", pasta + "/a1.pfx", "-passout", "pass:segredo"},
                                      opcoes);
    EXPECT_EQ(exportado.codigoSaida, 0) << LerTexto(opcoes.arquivoSaida);
    return pasta + "/a1.pfx";
  }();
  return arquivo;
}

// A loopback socket bound to `porta` (0: any); listening when asked.
int Soquete(int porta, bool escutar) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in endereco{};
  endereco.sin_family = AF_INET;
  endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  endereco.sin_port = htons(static_cast<uint16_t>(porta));
  EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco), 0);
  if (escutar) {
    EXPECT_EQ(::listen(fd, 4), 0);
  }
  return fd;
}

int PortaDe(int fd) {
  sockaddr_in endereco{};
  socklen_t tamanho = sizeof endereco;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&endereco), &tamanho);
  return ntohs(endereco.sin_port);
}

// A port nothing listens on (taken from the system, then given back).
int PortaLivre() {
  const int fd = Soquete(0, false);
  const int porta = PortaDe(fd);
  ::close(fd);
  return porta;
}

// A pseudo-terminal standing for a serial port while it lives.
class TerminalSerial {
 public:
  TerminalSerial() : mestre_(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC)) {
    EXPECT_GE(mestre_, 0);
    ::grantpt(mestre_);
    ::unlockpt(mestre_);
    caminho_ = ::ptsname(mestre_);
  }
  ~TerminalSerial() { ::close(mestre_); }
  const std::string& Caminho() const { return caminho_; }

 private:
  int mestre_;
  std::string caminho_;
};

// Every file under the folder with its bytes, the back-office simulator's
// own files aside.
std::map<std::string, std::string> Fotografia(const std::string& pasta) {
  std::map<std::string, std::string> arquivos;
  for (const auto& entrada : fs::recursive_directory_iterator(pasta)) {
    const std::string relativo = fs::relative(entrada.path(), pasta).string();
    if (relativo.rfind("sim.", 0) == 0) continue;
    arquivos[relativo] = entrada.is_regular_file() ? LerTexto(entrada.path().string()) : "<pasta>";
  }
  return arquivos;
}

struct Saida {
  int codigo = -1;
  std::string texto;
};

class VerificacaoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cups_ = std::make_unique<CupsTemporario>();
    pastaSefaz_ = PastaTemporaria("sefaz-verif");
    pastaExecucao_ = PastaTemporaria("verif-cwd");
  }

  void TearDown() override {
    if (sefaz_.Pid()) sefaz_.Encerrar(5000);
    if (ocupada_ >= 0) ::close(ocupada_);
    std::error_code erro;
    fs::remove_all(pastaSefaz_, erro);
    fs::remove_all(pastaExecucao_, erro);
  }

  std::string Pasta() const { return servico_.Pasta(); }
  void Ini(const std::string& secao, const std::string& chave, const std::string& valor) {
    servico_.GravarIni(secao, chave, valor);
  }
  void IniDe(const std::string& arquivo, const std::string& secao, const std::string& chave, const std::string& valor) {
    GravarIni(secao, chave, valor, Pasta() + "/" + arquivo);
  }

  void InstalarCertificado(const std::string& origem, const std::string& nome, const std::string& senha) {
    fs::create_directories(Pasta() + "/certificados");
    fs::copy_file(origem, Pasta() + "/certificados/" + nome);
    if (!senha.empty()) Ini("CERTIFICADOS", nome, senha);
  }

  // A note of the company in the journal, as the service records it: the
  // journal is where the company's state and certificate are known.
  void NotaNoDiario(const std::string& chave, const std::string& empresa, int modelo, const std::string& uf,
                    const std::string& certificado) {
    nfe::RegistroNota registro;
    registro.chave = chave;
    registro.situacao = nfe::SituacaoNota::Autorizada;
    registro.contexto = {{"emp_pat", empresa}, {"emp_cert", certificado}, {"emp_estado", uf},
                         {"modelo", std::to_string(modelo)}};
    nfe::DiarioNfe(Pasta() + "/NFe/diario").Gravar(registro);
  }

  void IniciarSefaz() {
    sefaz_ = ProcessoFilho::Iniciar(SEFAZ_SIM_BIN, {"--dir", pastaSefaz_}, pastaSefaz_, pastaSefaz_ + "/sim.log");
    ASSERT_TRUE(Aguardar([&] { return !LerTexto(pastaSefaz_ + "/porta").empty(); }))
        << LerTexto(pastaSefaz_ + "/sim.log");
    fs::copy_file(pastaSefaz_ + "/servicos-nfe.ini", Pasta() + "/servicos-nfe.ini");
  }

  void MontarSaudavel() {
    servico_.IniciarSimulador();
    Ini("Servidor", "porta", std::to_string(PortaLivre()));
    // Typed in the clear: the check must leave them so.
    Ini("AUTENTICACAO", "USUARIO", "loja");
    Ini("AUTENTICACAO", "SENHA", "senha-da-loja");
    Ini("ECF", "Modelo", "ECFVirtual");
    Ini("ECF", "PortaCom", "ecf");
    fs::create_directories(Pasta() + "/tef/req");
    fs::create_directories(Pasta() + "/tef/resp");
    Ini("TEF", "TEF", "TefDial");
    Ini("TEF", "TefReq", Pasta() + "/tef/req");
    Ini("TEF", "TefResp", Pasta() + "/tef/resp");
    Ini("TEF", "Impressora", "Recibos");
    IniDe("CFE.ini", "CFE", "DLLSAT", SAT_SIM_LIB);
    InstalarCertificado(CertificadoValido(), "empresa.pfx", "segredo");
    IniDe("NFCE1.ini", "NFCE", "IdCSC", "000001");
    IniDe("NFCE1.ini", "NFCE", "CSC", kCsc);
    // NF-e has issued nothing yet: its state comes from the file.
    IniDe("NFE1.ini", "NFe", "UF", "RS");
    NotaNoDiario("41200323285089000185650010000013051817822496", "1", 65, "PR", kSujeito);
    IniciarSefaz();
    cups_->AdicionarImpressora("Recibos");
    Ini("RELATORIOS", "Vendas", "Recibos");
    Ini("BALANCA_ACBR", "MODELO", "2");  // balToledo
    Ini("BALANCA_ACBR", "PORTA", balanca_.Caminho());
    Ini("ETIQUETA", "PORTA", etiquetas_.Caminho());
  }

  void MontarQuebrada() {
    Ini("API_WEB", "servidor", "127.0.0.1:" + std::to_string(PortaLivre()));
    ocupada_ = Soquete(0, true);
    Ini("Servidor", "porta", std::to_string(PortaDe(ocupada_)));
    // Open to the network with the login the program ships with.
    Ini("Servidor", "Interfaces", "*");
    Ini("ECF", "Modelo", "Bematech");
    Ini("TEF", "TEF", "TefDial");
    Ini("TEF", "TefReq", Pasta() + "/tef-ausente/req");
    Ini("TEF", "TefResp", Pasta() + "/tef-ausente/resp");
    IniDe("CFE.ini", "CFE", "DLLSAT", "/nao/existe/libsat.so");
    const std::string vencido = std::string(CERTIFICADOS_TESTE) + "/expired_certificate.pfx";
    InstalarCertificado(vencido, "velho.pfx", "associacao");
    InstalarCertificado(vencido, "errado.pfx", "x");
    InstalarCertificado(vencido, "sem-senha.pfx", "");
    IniDe("NFCE2.ini", "NFCE", "IdCSC", "1");
    // The journal's state wins over the file's: the table has PR only.
    IniDe("NFCE2.ini", "NFCE", "UF", "SP");
    NotaNoDiario("41200323285089000185650010000013061817822490", "2", 65, "PR", "OUTRA EMPRESA LTDA");
    IniDe("servicos-nfe.ini", "PR-2-65", "NFeStatusServico4",
          "https://127.0.0.1:" + std::to_string(PortaLivre()) + "/ws/NfeStatusServico4.asmx");
    Ini("RELATORIOS", "Caixa", "Inexistente");
    Ini("BALANCA_ACBR", "MODELO", "2");
    Ini("BALANCA_ACBR", "PORTA", "/dev/ttyZANDRINO-ausente");
    std::ofstream(Pasta() + "/nao-e-porta.txt") << "texto";
    Ini("ETIQUETA", "PORTA", Pasta() + "/nao-e-porta.txt");
  }

  Saida Verificar(bool json) {
    const std::string arquivo = pastaExecucao_ + "/saida.txt";
    OpcoesProcesso opcoes;
    opcoes.arquivoSaida = arquivo;
    opcoes.pastaTrabalho = pastaExecucao_;
    std::vector<std::string> argumentos = {"--check", "--home", Pasta()};
    if (json) argumentos.push_back("--json");
    auto r = ExecutarPrograma(ServicoTeste::BinarioPadrao(), argumentos, opcoes);
    EXPECT_TRUE(r.terminou) << r.mensagem;
    return {r.codigoSaida, LerTexto(arquivo)};
  }

  ServicoTeste servico_;
  std::unique_ptr<CupsTemporario> cups_;
  ProcessoFilho sefaz_;
  std::string pastaSefaz_;
  std::string pastaExecucao_;
  TerminalSerial balanca_, etiquetas_;
  int ocupada_ = -1;
};

std::vector<std::string> Linhas(const std::string& texto, const std::string& prefixo) {
  std::vector<std::string> linhas;
  std::istringstream entrada(texto);
  for (std::string linha; std::getline(entrada, linha);)
    if (linha.rfind(prefixo, 0) == 0) linhas.push_back(linha);
  return linhas;
}

bool TemLinha(const std::string& texto, const std::string& comeco, const std::string& trecho) {
  for (const auto& linha : Linhas(texto, comeco))
    if (linha.find(trecho) != std::string::npos) return true;
  return false;
}

TEST_F(VerificacaoTest, HealthyFolderExitsZeroAndEveryPartWasTried) {
  MontarSaudavel();
  const auto antes = Fotografia(Pasta());
  const Saida saida = Verificar(false);
  EXPECT_EQ(saida.codigo, 0) << saida.texto;
  EXPECT_NE(saida.texto.find("Nenhum problema encontrado."), std::string::npos) << saida.texto;
  EXPECT_TRUE(Linhas(saida.texto, "ERRO").empty()) << saida.texto;
  // Found, not skipped: each part says what it reached.
  const struct {
    const char* comeco;
    std::string trecho;
  } esperados[] = {
      {"OK    Porta: ", "em 127.0.0.1 livre"},
      {"OK    Rede: ", "somente este computador"},
      {"OK    API web: ", "respondeu 200"},
      {"OK    ECF: ", "ECFVirtual em " + Pasta() + "/ecf"},
      {"OK    TEF: ", "TEF/TefReq " + Pasta() + "/tef/req/"},
      {"OK    TEF: ", "TEF/TefResp " + Pasta() + "/tef/resp/"},
      {"OK    SAT (CFE.ini): ", std::string(SAT_SIM_LIB) + " carregada"},
      {"OK    Certificado empresa.pfx: ", std::string("CN=") + kSujeito + " válido até"},
      {"OK    Certificado da empresa 1 (NFCE1.ini): ", "válido até"},
      {"OK    NFC-e empresa 1 (NFCE1.ini): ", "homologação"},
      {"OK    SEFAZ empresa 1 (NFCE1.ini) PR homologação: ", "alcançável"},
      {"OK    SEFAZ empresa 1 (NFE1.ini) RS homologação: ", "alcançável"},
      {"OK    Impressora (RELATORIOS/Vendas): ", "Recibos instalada no CUPS"},
      {"OK    Impressora (TEF/Impressora): ", "Recibos instalada no CUPS"},
      {"OK    Balança: ", balanca_.Caminho() + " acessível"},
      {"OK    Etiquetas: ", etiquetas_.Caminho() + " acessível"},
  };
  for (const auto& e : esperados)
    EXPECT_TRUE(TemLinha(saida.texto, e.comeco, e.trecho)) << e.comeco << e.trecho << "\n" << saida.texto;
  // Nothing changed: passwords typed in the clear are still so, the virtual
  // ECF's folder was not made, the journal is as it was.
  EXPECT_EQ(Fotografia(Pasta()), antes);
  EXPECT_FALSE(fs::exists(Pasta() + "/ecf"));
  for (const char* segredo : {"segredo", "senha-da-loja", kCsc})
    EXPECT_EQ(saida.texto.find(segredo), std::string::npos) << segredo;
}

// Checked while the service runs, as a technician does on a working till:
// the port is the service's own, not a fault.
TEST_F(VerificacaoTest, TheRunningServiceHoldsItsOwnPort) {
  MontarSaudavel();
  const std::string porta = LerIni("Servidor", "porta", servico_.CaminhoIni(), "");
  ASSERT_TRUE(servico_.IniciarServico()) << servico_.SaidaServico();
  const Saida saida = Verificar(false);
  EXPECT_EQ(saida.codigo, 0) << saida.texto;
  EXPECT_TRUE(TemLinha(saida.texto, "OK    Porta: ", "porta " + porta + " em 127.0.0.1 em uso por um Zandrino"))
      << saida.texto;
}

// A fiscal printer on a serial port is asked who it is and how it is.
TEST_F(VerificacaoTest, AnEscECFPrinterSaysWhoItIsAndWhetherItAnswers) {
  MontarSaudavel();
  sim::SimuladorECF impressora("escecf", pastaExecucao_ + "/memoria-ecf", pastaExecucao_ + "/ttyECF");
  Ini("ECF", "Modelo", "EscECF");
  Ini("ECF", "PortaCom", impressora.Caminho());
  Ini("ECF", "TimeOut", "1");
  Saida saida = Verificar(false);
  EXPECT_EQ(saida.codigo, 0) << saida.texto;
  EXPECT_TRUE(TemLinha(saida.texto, "OK    ECF: ", "EscECF em " + impressora.Caminho() + ": ")) << saida.texto;
  EXPECT_TRUE(TemLinha(saida.texto, "OK    ECF: ", "número de série ")) << saida.texto;
  EXPECT_TRUE(TemLinha(saida.texto, "OK    ECF: ", "estado Livre")) << saida.texto;

  // Plugged in but silent: the port is fine, the printer is the fault.
  impressora.Emulador().DesligarEm("ESTADO", impressora.Emulador().Recebidos("ESTADO") + 1);
  saida = Verificar(false);
  EXPECT_EQ(saida.codigo, 1) << saida.texto;
  EXPECT_TRUE(TemLinha(saida.texto, "OK    ECF: ", impressora.Caminho() + " acessível")) << saida.texto;
  EXPECT_TRUE(TemLinha(saida.texto, "ERRO  ECF: ", "não respondeu")) << saida.texto;
}

TEST_F(VerificacaoTest, BrokenFolderExitsOneWithALineForEachFault) {
  MontarQuebrada();
  const std::string porta = LerIni("Servidor", "porta", servico_.CaminhoIni(), "");
  const auto antes = Fotografia(Pasta());
  const Saida saida = Verificar(false);
  EXPECT_EQ(saida.codigo, 1) << saida.texto;
  const struct {
    const char* comeco;
    std::string trecho;
  } esperados[] = {
      {"ERRO  Porta: ", "a porta " + porta + " em 0.0.0.0 já está em uso"},
      {"ERRO  Rede: ", "login de fábrica"},
      {"ERRO  API web: ", "não responde"},
      {"ERRO  ECF: ", "o modelo Bematech não tem driver nesta versão"},
      {"ERRO  TEF: ", "a pasta " + Pasta() + "/tef-ausente/req/ não existe (TEF/TefReq)"},
      {"ERRO  TEF: ", "a pasta " + Pasta() + "/tef-ausente/resp/ não existe (TEF/TefResp)"},
      {"ERRO  SAT (CFE.ini): ", "a biblioteca do SAT /nao/existe/libsat.so não existe"},
      {"ERRO  Certificado errado.pfx: ", "senha errada"},
      {"ERRO  Certificado sem-senha.pfx: ", "sem senha em CERTIFICADOS/sem-senha.pfx"},
      {"ERRO  Certificado velho.pfx: ", "venceu em 02/10/2010"},
      {"ERRO  NFC-e empresa 2 (NFCE2.ini): ", "CSC ausente ou inválido"},
      {"ERRO  Certificado da empresa 2 (NFCE2.ini): ", "corresponde a \"OUTRA EMPRESA LTDA\""},
      {"ERRO  SEFAZ empresa 2 (NFCE2.ini) PR homologação: ", "não responde"},
      {"ERRO  Impressora (RELATORIOS/Caixa): ", "\"Inexistente\" não existe no CUPS"},
      {"ERRO  Balança: ", "/dev/ttyZANDRINO-ausente (BALANCA_ACBR/PORTA) não existe"},
      {"ERRO  Etiquetas: ", "não é uma porta serial"},
  };
  for (const auto& e : esperados) {
    EXPECT_TRUE(TemLinha(saida.texto, e.comeco, e.trecho)) << e.comeco << e.trecho << "\n" << saida.texto;
  }
  // No other fault is reported, and every fault says how to fix it.
  const auto erros = Linhas(saida.texto, "ERRO");
  EXPECT_EQ(erros.size(), std::size(esperados)) << saida.texto;
  for (const auto& linha : erros) EXPECT_NE(linha.find(" Como resolver: "), std::string::npos) << linha;
  EXPECT_NE(saida.texto.find(std::to_string(std::size(esperados)) + " problemas encontrados."), std::string::npos);
  EXPECT_EQ(Fotografia(Pasta()), antes);
  EXPECT_EQ(saida.texto.find("associacao"), std::string::npos);
}

// Digits aside (a port, a time in a network message), the same text.
std::string SemDigitos(std::string texto) {
  texto.erase(std::remove_if(texto.begin(), texto.end(), [](unsigned char c) { return std::isdigit(c); }), texto.end());
  return texto;
}

class VerificacaoJsonTest : public VerificacaoTest, public ::testing::WithParamInterface<bool> {};

TEST_P(VerificacaoJsonTest, JsonSaysWhatTheTextSays) {
  const bool quebrada = GetParam();
  if (quebrada)
    MontarQuebrada();
  else
    MontarSaudavel();
  const auto antes = Fotografia(Pasta());
  const Saida texto = Verificar(false);
  const Saida json = Verificar(true);
  EXPECT_EQ(texto.codigo, quebrada ? 1 : 0);
  EXPECT_EQ(json.codigo, texto.codigo);
  nlohmann::json itens;
  ASSERT_NO_THROW(itens = nlohmann::json::parse(json.texto)) << json.texto;
  ASSERT_TRUE(itens.is_array());
  // The text lists the same items, in the same order.
  std::vector<std::string> linhas;
  std::istringstream entrada(texto.texto);
  for (std::string linha; std::getline(entrada, linha);)
    if (linha.rfind("OK    ", 0) == 0 || linha.rfind("ERRO  ", 0) == 0) linhas.push_back(linha);
  ASSERT_EQ(itens.size(), linhas.size()) << texto.texto << json.texto;
  size_t problemas = 0;
  for (size_t i = 0; i < itens.size(); ++i) {
    const auto& item = itens[i];
    ASSERT_EQ(item.size(), 4u) << item.dump();
    ASSERT_TRUE(item["item"].is_string() && item["ok"].is_boolean() && item["mensagem"].is_string() &&
                item["correcao"].is_string())
        << item.dump();
    const bool ok = item["ok"];
    problemas += ok ? 0 : 1;
    EXPECT_EQ(item["correcao"].get<std::string>().empty(), ok) << item.dump();
    const std::string comeco = std::string(ok ? "OK    " : "ERRO  ") + item["item"].get<std::string>() + ": ";
    EXPECT_EQ(linhas[i].rfind(comeco, 0), 0u) << linhas[i] << " / " << item.dump();
    std::string mensagem = SemDigitos(item["mensagem"].get<std::string>());
    while (!mensagem.empty() && mensagem.back() == '.') mensagem.pop_back();
    EXPECT_NE(SemDigitos(linhas[i]).find(mensagem), std::string::npos) << linhas[i] << " / " << item.dump();
  }
  EXPECT_EQ(problemas, Linhas(texto.texto, "ERRO").size());
  EXPECT_EQ(Fotografia(Pasta()), antes);
}

INSTANTIATE_TEST_SUITE_P(Pastas, VerificacaoJsonTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Broken" : "Healthy"; });

}  // namespace
}  // namespace zandrino::teste
