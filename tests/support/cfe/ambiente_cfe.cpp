#include "ambiente_cfe.h"

#include <openssl/evp.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "host/settings/settings.h"

namespace zandrino::teste {

namespace fs = std::filesystem;

AmbienteCFe::AmbienteCFe(ServicoTeste& servico) : servico_(servico) {
  fs::create_directories(PastaSat());
  // The device library runs inside the service and finds its folder here.
  setenv("SAT_SIM_PASTA", PastaSat().c_str(), 1);
  Config("CFE", "DLLSAT", SAT_SIM_LIB);
  Config("CFE", "codigoDeAtivacao", "12345678");
  Config("CFE", "SignAc", "SGR-SAT SISTEMA DE GESTAO E RETAGUARDA DO SAT");
  Config("CFE", "IdeCNPJ", "11222333000181");
  Config("CFE", "Ambiente", "1");
  Config("CFE", "VersaoDadosEnt", "0.07");
  Config("CFE", "UsaQuelmar", "S");
  Config("CFE", "TimeOutSAT", "10");
}

void AmbienteCFe::Config(const std::string& secao, const std::string& chave, const std::string& valor) {
  GravarIni(secao, chave, valor, servico_.Pasta() + "/CFE.ini");
}

void AmbienteCFe::Chave(const std::string& nome, const std::string& conteudo) {
  std::ofstream(PastaSat() + "/" + nome) << conteudo;
}

void AmbienteCFe::SemChave(const std::string& nome) {
  std::error_code erro;
  fs::remove(PastaSat() + "/" + nome, erro);
}

nlohmann::json AmbienteCFe::Item(const std::string& codigo, const std::string& claTrib, double valor) {
  return {{"codigo", codigo},  {"descricao", "Produto " + codigo},
          {"nCM", "21069090"}, {"natureza", "5.102"},
          {"unidade", "UN"},   {"quantidade", 1},
          {"preco", valor},    {"valor", valor},
          {"valorLiq", valor}, {"claTrib", claTrib},
          {"percICMS", 18},    {"valorICMS", valor * 0.18},
          {"claPis", "01"},    {"valorPis", valor * 0.0165},
          {"percPis", 1.65},   {"basePisCofins", valor},
          {"claCofins", "01"}, {"valorCofins", valor * 0.076},
          {"percCofins", 7.6}};
}

nlohmann::json AmbienteCFe::Cfe(int id) {
  nlohmann::json empresa = {{"emp_pat", "7"},          {"emp_cnpj", "11.222.333/0001-81"},
                            {"emp_inscricao", "111.111.111.111"}, {"emp_inscr_municipal", "123"},
                            {"emp_crt", "3"},          {"emp_nome", "Loja de Teste"},
                            {"emp_cep", "01001-000"},  {"emp_estado", "SP"},
                            {"emp_cod_pis", "99"},     {"emp_cod_cofins", "99"}};
  return {{"id", id},
          {"fatura", "100"},
          {"serie", "1"},
          {"cupom", "55"},
          {"codUF", "35"},
          {"caixa", "2"},
          {"cliente", {{"cNPJ", ""}, {"nome", "CONSUMIDOR FINAL"}}},
          {"itens", nlohmann::json::array({Item("1", "00")})},
          {"valor", 10},
          {"valorLiquido", 10},
          {"pagamentos", nlohmann::json::array({{{"tipo", 0}, {"valor", 10}}})},
          {"empresaDao", empresa}};
}

AmbienteCFe::Resultado AmbienteCFe::Requisitar(const std::string& metodo, const std::string& caminho,
                                               const std::string& corpo) {
  auto cliente = servico_.Cliente();
  cliente.set_read_timeout(60, 0);
  // Any verb with any body (the settings GET takes one).
  httplib::Request pedido;
  pedido.method = metodo;
  pedido.path = caminho;
  pedido.body = corpo;
  if (!corpo.empty()) pedido.set_header("Content-Type", "application/json");
  httplib::Response resposta;
  httplib::Error erro = httplib::Error::Success;
  if (!cliente.send(pedido, resposta, erro)) return {};
  return {resposta.status, resposta.body};
}

AmbienteCFe::Resultado AmbienteCFe::Emitir(const nlohmann::json& cfe, const std::string& consultaExtra) {
  return Requisitar("PUT", "/cfe/cfe?EMPRESA=7&USUARIO=ana&PARAMETRO=1" + consultaExtra, cfe.dump());
}

AmbienteCFe::Resultado AmbienteCFe::Cancelar(const nlohmann::json& cfe, const std::string& chave) {
  return Requisitar("PUT", "/cfe/cfe?EMPRESA=7&USUARIO=ana&PARAMETRO=1&CHAVE_CFE=" + chave, cfe.dump());
}

std::string AmbienteCFe::Mensagem(const Resultado& r) {
  auto j = nlohmann::json::parse(r.corpo, nullptr, false);
  if (!j.is_object() || !j.contains("mensagem")) return "(sem envelope) " + r.corpo;
  return j["mensagem"].value("mensagem", "");
}

nlohmann::json AmbienteCFe::Chamadas(const std::string& caminho) const {
  auto j = nlohmann::json::parse(servico_.ChamadasSimulador(caminho), nullptr, false);
  return j.is_array() ? j : nlohmann::json::array();
}

std::string DecodificarBase64(const std::string& texto) {
  std::string saida(texto.size(), '\0');
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(saida.data()),
                          reinterpret_cast<const unsigned char*>(texto.data()), static_cast<int>(texto.size()));
  if (n < 0) return {};
  size_t tamanho = static_cast<size_t>(n);
  if (texto.size() >= 1 && texto.back() == '=') --tamanho;
  if (texto.size() >= 2 && texto[texto.size() - 2] == '=') --tamanho;
  saida.resize(tamanho);
  return saida;
}

}  // namespace zandrino::teste
