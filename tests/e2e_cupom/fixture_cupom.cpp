#include "fixture_cupom.h"

#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>

namespace zandrino::teste {
namespace fs = std::filesystem;

void FixtureCupom::SetUp() {
  caixa_ = std::make_unique<CaixaSimulado>(servico_);
  tef_ = &caixa_->Tef();
  servico_.GravarIni("TEF", "QtdeVias", "2");
  servico_.IniciarSimulador();
}

void FixtureCupom::TearDown() {
  MatarFilhoProprio();
  caixa_.reset();
}

void FixtureCupom::Iniciar() { ASSERT_TRUE(servico_.IniciarServico()) << servico_.SaidaServico(); }

void FixtureCupom::IniciarFilhoProprio() {
  const std::string saida = servico_.Pasta() + "/filho.out";
  std::error_code erro;
  fs::remove(saida, erro);
  filho_ = ProcessoFilho::Iniciar(ZANDRINO_BIN, {"--service", "--headless", "--home", servico_.Pasta()},
                                  servico_.Pasta(), saida);
  static const std::regex escutando("escutando na porta ([0-9]+)");
  std::smatch achado;
  std::string texto;
  ASSERT_TRUE(Aguardar([&] {
    texto = LerTexto(saida);
    return std::regex_search(texto, achado, escutando);
  }, 30000)) << texto;
  portaFilho_ = std::stoi(achado[1].str());
}

void FixtureCupom::MatarFilhoProprio() {
  if (!filho_.Pid()) return;
  ::kill(filho_.Pid(), SIGKILL);
  filho_.Encerrar(2000);
  filho_ = ProcessoFilho();
  portaFilho_ = 0;
}

httplib::Client FixtureCupom::Cliente() const {
  if (!portaFilho_) return servico_.Cliente();
  httplib::Client cliente("127.0.0.1", portaFilho_);
  cliente.set_read_timeout(30, 0);
  cliente.set_basic_auth("quelmar", "tobruva");
  return cliente;
}

httplib::Result FixtureCupom::Post(const std::string& caminho, const std::string& corpo) {
  return Cliente().Post(caminho, corpo, "application/json");
}

httplib::Result FixtureCupom::Get(const std::string& caminho) { return Cliente().Get(caminho); }

nlohmann::json FixtureCupom::Venda(const nlohmann::json& cupom, int* status) {
  auto resposta = Post("/cupom/imprimircupom?EMPRESA=7&USUARIO=ana", cupom.dump());
  if (!resposta) {
    ADD_FAILURE() << "sem resposta do serviço";
    return {};
  }
  if (status) *status = resposta->status;
  auto json = nlohmann::json::parse(resposta->body, nullptr, false);
  EXPECT_FALSE(json.is_discarded()) << resposta->body;
  return json;
}

nlohmann::json FixtureCupom::Cupom(int codVenda, const std::vector<nlohmann::json>& pagamentos,
                                   double troco) {
  return {{"codVenda", codVenda},
          {"cNPJ", ""},
          {"itens",
           {{{"codITVenda", 1}, {"codigo", "A1"}, {"descricao", "ARROZ"}, {"iCMS", "18"}, {"quantidade", 1},
             {"valor", 10}, {"unidade", "UN"}},
            {{"codITVenda", 2}, {"codigo", "R2"}, {"descricao", "REFRIGERANTE"}, {"iCMS", "FF"}, {"quantidade", 2},
             {"valor", 2.5}, {"unidade", "UN"}}}},
          {"formaPagamento", nlohmann::json(pagamentos)},
          {"valorTroco", troco},
          {"mensagem", "VOLTE SEMPRE"}};
}

nlohmann::json FixtureCupom::Pagamento(const std::string& descricao, double valor, bool cartao) {
  return {{"descricaoMoeda", descricao}, {"valor", valor},      {"usaTEF", cartao},
          {"qtde_Parcela", 1},           {"tipo_Cartao", 0},    {"codCondivenda", 3}};
}

std::vector<std::string> FixtureCupom::OperacoesTEF() const {
  std::vector<std::string> ops;
  for (const auto& r : tef_->Recebidos()) ops.push_back(r.operacao);
  return ops;
}

std::vector<std::string> FixtureCupom::Arquivos(const std::string& prefixo) const {
  std::vector<std::string> nomes;
  std::error_code erro;
  for (const auto& e : fs::recursive_directory_iterator(PastaIntegra(), erro)) {
    std::string nome = e.path().filename().string();
    if (e.is_regular_file() && nome.rfind(prefixo, 0) == 0) nomes.push_back(nome);
  }
  std::sort(nomes.begin(), nomes.end());
  return nomes;
}

nlohmann::json FixtureCupom::Chamadas(const std::string& caminho) const {
  auto json = nlohmann::json::parse(servico_.ChamadasSimulador(caminho), nullptr, false);
  return json.is_array() ? json : nlohmann::json::array();
}

void FixtureCupom::DesligarImpressora() {
  fs::rename(PastaECF(), PastaECF() + ".desligada");
  std::ofstream(PastaECF()) << "desligada";
}

void FixtureCupom::LigarImpressora() {
  fs::remove(PastaECF());
  fs::rename(PastaECF() + ".desligada", PastaECF());
}

}  // namespace zandrino::teste
