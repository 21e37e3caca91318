// The authorised CF-e the simulated device returns: the application's sale
// data completed with what the device fills (ER SAT chapter 4: numbers, key,
// totals, emitter data) and signed.
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>
#include <string>

#include "sim_interno.h"

namespace zandrino::satsim {
namespace {

const xmlChar* X(const char* s) { return reinterpret_cast<const xmlChar*>(s); }

xmlNode* Filho(xmlNode* pai, const char* nome) {
  if (!pai) return nullptr;
  for (xmlNode* n = pai->children; n; n = n->next)
    if (n->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(n->name), nome) == 0) return n;
  return nullptr;
}

std::string Texto(xmlNode* n) {
  if (!n) return {};
  xmlChar* c = xmlNodeGetContent(n);
  std::string s = c ? reinterpret_cast<const char*>(c) : "";
  xmlFree(c);
  return s;
}

std::string TextoDe(xmlNode* pai, const char* nome) { return Texto(Filho(pai, nome)); }

// A decimal of the sale data as the device's schema reads it: digits, a dot
// and digits, nothing else (no sign, no comma, no exponent); NAN otherwise.
// Absent (empty) is 0.
double Numero(const std::string& s) {
  if (s.empty()) return 0;
  const size_t ponto = s.find('.');
  if (s.find_first_not_of("0123456789.") != std::string::npos || ponto == 0 || ponto == s.size() - 1 ||
      s.find('.', ponto == std::string::npos ? s.size() : ponto + 1) != std::string::npos)
    return NAN;
  double v = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::fixed);
  return r.ec == std::errc() && r.ptr == s.data() + s.size() ? v : NAN;
}

// `casas` places and a dot, whatever the process locale.
std::string Dec(double v, int casas) {
  const double e = std::pow(10.0, casas);
  const double arredondado = std::round(v * e + 1e-7) / e;
  char t[64];
  const auto r = std::to_chars(t, t + sizeof t, arredondado == 0 ? 0.0 : arredondado, std::chars_format::fixed, casas);
  return std::string(t, r.ptr);
}

double Truncar(double v) { return std::floor(v * 100 + 1e-7) / 100; }
double Arredondar(double v) { return std::round(v * 100 + 1e-7) / 100; }

// New element `nome` with `valor` placed before `referencia` (or appended to `pai`).
xmlNode* Inserir(xmlNode* pai, xmlNode* referencia, const char* nome, const std::string& valor) {
  xmlNode* novo = xmlNewDocNode(pai->doc, nullptr, X(nome), nullptr);
  xmlNodeAddContent(novo, X(valor.c_str()));
  if (referencia)
    xmlAddPrevSibling(referencia, novo);
  else
    xmlAddChild(pai, novo);
  return novo;
}

xmlNode* Depois(xmlNode* no, const char* nome, const std::string& valor) {
  xmlNode* novo = xmlNewDocNode(no->doc, nullptr, X(nome), nullptr);
  xmlNodeAddContent(novo, X(valor.c_str()));
  xmlAddNextSibling(no, novo);
  return novo;
}

bool DigitosValidos(const std::string& doc) {
  for (char c : doc)
    if (c < '0' || c > '9') return false;
  auto dv = [&](size_t n, int pesoMax) {
    int soma = 0, peso = 2;
    for (size_t i = n; i-- > 0;) {
      soma += (doc[i] - '0') * peso;
      peso = peso == pesoMax ? 2 : peso + 1;
    }
    int r = soma % 11;
    return r < 2 ? 0 : 11 - r;
  };
  if (doc.size() == 11) {
    if (doc.find_first_not_of(doc[0]) == std::string::npos) return false;
    return dv(9, 11) == doc[9] - '0' && dv(10, 11) == doc[10] - '0';
  }
  if (doc.size() == 14) {
    if (doc.find_first_not_of('0') == std::string::npos) return false;
    return dv(12, 9) == doc[12] - '0' && dv(13, 9) == doc[13] - '0';
  }
  return false;
}

