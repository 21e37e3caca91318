#include "conferencia_soak.h"

#include <cmath>
#include <cstdlib>
#include <regex>
#include <sstream>

namespace zandrino::teste {
namespace {

std::string Reais(int64_t centavos) {
  char texto[32];
  std::snprintf(texto, sizeof texto, "R$ %lld,%02lld", static_cast<long long>(centavos / 100),
                static_cast<long long>(centavos % 100));
  return texto;
}

std::string Lista(const std::vector<std::string>& itens) {
  std::string texto;
  for (const auto& item : itens) texto += (texto.empty() ? "" : ", ") + item;
  return texto;
}

std::string DecodificarURL(const std::string& texto) {
  std::string saida;
  for (size_t i = 0; i < texto.size(); ++i) {
    if (texto[i] == '%' && i + 2 < texto.size() && std::isxdigit(static_cast<unsigned char>(texto[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(texto[i + 2]))) {
      saida += static_cast<char>(std::stoi(texto.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      saida += texto[i] == '+' ? ' ' : texto[i];
    }
  }
  return saida;
}

// The sale a record names: its JSON "codVenda", also when the JSON came
// percent-encoded or cut.
std::optional<int> CodVendaDe(const std::string& texto) {
  for (const std::string& candidato : {texto, DecodificarURL(texto)}) {
    auto json = nlohmann::json::parse(candidato, nullptr, false);
    if (json.is_object() && json.contains("codVenda") && json["codVenda"].is_number_integer())
      return json["codVenda"].get<int>();
    static const std::regex campo("\"codVenda\"\\s*:\\s*([0-9]+)");
    std::smatch achado;
    if (std::regex_search(candidato, achado, campo)) return std::stoi(achado[1].str());
  }
  return std::nullopt;
}

// A document the printer finished (mfd.jsonl) or holds open (estado.json).
struct Documento {
  std::string tipo;
  int coo = 0, ccf = 0, cooReferencia = 0;
  bool cancelado = false;
  bool aberto = false;
  std::vector<std::string> codigos;
  int64_t bruto = 0;     // sum of the items
  int64_t subtotal = 0;  // items less discounts, plus surcharges
};

Documento DocumentoDe(const nlohmann::json& d) {
  Documento doc;
  doc.tipo = d.value("tipo", "");
  doc.coo = d.value("coo", 0);
  doc.ccf = d.value("ccf", 0);
  doc.cooReferencia = d.value("cooReferencia", 0);
  doc.cancelado = d.value("cancelado", false);
  for (const auto& item : d.value("itens", nlohmann::json::array())) {
    doc.codigos.push_back(item.value("codigo", ""));
    doc.bruto += item.value("bruto", int64_t{0});
    if (!item.value("cancelado", false))
      doc.subtotal +=
          item.value("bruto", int64_t{0}) - item.value("desconto", int64_t{0}) + item.value("acrescimo", int64_t{0});
  }
  doc.subtotal += d.value("descAcr", int64_t{0});
  return doc;
}

// The kind of a mismatch: its text with the numbers taken out.
std::string Tipo(const std::string& texto) { return std::regex_replace(texto, std::regex("[0-9]+([.,][0-9]+)?"), "#"); }

void Falhar(ResultadoConferencia& r, const std::string& onde, const std::string& texto) {
  r.falhas.push_back(onde.empty() ? texto : onde + ": " + texto);
  ++r.tipos[Tipo(texto)];
}

// The requests the manager received that concern one card: the CRT of its
// value and every request naming its NSU, in order.
std::string Rastro(const SimuladorTEF& tef, const std::string& nsu, int64_t centavos) {
  std::vector<std::string> passos;
  for (const auto& r : tef.Recebidos()) {
    std::string nsuPedido = r.arquivo.Valor("012-000");
    nsuPedido.erase(0, nsuPedido.find_first_not_of(' '));
    bool valor = r.operacao == "CRT" && std::llround(std::atof(r.arquivo.Valor("003-000").c_str())) == centavos;
    if (valor || nsuPedido == nsu) passos.push_back(r.operacao + " id " + r.arquivo.Valor("001-000"));
  }
  return Lista(passos);
}

struct Impressora {
  nlohmann::json estado;
  std::map<int, Documento> porCoo;                  // the last record of each COO, the open document included
  std::vector<std::pair<int, std::string>> falhas;  // the COO concerned (0: none) and what is wrong
};

Impressora LerImpressora(const LojaSoak& loja) {
  Impressora impressora;
  impressora.estado = loja.EstadoECF();
  std::istringstream mfd(LerTexto(loja.PastaECF() + "/mfd.jsonl"));
  std::string linha;
  int numero = 0;
  while (std::getline(mfd, linha)) {
    ++numero;
    if (linha.find_first_not_of(" \r\n\t") == std::string::npos) continue;
    auto json = nlohmann::json::parse(linha, nullptr, false);
    if (json.is_discarded()) {
      impressora.falhas.emplace_back(0, "mfd.jsonl line " + std::to_string(numero) + " is not a whole record");
      continue;
    }
    Documento doc = DocumentoDe(json);
    if (auto antes = impressora.porCoo.find(doc.coo); antes != impressora.porCoo.end())
      impressora.falhas.emplace_back(doc.coo, "mfd.jsonl records COO " + std::to_string(doc.coo) + " twice (" +
                                                  antes->second.tipo + (antes->second.cancelado ? " cancelled" : "") +
                                                  ", then " + doc.tipo + (doc.cancelado ? " cancelled" : "") + ")");
    impressora.porCoo[doc.coo] = doc;
  }
  const auto& aberto = impressora.estado.value("doc", nlohmann::json::object());
  if (!aberto.value("tipo", "").empty()) {
    Documento doc = DocumentoDe(aberto);
    doc.aberto = true;
    impressora.porCoo[doc.coo] = doc;
  }
  return impressora;
}

// COO and CCF of every document header on the tape, in order.
std::vector<std::pair<int, int>> CabecalhosDaFita(const std::string& fita) {
  static const std::regex cabecalho(R"(^\d\d/\d\d/\d{4} \d\d:\d\d:\d\d +(?:CCF:(\d{6}) )?(?:GNF:\d{6} )?COO:(\d{6})$)");
  std::vector<std::pair<int, int>> cabecalhos;
  std::istringstream entrada(fita);
  std::string linha;
  while (std::getline(entrada, linha)) {
    std::smatch achado;
    if (std::regex_match(linha, achado, cabecalho))
      cabecalhos.emplace_back(std::stoi(achado[2].str()), achado[1].matched ? std::stoi(achado[1].str()) : 0);
  }
  return cabecalhos;
}

}  // namespace

std::string VendaSoak::Nome() const {
  std::string nome = "sale " + std::to_string(codVenda) + " (" + tipo + ", " + std::to_string(itens) + " items, " +
                     Reais(totalCentavos);
  if (!morte.empty())
    nome += ", killed at " + morte;
  else if (!plano.empty())
    nome += ", kill planned at " + plano + " never came";
  return nome + ")";
}

std::string CodigoItem(int codVenda, int item) { return "V" + std::to_string(codVenda) + "-" + std::to_string(item); }

ResultadoConferencia Conferir(const LojaSoak& loja, const std::vector<VendaSoak>& vendas,
                              const std::map<std::string, SimuladorTEF::Transacao>& livroTEF) {
  ResultadoConferencia r;
  auto& conta = r.contagens;

  // What the service left in its integration folder.
  std::map<int, std::vector<nlohmann::json>> arquivosVenda;
  std::map<int, int> canceladasRestantes;
  std::map<int, std::string> pendentes;
  for (const auto& caminho : loja.Arquivos("VENDA_")) {
    std::string texto = LerTexto(caminho);
    auto json = nlohmann::json::parse(texto, nullptr, false);
    auto cod = CodVendaDe(texto);
    if (!cod)
      Falhar(r, "", "VENDA file without a sale number: " + caminho);
    else
      arquivosVenda[*cod].push_back(json.is_object() ? json : nlohmann::json::object());
  }
  for (const auto& caminho : loja.Arquivos("CANCELADA_"))
    if (auto cod = CodVendaDe(LerTexto(caminho)))
      ++canceladasRestantes[*cod];
    else
      Falhar(r, "", "CANCELADA file without a sale number: " + caminho);
  for (const auto& caminho : loja.Arquivos("PENDENTE_"))
    if (auto cod = CodVendaDe(LerTexto(caminho)))
      pendentes[*cod] = caminho;
    else
      Falhar(r, "", "PENDENTE file left without a sale number: " + caminho);

  // What the back office was told.
  std::map<int, int> atualizacoes, cancelamentos;
  std::map<int, std::set<std::string>> corposAtualizacao, corposCancelamento;
  for (const auto& c : loja.Chamadas("/quelmar/cupom/v1/atualizarcupom"))
    if (auto cod = CodVendaDe(c.value("body", ""))) {
      ++atualizacoes[*cod];
      corposAtualizacao[*cod].insert(c.value("body", ""));
    }
  for (const auto& c : loja.Chamadas("/quelmar/cupom/v1/cancelarvenda"))
    if (auto cod = CodVendaDe(c.value("body", ""))) {
      ++cancelamentos[*cod];
      corposCancelamento[*cod].insert(c.value("body", ""));
    }

  Impressora impressora = LerImpressora(loja);
  std::map<int, int> canceladoPor;  // coupon COO -> COO of the cancellation that names it
  for (const auto& [coo, doc] : impressora.porCoo)
    if (doc.tipo == "CAN") canceladoPor[doc.cooReferencia] = coo;

  int mortes = 0;
  for (const auto& v : vendas)
    if (!v.morte.empty()) ++mortes;

  std::set<std::string> nsusDeVendas;
  for (const auto& v : vendas) {
    auto falha = [&](const std::string& texto) { Falhar(r, v.Nome(), texto); };
    const int cod = v.codVenda;
    ++conta["sales " + v.tipo];
    if (!v.plano.empty()) ++conta["kill planned at " + v.plano];
    if (!v.morte.empty()) ++conta["killed"];

    // The records of the sale.
    const int nVenda = static_cast<int>(arquivosVenda[cod].size());
    const bool comoVenda = nVenda + atualizacoes[cod] > 0;
    const bool comoCancelamento = cancelamentos[cod] + canceladasRestantes[cod] > 0;
    if (comoVenda && comoCancelamento)
      falha("reported both as a sale (VENDA files: " + std::to_string(nVenda) +
            ", atualizarcupom: " + std::to_string(atualizacoes[cod]) +
            ") and as a cancellation (cancelarvenda: " + std::to_string(cancelamentos[cod]) +
            ", CANCELADA files left: " + std::to_string(canceladasRestantes[cod]) + ")");
    if (pendentes.count(cod)) falha("its pending record was left behind: " + pendentes[cod]);
    if (nVenda > 1) falha(std::to_string(nVenda) + " VENDA files");
    if (comoVenda && nVenda == 0) falha("atualizarcupom was sent but no VENDA file exists");
    if (nVenda >= 1 && atualizacoes[cod] == 0)
      falha("VENDA file never reported to the back office (no atualizarcupom)");
    // A kill between the back office's receipt and its reply is only seen as
    // an unanswered report, which is sent again after the restart: the same
    // report twice updates the same sale. Two different reports of one sale,
    // or a repeat with no kill to explain it, are faults.
    if (atualizacoes[cod] > 1) {
      if (corposAtualizacao[cod].size() > 1)
        falha("atualizarcupom sent " + std::to_string(atualizacoes[cod]) + " times with different contents");
      else if (atualizacoes[cod] > 1 + mortes)
        falha("atualizarcupom sent " + std::to_string(atualizacoes[cod]) + " times");
      else
        ++conta["report sent again after a kill"];
    }
    // The same holds for the resend of a CANCELADA file: the back office
    // accepted it, and the kill came before the file was removed.
    if (cancelamentos[cod] > 1) {
      if (corposCancelamento[cod].size() > 1)
        falha("cancelarvenda sent " + std::to_string(cancelamentos[cod]) + " times with different contents");
      else if (cancelamentos[cod] > 1 + mortes)
        falha("cancelarvenda sent " + std::to_string(cancelamentos[cod]) + " times");
      else
        ++conta["cancellation sent again after a kill"];
    }
    if (canceladasRestantes[cod]) falha("its CANCELADA file never reached the back office");
    if (comoVenda && !comoCancelamento) ++conta["ended as a reported sale"];
    if (comoCancelamento && !comoVenda) ++conta["ended as a cancellation"];
    if (v.resposta) {
      bool erro = v.resposta->value("erroCupom", true);
      if (erro && v.morte.empty())
        falha("failed without a kill: " + v.resposta->value("mensagemErro", std::string("?")));
      if (!erro && !(comoVenda && !comoCancelamento))
        falha("was answered as paid (erroCupom false) but did not end as a reported sale");
    }

    // What the printer did with it.
    std::vector<const Documento*> fechados, cancelados;
    bool abertoNaImpressora = false;
    for (const auto& [coo, doc] : impressora.porCoo) {
      if (doc.tipo != "CF") continue;
      bool daJanela = coo > v.cooAntes && coo <= v.cooFim;
      bool dosItens = !doc.codigos.empty() && doc.codigos[0].rfind("V" + std::to_string(cod) + "-", 0) == 0;
      if (!daJanela && !dosItens) continue;
      if (daJanela && !doc.codigos.empty() && !dosItens)
        falha("coupon COO " + std::to_string(coo) + " was opened during this sale but holds the items " +
              doc.codigos[0] + "...");
      if (!daJanela) {
        falha("its items are on coupon COO " + std::to_string(coo) + ", opened during another sale");
        continue;
      }
      if (doc.aberto) {  // reported below, once
        abertoNaImpressora = true;
        continue;
      }
      if (doc.cancelado || canceladoPor.count(coo))
        cancelados.push_back(&doc);
      else
        fechados.push_back(&doc);
    }
    auto coos = [](const std::vector<const Documento*>& docs) {
      std::vector<std::string> texto;
      for (const auto* d : docs) texto.push_back(std::to_string(d->coo));
      return Lista(texto);
    };
    if (fechados.size() > 1)
      falha("the printer closed " + std::to_string(fechados.size()) + " coupons for it (COO " + coos(fechados) + ")");
    conta["coupons closed"] += static_cast<int>(fechados.size());
    conta["coupons cancelled"] += static_cast<int>(cancelados.size());
    if (comoVenda && !comoCancelamento) {
      if (fechados.empty())
        falha(cancelados.empty()
                  ? "reported as a sale but the printer printed no coupon"
                  : "reported as a sale but the printer cancelled its coupon (COO " + coos(cancelados) + ")");
      for (const auto* d : fechados) {
        if (static_cast<int>(d->codigos.size()) != v.itens)
          falha("coupon COO " + std::to_string(d->coo) + " holds " + std::to_string(d->codigos.size()) + " of " +
                std::to_string(v.itens) + " items");
        if (d->subtotal != v.totalCentavos)
          falha("coupon COO " + std::to_string(d->coo) + " totals " + Reais(d->subtotal));
      }
      if (nVenda == 1 && fechados.size() == 1) {
        std::string nr = arquivosVenda[cod][0].value("nrCupom", "");
        if (nr.empty() || std::atoi(nr.c_str()) != fechados[0]->coo)
          falha("its VENDA file names coupon '" + nr + "' but the printer closed COO " +
                std::to_string(fechados[0]->coo));
      }
    }
    if (comoCancelamento && !comoVenda && !fechados.empty())
      falha("reported as a cancellation but the printer closed its coupon COO " + coos(fechados) + " (" +
            Reais(fechados[0]->subtotal) + ")");

    // What the TEF manager did with its cards.
    std::set<std::string> cobrados;
    int64_t cobradoCentavos = 0;
    for (const auto& nsu : v.nsus) {
      nsusDeVendas.insert(nsu);
      auto achada = livroTEF.find(nsu);
      if (achada == livroTEF.end()) continue;
      const auto& t = achada->second;
      ++conta["cards approved"];
      const std::string cartao = "card NSU " + nsu + " (" + Reais(t.centavos) + ")";
      if (t.confirmada && t.desfeita) falha(cartao + " was confirmed (CNF) and also undone (NCN)");
      if (!t.confirmada && !t.desfeita && !t.cancelada) {
        falha(cartao + " was approved and never confirmed nor undone (the manager received: " +
              Rastro(loja.TEF(), nsu, t.centavos) + ")");
        ++conta["cards left unsettled"];
      }
      if (t.confirmada && !t.desfeita && !t.cancelada) {
        cobrados.insert(nsu);
        cobradoCentavos += t.centavos;
        ++conta["cards confirmed"];
      }
      if (t.desfeita) ++conta["cards undone"];
      if (t.cancelada) ++conta["cards cancelled (CNC)"];
    }
    if (comoVenda && !comoCancelamento) {
      int64_t esperado = 0;
      for (auto c : v.cartoes) esperado += c;
      if (cobrados.size() != v.cartoes.size() || cobradoCentavos != esperado)
        falha("reported as a sale with " + std::to_string(v.cartoes.size()) + " card(s) of " + Reais(esperado) +
              " but the manager charged " + std::to_string(cobrados.size()) + " card(s) of " + Reais(cobradoCentavos));
      if (nVenda == 1) {
        std::set<std::string> registrados;
        for (const auto& t : arquivosVenda[cod][0].value("tEF", nlohmann::json::array()))
          registrados.insert(t.value("nSU", ""));
        if (registrados != cobrados)
          falha("its VENDA file lists the cards [" + Lista({registrados.begin(), registrados.end()}) +
                "] but the manager charged [" + Lista({cobrados.begin(), cobrados.end()}) + "]");
      }
    }
    if (comoCancelamento && !comoVenda && !cobrados.empty())
      falha("reported as a cancellation but the manager charged " + Lista({cobrados.begin(), cobrados.end()}));

    // No record at all is right only for a sale that never reached the
    // printer nor the manager (killed before its coupon opened).
    if (!comoVenda && !comoCancelamento) {
      std::vector<std::string> rastros;
      if (!fechados.empty()) rastros.push_back("the printer closed coupon COO " + coos(fechados));
      if (!cancelados.empty()) rastros.push_back("the printer opened and cancelled coupon COO " + coos(cancelados));
      if (abertoNaImpressora) rastros.push_back("its coupon is still open");
      if (!v.nsus.empty()) rastros.push_back("the manager approved " + std::to_string(v.nsus.size()) + " card(s)");
      if (pendentes.count(cod)) rastros.push_back("its pending record is still there");
      if (v.resposta) rastros.push_back("the service answered it");
      if (rastros.empty())
        ++conta["never started (killed before its coupon opened)"];
      else
        falha("ended as neither a sale nor a cancellation, though " + Lista(rastros));
    }
  }

  // Cards nobody's sale asked for, or left pending.
  for (const auto& [nsu, t] : livroTEF) {
    if (t.operacao != "CRT" || nsusDeVendas.count(nsu)) continue;
    Falhar(r, "",
           "card NSU " + nsu + " (" + Reais(t.centavos) + ") was approved outside every sale" +
               (!t.confirmada && !t.desfeita && !t.cancelada ? " and never settled" : ""));
  }

  // The printer as a whole: nothing open, counters and tape in step.
  const auto& estado = impressora.estado;
  if (estado.is_null()) {
    Falhar(r, "", "printer: estado.json cannot be read");
    return r;
  }
  const auto& aberto = estado.value("doc", nlohmann::json::object());
  if (!aberto.value("tipo", "").empty())
    Falhar(r, "",
           "printer: a document is left open (" + aberto.value("tipo", "") + " COO " +
               std::to_string(aberto.value("coo", 0)) + ", " +
               std::to_string(aberto.value("itens", nlohmann::json::array()).size()) + " items)");
  const int coo = estado.value("coo", 0), ccf = estado.value("ccf", 0);
  const int64_t gt = estado.value("gt", int64_t{0});
  conta["printer COO"] = coo;
  conta["printer CCF"] = ccf;

  std::map<int, int> cooNaFita;
  int ccfNaFita = 0;
  for (const auto& [c, f] : CabecalhosDaFita(LerTexto(loja.PastaECF() + "/fita.txt"))) {
    ++cooNaFita[c];
    ccfNaFita = std::max(ccfNaFita, f);
  }
  // The sale during which a COO was used, for the report.
  auto durante = [&](int c) {
    for (const auto& v : vendas)
      if (c > v.cooAntes && c <= v.cooFim) return v.Nome();
    return std::string();
  };
  for (const auto& [c, f] : impressora.falhas) Falhar(r, c ? durante(c) : std::string(), "printer: " + f);
  for (int c = 1; c <= coo; ++c)
    if (cooNaFita[c] != 1)
      Falhar(r, durante(c),
             "tape: COO " + std::to_string(c) + " has " + std::to_string(cooNaFita[c]) +
                 " document headers (estado.json COO " + std::to_string(coo) + ")");
  for (const auto& [c, n] : cooNaFita)
    if (c > coo) Falhar(r, "", "tape: COO " + std::to_string(c) + " printed beyond the counter " + std::to_string(coo));
  if (ccfNaFita != ccf)
    Falhar(r, "", "tape: last CCF " + std::to_string(ccfNaFita) + " but estado.json CCF " + std::to_string(ccf));

  std::set<int> ccfs;
  int64_t bruto = 0;
  for (int c = 1; c <= coo; ++c)
    if (!impressora.porCoo.count(c)) Falhar(r, durante(c), "MFD: no document with COO " + std::to_string(c));
  for (const auto& [c, doc] : impressora.porCoo) {
    if (c > coo) Falhar(r, "", "MFD: document COO " + std::to_string(c) + " beyond the counter " + std::to_string(coo));
    if (doc.tipo != "CF") continue;
    if (!ccfs.insert(doc.ccf).second) Falhar(r, "", "MFD: CCF " + std::to_string(doc.ccf) + " used twice");
    bruto += doc.bruto;
  }
  if (static_cast<int>(ccfs.size()) != ccf || (!ccfs.empty() && (*ccfs.begin() != 1 || *ccfs.rbegin() != ccf)))
    Falhar(r, "",
           "MFD: coupons hold " + std::to_string(ccfs.size()) + " CCFs but estado.json CCF is " + std::to_string(ccf));
  if (bruto != gt)
    Falhar(r, "", "MFD: items of every coupon add up to " + Reais(bruto) + " but the GT is " + Reais(gt));
  return r;
}

}  // namespace zandrino::teste
