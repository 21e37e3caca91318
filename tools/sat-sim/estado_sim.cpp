#include <spawn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include "sim_interno.h"

extern char** environ;

namespace zandrino::satsim {

std::string Pasta() {
  const char* pasta = std::getenv("SAT_SIM_PASTA");
  std::string p = pasta && *pasta ? pasta : "sat-sim";
  mkdir(p.c_str(), 0700);
  mkdir((p + "/respostas").c_str(), 0700);
  return p;
}

std::string Arquivo(const std::string& nome) { return Pasta() + "/" + nome; }

bool Existe(const std::string& nome) {
  struct stat st;
  return stat(Arquivo(nome).c_str(), &st) == 0;
}

std::string Ler(const std::string& nome) {
  std::ifstream in(Arquivo(nome), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void Gravar(const std::string& nome, const std::string& conteudo) {
  const std::string destino = Arquivo(nome);
  const std::string temporario = destino + ".tmp" + std::to_string(getpid());
  {
    std::ofstream out(temporario, std::ios::binary | std::ios::trunc);
    out << conteudo;
    out.flush();
    if (!out) throw std::runtime_error("sat-sim: não gravou " + destino);
  }
  if (std::rename(temporario.c_str(), destino.c_str()) != 0)
    throw std::runtime_error("sat-sim: não gravou " + destino);
}

void Remover(const std::string& nome) { std::remove(Arquivo(nome).c_str()); }

void AnexarLog(const std::string& origem, const std::string& texto) {
  static std::mutex guarda;
  std::lock_guard trava(guarda);
  std::time_t t = std::time(nullptr);
  char quando[32];
  std::tm tm{};
  localtime_r(&t, &tm);
  std::strftime(quando, sizeof quando, "%Y%m%d%H%M%S", &tm);
  std::ofstream out(Arquivo("sat.log"), std::ios::app);
  out << quando << '|' << origem << "|INFO|" << texto << '\n';
}

void EsperarSilencio() {
  while (Existe("silencioso")) std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

std::string Base64(const std::string& dados) {
  std::string saida(4 * ((dados.size() + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(saida.data()),
                          reinterpret_cast<const unsigned char*>(dados.data()), static_cast<int>(dados.size()));
  saida.resize(n < 0 ? 0 : static_cast<size_t>(n));
  return saida;
}

char DigitoVerificador(const std::string& digitos43) {
  int soma = 0, peso = 2;
  for (auto it = digitos43.rbegin(); it != digitos43.rend(); ++it) {
    soma += (*it - '0') * peso;
    peso = peso == 9 ? 2 : peso + 1;
  }
  int resto = soma % 11;
  return static_cast<char>('0' + (resto < 2 ? 0 : 11 - resto));
}

namespace {

// Runs a program (PATH lookup) and waits; true when it ended with status 0.
bool Rodar(const std::vector<std::string>& argumentos) {
  std::vector<char*> argv;
  for (const auto& a : argumentos) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t acoes;
  posix_spawn_file_actions_init(&acoes);
  posix_spawn_file_actions_addopen(&acoes, 1, "/dev/null", O_WRONLY, 0);
  const std::string erros = Arquivo("ferramentas.err");
  posix_spawn_file_actions_addopen(&acoes, 2, erros.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  int r = posix_spawnp(&pid, argv[0], &acoes, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&acoes);
  if (r != 0) return false;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

void GarantirCertificado() {
  static std::mutex guarda;
  std::lock_guard trava(guarda);
  if (Existe("chave.pem") && Existe("certificado.pem")) return;
  if (!Rodar({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", Arquivo("chave.pem"),
              "-out", Arquivo("certificado.pem"), "-days", "3650", "-subj",
              "/C=BR/O=Zandrino sat-sim/CN=SAT SIMULADO " + std::string(kNumeroSerie) + " (TESTE)"}))
    throw std::runtime_error("sat-sim: openssl não gerou o certificado de teste");
}

std::string AssinarXml(const std::string& xml, const std::string& id) {
  GarantirCertificado();
  static std::mutex guarda;
  std::lock_guard trava(guarda);
  const std::string entrada = Arquivo("assinar.xml"), saida = Arquivo("assinado.xml");
  Gravar("assinar.xml", xml);
  std::remove(saida.c_str());
  (void)id;
  if (!Rodar({"xmlsec1", "--sign", "--privkey-pem", Arquivo("chave.pem") + "," + Arquivo("certificado.pem"),
              "--id-attr:Id", "infCFe", "--output", saida, entrada}))
    throw std::runtime_error("sat-sim: xmlsec1 não assinou o documento");
  std::ifstream in(saida, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string AssinarTexto(const std::string& texto) {
  GarantirCertificado();
  FILE* f = std::fopen(Arquivo("chave.pem").c_str(), "r");
  if (!f) throw std::runtime_error("sat-sim: sem chave de teste");
  EVP_PKEY* chave = PEM_read_PrivateKey(f, nullptr, nullptr, nullptr);
  std::fclose(f);
  if (!chave) throw std::runtime_error("sat-sim: chave de teste ilegível");
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  size_t tamanho = 0;
  std::string assinatura;
  if (EVP_DigestSignInit(ctx, nullptr, EVP_sha256(), nullptr, chave) == 1 &&
      EVP_DigestSign(ctx, nullptr, &tamanho, reinterpret_cast<const unsigned char*>(texto.data()), texto.size()) == 1) {
    assinatura.resize(tamanho);
    if (EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(assinatura.data()), &tamanho,
                       reinterpret_cast<const unsigned char*>(texto.data()), texto.size()) == 1)
      assinatura.resize(tamanho);
    else
      assinatura.clear();
  }
  EVP_MD_CTX_free(ctx);
  EVP_PKEY_free(chave);
  if (assinatura.empty()) throw std::runtime_error("sat-sim: assinatura do QR-code falhou");
  return Base64(assinatura);
}

}  // namespace zandrino::satsim
