// bench-nfe: the NF-e library alone (signing, QR code and schema validation of
// a 50-item NFC-e) and the whole /nfce/emitir over HTTP against sefaz-sim,
// with the simulator's own time taken out. Run through bench/nfe/run.sh.
//
//   bench-nfe biblioteca NOTAS PFX SENHA ESQUEMAS NFCE_XML
//   bench-nfe http NOTAS PORTA_SERVICO PORTA_CONTROLE_SIM NFCE_XML
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "platform/base/arquivo_atomico.h"
#include "platform/nfe/assinatura_xml.h"
#include "platform/nfe/certificado_a1.h"
#include "platform/nfe/chave_nfe.h"
#include "platform/nfe/esquemas.h"
#include "platform/nfe/qrcode_nfce.h"
#include "platform/nfe/xml_seguro.h"

namespace {

using namespace zandrino;
using Relogio = std::chrono::steady_clock;

double Ms(Relogio::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Percentil(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1) + 0.5))];
}

// The fixture NFC-e with its first item repeated 50 times and the key made
// unique by nNF and cNF (check digit recomputed).
std::string Nota50Itens(const std::string& base, int numero) {
  std::smatch det;
  std::regex_search(base, det, std::regex("<det nItem=\"1\">[\\s\\S]*?</det>"));
  std::string itens;
  for (int i = 1; i <= 50; ++i)
    itens += std::regex_replace(det.str(), std::regex("nItem=\"1\""), "nItem=\"" + std::to_string(i) + "\"");
  std::string xml = std::regex_replace(base, std::regex("<det nItem=[\\s\\S]*</det>"), itens);
  std::smatch id;
  std::regex_search(xml, id, std::regex("Id=\"NFe([0-9]{44})\""));
  // A number of its own too: the same number under another key is SEFAZ's
  // 539, which costs a query of the key.
  char cnf[16], nnf[16];
  std::snprintf(cnf, sizeof cnf, "%08d", 10000000 + numero);
  std::snprintf(nnf, sizeof nnf, "%09d", 10000000 + numero);
  std::string k = id[1].str().substr(0, 25) + nnf + id[1].str().substr(34, 1) + cnf;
  int soma = 0, peso = 2;
  for (auto it = k.rbegin(); it != k.rend(); ++it) {
    soma += (*it - '0') * peso;
    peso = peso == 9 ? 2 : peso + 1;
  }
  k += std::to_string(soma % 11 < 2 ? 0 : 11 - soma % 11);
  xml = std::regex_replace(xml, std::regex("Id=\"NFe[0-9]{44}\""), "Id=\"NFe" + k + "\"");
  xml = std::regex_replace(xml, std::regex("<cNF>[0-9]+</cNF>"), std::string("<cNF>") + cnf + "</cNF>");
  xml = std::regex_replace(xml, std::regex("<nNF>[0-9]+</nNF>"), "<nNF>" + std::to_string(10000000 + numero) + "</nNF>");
  xml = std::regex_replace(xml, std::regex("<cDV>[0-9]</cDV>"), "<cDV>" + k.substr(43) + "</cDV>");
  return xml;
}

