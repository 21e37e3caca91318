#include "peripherals/ishopp/arquivos_ishopp.h"

#include <cstdio>
#include <vector>

#include "platform/base/erro.h"
#include "platform/base/numeros.h"
#include "platform/base/texto.h"

namespace zandrino {
namespace {

constexpr const char* kQuebra = "\r\n";
constexpr size_t kInicioValor = 8;  // values start at the line's 9th character

bool PontuacaoDocumento(char c) {
  return c == '.' || c == ',' || c == '(' || c == ')' || c == '/' || c == '-';
}

bool ContinuacaoUtf8(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

size_t Caracteres(const std::string& texto) {
  size_t n = 0;
  for (char c : texto)
    if (!ContinuacaoUtf8(c)) ++n;
  return n;
}

// The first `n` characters (not bytes) of a UTF-8 text.
std::string Primeiros(const std::string& texto, size_t n) {
  size_t vistos = 0;
  for (size_t i = 0; i < texto.size(); ++i) {
    if (!ContinuacaoUtf8(texto[i])) {
      if (vistos == n) return texto.substr(0, i);
      ++vistos;
    }
  }
  return texto;
}

// A value as one line of the file: control characters become blanks, so no
// value can end its line and start a record of its own.
std::string SemControles(const std::string& valor) { return ControlesEmBranco(valor); }

std::string Linha(const std::string& chave, const std::string& valor) {
  return chave + " = " + SemControles(valor) + kQuebra;
}

bool Digito(char c) { return c >= '0' && c <= '9'; }
bool MaiusculaOuDigito(char c) { return Digito(c) || (c >= 'A' && c <= 'Z'); }

// A document field of the file: once the punctuation is gone, digits only (a
// CPF or a CNPJ), or the alphanumeric CNPJ's twelve letters or digits and two
// check digits. Empty passes: the mall answers for it.
std::string DocumentoConferido(const std::string& texto, const std::string& campo) {
  const std::string documento = DocumentoIshopp(texto);
  bool valido = documento.size() <= 14;
  for (size_t i = 0; i < documento.size() && valido; ++i)
    valido = documento.size() == 14 && i < 12 ? MaiusculaOuDigito(documento[i]) : Digito(documento[i]);
  if (!valido) throw EZandrino("Documento inválido para o iShopp (" + campo + "): \"" + SemControles(texto) + "\"");
  return documento;
}

// A cheque's branch, account or number: digits, with the hyphen, dot and X
// that banks write in check digits.
const std::string& NumeroBancarioConferido(const std::string& texto, const std::string& campo) {
  for (char c : texto)
    if (!Digito(c) && c != '-' && c != '.' && c != 'X' && c != 'x')
      throw EZandrino("Valor inválido para o iShopp (" + campo + "): \"" + SemControles(texto) + "\"");
  return texto;
}

Dinheiro Soma(const TIshopp& venda, std::initializer_list<int> tipos) {
  Dinheiro soma;
  for (const auto& condicao : venda.FCondicao)
    for (int tipo : tipos)
      if (condicao.FTipo_Moeda == tipo) soma += condicao.FValor;
  return soma;
}

// "00-00 = VENDA" -> key "00-00", value "VENDA"; the value is the line from
// its 9th character, whatever stands before it.
struct Registro {
  std::string chave;
  std::string valor;
};

std::vector<Registro> Registros(const std::string& texto) {
  std::vector<Registro> registros;
  for (const auto& linha : DividirLinhas(texto)) {
    Registro r;
    r.chave = linha.substr(0, 5);
    if (linha.size() > kInicioValor) r.valor = linha.substr(kInicioValor);
    registros.push_back(std::move(r));
  }
  return registros;
}

}  // namespace

std::string DocumentoIshopp(const std::string& texto) {
  std::string saida;
  saida.reserve(texto.size());
  for (size_t i = 0; i < texto.size(); ++i) {
    if (PontuacaoDocumento(texto[i])) {
      if (i + 1 < texto.size()) saida.push_back(texto[++i]);
    } else {
      saida.push_back(texto[i]);
    }
  }
  return saida;
}

std::string DataIshopp(const TDataHora& data) {
  const auto p = data.Partes();
  char texto[16];
  std::snprintf(texto, sizeof texto, "%02d%02d%04d", p.Dia, p.Mes, p.Ano);
  return texto;
}

std::string ValorIshopp(Dinheiro valor) {
  std::string saida = FormatarDinheiro(valor, Separador::Ponto);
  saida.erase(saida.find('.'), 1);
  return saida;
}

std::string ZerosAEsquerda(const std::string& texto, size_t largura) {
  const size_t n = Caracteres(texto);
  return n >= largura ? texto : std::string(largura - n, '0') + texto;
}

std::string BrancosADireita(const std::string& texto, size_t largura) {
  const size_t n = Caracteres(texto);
  return n >= largura ? Primeiros(texto, largura) : texto + std::string(largura - n, ' ');
}

std::string RequisicaoConsultaCliente(const std::string& documento) {
  return Linha("00-00", "CLIENTE") + Linha("00-01", "D") + Linha("01-00", DocumentoConferido(documento, "CNPJ"));
}

std::string RequisicaoVenda(const TIshopp& venda) {
  std::string texto = Linha("00-00", "VENDA") + Linha("02-00", venda.FNomeRep) + Linha("03-00", "0") +
                      Linha("04-00", DocumentoConferido(venda.FCNPJ, "cNPJ")) + Linha("05-00", DataIshopp(venda.FData)) +
                      Linha("06-00", ValorIshopp(venda.FValor)) + Linha("07-00", ValorIshopp(Soma(venda, {0}))) +
                      Linha("08-00", ValorIshopp(Soma(venda, {1})));
  int numero = 0;
  for (const auto& c : venda.FCondicao) {
    if (c.FTipo_Moeda != 1) continue;
    const std::string cheque =
        ZerosAEsquerda(std::to_string(c.FCdBanco), 3) +
        ZerosAEsquerda(Primeiros(NumeroBancarioConferido(c.FAgencia_Ch, "agencia_Ch"), 4), 4) +
        ZerosAEsquerda(NumeroBancarioConferido(c.FNrConta, "nrConta"), 10) +
        ZerosAEsquerda(NumeroBancarioConferido(c.FNumero_Ch, "numero_Ch"), 6) +
        ZerosAEsquerda(DocumentoIshopp(ValorIshopp(c.FValor)), 10) + BrancosADireita(SemControles(c.FNmSacado), 40) +
        DocumentoConferido(c.FCPFSacado, "cPFSacado") + DataIshopp(c.FVencimento);
    texto += Linha("09-0" + std::to_string(++numero), cheque);
  }
  texto += Linha("10-00", ValorIshopp(Soma(venda, {2, 3})));
  return texto;
}

std::string RequisicaoExclusaoVenda(const TIshopp& venda) {
  return Linha("00-00", "Venda") + Linha("02-00", "-" + venda.FNr_Integracao) +
         Linha("03-00", DocumentoConferido(venda.FCNPJ, "cNPJ")) + Linha("05-00", DataIshopp(venda.FData)) +
         Linha("06-00", ValorIshopp(venda.FValor));
}

TRetorno LerRetornoCliente(const std::string& texto) {
  TRetorno retorno;
  for (char c : texto)
    if (c != '\r' && c != '\n') retorno.FRetorno.push_back(c);
  for (const auto& r : Registros(texto)) {
    if (r.chave == "16-00") retorno.FAgencia = r.valor;
    else if (r.chave == "17-00") retorno.FCheque = r.valor;
    else if (r.chave == "18-00") retorno.FPrazo = r.valor;
    else if (r.chave == "19-00") retorno.FLimite = r.valor;
    else if (r.chave == "21-00") retorno.FRestrCompra = r.valor;
    else if (r.chave == "21-01") retorno.FRestrCompra = Aparar(r.valor);
    else if (r.chave == "00-01") retorno.FCodErro = r.valor;
    else if (r.chave == "00-02") retorno.FMsgErro = r.valor;
  }
  return retorno;
}

RetornoVendaIshopp LerRetornoVenda(const std::string& texto) {
  RetornoVendaIshopp retorno;
  for (const auto& r : Registros(texto)) {
    if (r.chave == "00-01") retorno.status = r.valor;
    else if (r.chave == "00-02") retorno.mensagem = r.valor;
    else if (r.chave == "01-00") retorno.integracao = r.valor;
  }
  return retorno;
}

}  // namespace zandrino