struct Documento {
  xmlDoc* doc = nullptr;
  explicit Documento(const std::string& xml) {
    // libxml2 sets up its globals once, before any thread parses.
    static std::once_flag iniciado;
    std::call_once(iniciado, [] { xmlInitParser(); });
    doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "dados.xml", "UTF-8",
                        XML_PARSE_NONET | XML_PARSE_NOBLANKS);
  }
  ~Documento() { xmlFreeDoc(doc); }
  std::string Texto() const {
    xmlChar* saida = nullptr;
    int tamanho = 0;
    xmlDocDumpMemoryEnc(doc, &saida, &tamanho, "UTF-8");
    std::string s(reinterpret_cast<const char*>(saida), static_cast<size_t>(tamanho));
    xmlFree(saida);
    return s;
  }
};

std::string Agora(std::time_t t, const char* formato) {
  std::tm tm{};
  localtime_r(&t, &tm);
  char s[32];
  std::strftime(s, sizeof s, formato, &tm);
  return s;
}

// The next CF-e number of this device (never repeated; kept in "contador").
std::string ProximoNumero() {
  int atual = std::atoi(Ler("contador").c_str());
  int proximo = atual >= 999999 ? 1 : atual + 1;
  Gravar("contador", std::to_string(proximo));
  char t[8];
  std::snprintf(t, sizeof t, "%06d", proximo);
  return t;
}

std::string Aleatorio6() {
  static std::mt19937 g{std::random_device{}()};
  char t[8];
  std::snprintf(t, sizeof t, "%06d", std::uniform_int_distribution<int>(0, 999999)(g));
  return t;
}

const char* kAssinatura =
    "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
    "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>"
    "<SignatureMethod Algorithm=\"http://www.w3.org/2001/04/xmldsig-more#rsa-sha256\"/>"
    "<Reference URI=\"#@ID@\"><Transforms>"
    "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>"
    "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/></Transforms>"
    "<DigestMethod Algorithm=\"http://www.w3.org/2001/04/xmlenc#sha256\"/><DigestValue/></Reference>"
    "</SignedInfo><SignatureValue/><KeyInfo><X509Data><X509Certificate/></X509Data></KeyInfo></Signature>";

// Adds the signature template after infCFe, signs, answers the signed text.
std::string Assinar(Documento& d, const std::string& id) {
  std::string sem = d.Texto();
  std::string modelo = kAssinatura;
  modelo.replace(modelo.find("@ID@"), 4, id);
  const std::string raizFim = sem.rfind("</CFeCanc>") != std::string::npos ? "</CFeCanc>" : "</CFe>";
  sem.insert(sem.rfind(raizFim), modelo);
  return AssinarXml(sem, id);
}

void Emitente(xmlNode* emit, bool completo) {
  xmlNode* cnpj = Filho(emit, "CNPJ");
  xmlNode* ref = cnpj ? cnpj->next : nullptr;
  xmlNode* pai = emit;
  Inserir(pai, ref, "xNome", "EMPRESA SIMULADA DE TESTE LTDA");
  Inserir(pai, ref, "xFant", "LOJA SIMULADA");
  xmlNode* ender = Inserir(pai, ref, "enderEmit", "");
  Inserir(ender, nullptr, "xLgr", "RUA DOS TESTES");
  Inserir(ender, nullptr, "nro", "100");
  Inserir(ender, nullptr, "xBairro", "CENTRO");
  Inserir(ender, nullptr, "xMun", "SAO PAULO");
  Inserir(ender, nullptr, "CEP", "01001000");
  if (completo) {
    xmlNode* depois = Filho(emit, "IM") ? Filho(emit, "IM") : Filho(emit, "IE");
    if (depois) Depois(depois, "cRegTrib", "3");
  }
}

}  // namespace

