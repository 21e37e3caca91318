#include "nfe/venda_nfce.h"

#include <filesystem>

#include "platform/base/arquivo_atomico.h"
#include "platform/base/erro.h"

namespace zandrino {

namespace {

std::string Escapado(const std::string& valor, const char* nome) {
  if (valor.size() > 60) throw EZandrino(std::string(nome) + " longo demais para identificar a venda: " + valor);
  static const char* kHex = "0123456789ABCDEF";
  std::string texto;
  for (unsigned char c : valor) {
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
      texto += static_cast<char>(c);
    } else {
      texto += '%';
      texto += kHex[c >> 4];
      texto += kHex[c & 15];
    }
  }
  return texto;
}

}  // namespace

std::string ArquivoMarcadorVenda(const std::string& pasta, const std::string& empresa, const std::string& fatura,
                                 const std::string& serie) {
  return pasta + "/NFCE_" + Escapado(empresa, "Código de empresa") + "_" + Escapado(fatura, "Fatura") + "_" +
         Escapado(serie, "Série") + ".json";
}

std::optional<TMarcadorVendaNfce> LerMarcadorVenda(const std::string& arquivo) {
  std::error_code erro;
  if (!std::filesystem::exists(arquivo, erro)) return std::nullopt;
  TMarcadorVendaNfce marcador;
  try {
    DeJson(LerArquivo(arquivo), marcador);
  } catch (const std::exception& falha) {
    throw EZandrino("Marcador da venda ilegível (" + arquivo + "): " + falha.what());
  }
  return marcador;
}

void GravarMarcadorVenda(const std::string& arquivo, const TMarcadorVendaNfce& marcador) {
  CriarPasta(std::filesystem::path(arquivo).parent_path().string());
  GravarArquivoAtomico(arquivo, ParaTextoJson(marcador) + "\n");
}

}  // namespace zandrino
