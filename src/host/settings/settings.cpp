#include "host/settings/settings.h"

#include <algorithm>
#include <atomic>

#include "host/core/programa.h"
#include "platform/base/erro.h"
#include "platform/ini/ini_profile.h"

namespace zandrino {
namespace {

// Names shown in a message with their control characters as \xHH.
std::string ParaTextoVisivel(const std::string& texto) {
  static const char* hex = "0123456789ABCDEF";
  std::string saida;
  for (unsigned char c : texto) {
    if (c < 0x20 || c == 0x7F) {
      saida += "\\x";
      saida += hex[c >> 4];
      saida += hex[c & 15];
    } else {
      saida += static_cast<char>(c);
    }
  }
  return saida;
}

std::atomic<unsigned long long> gravacoesIni{0};

}  // namespace

unsigned long long GeracaoGravacoesIni() { return gravacoesIni.load(std::memory_order_acquire); }

std::string CaminhoQuelmarIni() { return PastaPrograma() + "quelmar.ini"; }

std::string CaminhoArquivoIni(const std::string& arquivo) {
  std::string caminho = arquivo;
  std::replace(caminho.begin(), caminho.end(), '\\', '/');
  if (caminho.empty() || caminho.front() == '/') return caminho;
  return PastaPrograma() + caminho;
}

std::string LerIni(const std::string& secao, const std::string& chave, const std::string& arquivo,
                   const std::string& padrao) {
  if (arquivo.empty()) return padrao;
  try {
    return LerPerfilIni(CaminhoArquivoIni(arquivo), secao, chave, padrao);
  } catch (const std::exception&) {
    return padrao;
  }
}

bool TemCaractereControle(const std::string& texto) {
  for (unsigned char c : texto)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

void GravarIni(const std::string& secao, const std::string& chave, const std::string& valor,
               const std::string& arquivo) {
  if (arquivo.empty()) throw EZandrino("Arquivo de configuração não informado");
  // A line break would add lines of its own to the file, and a NUL cuts the
  // value for every reader: such a value never reaches the file.
  if (TemCaractereControle(secao) || TemCaractereControle(chave) || TemCaractereControle(valor))
    throw EZandrino("Valor com caractere de controle não pode ser gravado na configuração (" +
                    ParaTextoVisivel(secao) + "/" + ParaTextoVisivel(chave) + ")");
  try {
    GravarPerfilIni(CaminhoArquivoIni(arquivo), secao, chave, valor);
    gravacoesIni.fetch_add(1, std::memory_order_release);
  } catch (const EZandrino&) {
    throw;
  } catch (const std::exception& erro) {
    throw EZandrino(erro.what());
  }
}

}  // namespace zandrino