int Biblioteca(int notas, const std::string& pfx, const std::string& senha, const std::string& esquemas,
               const std::string& base) {
  auto a1 = nfe::AbrirPkcs12(LerArquivo(pfx), senha);
  if (!a1) return std::fprintf(stderr, "certificado não abre\n"), 1;
  nfe::DadosQrCode qr{"https://127.0.0.1/qrcode", "https://127.0.0.1/consulta", "000001", "0123456789ABCDEF"};
  std::vector<double> tempos, leitura, previas, assinatura, validacao;
  for (int i = 0; i < notas + 5; ++i) {
    const std::string xml = Nota50Itens(base, i);
    // What ComponenteNfe::Assinar does: validate (with a placeholder
    // signature) and check the key before signing, validate again after.
    auto inicio = Relogio::now();
    auto documento = nfe::LerXmlSeguro(xml);
    auto lido = Relogio::now();
    xmlNode* infNFe = nfe::ProcurarElemento(xmlDocGetRootElement(documento.get()), "infNFe");
    std::string id = nfe::Atributo(infNFe, "Id");
    nfe::InserirAssinaturaProvisoria(documento.get(), id);
    nfe::ValidarEsquema(documento.get(), esquemas, "nfe_v4.00.xsd");
    nfe::ChaveVerificada(infNFe);
    auto previa = Relogio::now();
    nfe::AssinarElemento(documento.get(), id, *a1);
    nfe::InserirInfNFeSupl(documento.get(), qr);
    auto assinado = Relogio::now();
    nfe::ValidarEsquema(documento.get(), esquemas, "nfe_v4.00.xsd");
    auto fim = Relogio::now();
    if (i < 5) continue;  // the first ones compile the schema
    tempos.push_back(Ms(fim - inicio));
    leitura.push_back(Ms(lido - inicio));
    previas.push_back(Ms(previa - lido));
    assinatura.push_back(Ms(assinado - previa));
    validacao.push_back(Ms(fim - assinado));
  }
  std::printf("biblioteca (ler, validar e conferir a chave, assinar, QR code, validar; NFC-e de 50 itens, %d notas): "
              "mediana %.2f ms, p99 %.2f ms (leitura %.2f, validação prévia e chave %.2f, assinatura e QR code %.2f, "
              "validação %.2f)\n",
              notas, Percentil(tempos, 0.5), Percentil(tempos, 0.99), Percentil(leitura, 0.5), Percentil(previas, 0.5),
              Percentil(assinatura, 0.5), Percentil(validacao, 0.5));
  return 0;
}

int Http(int notas, int porta, int portaControle, const std::string& base) {
  httplib::Client cliente("127.0.0.1", porta);
  cliente.set_basic_auth("quelmar", "tobruva");
  cliente.set_read_timeout(60, 0);
  cliente.set_tcp_nodelay(true);
  httplib::Client controle("127.0.0.1", portaControle);
  const std::string empresa =
      "%7B%22emp_estado%22%3A%22PR%22%2C%22emp_pat%22%3A%221%22%2C%22emp_cert%22%3A%22EMPRESA%20TESTE%20LTDA%3A"
      "23285089000185%22%7D";
  std::vector<double> totais, servico;
  for (int i = 0; i < notas + 3; ++i) {
    nlohmann::json corpo = {{"lote_nfce", "1"}, {"xML", Nota50Itens(base, 1000 + i)}};
    auto inicio = Relogio::now();
    auto r = cliente.Post(("/nfce/emitir?EMPRESA=" + empresa).c_str(), corpo.dump(), "application/json");
    double total = Ms(Relogio::now() - inicio);
    if (!r || r->status != 200) return std::fprintf(stderr, "falhou: %s\n", r ? r->body.c_str() : "sem resposta"), 1;
    auto chamadas = nlohmann::json::parse(controle.Get("/__sim/chamadas?resumo=1")->body);
    double sim = chamadas.back()["duracaoUs"].get<double>() / 1000.0;
    if (i >= 3) {
      totais.push_back(total);
      servico.push_back(total - sim);
    }
  }
  std::printf("/nfce/emitir por HTTP (%d notas de 50 itens): total mediana %.2f ms, p99 %.2f ms; "
              "parte do serviço (total menos o tempo do simulador) mediana %.2f ms, p99 %.2f ms\n",
              notas, Percentil(totais, 0.5), Percentil(totais, 0.99), Percentil(servico, 0.5),
              Percentil(servico, 0.99));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string modo = argc > 1 ? argv[1] : "";
  if (modo == "biblioteca" && argc == 7)
    return Biblioteca(std::atoi(argv[2]), argv[3], argv[4], argv[5], LerArquivo(argv[6]));
  if (modo == "http" && argc == 6) return Http(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), LerArquivo(argv[5]));
  std::fputs("uso: bench-nfe biblioteca NOTAS PFX SENHA ESQUEMAS NFCE_XML\n"
             "     bench-nfe http NOTAS PORTA_SERVICO PORTA_CONTROLE_SIM NFCE_XML\n",
             stderr);
  return 2;
}
