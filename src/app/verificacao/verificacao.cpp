#include "app/verificacao/verificacao.h"

#include <future>
#include <iostream>

#include <nlohmann/json.hpp>

#include "app/verificacao/verificacoes.h"
#include "host/core/programa.h"
#include "host/core/versao.h"

namespace zandrino {
namespace {

struct Verificacao {
  const char* nome;
  ItensVerificacao (*executar)();
  bool rede;  // waits on a peer: started first, collected in its place
};

constexpr Verificacao kVerificacoes[] = {
    {"Configurações", VerificarArquivoConfiguracao, false},
    {"Porta", VerificarPortaEscuta, false},
    {"Rede", VerificarPoliticaRede, false},
    {"API web", VerificarAPIWeb, true},
    {"ECF", VerificarECF, false},
    {"TEF", VerificarTEF, false},
    {"SAT", VerificarSAT, false},
    {"Certificados", VerificarCertificados, false},
    {"NF-e", VerificarEmpresas, false},
    {"Dados da NF-e", VerificarDadosNfe, false},
    {"SEFAZ", VerificarSefaz, true},
    {"Impressoras", VerificarImpressoras, false},
    {"Portas seriais", VerificarPortasSeriais, false},
};

ItensVerificacao Protegida(const Verificacao& v) {
  try {
    return v.executar();
  } catch (const std::exception& falha) {
    return {Problema(v.nome, std::string("a verificação falhou: ") + falha.what(), "veja a mensagem e a configuração")};
  }
}

// A message that already ends a sentence gets no second full stop.
std::string Frase(std::string texto) {
  while (!texto.empty() && (texto.back() == '.' || texto.back() == ' ' || texto.back() == '\n')) texto.pop_back();
  return texto + ".";
}

}  // namespace

ItensVerificacao VerificarInstalacao() {
  std::vector<std::future<ItensVerificacao>> emRede;
  for (const auto& v : kVerificacoes)
    if (v.rede) emRede.push_back(std::async(std::launch::async, [&v] { return Protegida(v); }));
  ItensVerificacao itens;
  size_t proxima = 0;
  for (const auto& v : kVerificacoes) {
    ItensVerificacao achados = v.rede ? emRede[proxima++].get() : Protegida(v);
    for (auto& item : achados) itens.push_back(std::move(item));
  }
  return itens;
}

std::string TextoVerificacao(const ItensVerificacao& itens) {
  std::string texto;
  int problemas = 0;
  for (const auto& i : itens) {
    if (i.ok) {
      texto += "OK    " + i.item + ": " + i.mensagem + "\n";
    } else {
      ++problemas;
      texto += "ERRO  " + i.item + ": " + Frase(i.mensagem) + " Como resolver: " + Frase(i.correcao) + "\n";
    }
  }
  texto += problemas == 0 ? std::string("Nenhum problema encontrado.\n")
                          : std::to_string(problemas) + (problemas == 1 ? " problema encontrado.\n" : " problemas encontrados.\n");
  return texto;
}

std::string JsonVerificacao(const ItensVerificacao& itens) {
  nlohmann::ordered_json lista = nlohmann::ordered_json::array();
  for (const auto& i : itens)
    lista.push_back({{"item", i.item}, {"ok", i.ok}, {"mensagem", i.mensagem}, {"correcao", i.correcao}});
  // A path or a device's text in another encoding must not stop the report.
  return lista.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

int ExecutarVerificacao(bool json) {
  const ItensVerificacao itens = VerificarInstalacao();
  if (json) {
    std::cout << JsonVerificacao(itens);
  } else {
    std::cout << "Zandrino " << VersaoPrograma << ": verificação da instalação em " << PastaPrograma() << "\n"
              << TextoVerificacao(itens);
  }
  std::cout.flush();
  for (const auto& i : itens)
    if (!i.ok) return 1;
  return 0;
}

}  // namespace zandrino
