// The virtual ECF's activation, queries and fiscal coupon; its other
// documents are in ecf_virtual_documentos.cpp.
#include "platform/ecf/ecf_virtual.h"

#include <filesystem>

#include "platform/base/arquivo_atomico.h"
#include "platform/base/texto.h"
#include "platform/ecf/ecf_virtual_escritas.h"
#include "platform/ecf/ecf_virtual_estado.h"
#include "platform/ecf/ecf_virtual_regras.h"
#include "platform/ecf/limites_ecf.h"

namespace zandrino {

using namespace ecf_virtual;
namespace lim = limites_ecf;

ECFVirtual::ECFVirtual() = default;
ECFVirtual::~ECFVirtual() = default;

void ECFVirtual::Alterar(const std::function<void(Memoria&, Contexto&)>& acao) {
  std::lock_guard lock(guarda_);
  if (!memoria_) throw EECF("ECF Virtual não está ativo");
  Contexto c;
  c.pasta = pasta_;
  c.agora = RelogioDe(pasta_);
  Memoria m = *memoria_;
  acao(m, c);
  VerificarCapacidades(*memoria_, m);
  // The state first: a crash before the MFD line leaves a document that
  // activation writes again (CompletarMFD), never an MFD record of a state
  // that was not saved. While the coupon stays open a command is one line of
  // its journal; anything else saves the whole state (and ends the journal).
  if (AnexarDiario(pasta_, *memoria_, m)) {
    ++m.entradasDiario;
  } else {
    m.geracao = memoria_->geracao + 1;
    m.entradasDiario = 0;
    GravarMemoria(pasta_, m);
  }
  *memoria_ = std::move(m);
  if (c.documentoFinal) AnexarMFD(pasta_, *c.documentoFinal);
  if (!c.fita.empty()) {
    std::string linhas;
    for (size_t i = 0; i < c.fita.size(); ++i) linhas += (i ? "\n" : "") + c.fita[i];
    AnexarLinha(pasta_ + "/fita.txt", linhas);
  }
}

void ECFVirtual::AlterarComPapel(const std::function<void(Memoria&, Contexto&)>& acao) {
  Alterar([&](Memoria& m, Contexto& c) {
    VerificarPapel(c.pasta);
    acao(m, c);
  });
}

void ECFVirtual::Ler(const std::function<void(const Memoria&, DataHoraECF)>& acao) const {
  std::lock_guard lock(guarda_);
  if (!memoria_) throw EECF("ECF Virtual não está ativo");
  acao(*memoria_, RelogioDe(pasta_));
}

void ECFVirtual::Ativar(const ParametrosConexaoECF& parametros) {
  std::lock_guard lock(guarda_);
  namespace fs = std::filesystem;
  if (Aparar(parametros.porta).empty()) throw EECF("ECF Virtual: informe a pasta do ECF na porta");
  fs::path pasta(parametros.porta);
  if (pasta.is_relative()) pasta = fs::path(parametros.pastaBase.empty() ? "." : parametros.pastaBase) / pasta;
  std::string caminho = fs::absolute(pasta).lexically_normal().string();
  if (!caminho.empty() && caminho.back() == '/') caminho.pop_back();
  try {
    CriarPasta(caminho);
  } catch (const std::exception& e) {
    throw EECF(std::string("ECF Virtual: pasta do ECF inacessível: ") + e.what());
  }
  std::string arquivo = caminho + "/estado.json";
  std::unique_ptr<Memoria> memoria;
  if (fs::exists(arquivo)) {
    // An existing fiscal memory is never replaced, even when it cannot be read.
    try {
      memoria = std::make_unique<Memoria>(LerMemoria(caminho));
    } catch (const std::exception& e) {
      throw EECF(std::string("ECF Virtual: memória fiscal ilegível em ") + arquivo + ": " + e.what());
    }
    // The open coupon's journal is folded into the state, so that new lines
    // never follow one a crash cut short.
    if (TemDiario(caminho)) {
      ++memoria->geracao;
      memoria->entradasDiario = 0;
      GravarMemoria(caminho, *memoria);
      if (TemDiario(caminho))
        throw EECF("ECF Virtual: não foi possível apagar o diário do cupom aberto em " + caminho);
    }
    CompletarMFD(caminho, *memoria);
    CompletarFita(caminho, *memoria);
  } else {
    memoria = std::make_unique<Memoria>(MemoriaNova(RelogioDe(caminho)));
    GravarMemoria(caminho, *memoria);
  }
  pasta_ = caminho;
  memoria_ = std::move(memoria);
}

void ECFVirtual::Desativar() {
  std::lock_guard lock(guarda_);
  memoria_.reset();
}

std::string ECFVirtual::Pasta() const {
  std::lock_guard lock(guarda_);
  return pasta_;
}

// --- queries --------------------------------------------------------------------

IdentificacaoECF ECFVirtual::Identificacao() {
  IdentificacaoECF id;
  Ler([&](const Memoria& m, DataHoraECF) {
    id.dataHoraSB = DeMs(m.dataHoraSB);
    id.versaoSB = m.versaoSB;
    id.mfAdicional = m.mfAdicional;
    id.paramDescontoISSQN = false;
    id.subModelo = "ECFVirtual";
    id.cnpj = m.cnpj;
    id.ie = m.ie;
    id.numSerie = m.numSerie;
    id.numECF = m.numECF;
    id.numLoja = m.numLoja;
    id.colunas = kColunas;
  });
  return id;
}

EstadoECF ECFVirtual::Estado() {
  EstadoECF e = EstadoECF::Desconhecido;
  Ler([&](const Memoria& m, DataHoraECF agora) { e = EstadoDe(m, Dia(agora)); });
  return e;
}

FlagsECF ECFVirtual::Flags() {
  FlagsECF f;
  Ler([&](const Memoria& m, DataHoraECF) {
    f.poucoPapel = Maiusc(Aparar(LerArquivo(pasta_ + "/papel.txt"))) == "POUCO";
    f.horarioVerao = m.horarioVerao;
    f.arredonda = m.arredonda;
  });
  return f;
}

DataHoraECF ECFVirtual::DataHora() {
  DataHoraECF t;
  Ler([&](const Memoria&, DataHoraECF agora) { t = agora; });
  return t;
}

DataHoraECF ECFVirtual::DataMovimento() {
  DataHoraECF t{};
  Ler([&](const Memoria& m, DataHoraECF) {
    if (!m.diaMovimento.empty()) t = DeDia(m.diaMovimento);
  });
  return t;
}

int ECFVirtual::Contador(const std::string& nome) {
  int v = 0;
  Ler([&](const Memoria& m, DataHoraECF) {
    std::string n = Maiusc(nome);
    if (n == "COO") v = m.coo;
    else if (n == "CCF") v = m.ccf;
    else if (n == "CRO") v = m.cro;
    else if (n == "CRZ") v = m.crz;
    else if (n == "GNF") v = m.gnf;
    else if (n == "GRG") v = m.grg;
    else if (n == "CDC") v = m.cdc;
    else if (n == "COOINICIAL") v = m.diaMovimento.empty() ? m.coo + 1 : m.cooInicial;
    else throw EECF("Contador desconhecido: " + nome);
  });
  return v;
}

std::optional<int> ECFVirtual::CooUltimoCupomFechado() {
  int coo = 0;
  Ler([&](const Memoria& m, DataHoraECF) {
    if (m.ultimoDoc.tipo == "CF" && !m.ultimoDoc.cancelado) coo = m.ultimoDoc.coo;
  });
  return coo;
}

DadosReducaoZECF ECFVirtual::DadosReducaoZ() {
  DadosReducaoZECF d;
  Ler([&](const Memoria& m, DataHoraECF) { d = Dados(m, Retrato(m)); });
  return d;
}

DadosReducaoZECF ECFVirtual::DadosUltimaReducaoZ() {
  DadosReducaoZECF d;
  Ler([&](const Memoria& m, DataHoraECF) {
    if (m.reducoes.empty()) throw EECF("Nenhuma Redução Z emitida neste ECF");
    d = Dados(m, m.reducoes.back());
  });
  return d;
}

// --- fiscal coupon ------------------------------------------------------------------

namespace {

void ImprimirConsumidor(Memoria& m, Contexto& c) {
  if (!m.doc.cpf.empty()) Imprimir(m, c, "CPF/CNPJ consumidor: " + m.doc.cpf);
  if (!m.doc.nome.empty()) Imprimir(m, c, "Nome: " + m.doc.nome);
  if (!m.doc.endereco.empty()) Imprimir(m, c, "Endereco: " + m.doc.endereco);
}

void Consumidor(Memoria& m, const std::string& cpfCnpj, const std::string& nome, const std::string& endereco) {
  m.doc.cpf = lim::TextoDeCampo(cpfCnpj, lim::kDocumentoConsumidor);
  m.doc.nome = lim::TextoDeCampo(nome, lim::kNomeConsumidor);
  m.doc.endereco = lim::TextoDeCampo(endereco, lim::kEnderecoConsumidor);
}

}  // namespace

void ECFVirtual::AbreCupom(const std::string& cpfCnpj, const std::string& nome, const std::string& endereco) {
  AlterarComPapel([&](Memoria& m, Contexto& c) {
    ExigirLivre(m, c);
    AbrirDocumento(m, c, "CF", true);
    m.doc.fase = "VENDA";
    Consumidor(m, cpfCnpj, nome, endereco);
    Cabecalho(m, c, "CUPOM FISCAL");
    ImprimirConsumidor(m, c);
    Imprimir(m, c, "ITEM CODIGO DESCRICAO");
    Imprimir(m, c, Colunas("QTD.UN.VL UNIT(R$) ST", "VL ITEM(R$)"));
    Imprimir(m, c, std::string(kColunas, '-'));
  });
}

void ECFVirtual::VendeItem(const std::string& codigo, const std::string& descricao, const std::string& aliquota,
                           int64_t quantidadeMilesimos, int64_t valorUnitarioMilesimos,
                           int64_t descontoAcrescimoCentesimos, const std::string& unidade,
                           const std::string& tipoDescontoAcrescimo, const std::string& descontoAcrescimo) {
  AlterarComPapel([&](Memoria& m, Contexto& c) {
    VenderItem(m, c, codigo, descricao, aliquota, quantidadeMilesimos, valorUnitarioMilesimos,
               descontoAcrescimoCentesimos, tipoDescontoAcrescimo, unidade, descontoAcrescimo);
  });
}

void ECFVirtual::CancelaItemVendido(int numItem) {
  AlterarComPapel([&](Memoria& m, Contexto& c) { CancelarItem(m, c, numItem); });
}

void ECFVirtual::SubtotalizaCupom(Dinheiro descontoAcrescimo, const std::string& mensagemRodape) {
  (void)mensagemRodape;  // the footer goes with FechaCupom on this device
  AlterarComPapel([&](Memoria& m, Contexto& c) { SubtotalizarCupom(m, c, descontoAcrescimo); });
}

void ECFVirtual::EfetuaPagamento(const std::string& codFormaPagto, Dinheiro valor, const std::string& observacao,
                                 bool imprimeVinculado) {
  (void)imprimeVinculado;  // any form that allows it may get a linked receipt later
  AlterarComPapel([&](Memoria& m, Contexto& c) {
    if (m.doc.tipo != "CF") throw EECF("Cupom Fiscal não está aberto");
    if (m.doc.fase != "PAGAMENTO") throw EECF("Cupom Fiscal não foi subtotalizado");
    Pagar(m, c, codFormaPagto, valor, observacao, false);
  });
}

void ECFVirtual::FechaCupom(const std::string& observacao) {
  AlterarComPapel([&](Memoria& m, Contexto& c) {
    if (m.doc.tipo != "CF") throw EECF("Cupom Fiscal não está aberto");
    if (m.doc.fase != "PAGAMENTO") throw EECF("Cupom Fiscal não foi subtotalizado");
    Encerrar(m, c, observacao);
  });
}

void ECFVirtual::CancelaCupom() {
  AlterarComPapel([&](Memoria& m, Contexto& c) { CancelarCupom(m, c); });
}

Dinheiro ECFVirtual::Subtotal() {
  Dinheiro v;
  Ler([&](const Memoria& m, DataHoraECF) {
    if (m.doc.tipo == "CF" || m.doc.tipo == "NF") v = Dinheiro::DeCentavos(SubtotalDe(m.doc));
  });
  return v;
}

Dinheiro ECFVirtual::TotalPago() {
  Dinheiro v;
  Ler([&](const Memoria& m, DataHoraECF) {
    if (m.doc.tipo == "CF" || m.doc.tipo == "NF") v = Dinheiro::DeCentavos(PagoDe(m.doc));
  });
  return v;
}

void ECFVirtual::IdentificaConsumidor(const std::string& cpfCnpj, const std::string& nome,
                                      const std::string& endereco) {
  AlterarComPapel([&](Memoria& m, Contexto& c) {
    if (m.doc.tipo != "CF") throw EECF("Cupom Fiscal não está aberto");
    Consumidor(m, cpfCnpj, nome, endereco);
    Imprimir(m, c, "CPF/CNPJ consumidor: " + m.doc.cpf);
    if (!m.doc.nome.empty()) Imprimir(m, c, "Nome: " + m.doc.nome);
    if (!m.doc.endereco.empty()) Imprimir(m, c, "Endereco: " + m.doc.endereco);
  });
}

void ECFVirtual::TestaPodeAbrirCupom() {
  Ler([&](const Memoria& m, DataHoraECF agora) {
    VerificarPapel(pasta_);
    Contexto c;
    c.agora = agora;
    ExigirLivre(m, c);
  });
}

}  // namespace zandrino