Emissao EmitirVenda(const std::string& dadosVenda, std::time_t agora) {
  Documento d(dadosVenda);
  xmlNode* raiz = d.doc ? xmlDocGetRootElement(d.doc) : nullptr;
  xmlNode* inf = Filho(raiz, "infCFe");
  if (!raiz || std::strcmp(reinterpret_cast<const char*>(raiz->name), "CFe") != 0 || !inf)
    throw Rejeicao{1999, "Rejeição: Erro não identificado (XML de venda ilegível)"};
  xmlChar* versaoX = xmlGetProp(inf, X("versaoDadosEnt"));
  std::string versao = versaoX ? reinterpret_cast<const char*>(versaoX) : "";
  xmlFree(versaoX);
  if (versao != "0.07" && versao != "0.08")
    throw Rejeicao{1004, "Rejeição: Versão do leiaute do arquivo de entrada do SAT não é válida"};
  xmlNode* ide = Filho(inf, "ide");
  xmlNode* emit = Filho(inf, "emit");
  xmlNode* dest = Filho(inf, "dest");
  xmlNode* total = Filho(inf, "total");
  xmlNode* pgto = Filho(inf, "pgto");
  if (!ide || !emit || !dest || !total || !pgto) throw Rejeicao{1999, "Rejeição: Erro não identificado"};
  if (!DigitosValidos(TextoDe(ide, "CNPJ")) && TextoDe(ide, "CNPJ") != "11111111111111")
    throw Rejeicao{1224, "Rejeição: CNPJ da Software House inválido"};
  if (TextoDe(ide, "signAC").empty()) throw Rejeicao{1222, "Rejeição: Assinatura do Aplicativo Comercial não é válida"};
  const std::string cnpjEmit = TextoDe(emit, "CNPJ");
  if (!DigitosValidos(cnpjEmit) && cnpjEmit != "11111111111111")
    throw Rejeicao{1207, "Rejeição: CNPJ do emitente inválido"};
  if (TextoDe(emit, "IE").empty()) throw Rejeicao{1229, "Rejeição: IE do emitente não informada"};
  std::string documento = TextoDe(dest, "CPF");
  if (!documento.empty() && !DigitosValidos(documento)) throw Rejeicao{1237, "Rejeição: CPF do destinatário inválido"};
  if (documento.empty()) {
    documento = TextoDe(dest, "CNPJ");
    if (!documento.empty() && !DigitosValidos(documento))
      throw Rejeicao{1235, "Rejeição: CNPJ do destinatário inválido"};
  }

  // Items: values and taxes the device computes.
  double vProdT = 0, vDescT = 0, vOutroT = 0, vICMS = 0, vPIS = 0, vCOFINS = 0, vItens = 0;
  int esperado = 1, itens = 0;
  for (xmlNode* det = inf->children; det; det = det->next) {
    if (det->type != XML_ELEMENT_NODE || std::strcmp(reinterpret_cast<const char*>(det->name), "det") != 0) continue;
    ++itens;
    xmlChar* nItem = xmlGetProp(det, X("nItem"));
    const int n = nItem ? std::atoi(reinterpret_cast<const char*>(nItem)) : 0;
    xmlFree(nItem);
    if (n != esperado++) throw Rejeicao{1019, "Rejeição: numeração dos itens não é sequencial crescente"};
    xmlNode* prod = Filho(det, "prod");
    xmlNode* imposto = Filho(det, "imposto");
    if (!prod || !imposto) throw Rejeicao{1999, "Rejeição: Erro não identificado"};
    if (TextoDe(prod, "cProd").empty()) throw Rejeicao{1459, "Rejeição: Código do produto ou serviço em branco"};
    if (TextoDe(prod, "xProd").empty()) throw Rejeicao{1461, "Rejeição: Descrição do produto ou serviço em branco"};
    const std::string cfop = TextoDe(prod, "CFOP");
    if (cfop.size() != 4 || cfop[0] != '5')
      throw Rejeicao{1462, "Rejeição: CFOP não é de Operação de saída prevista para CF-e"};
    if (TextoDe(prod, "uCom").empty())
      throw Rejeicao{1463, "Rejeição: Unidade Comercial do produto ou serviço em branco"};
    const double q = Numero(TextoDe(prod, "qCom")), vu = Numero(TextoDe(prod, "vUnCom"));
    if (!(q > 0)) throw Rejeicao{1464, "Rejeição: Quantidade Comercial do item (" + std::to_string(n) + ") inválido."};
    if (!(vu >= 0)) throw Rejeicao{1465, "Rejeição: Valor Unitário do item (" + std::to_string(n) + ") inválido."};
    const std::string regra = TextoDe(prod, "indRegra");
    if (regra != "A" && regra != "T")
      throw Rejeicao{1467, "Rejeição: Regra de cálculo do Item (" + std::to_string(n) + ") inválido (diferente de \"A\" e \"T\")"};
    const double vDesc = Numero(TextoDe(prod, "vDesc")), vOutro = Numero(TextoDe(prod, "vOutro"));
    if (!(vDesc >= 0)) throw Rejeicao{1468, "Rejeição: Valor do Desconto do item (" + std::to_string(n) + ") inválido."};
    if (!(vOutro >= 0)) throw Rejeicao{1469, "Rejeição: Valor de outras despesas acessórias do item (" + std::to_string(n) + ") inválido."};
    const double vProd = regra == "T" ? Truncar(q * vu) : Arredondar(q * vu);
    const double vItem = Arredondar(vProd - vDesc + vOutro);
    Inserir(prod, Filho(prod, "indRegra"), "vProd", Dec(vProd, 2));
    xmlNode* ultimo = Filho(prod, "vOutro") ? Filho(prod, "vOutro") : Filho(prod, "vDesc") ? Filho(prod, "vDesc") : Filho(prod, "indRegra");
    Depois(ultimo, "vItem", Dec(vItem, 2));
    vProdT += vProd;
    vDescT += vDesc;
    vOutroT += vOutro;
    vItens += vItem;
    // ICMS: the groups with a rate get their value.
    xmlNode* icms = Filho(imposto, "ICMS");
    xmlNode* grupo = icms ? icms->children : nullptr;
    while (grupo && grupo->type != XML_ELEMENT_NODE) grupo = grupo->next;
    if (!grupo) throw Rejeicao{1999, "Rejeição: Erro não identificado (ICMS)"};
    const std::string nomeIcms = reinterpret_cast<const char*>(grupo->name);
    const int origem = std::atoi(TextoDe(grupo, "Orig").c_str());
    if (origem < 0 || origem > 8)
      throw Rejeicao{1471, "Rejeição: Origem da mercadoria do Item (" + std::to_string(n) + ") inválido"};
    if (nomeIcms == "ICMS00" || nomeIcms == "ICMSSN900") {
      const double p = Numero(TextoDe(grupo, "pICMS"));
      if (!(p >= 0)) throw Rejeicao{1473, "Rejeição: Alíquota efetiva do ICMS do item (" + std::to_string(n) + ") não é maior ou igual a zero."};
      if (nomeIcms == "ICMS00") {
        const std::string cst = TextoDe(grupo, "CST");
        if (cst != "00" && cst != "20" && cst != "90")
          throw Rejeicao{1472, "Rejeição: CST do Item (" + std::to_string(n) + ") inválido"};
      }
      const double v = Arredondar(vItem * p / 100);
      Inserir(grupo, nullptr, "vICMS", Dec(v, 2));
      vICMS += v;
    }
    for (const char* imp : {"PIS", "COFINS"}) {
      xmlNode* pc = Filho(imposto, imp);
      xmlNode* g = pc ? pc->children : nullptr;
      while (g && g->type != XML_ELEMENT_NODE) g = g->next;
      if (!g) throw Rejeicao{1999, std::string("Rejeição: Erro não identificado (") + imp + ")"};
      const std::string nome = reinterpret_cast<const char*>(g->name);
      const std::string sufixo = nome.substr(std::strlen(imp));
      double v = -1;
      const std::string pNome = std::string("p") + imp;
      if (sufixo == "Aliq" || (sufixo == "Outr" && Filho(g, "vBC")))
        v = Arredondar(Numero(TextoDe(g, "vBC")) * Numero(TextoDe(g, pNome.c_str())));
      else if (sufixo == "Qtde" || sufixo == "Outr")
        v = Arredondar(Numero(TextoDe(g, "qBCProd")) * Numero(TextoDe(g, "vAliqProd")));
      if (v >= 0) {
        Inserir(g, nullptr, (std::string("v") + imp).c_str(), Dec(v, 2));
        (std::strcmp(imp, "PIS") == 0 ? vPIS : vCOFINS) += v;
      } else if (v != v) {
        throw Rejeicao{1999, std::string("Rejeição: Erro não identificado (") + imp + ")"};
      }
    }
  }
  if (itens == 0) throw Rejeicao{1999, "Rejeição: Erro não identificado (sem itens)"};
  double descontoSubtotal = 0;
  if (xmlNode* da = Filho(total, "DescAcrEntr")) descontoSubtotal = Numero(TextoDe(da, "vDescSubtot"));
  const double vCFe = Arredondar(vItens - descontoSubtotal);
  double pago = 0;
  for (xmlNode* mp = pgto->children; mp; mp = mp->next)
    if (mp->type == XML_ELEMENT_NODE) pago += Numero(TextoDe(mp, "vMP"));
  if (pago + 0.001 < vCFe) throw Rejeicao{1999, "Rejeição: Total dos pagamentos menor que o total do CF-e"};

  // Numbers and key: cUF AAMM CNPJ mod serie nCFe cNF cDV.
  const std::string nCFe = ProximoNumero(), cNF = Aleatorio6();
  char uf[4];
  std::snprintf(uf, sizeof uf, "%02d", kUF);
  const std::string base = uf + Agora(agora, "%y%m") + cnpjEmit + "59" + kNumeroSerie + nCFe + cNF;
  const char dv = DigitoVerificador(base);
  const std::string chave = base + dv;
  const std::string dEmi = Agora(agora, "%Y%m%d"), hEmi = Agora(agora, "%H%M%S");
  const std::string qrTexto = chave + "|" + dEmi + hEmi + "|" + Dec(vCFe, 2) + "|" + documento;
  const std::string assinaturaQr = AssinarTexto(qrTexto);

  xmlSetProp(inf, X("Id"), X(("CFe" + chave).c_str()));
  xmlSetProp(inf, X("versao"), X(versao.c_str()));
  xmlSetProp(inf, X("versaoSB"), X("010000"));
  xmlNode* cnpjSH = Filho(ide, "CNPJ");
  Inserir(ide, cnpjSH, "cUF", uf);
  Inserir(ide, cnpjSH, "cNF", cNF);
  Inserir(ide, cnpjSH, "mod", "59");
  Inserir(ide, cnpjSH, "nserieSAT", kNumeroSerie);
  Inserir(ide, cnpjSH, "nCFe", nCFe);
  Inserir(ide, cnpjSH, "dEmi", dEmi);
  Inserir(ide, cnpjSH, "hEmi", hEmi);
  Inserir(ide, cnpjSH, "cDV", std::string(1, dv));
  Inserir(ide, cnpjSH, "tpAmb", "2");
  Depois(Filho(ide, "signAC"), "assinaturaQRCODE", assinaturaQr);
  Emitente(emit, true);
  xmlNode* primeiroTotal = total->children;
  xmlNode* tot = Inserir(total, primeiroTotal, "ICMSTot", "");
  Inserir(tot, nullptr, "vICMS", Dec(vICMS, 2));
  Inserir(tot, nullptr, "vProd", Dec(vProdT, 2));
  Inserir(tot, nullptr, "vDesc", Dec(vDescT, 2));
  Inserir(tot, nullptr, "vPIS", Dec(vPIS, 2));
  Inserir(tot, nullptr, "vCOFINS", Dec(vCOFINS, 2));
  Inserir(tot, nullptr, "vPISST", "0.00");
  Inserir(tot, nullptr, "vCOFINSST", "0.00");
  Inserir(tot, nullptr, "vOutro", Dec(vOutroT, 2));
  Depois(tot, "vCFe", Dec(vCFe, 2));
  Inserir(pgto, nullptr, "vTroco", Dec(pago - vCFe, 2));

  Emissao e;
  e.chave = chave;
  e.xml = Assinar(d, "CFe" + chave);
  e.timeStamp = dEmi + hEmi;
  e.valorTotal = Dec(vCFe, 2);
  e.documentoConsumidor = documento;
  e.assinaturaQrCode = assinaturaQr;
  return e;
}

