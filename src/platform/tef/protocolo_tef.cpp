#include "platform/tef/protocolo_tef.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/base/erro.h"
#include "platform/base/texto.h"

namespace zandrino {
namespace {

// Code points of Windows-1252 bytes 0x80-0x9F (0 where the byte is unused).
constexpr char32_t kCp1252Alto[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

void AnexarUtf8(std::string& saida, char32_t cp) {
  if (cp < 0x80) {
    saida += static_cast<char>(cp);
  } else if (cp < 0x800) {
    saida += static_cast<char>(0xC0 | (cp >> 6));
    saida += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    saida += static_cast<char>(0xE0 | (cp >> 12));
    saida += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    saida += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    saida += static_cast<char>(0xF0 | (cp >> 18));
    saida += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    saida += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    saida += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool ChaveValida(const std::string& linha) {
  if (linha.size() < 7) return false;
  for (int i = 0; i < 7; ++i) {
    char c = linha[static_cast<size_t>(i)];
    if (i == 3 ? c != '-' : (c < '0' || c > '9')) return false;
  }
  return true;
}

std::string AparaDireita(std::string texto) {
  while (!texto.empty() && (texto.back() == ' ' || texto.back() == '\t' || texto.back() == '\r'))
    texto.pop_back();
  return texto;
}

// A field's value without the blanks around it (the line's CR too).
std::string AparaCampo(const std::string& texto) { return Aparar(texto, " \t\r"); }

// Receipt lines (029-, 711-, 713-, 715- except the -000 counters) are quoted
// so that their leading and trailing blanks survive.
bool CampoDeLinhaDeComprovante(const std::string& chave) {
  std::string grupo = chave.substr(0, 3);
  return (grupo == "029" || grupo == "711" || grupo == "713" || grupo == "715") &&
         chave.substr(4) != "000";
}

// Any other value is quoted only when the reader would otherwise change it:
// blanks at either end (lines are trimmed) or quotes around the whole value
// (one pair is taken off).
bool PrecisaDeAspas(const std::string& valor) {
  if (valor.empty()) return false;
  auto branco = [](char c) { return c == ' ' || c == '\t'; };
  return branco(valor.front()) || branco(valor.back()) ||
         (valor.size() >= 2 && valor.front() == '"' && valor.back() == '"');
}

std::string Tres(int n) {
  char texto[8];
  std::snprintf(texto, sizeof texto, "%03d", n);
  return texto;
}

std::vector<std::string> LinhasDoGrupo(const ArquivoTEF& arquivo, const std::string& contador,
                                       const std::string& grupo) {
  std::vector<std::string> linhas;
  int64_t quantidade = arquivo.Inteiro(contador, -1);
  if (quantidade > 999) quantidade = 999;
  if (quantidade >= 0) {
    for (int i = 1; i <= quantidade; ++i) linhas.push_back(arquivo.Valor(grupo + "-" + Tres(i)));
    return linhas;
  }
  // Without the counter, every numbered line of the group, in file order.
  for (const auto& campo : arquivo.Campos())
    if (campo.chave.compare(0, 3, grupo) == 0 && campo.chave.substr(4) != "000")
      linhas.push_back(campo.valor);
  return linhas;
}

void DefinirAutomacao(ArquivoTEF& arquivo, const IdentificacaoAutomacao& automacao) {
  if (!automacao.nomeAplicacao.empty()) arquivo.Definir("701-000", automacao.nomeAplicacao);
  if (!automacao.versaoAplicacao.empty()) arquivo.Definir("702-000", automacao.versaoAplicacao);
  arquivo.Definir("703-000", automacao.registroCertificacao);
  if (automacao.capacidades > 0) arquivo.Definir("706-000", std::to_string(automacao.capacidades));
  if (!automacao.softwareHouse.empty()) arquivo.Definir("716-000", automacao.softwareHouse);
}

}  // namespace

std::string Cp1252ParaUtf8(const std::string& bytes) {
  std::string saida;
  saida.reserve(bytes.size());
  for (unsigned char c : bytes) {
    char32_t cp = c;
    if (c >= 0x80 && c < 0xA0) cp = kCp1252Alto[c - 0x80] ? kCp1252Alto[c - 0x80] : U'?';
    AnexarUtf8(saida, cp);
  }
  return saida;
}

std::string Utf8ParaCp1252(const std::string& texto) {
  std::string saida;
  saida.reserve(texto.size());
  size_t i = 0;
  while (i < texto.size()) {
    unsigned char c = static_cast<unsigned char>(texto[i]);
    char32_t cp = 0;
    int extras = 0;
    if (c < 0x80) {
      cp = c;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F, extras = 1;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F, extras = 2;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07, extras = 3;
    } else {
      saida += '?';
      ++i;
      continue;
    }
    if (i + static_cast<size_t>(extras) >= texto.size()) {  // cut in the middle of a character
      saida += '?';
      break;
    }
    bool valido = true;
    for (int k = 1; k <= extras; ++k) {
      unsigned char d = static_cast<unsigned char>(texto[i + static_cast<size_t>(k)]);
      if ((d & 0xC0) != 0x80) {
        valido = false;
        break;
      }
      cp = (cp << 6) | (d & 0x3F);
    }
    if (!valido) {
      saida += '?';
      ++i;
      continue;
    }
    i += static_cast<size_t>(extras) + 1;
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
      saida += static_cast<char>(cp);
      continue;
    }
    char byte = '?';
    for (int k = 0; k < 32; ++k)
      if (kCp1252Alto[k] == cp) byte = static_cast<char>(0x80 + k);
    saida += byte;
  }
  return saida;
}

std::string ValorEmCentavos(Dinheiro valor, ZeroPermitido zero) {
  const int64_t centavos = valor.Centavos();
  if (centavos < 0 || centavos > kMaximoCentavosTEF || (centavos == 0 && zero == ZeroPermitido::Nao))
    throw EZandrino("Valor da transação TEF inválido: " + FormatarDinheiro(valor, Separador::Virgula));
  return FormatarEscalado(centavos, 0, Separador::Virgula);
}

void ValidarValorTEF(Dinheiro valor) { ValorEmCentavos(valor, ZeroPermitido::Nao); }

Dinheiro CentavosParaValor(const std::string& texto) {
  return Dinheiro::DeCentavos(LerInteiro(AparaCampo(texto)).value_or(0));
}

const char* NomeOperacao(OperacaoTEF operacao) {
  switch (operacao) {
    case OperacaoTEF::CRT: return "CRT";
    case OperacaoTEF::ADM: return "ADM";
    case OperacaoTEF::CNF: return "CNF";
    case OperacaoTEF::NCN: return "NCN";
    case OperacaoTEF::CNC: return "CNC";
    case OperacaoTEF::ATV: return "ATV";
  }
  return "";
}

void ArquivoTEF::Definir(const std::string& chave, const std::string& valor) {
  // A line break inside a value would start a new field in the file: a value
  // taken from a request (a document number, a receipt line) must never be
  // able to add or change fields of the exchange.
  std::string limpo = valor;
  for (char& c : limpo)
    if (c == '\r' || c == '\n') c = ' ';
  for (auto& campo : campos_) {
    if (campo.chave == chave) {
      campo.valor = limpo;
      return;
    }
  }
  campos_.push_back({chave, limpo});
}

std::string ArquivoTEF::Valor(const std::string& chave) const {
  for (const auto& campo : campos_)
    if (campo.chave == chave) return campo.valor;
  return {};
}

bool ArquivoTEF::Contem(const std::string& chave) const {
  for (const auto& campo : campos_)
    if (campo.chave == chave) return true;
  return false;
}

int64_t ArquivoTEF::Inteiro(const std::string& chave, int64_t padrao) const {
  if (!Contem(chave)) return padrao;
  std::string limpo = AparaCampo(Valor(chave));
  int64_t valor = 0;
  auto [fim, erro] = std::from_chars(limpo.data(), limpo.data() + limpo.size(), valor);
  if (erro != std::errc() || fim != limpo.data() + limpo.size() || limpo.empty()) return padrao;
  return valor;
}

std::string ArquivoTEF::Texto() const {
  std::string texto;
  for (const auto& campo : campos_) {
    if (campo.chave == "999-999") continue;
    texto += campo.chave + " = ";
    const bool aspas = CampoDeLinhaDeComprovante(campo.chave) || PrecisaDeAspas(campo.valor);
    texto += aspas ? "\"" + campo.valor + "\"" : campo.valor;
    texto += "\r\n";
  }
  texto += "999-999 = 0\r\n";
  return texto;
}

std::string ArquivoTEF::Bytes() const { return Utf8ParaCp1252(Texto()); }

ArquivoTEF ArquivoTEF::Decodificar(const std::string& bytes) {
  LeitorArquivoTEF leitor;
  leitor.Alimentar(bytes);
  leitor.Encerrar();
  if (!leitor.Completo()) throw EZandrino("Arquivo TEF incompleto: falta o campo 999-999.");
  return leitor.Arquivo();
}

ArquivoTEF ArquivoTEF::DecodificarTexto(const std::string& texto) {
  return Decodificar(Utf8ParaCp1252(texto));
}

void LeitorArquivoTEF::Alimentar(const std::string& bytes) {
  pendente_ += bytes;
  size_t inicio = 0;
  for (;;) {
    size_t fim = pendente_.find('\n', inicio);
    if (fim == std::string::npos) break;
    ProcessarLinha(pendente_.substr(inicio, fim - inicio));
    inicio = fim + 1;
  }
  pendente_.erase(0, inicio);
}

void LeitorArquivoTEF::Encerrar() {
  if (!pendente_.empty()) ProcessarLinha(pendente_);
  pendente_.clear();
}

void LeitorArquivoTEF::ProcessarLinha(const std::string& bruta) {
  ++numeroLinha_;
  if (completo_) return;  // anything after the trailer is not part of the file
  std::string linha = Cp1252ParaUtf8(AparaDireita(bruta));
  if (AparaCampo(linha).empty()) return;
  auto invalida = [&](const std::string& motivo) {
    return EZandrino("Arquivo TEF inválido na linha " + std::to_string(numeroLinha_) + ": " +
                     motivo);
  };
  if (!ChaveValida(linha)) throw invalida("campo sem código NNN-NNN");
  std::string chave = linha.substr(0, 7);
  size_t igual = linha.find_first_not_of(" \t", 7);
  if (igual == std::string::npos || linha[igual] != '=') throw invalida("falta o sinal = no campo " + chave);
  std::string valor = linha.substr(igual + 1);
  size_t inicioValor = valor.find_first_not_of(" \t");
  valor = inicioValor == std::string::npos ? std::string() : valor.substr(inicioValor);
  if (valor.size() >= 2 && valor.front() == '"' && valor.back() == '"')
    valor = valor.substr(1, valor.size() - 2);
  if (chave == "999-999") {
    completo_ = true;
    return;
  }
  arquivo_.Definir(chave, valor);
}

ArquivoTEF MontarCRT(int64_t id, Dinheiro valor, const std::string& documentoVinculado, int moeda,
                     const IdentificacaoAutomacao& automacao) {
  ArquivoTEF arquivo;
  arquivo.Definir("000-000", "CRT");
  arquivo.Definir("001-000", std::to_string(id));
  if (!documentoVinculado.empty()) arquivo.Definir("002-000", documentoVinculado);
  arquivo.Definir("003-000", ValorEmCentavos(valor));
  arquivo.Definir("004-000", std::to_string(moeda));
  DefinirAutomacao(arquivo, automacao);
  return arquivo;
}

ArquivoTEF MontarADM(int64_t id, const IdentificacaoAutomacao& automacao) {
  ArquivoTEF arquivo;
  arquivo.Definir("000-000", "ADM");
  arquivo.Definir("001-000", std::to_string(id));
  DefinirAutomacao(arquivo, automacao);
  return arquivo;
}

ArquivoTEF MontarATV(int64_t id) {
  ArquivoTEF arquivo;
  arquivo.Definir("000-000", "ATV");
  arquivo.Definir("001-000", std::to_string(id));
  return arquivo;
}

ArquivoTEF MontarConfirmacao(OperacaoTEF operacao, int64_t id, const std::string& rede,
                             const std::string& nsu, const std::string& finalizacao) {
  ArquivoTEF arquivo;
  arquivo.Definir("000-000", NomeOperacao(operacao));
  arquivo.Definir("001-000", std::to_string(id));
  arquivo.Definir("010-000", rede);
  arquivo.Definir("012-000", nsu);
  arquivo.Definir("027-000", finalizacao);
  return arquivo;
}

ArquivoTEF MontarCNC(int64_t id, const std::string& rede, const std::string& nsu,
                     const std::string& data, const std::string& hora, Dinheiro valor,
                     const IdentificacaoAutomacao& automacao) {
  ArquivoTEF arquivo;
  arquivo.Definir("000-000", "CNC");
  arquivo.Definir("001-000", std::to_string(id));
  arquivo.Definir("003-000", ValorEmCentavos(valor, ZeroPermitido::Sim));
  arquivo.Definir("010-000", rede);
  arquivo.Definir("012-000", nsu);
  arquivo.Definir("022-000", data);
  arquivo.Definir("023-000", hora);
  DefinirAutomacao(arquivo, automacao);
  return arquivo;
}

bool RespostaGerenciador::Aprovada() const {
  return arquivo.Contem("009-000") && AparaCampo(arquivo.Valor("009-000")) == "0";
}

std::vector<std::string> RespostaGerenciador::LinhasComprovante() const {
  return LinhasDoGrupo(arquivo, "028-000", "029");
}

std::vector<std::string> RespostaGerenciador::LinhasPrimeiraVia() const {
  auto via = LinhasDoGrupo(arquivo, "712-000", "713");
  return via.empty() ? LinhasComprovante() : via;
}

std::vector<std::string> RespostaGerenciador::LinhasSegundaVia() const {
  auto via = LinhasDoGrupo(arquivo, "714-000", "715");
  return via.empty() ? LinhasComprovante() : via;
}

std::string JuntarLinhas(const std::vector<std::string>& linhas) {
  std::string texto;
  for (size_t i = 0; i < linhas.size(); ++i) {
    if (i) texto += "\r\n";
    texto += linhas[i];
  }
  return texto;
}

}  // namespace zandrino
