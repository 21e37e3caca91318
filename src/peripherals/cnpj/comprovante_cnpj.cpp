#include "peripherals/cnpj/comprovante_cnpj.h"

#include <vector>

#include "platform/base/texto.h"

namespace zandrino {
namespace {

struct Rotulo {
  const char* texto;
  std::string TReceitaFederal::*campo;
};

// The card's labels and the field each fills.
const Rotulo kRotulos[] = {
    {"ABERTURA", &TReceitaFederal::FDataAbertura},
    {"EMPRESARIAL", &TReceitaFederal::FNomeEmpresa},
    {"FANTASIA)", &TReceitaFederal::FNomeFantasia},
    {"LOGRADOURO", &TReceitaFederal::FRua},
    {"NÚMERO", &TReceitaFederal::FNumeroEndereco},
    {"COMPLEMENTO", &TReceitaFederal::FComplemento},
    {"CEP", &TReceitaFederal::FCEP},
    {"BAIRRO/DISTRITO", &TReceitaFederal::FBairro},
    {"MUNICÍPIO", &TReceitaFederal::FCidade},
    {"UF", &TReceitaFederal::FUF},
    {"SITUAÇÃO CADASTRAL", &TReceitaFederal::FSituacaoCadastral},
    {"DATA DA SITUAÇÃO CADASTRAL", &TReceitaFederal::FDataSituacaoCadastral},
    {"CÓDIGO E DESCRIÇÃO DA ATIVIDADE ECONÔMICA PRINCIPAL", &TReceitaFederal::FCNAE},
};

// One piece of text between two tags, and where it ends (at the next tag).
struct Texto {
  std::string texto;  // trimmed
  size_t fim;
};

std::vector<Texto> Textos(const std::string& html) {
  std::vector<Texto> textos;
  for (size_t abre = html.find('>'); abre != std::string::npos; abre = html.find('>', abre + 1)) {
    const size_t fim = html.find('<', abre + 1);
    if (fim == std::string::npos) break;
    std::string texto = Aparar(html.substr(abre + 1, fim - abre - 1));
    if (!texto.empty()) textos.push_back({std::move(texto), fim});
  }
  return textos;
}

bool TerminaCom(const std::string& texto, const std::string& fim) {
  if (texto.size() < fim.size() || texto.compare(texto.size() - fim.size(), fim.size(), fim) != 0) return false;
  return texto.size() == fim.size() || texto[texto.size() - fim.size() - 1] == ' ';
}

// Where the label's text ends: the first text that is the label itself, or
// else the first that ends with it as a word ("NOME EMPRESARIAL"); npos when
// none. So "NÚMERO" is not "NÚMERO DE INSCRIÇÃO" and "SITUAÇÃO CADASTRAL" is
// not "DATA DA SITUAÇÃO CADASTRAL".
size_t FimDoRotulo(const std::vector<Texto>& textos, const std::string& rotulo) {
  for (const auto& t : textos)
    if (t.texto == rotulo) return t.fim;
  for (const auto& t : textos)
    if (TerminaCom(t.texto, rotulo)) return t.fim;
  return std::string::npos;
}

}  // namespace

TReceitaFederal LerComprovanteCNPJ(const std::string& html) {
  TReceitaFederal cartao;
  const auto textos = Textos(html);
  for (const auto& rotulo : kRotulos) {
    const size_t fimRotulo = FimDoRotulo(textos, rotulo.texto);
    if (fimRotulo == std::string::npos) continue;
    const size_t abre = html.find("<b>", fimRotulo);
    if (abre == std::string::npos) continue;
    const size_t fecha = html.find("</b>", abre + 3);
    if (fecha == std::string::npos) continue;
    cartao.*rotulo.campo = Aparar(html.substr(abre + 3, fecha - abre - 3));
  }
  return cartao;
}

bool EhComprovanteCNPJ(const std::string& html) {
  return html.find("EMPRESARIAL") != std::string::npos && html.find("SITUAÇÃO CADASTRAL") != std::string::npos;
}

std::string CepSemPontuacao(const std::string& cep) {
  std::string saida;
  for (char c : cep)
    if (c != '.' && c != '-') saida.push_back(c);
  return saida;
}

}  // namespace zandrino