Emissao EmitirCancelamento(const std::string& xmlVenda, const std::string& dadosCancelamento, std::time_t agora) {
  Documento venda(xmlVenda);
  Documento canc(dadosCancelamento);
  xmlNode* rv = venda.doc ? xmlDocGetRootElement(venda.doc) : nullptr;
  xmlNode* rc = canc.doc ? xmlDocGetRootElement(canc.doc) : nullptr;
  xmlNode* infV = Filho(rv, "infCFe");
  xmlNode* infC = Filho(rc, "infCFe");
  if (!infV || !infC || std::strcmp(reinterpret_cast<const char*>(rc->name), "CFeCanc") != 0)
    throw Rejeicao{1999, "Rejeição: Erro não identificado (XML de cancelamento ilegível)"};
  xmlNode* ideV = Filho(infV, "ide");
  xmlNode* ideC = Filho(infC, "ide");
  if (!ideC || TextoDe(ideC, "signAC").empty())
    throw Rejeicao{1222, "Rejeição: Assinatura do Aplicativo Comercial não é válida"};
  const std::string cnpjEmit = TextoDe(Filho(infV, "emit"), "CNPJ");
  std::string docVenda = TextoDe(Filho(infV, "dest"), "CPF") + TextoDe(Filho(infV, "dest"), "CNPJ");
  std::string docCanc = TextoDe(Filho(infC, "dest"), "CPF") + TextoDe(Filho(infC, "dest"), "CNPJ");
  if (docCanc != docVenda) throw Rejeicao{1233, "Rejeição: CPF do destinatário do CF-e de cancelamento diferente daquele do CF-e a ser cancelado."};

  const std::string nCFe = ProximoNumero(), cNF = Aleatorio6();
  char uf[4];
  std::snprintf(uf, sizeof uf, "%02d", kUF);
  const std::string base = uf + Agora(agora, "%y%m") + cnpjEmit + "59" + kNumeroSerie + nCFe + cNF;
  const char dv = DigitoVerificador(base);
  const std::string chave = base + dv;
  const std::string dEmi = Agora(agora, "%Y%m%d"), hEmi = Agora(agora, "%H%M%S");
  const std::string vCFe = TextoDe(Filho(infV, "total"), "vCFe");
  const std::string assinaturaQr = AssinarTexto(chave + "|" + dEmi + hEmi + "|" + vCFe + "|" + docVenda);

  xmlSetProp(infC, X("Id"), X(("CFe" + chave).c_str()));
  xmlSetProp(infC, X("versao"), X("0.07"));
  Inserir(infC, ideC, "dEmi", TextoDe(ideV, "dEmi"));
  Inserir(infC, ideC, "hEmi", TextoDe(ideV, "hEmi"));
  xmlNode* cnpjSH = Filho(ideC, "CNPJ");
  Inserir(ideC, cnpjSH, "cUF", uf);
  Inserir(ideC, cnpjSH, "cNF", cNF);
  Inserir(ideC, cnpjSH, "mod", "59");
  Inserir(ideC, cnpjSH, "nserieSAT", kNumeroSerie);
  Inserir(ideC, cnpjSH, "nCFe", nCFe);
  Inserir(ideC, cnpjSH, "dEmi", dEmi);
  Inserir(ideC, cnpjSH, "hEmi", hEmi);
  Inserir(ideC, cnpjSH, "cDV", std::string(1, dv));
  Depois(Filho(ideC, "signAC"), "assinaturaQRCODE", assinaturaQr);
  if (xmlNode* emit = Filho(infC, "emit")) {
    Inserir(emit, nullptr, "CNPJ", cnpjEmit);
    Emitente(emit, false);
    Inserir(emit, nullptr, "IE", TextoDe(Filho(infV, "emit"), "IE"));
  }
  if (xmlNode* total = Filho(infC, "total")) Inserir(total, nullptr, "vCFe", vCFe);

  Emissao e;
  e.chave = chave;
  e.xml = Assinar(canc, "CFe" + chave);
  e.timeStamp = dEmi + hEmi;
  e.valorTotal = vCFe;
  e.documentoConsumidor = docVenda;
  e.assinaturaQrCode = assinaturaQr;
  return e;
}

}  // namespace zandrino::satsim
