#include "fiscal_printer/reenvio_canceladas.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <filesystem>
#include <mutex>

#include "host/core/programa.h"
#include "host/integration/arquivos.h"
#include "host/integration/criacao_exclusiva.h"
#include "platform/base/erro.h"
#include "host/integration/funcao_class.h"
#include "host/log/log.h"
#include "host/web_api/conexao_rest.h"
#include "platform/base/arquivo_atomico.h"

namespace zandrino {
namespace {

std::mutex guardaHabilitar;
std::function<void()>& Habilitar() {
  static std::function<void()> habilitar;
  return habilitar;
}

int ValorHex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string CodificaURL(const std::string& texto) {
  static const char* kHex = "0123456789ABCDEF";
  std::string saida;
  saida.reserve(texto.size() * 3);
  for (unsigned char c : texto) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      saida += static_cast<char>(c);
    } else {
      saida += '%';
      saida += kHex[c >> 4];
      saida += kHex[c & 0x0F];
    }
  }
  return saida;
}

std::string DecodificaURL(const std::string& texto) {
  std::string saida;
  saida.reserve(texto.size());
  for (size_t i = 0; i < texto.size(); ++i) {
    char c = texto[i];
    if (c == '%' && i + 2 < texto.size() && ValorHex(texto[i + 1]) >= 0 &&
        ValorHex(texto[i + 2]) >= 0) {
      saida += static_cast<char>(ValorHex(texto[i + 1]) * 16 + ValorHex(texto[i + 2]));
      i += 2;
    } else if (c == '+') {
      saida += ' ';
    } else {
      saida += c;
    }
  }
  return saida;
}

void GravarVenda(const std::string& json) {
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  char carimbo[32];
  std::strftime(carimbo, sizeof carimbo, "%d%m%Y%H%M%S", &local);
  const std::string base = DiretorioIntegracao(TTipoArquivo::taECF) + "VENDA_" + carimbo;
  // Created only when the name is free: two sales finished in the same second
  // can never take the same file.
  for (int n = 1; n <= 100000; ++n) {
    std::string nome = base + (n == 1 ? "" : "_" + std::to_string(n)) + ".json";
    if (integracao_detalhe::GravarNovoArquivo(nome, json + "\n")) return;
  }
  throw EZandrino("Não foi possível gravar o arquivo da venda.");
}

int ReenviaVendasCanceladas() {
  static std::mutex passagem;
  std::lock_guard lock(passagem);
  int aceitos = 0;
  try {
    std::vector<std::string> arquivos;
    const std::string pasta = PastaPrograma() + "ECF/INTEGRA/";
    if (!std::filesystem::is_directory(pasta)) return 0;
    BuscaArquivos(arquivos, pasta, "CANCELADA_*.json");
    std::sort(arquivos.begin(), arquivos.end());
    for (const auto& arquivo : arquivos) {
      try {
        std::string texto = LerArquivo(arquivo);
        TConexaoREST conexao;
        conexao.ConectaAPI(EnderecoAPIWeb("/quelmar/cupom/v1/cancelarvenda?"), CodificaURL(texto), {}, {},
                           TTipoRequisicao::Post, 20000);
        if (conexao.status() == 200) {
          std::filesystem::remove(arquivo);
          ++aceitos;
        }
      } catch (const std::exception&) {
        // The file stays for the next pass.
      }
    }
  } catch (const std::exception&) {
  }
  return aceitos;
}

void DefinirHabilitarReenvio(std::function<void()> habilitar) {
  std::lock_guard lock(guardaHabilitar);
  Habilitar() = std::move(habilitar);
}

void HabilitarReenvioCanceladas() {
  std::function<void()> habilitar;
  {
    std::lock_guard lock(guardaHabilitar);
    habilitar = Habilitar();
  }
  if (habilitar) habilitar();
}

}  // namespace zandrino
