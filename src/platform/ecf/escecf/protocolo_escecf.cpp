#include "platform/ecf/escecf/protocolo_escecf.h"

#include <ctime>

namespace zandrino::escecf {
namespace {

bool Digitos(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

std::optional<unsigned> Hex(std::string_view s) {
  if (s.empty()) return std::nullopt;
  unsigned v = 0;
  for (char c : s) {
    v <<= 4;
    if (c >= '0' && c <= '9') v |= static_cast<unsigned>(c - '0');
    else if (c >= 'A' && c <= 'F') v |= static_cast<unsigned>(c - 'A' + 10);
    else if (c >= 'a' && c <= 'f') v |= static_cast<unsigned>(c - 'a' + 10);
    else return std::nullopt;
  }
  return v;
}

std::string HexFixo(unsigned valor, int digitos) {
  static const char* d = "0123456789ABCDEF";
  std::string s(static_cast<size_t>(digitos), '0');
  for (int i = digitos - 1; i >= 0; --i, valor >>= 4) s[static_cast<size_t>(i)] = d[valor & 0xF];
  return s;
}

std::string Zeros(int64_t valor, int largura) {
  std::string s = std::to_string(valor);
  if (static_cast<int>(s.size()) < largura) s.insert(0, static_cast<size_t>(largura) - s.size(), '0');
  return s;
}

bool NomeValido(const std::string& nome) {
  if (nome.empty() || nome.size() > 16) return false;
  for (char c : nome)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

// The field at `i`, or raises naming it.
const std::string& Em(const std::vector<std::string>& campos, size_t i, const char* nome) {
  if (i >= campos.size()) throw EECF(std::string("Resposta do ECF sem o campo ") + nome);
  return campos[i];
}

size_t Grupos(const std::vector<std::string>& campos, size_t tamanho, const char* tabela) {
  if (campos.size() % tamanho != 0)
    throw EECF(std::string("Resposta do ECF com a tabela ") + tabela + " incompleta");
  return campos.size() / tamanho;
}

}  // namespace

std::string TextoErroEscECF(int codigo) {
  switch (static_cast<ErroEscECF>(codigo)) {
    case ErroEscECF::Nenhum: return "";
    case ErroEscECF::EstadoInvalido: return "Comando não permitido no estado atual do ECF";
    case ErroEscECF::SemPapel: return "Impressora sem papel";
    case ErroEscECF::TampaAberta: return "Tampa da impressora aberta";
    case ErroEscECF::ReducaoZPendente: return "Redução Z pendente";
    case ErroEscECF::MemoriaCheia: return "Memória fiscal esgotada";
    case ErroEscECF::ParametroInvalido: return "Parâmetro inválido";
    case ErroEscECF::ComandoDesconhecido: return "Comando desconhecido";
    case ErroEscECF::DiaFechado: return "Redução Z do dia já emitida";
    case ErroEscECF::ErroMecanico: return "Erro mecânico na impressora";
  }
  return "Erro " + Zeros(codigo, 4);
}

std::string SomaEscECF(std::string_view corpo) {
  unsigned soma = 0;
  for (unsigned char c : corpo) soma = (soma + c) & 0xFFFF;
  return HexFixo(soma, 4);
}

std::string CodificarQuadro(const QuadroEscECF& quadro) {
  if (quadro.seq < 0x20 || quadro.seq > 0x7E) throw EECF("EsC-ECF: sequência fora da faixa");
  if (!NomeValido(quadro.comando)) throw EECF("EsC-ECF: nome de comando inválido: " + quadro.comando);
  std::string corpo(1, quadro.seq);
  corpo += quadro.comando;
  for (const auto& campo : quadro.campos) {
    for (unsigned char c : campo)
      if (c < 0x20 || c == 0x7F) throw EECF("EsC-ECF: caractere de controle num campo de " + quadro.comando);
    corpo += FS;
    corpo += campo;
  }
  corpo += ETX;
  return std::string(1, STX) + corpo + SomaEscECF(corpo);
}

std::optional<RespostaEscECF> LerResposta(const QuadroEscECF& quadro) {
  if (quadro.campos.size() < 3) return std::nullopt;
  const auto& ret = quadro.campos[0];
  if (ret.size() != 4 || !Digitos(ret) || quadro.campos[1].size() != 2 || quadro.campos[2].size() != 4)
    return std::nullopt;
  auto st1 = Hex(quadro.campos[1]);
  auto st2 = Hex(quadro.campos[2]);
  if (!st1 || !st2) return std::nullopt;
  RespostaEscECF r;
  r.ret = static_cast<int>(*LerInteiro(ret));
  r.st1 = *st1;
  r.st2 = *st2;
  r.campos.assign(quadro.campos.begin() + 3, quadro.campos.end());
  return r;
}

QuadroEscECF QuadroResposta(char seq, const std::string& comando, int ret, unsigned st1, unsigned st2,
                            const std::vector<std::string>& campos) {
  QuadroEscECF q;
  q.seq = seq;
  q.comando = comando;
  q.campos = {Zeros(ret, 4), HexFixo(st1 & 0xFF, 2), HexFixo(st2 & 0xFFFF, 4)};
  q.campos.insert(q.campos.end(), campos.begin(), campos.end());
  return q;
}

std::vector<LeitorEscECF::Lido> LeitorEscECF::Alimentar(std::string_view bytes) {
  std::vector<Lido> eventos;
  for (char c : bytes) {
    if (buffer_.empty()) {
      // Between frames only STX and NAK mean something; line noise is dropped.
      if (c == NAK) eventos.push_back({Evento::Nak, {}});
      else if (c == STX) buffer_.push_back(c);
      continue;
    }
    if (c == STX) {
      // A new frame starts before the last one ended: the last one is lost.
      eventos.push_back({Evento::Danificado, {}});
      Limpar();
      buffer_.assign(1, c);
      continue;
    }
    buffer_.push_back(c);
    if (buffer_.size() > kTamanhoMaximo) {
      eventos.push_back({Evento::Danificado, {}});
      Limpar();
      continue;
    }
    if (c == ETX && etx_ == std::string::npos) etx_ = buffer_.size() - 1;
    if (etx_ == std::string::npos || buffer_.size() < etx_ + 5) continue;
    std::string_view corpo(buffer_.data() + 1, etx_);  // SEQ .. ETX
    std::string_view bcc(buffer_.data() + etx_ + 1, 4);
    Lido lido;
    bool ok = SomaEscECF(corpo) == bcc && corpo.size() >= 3;
    if (ok) {
      lido.quadro.seq = corpo[0];
      std::string_view resto = corpo.substr(1, corpo.size() - 2);
      size_t fs = resto.find(FS);
      lido.quadro.comando = std::string(resto.substr(0, fs));
      while (fs != std::string_view::npos) {
        size_t proximo = resto.find(FS, fs + 1);
        lido.quadro.campos.emplace_back(resto.substr(fs + 1, proximo == std::string_view::npos
                                                                 ? std::string_view::npos
                                                                 : proximo - fs - 1));
        fs = proximo;
      }
      ok = NomeValido(lido.quadro.comando) && lido.quadro.seq >= 0x20 && lido.quadro.seq <= 0x7E;
      // A control byte has no place in a field: a frame holding one was
      // spoilt on the line, even when its sum happens to match.
      for (const auto& campo : lido.quadro.campos)
        for (unsigned char b : campo)
          if (b < 0x20 || b == 0x7F) ok = false;
    }
    lido.evento = ok ? Evento::Quadro : Evento::Danificado;
    if (!ok) lido.quadro = {};
    eventos.push_back(std::move(lido));
    Limpar();
  }
  return eventos;
}

// ---- fields -----------------------------------------------------------------

std::string CampoInteiro(int64_t valor) { return std::to_string(valor); }
std::string CampoDinheiro(Dinheiro valor) { return std::to_string(valor.Centavos()); }
std::string CampoFlag(bool valor) { return valor ? "S" : "N"; }

std::string CampoDataHora(DataHoraECF instante) {
  if (instante == DataHoraECF{}) return "00000000000000";
  std::time_t t = std::chrono::system_clock::to_time_t(instante);
  std::tm tm{};
  localtime_r(&t, &tm);
  return Zeros(tm.tm_mday, 2) + Zeros(tm.tm_mon + 1, 2) + Zeros(tm.tm_year + 1900, 4) + Zeros(tm.tm_hour, 2) +
         Zeros(tm.tm_min, 2) + Zeros(tm.tm_sec, 2);
}

std::string CampoData(DataHoraECF instante) { return CampoDataHora(instante).substr(0, 8); }

std::string CampoTexto(const std::string& utf8) {
  std::string saida;
  for (size_t i = 0; i < utf8.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      saida += (c < 0x20 || c == 0x7F) ? ' ' : static_cast<char>(c);
      continue;
    }
    // Two-byte sequences cover U+0080..U+07FF; ISO-8859-1 holds U+00A0..U+00FF.
    unsigned ponto = 0;
    size_t extra = 0;
    if ((c & 0xE0) == 0xC0) ponto = c & 0x1F, extra = 1;
    else if ((c & 0xF0) == 0xE0) ponto = c & 0x0F, extra = 2;
    else if ((c & 0xF8) == 0xF0) ponto = c & 0x07, extra = 3;
    else {
      saida += '?';
      continue;
    }
    bool valido = true;
    for (size_t k = 1; k <= extra && valido; ++k) {
      if (i + k >= utf8.size()) {
        valido = false;
        break;
      }
      unsigned char d = static_cast<unsigned char>(utf8[i + k]);
      if ((d & 0xC0) != 0x80) valido = false;
      else ponto = (ponto << 6) | (d & 0x3F);
    }
    if (!valido) {
      saida += '?';
      continue;
    }
    i += extra;
    if (ponto >= 0xA0 && ponto <= 0xFF) saida += static_cast<char>(ponto);
    else if (ponto >= 0x80 && ponto < 0xA0) saida += ' ';
    else saida += '?';
  }
  return saida;
}

std::string LerCampoTexto(const std::string& latin1) {
  std::string saida;
  for (unsigned char c : latin1) {
    if (c < 0x80) {
      saida += static_cast<char>(c);
    } else {
      saida += static_cast<char>(0xC0 | (c >> 6));
      saida += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return saida;
}

int64_t LerCampoInteiro(const std::string& campo, const char* nome) {
  auto v = LerInteiro(campo);
  if (!v) throw EECF(std::string("Resposta do ECF com o campo ") + nome + " inválido: " + LerCampoTexto(campo));
  return *v;
}

Dinheiro LerCampoDinheiro(const std::string& campo, const char* nome) {
  return Dinheiro::DeCentavos(LerCampoInteiro(campo, nome));
}

bool LerCampoFlag(const std::string& campo, const char* nome) {
  if (campo == "S") return true;
  if (campo == "N") return false;
  throw EECF(std::string("Resposta do ECF com o campo ") + nome + " inválido: " + LerCampoTexto(campo));
}

DataHoraECF LerCampoDataHora(const std::string& campo, const char* nome) {
  std::string s = campo;
  if (s.size() == 8) s += "000000";
  if (s.size() != 14 || !Digitos(s))
    throw EECF(std::string("Resposta do ECF com a data ") + nome + " inválida: " + LerCampoTexto(campo));
  if (s == "00000000000000") return DataHoraECF{};
  auto n = [&](size_t p, size_t t) { return static_cast<int>(*LerInteiro(std::string_view(s).substr(p, t))); };
  std::tm tm{};
  tm.tm_mday = n(0, 2);
  tm.tm_mon = n(2, 2) - 1;
  tm.tm_year = n(4, 4) - 1900;
  tm.tm_hour = n(8, 2);
  tm.tm_min = n(10, 2);
  tm.tm_sec = n(12, 2);
  tm.tm_isdst = -1;
  // Years a fiscal printer can hold; outside them the clock's time point would
  // overflow (it counts nanoseconds since 1970).
  if (tm.tm_mday < 1 || tm.tm_mday > 31 || tm.tm_mon < 0 || tm.tm_mon > 11 || tm.tm_hour > 23 || tm.tm_min > 59 ||
      tm.tm_sec > 60 || tm.tm_year < 70 || tm.tm_year > 200)
    throw EECF(std::string("Resposta do ECF com a data ") + nome + " inválida: " + s);
  std::time_t t = std::mktime(&tm);
  return std::chrono::system_clock::from_time_t(t);
}

DataHoraECF LerCampoData(const std::string& campo, const char* nome) { return LerCampoDataHora(campo, nome); }

// ---- records ----------------------------------------------------------------

void EscreverAliquotas(const std::vector<AliquotaECF>& lista, std::vector<std::string>& campos) {
  for (const auto& a : lista) {
    campos.push_back(CampoInteiro(a.sequencia));
    campos.push_back(a.indice);
    campos.push_back(CampoInteiro(a.aliquotaCentesimos));
    campos.push_back(std::string(1, a.tipo));
    campos.push_back(CampoDinheiro(a.total));
  }
}

std::vector<AliquotaECF> LerAliquotas(const std::vector<std::string>& campos) {
  std::vector<AliquotaECF> lista(Grupos(campos, 5, "de alíquotas"));
  for (size_t i = 0; i < lista.size(); ++i) {
    auto& a = lista[i];
    a.sequencia = static_cast<int>(LerCampoInteiro(campos[i * 5], "sequência"));
    a.indice = campos[i * 5 + 1];
    a.aliquotaCentesimos = LerCampoInteiro(campos[i * 5 + 2], "alíquota");
    const auto& tipo = campos[i * 5 + 3];
    if (tipo != "T" && tipo != "S") throw EECF("Resposta do ECF com tipo de alíquota inválido: " + tipo);
    a.tipo = tipo[0];
    a.total = LerCampoDinheiro(campos[i * 5 + 4], "total da alíquota");
  }
  return lista;
}

void EscreverFormas(const std::vector<FormaPagamentoECF>& lista, std::vector<std::string>& campos) {
  for (const auto& f : lista) {
    campos.push_back(f.indice);
    campos.push_back(CampoTexto(f.descricao));
    campos.push_back(CampoFlag(f.permiteVinculado));
    campos.push_back(CampoDinheiro(f.total));
  }
}

std::vector<FormaPagamentoECF> LerFormas(const std::vector<std::string>& campos) {
  std::vector<FormaPagamentoECF> lista(Grupos(campos, 4, "de formas de pagamento"));
  for (size_t i = 0; i < lista.size(); ++i) {
    auto& f = lista[i];
    f.indice = campos[i * 4];
    f.descricao = LerCampoTexto(campos[i * 4 + 1]);
    f.permiteVinculado = LerCampoFlag(campos[i * 4 + 2], "vinculado");
    f.total = LerCampoDinheiro(campos[i * 4 + 3], "total da forma");
  }
  return lista;
}

void EscreverCNFs(const std::vector<ComprovanteNaoFiscalECF>& lista, std::vector<std::string>& campos) {
  for (const auto& c : lista) {
    campos.push_back(c.indice);
    campos.push_back(CampoTexto(c.descricao));
    campos.push_back(c.formaPagamento);
    campos.push_back(CampoDinheiro(c.total));
    campos.push_back(CampoInteiro(c.contador));
  }
}

std::vector<ComprovanteNaoFiscalECF> LerCNFs(const std::vector<std::string>& campos) {
  std::vector<ComprovanteNaoFiscalECF> lista(Grupos(campos, 5, "de comprovantes não fiscais"));
  for (size_t i = 0; i < lista.size(); ++i) {
    auto& c = lista[i];
    c.indice = campos[i * 5];
    c.descricao = LerCampoTexto(campos[i * 5 + 1]);
    c.formaPagamento = campos[i * 5 + 2];
    c.total = LerCampoDinheiro(campos[i * 5 + 3], "total do comprovante");
    c.contador = static_cast<int>(LerCampoInteiro(campos[i * 5 + 4], "contador do comprovante"));
  }
  return lista;
}

std::vector<std::string> EscreverRelatorios(const std::vector<RelatorioGerencialECF>& lista) {
  std::vector<std::string> campos;
  for (const auto& r : lista) {
    campos.push_back(r.indice);
    campos.push_back(CampoTexto(r.descricao));
    campos.push_back(CampoInteiro(r.contador));
  }
  return campos;
}

std::vector<RelatorioGerencialECF> LerRelatorios(const std::vector<std::string>& campos) {
  std::vector<RelatorioGerencialECF> lista(Grupos(campos, 3, "de relatórios gerenciais"));
  for (size_t i = 0; i < lista.size(); ++i) {
    lista[i].indice = campos[i * 3];
    lista[i].descricao = LerCampoTexto(campos[i * 3 + 1]);
    lista[i].contador = static_cast<int>(LerCampoInteiro(campos[i * 3 + 2], "contador do relatório"));
  }
  return lista;
}

std::vector<std::string> EscreverIdentificacao(const IdentificacaoECF& id) {
  return {CampoDataHora(id.dataHoraSB), CampoTexto(id.versaoSB), CampoTexto(id.mfAdicional),
          CampoFlag(id.paramDescontoISSQN), CampoTexto(id.subModelo), id.cnpj, id.ie, id.numSerie, id.numECF,
          id.numLoja, CampoInteiro(id.colunas)};
}

IdentificacaoECF LerIdentificacao(const std::vector<std::string>& c) {
  IdentificacaoECF id;
  id.dataHoraSB = LerCampoDataHora(Em(c, 0, "data do SB"), "data do SB");
  id.versaoSB = LerCampoTexto(Em(c, 1, "versão do SB"));
  id.mfAdicional = LerCampoTexto(Em(c, 2, "MF adicional"));
  id.paramDescontoISSQN = LerCampoFlag(Em(c, 3, "desconto ISSQN"), "desconto ISSQN");
  id.subModelo = LerCampoTexto(Em(c, 4, "modelo"));
  id.cnpj = Em(c, 5, "CNPJ");
  id.ie = Em(c, 6, "IE");
  id.numSerie = Em(c, 7, "número de série");
  id.numECF = Em(c, 8, "número do ECF");
  id.numLoja = Em(c, 9, "número da loja");
  id.colunas = static_cast<int>(LerCampoInteiro(Em(c, 10, "colunas"), "colunas"));
  return id;
}

std::vector<std::string> EscreverFlags(const FlagsECF& f) {
  return {CampoFlag(f.poucoPapel), CampoFlag(f.horarioVerao), CampoFlag(f.arredonda), CampoFlag(f.mfd),
          CampoFlag(f.termica), CampoFlag(f.gavetaAberta), CampoFlag(f.chequePronto),
          CampoFlag(f.aguardandoResposta)};
}

FlagsECF LerFlags(const std::vector<std::string>& c) {
  FlagsECF f;
  f.poucoPapel = LerCampoFlag(Em(c, 0, "pouco papel"), "pouco papel");
  f.horarioVerao = LerCampoFlag(Em(c, 1, "horário de verão"), "horário de verão");
  f.arredonda = LerCampoFlag(Em(c, 2, "arredonda"), "arredonda");
  f.mfd = LerCampoFlag(Em(c, 3, "MFD"), "MFD");
  f.termica = LerCampoFlag(Em(c, 4, "térmica"), "térmica");
  f.gavetaAberta = LerCampoFlag(Em(c, 5, "gaveta"), "gaveta");
  f.chequePronto = LerCampoFlag(Em(c, 6, "cheque"), "cheque");
  f.aguardandoResposta = LerCampoFlag(Em(c, 7, "aguardando"), "aguardando");
  return f;
}

// The Z data: the fixed fields in this order, then the three tables, each
// preceded by its number of records.
std::vector<std::string> EscreverDadosReducaoZ(const DadosReducaoZECF& d) {
  std::vector<std::string> c = {CampoData(d.dataMovimento), CampoDataHora(d.dataHoraEmissao), d.numSerie, d.numECF};
  for (int n : {d.coo, d.crz, d.cro, d.ccf, d.gnf, d.grg, d.cdc}) c.push_back(CampoInteiro(n));
  for (Dinheiro v : {d.vendaBruta, d.grandeTotal, d.cancelamentoICMS, d.descontoICMS, d.acrescimoICMS,
                     d.cancelamentoISSQN, d.descontoISSQN, d.acrescimoISSQN, d.substituicaoTributariaICMS,
                     d.isentoICMS, d.naoTributadoICMS, d.substituicaoTributariaISSQN, d.isentoISSQN,
                     d.naoTributadoISSQN, d.totalOperacaoNaoFiscal, d.totalTroco})
    c.push_back(CampoDinheiro(v));
  std::vector<std::string> t;
  EscreverAliquotas(d.aliquotas, t);
  c.push_back(CampoInteiro(static_cast<int64_t>(d.aliquotas.size())));
  c.insert(c.end(), t.begin(), t.end());
  t.clear();
  EscreverFormas(d.formasPagamento, t);
  c.push_back(CampoInteiro(static_cast<int64_t>(d.formasPagamento.size())));
  c.insert(c.end(), t.begin(), t.end());
  t.clear();
  EscreverCNFs(d.comprovantesNaoFiscais, t);
  c.push_back(CampoInteiro(static_cast<int64_t>(d.comprovantesNaoFiscais.size())));
  c.insert(c.end(), t.begin(), t.end());
  return c;
}

DadosReducaoZECF LerDadosReducaoZ(const std::vector<std::string>& c) {
  DadosReducaoZECF d;
  d.dataMovimento = LerCampoData(Em(c, 0, "data de movimento"), "data de movimento");
  d.dataHoraEmissao = LerCampoDataHora(Em(c, 1, "emissão da Z"), "emissão da Z");
  d.numSerie = Em(c, 2, "número de série");
  d.numECF = Em(c, 3, "número do ECF");
  size_t i = 4;
  for (int* n : {&d.coo, &d.crz, &d.cro, &d.ccf, &d.gnf, &d.grg, &d.cdc}) {
    *n = static_cast<int>(LerCampoInteiro(Em(c, i, "contador"), "contador"));
    ++i;
  }
  for (Dinheiro* v : {&d.vendaBruta, &d.grandeTotal, &d.cancelamentoICMS, &d.descontoICMS, &d.acrescimoICMS,
                      &d.cancelamentoISSQN, &d.descontoISSQN, &d.acrescimoISSQN, &d.substituicaoTributariaICMS,
                      &d.isentoICMS, &d.naoTributadoICMS, &d.substituicaoTributariaISSQN, &d.isentoISSQN,
                      &d.naoTributadoISSQN, &d.totalOperacaoNaoFiscal, &d.totalTroco}) {
    *v = LerCampoDinheiro(Em(c, i, "totalizador"), "totalizador");
    ++i;
  }
  auto tabela = [&](size_t largura, const char* nome) {
    auto n = LerCampoInteiro(Em(c, i, nome), nome);
    if (n < 0 || static_cast<uint64_t>(n) * largura > c.size() - i - 1)
      throw EECF(std::string("Resposta do ECF com a tabela ") + nome + " incompleta");
    std::vector<std::string> parte(c.begin() + static_cast<long>(i + 1),
                                   c.begin() + static_cast<long>(i + 1 + static_cast<size_t>(n) * largura));
    i += 1 + static_cast<size_t>(n) * largura;
    return parte;
  };
  d.aliquotas = LerAliquotas(tabela(5, "alíquotas"));
  d.formasPagamento = LerFormas(tabela(4, "formas de pagamento"));
  d.comprovantesNaoFiscais = LerCNFs(tabela(5, "comprovantes não fiscais"));
  return d;
}

std::string ParaHex(std::string_view bytes) {
  std::string s;
  s.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) s += HexFixo(c, 2);
  return s;
}

std::string DeHex(const std::string& hex) {
  if (hex.size() % 2) throw EECF("Resposta do ECF com imagem binária truncada");
  std::string bytes;
  bytes.reserve(hex.size() / 2);
  for (size_t i = 0; i < hex.size(); i += 2) {
    auto v = Hex(std::string_view(hex).substr(i, 2));
    if (!v) throw EECF("Resposta do ECF com imagem binária inválida");
    bytes += static_cast<char>(*v);
  }
  return bytes;
}

}  // namespace zandrino::escecf
