/*
 * Accepts the access key in a note's Id only when the note's own fields rebuild it.
 * ChaveVerificada checks the form of the Id, compares the key slice by slice with the fields, and
 * then recomputes the check digit. The helpers answer a missing or malformed field with an empty
 * string, which never has a slice's width, so it fails just as a wrong value does.
 */
#include "platform/nfe/chave_nfe.h"

#include "platform/base/erro.h"
#include "platform/nfe/xml_seguro.h"

namespace zandrino::nfe {

namespace {

// True for an empty text, so callers must check the length themselves.
bool SoDigitos(std::string_view texto) {
  for (char c : texto)
    if (c < '0' || c > '9') return false;
  return true;
}

// Text of a direct child element (ProcurarElemento would also find the
// fields of a referenced note inside ide/NFref).
std::string Filho(xmlNode* pai, std::string_view nome) {
  // The first child with the name wins; a null parent gives "", so a missing group needs no check
  // of its own.
  for (xmlNode* no = pai ? pai->children : nullptr; no; no = no->next)
    if (no->type == XML_ELEMENT_NODE && nome == reinterpret_cast<const char*>(no->name)) {
      xmlChar* texto = xmlNodeGetContent(no);
      std::string valor = texto ? reinterpret_cast<const char*>(texto) : "";
      xmlFree(texto);
      return valor;
    }
  return "";
}

xmlNode* ElementoFilho(xmlNode* pai, std::string_view nome) {
  for (xmlNode* no = pai ? pai->children : nullptr; no; no = no->next)
    if (no->type == XML_ELEMENT_NODE && nome == reinterpret_cast<const char*>(no->name)) return no;
  return nullptr;
}

// A numeric field written with `largura` digits, zeros on the left; empty
// when the field is not made of 1 to `largura` digits.
std::string Campo(const std::string& valor, std::size_t largura) {
  // With a width of 3, "1" becomes "001", while "1234" and "1a" give "".
  if (valor.empty() || valor.size() > largura || !SoDigitos(valor)) return "";
  return std::string(largura - valor.size(), '0') + valor;
}

}  // namespace

// Expects digits only. For "12" the sum is 2*2 + 1*3 = 7, and 11 - 7 gives 4. Remainders 0 and 1
// would give 11 and 10, which do not fit one digit.
int DigitoChave(std::string_view chave43) {
  int soma = 0, peso = 2;
  for (auto it = chave43.rbegin(); it != chave43.rend(); ++it) {
    soma += (*it - '0') * peso;
    // After 9 the weight returns to 2, so the ninth digit from the right weighs 2 again.
    peso = peso == 9 ? 2 : peso + 1;
  }
  const int resto = soma % 11;
  return resto < 2 ? 0 : 11 - resto;
}

bool ChaveBemFormada(std::string_view chave) { return chave.size() == 44 && SoDigitos(chave); }

std::string ChaveVerificada(xmlNode* infNFe) {
  const std::string id = Atributo(infNFe, "Id");
  if (id.size() != 47 || id.compare(0, 3, "NFe") != 0 || !ChaveBemFormada(std::string_view(id).substr(3)))
    throw EZandrino("Id da NF-e inválido (esperado NFe seguido dos 44 dígitos da chave de acesso): \"" + id + "\"");
  const std::string chave = id.substr(3);
  xmlNode* ide = ElementoFilho(infNFe, "ide");
  xmlNode* emit = ElementoFilho(infNFe, "emit");
  const std::string dhEmi = Filho(ide, "dhEmi");
  // "2024-05-01T10:00:00-03:00": the key carries "2405".
  const std::string aamm = dhEmi.size() >= 7 && dhEmi[4] == '-' ? dhEmi.substr(2, 2) + dhEmi.substr(5, 2) : "";
  const std::string cnpj = Filho(emit, "CNPJ");
  // The slice is 14 wide: an 11-digit CPF fills it with "000" in front. A CNPJ that is present but
  // malformed does not fall back to the CPF.
  const std::string documento = !cnpj.empty() ? Campo(cnpj, 14) : Campo(Filho(emit, "CPF"), 11).empty()
                                                                        ? ""
                                                                        : "000" + Campo(Filho(emit, "CPF"), 11);
  struct Parte {
    const char* campo;
    std::string esperado;
    std::size_t inicio, tamanho;
  };
  // Each slice starts where the one before ends (0+2, 2+4, 6+14 and so on up to 43+1), so the 44
  // digits are covered without gaps.
  const Parte partes[] = {
      {"cUF", Campo(Filho(ide, "cUF"), 2), 0, 2},
      {"dhEmi (ano e mês)", SoDigitos(aamm) ? aamm : "", 2, 4},
      {cnpj.empty() ? "emit/CPF" : "emit/CNPJ", documento, 6, 14},
      {"mod", Campo(Filho(ide, "mod"), 2), 20, 2},
      {"serie", Campo(Filho(ide, "serie"), 3), 22, 3},
      {"nNF", Campo(Filho(ide, "nNF"), 9), 25, 9},
      {"tpEmis", Campo(Filho(ide, "tpEmis"), 1), 34, 1},
      {"cNF", Campo(Filho(ide, "cNF"), 8), 35, 8},
      {"cDV", Campo(Filho(ide, "cDV"), 1), 43, 1},
  };
  for (const auto& parte : partes)
    if (parte.esperado.size() != parte.tamanho || chave.compare(parte.inicio, parte.tamanho, parte.esperado) != 0)
      throw EZandrino("Chave de acesso do Id não confere com o campo " + std::string(parte.campo) + " da nota: " + id);
  // cDV already matched the Id, but that only shows the two agree; this catches a digit that is
  // wrong in both.
  if (DigitoChave(std::string_view(chave).substr(0, 43)) != chave[43] - '0')
    throw EZandrino("Dígito verificador da chave de acesso inválido: " + id);
  return chave;
}

}  // namespace zandrino::nfe
