// The EsC-ECF link without a device: frames, checksum, the reader fed in
// pieces, the status bytes and the records that travel as fields.
#include <gtest/gtest.h>

#include <random>

#include "platform/ecf/escecf/protocolo_escecf.h"

namespace zandrino::escecf {
namespace {

std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int c : b) s += static_cast<char>(c);
  return s;
}

TEST(ProtocoloEscECFTest, FrameBytesAndChecksum) {
  // STX '!' "ESTADO" ETX, sum of '!'..ETX = 0x21+0x45+0x53+0x54+0x41+0x44+0x4F+0x03 = 0x1E4.
  EXPECT_EQ(CodificarQuadro({'!', "ESTADO", {}}), std::string("\x02!ESTADO\x03") + "01E4");
  // Fields follow FS; the checksum covers them.
  std::string q = CodificarQuadro({' ', "CONTADOR", {"COO"}});
  EXPECT_EQ(q.substr(0, 14), std::string("\x02 CONTADOR\x1C") + "COO");
  EXPECT_EQ(q.substr(14, 1), "\x03");
  EXPECT_EQ(q.substr(15), SomaEscECF(q.substr(1, 14)));
  // Sum modulo 65536, four upper-case digits.
  EXPECT_EQ(SomaEscECF(std::string(300, '\xFF')), "2AD4");
}

TEST(ProtocoloEscECFTest, FramesThatCannotBeWrittenAreRefused) {
  struct Caso {
    const char* nome;
    QuadroEscECF quadro;
  };
  const Caso casos[] = {
      {"lower-case name", {'!', "estado", {}}},
      {"empty name", {'!', "", {}}},
      {"name of 17 characters", {'!', "ABCDEFGHIJKLMNOPQ", {}}},
      {"sequence below 20h", {'\x1F', "ESTADO", {}}},
      {"sequence DEL", {'\x7F', "ESTADO", {}}},
      {"field with a line break", {'!', "LINHAGERENCIAL", {"a\nb"}}},
      {"field with FS", {'!', "LINHAGERENCIAL", {"a\x1C" "b"}}},
      {"field with ETX", {'!', "LINHAGERENCIAL", {"a\x03"}}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    EXPECT_THROW(CodificarQuadro(c.quadro), EECF);
  }
}

TEST(ProtocoloEscECFTest, ReaderTakesFramesSplitAtRandomPoints) {
  const std::vector<QuadroEscECF> quadros = {
      {'!', "ESTADO", {}},
      QuadroResposta('!', "ESTADO", 0, kPoucoPapel, kCupomAberto, {"3"}),
      {'"', "VENDEITEM", {"A1", "ARROZ \xC9", "18,00", "1500", "10250", "0", "UN", "$", "D"}},
      {'#', "FECHACUPOM", {"", "", "VOLTE SEMPRE"}},  // empty fields survive
  };
  std::string fluxo = "\x00\x11lixo";  // noise before the first STX is dropped
  for (const auto& q : quadros) fluxo += CodificarQuadro(q);
  std::mt19937 aleatorio(20260315);
  for (int rodada = 0; rodada < 200; ++rodada) {
    LeitorEscECF leitor;
    std::vector<QuadroEscECF> lidos;
    size_t p = 0;
    while (p < fluxo.size()) {
      size_t n = 1 + aleatorio() % 9;
      for (auto& e : leitor.Alimentar(std::string_view(fluxo).substr(p, n))) {
        ASSERT_EQ(e.evento, LeitorEscECF::Evento::Quadro);
        lidos.push_back(e.quadro);
      }
      p += n;
    }
    ASSERT_EQ(lidos, quadros);
    EXPECT_FALSE(leitor.Incompleto());
  }
}

TEST(ProtocoloEscECFTest, DamagedFramesAndNakAreReported) {
  std::string bom = CodificarQuadro({'!', "ESTADO", {}});
  struct Caso {
    const char* nome;
    std::string bytes;
    std::vector<LeitorEscECF::Evento> eventos;
  };
  std::string somaErrada = bom;
  somaErrada.back() = somaErrada.back() == '0' ? '1' : '0';
  std::string byteTrocado = bom;
  byteTrocado[3] = 'X';
  const Caso casos[] = {
      {"wrong checksum", somaErrada, {LeitorEscECF::Evento::Danificado}},
      {"a byte changed on the line", byteTrocado, {LeitorEscECF::Evento::Danificado}},
      {"a frame cut by the next one", bom.substr(0, 5) + bom, {LeitorEscECF::Evento::Danificado,
                                                                LeitorEscECF::Evento::Quadro}},
      {"NAK between frames", Bytes({0x15}) + bom, {LeitorEscECF::Evento::Nak, LeitorEscECF::Evento::Quadro}},
      {"lower-case hex checksum", bom.substr(0, bom.size() - 4) + "01e4", {LeitorEscECF::Evento::Danificado}},
      {"field with a NUL byte and a matching sum", "\x02!ESTADO\x1C" + std::string("a\0b", 3) + "\x03" +
                                                       SomaEscECF("!ESTADO\x1C" + std::string("a\0b", 3) + "\x03"),
       {LeitorEscECF::Evento::Danificado}},
      {"name with a blank", "\x02!E TADO\x03" + SomaEscECF("!E TADO\x03"), {LeitorEscECF::Evento::Danificado}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    LeitorEscECF leitor;
    auto eventos = leitor.Alimentar(c.bytes);
    ASSERT_EQ(eventos.size(), c.eventos.size());
    for (size_t i = 0; i < eventos.size(); ++i) EXPECT_EQ(eventos[i].evento, c.eventos[i]);
  }
  // A frame that never ends is dropped at the size limit instead of growing.
  LeitorEscECF leitor;
  std::string enorme = "\x02!LINHA\x1C" + std::string(LeitorEscECF::kTamanhoMaximo, 'x');
  auto eventos = leitor.Alimentar(enorme);
  ASSERT_EQ(eventos.size(), 1u);
  EXPECT_EQ(eventos[0].evento, LeitorEscECF::Evento::Danificado);
}

TEST(ProtocoloEscECFTest, AnswerStatusFields) {
  auto q = QuadroResposta('!', "ABRECUPOM", 2, kSemPapel | kTampaAberta, kReducaoZPendente | kMemoriaFiscalCheia,
                          {"sem papel"});
  EXPECT_EQ(q.campos[0], "0002");
  EXPECT_EQ(q.campos[1], "0A");
  EXPECT_EQ(q.campos[2], "0050");
  auto r = LerResposta(q);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->ret, 2);
  EXPECT_TRUE(r->st1 & kSemPapel);
  EXPECT_TRUE(r->st1 & kTampaAberta);
  EXPECT_FALSE(r->st1 & kPoucoPapel);
  EXPECT_TRUE(r->st2 & kReducaoZPendente);
  EXPECT_TRUE(r->st2 & kMemoriaFiscalCheia);
  EXPECT_EQ(r->campos, std::vector<std::string>{"sem papel"});

  struct Caso {
    const char* nome;
    std::vector<std::string> campos;
  };
  const Caso malformadas[] = {
      {"no status", {"0000"}},
      {"RET not digits", {"00A0", "00", "0000"}},
      {"RET of three digits", {"000", "00", "0000"}},
      {"ST1 not hex", {"0000", "0G", "0000"}},
      {"ST2 of two digits", {"0000", "00", "00"}},
  };
  for (const auto& c : malformadas) {
    SCOPED_TRACE(c.nome);
    EXPECT_FALSE(LerResposta({'!', "ESTADO", c.campos}));
  }
}

TEST(ProtocoloEscECFTest, ErrorTexts) {
  EXPECT_EQ(TextoErroEscECF(2), "Impressora sem papel");
  EXPECT_EQ(TextoErroEscECF(3), "Tampa da impressora aberta");
  EXPECT_EQ(TextoErroEscECF(4), "Redução Z pendente");
  EXPECT_EQ(TextoErroEscECF(5), "Memória fiscal esgotada");
  EXPECT_EQ(TextoErroEscECF(42), "Erro 0042");
}

TEST(ProtocoloEscECFTest, TextsTravelAsLatin1) {
  EXPECT_EQ(CampoTexto("PÃO DE AÇÚCAR"), "P\xC3O DE A\xC7\xDA" "CAR");
  EXPECT_EQ(LerCampoTexto("P\xC3O"), "PÃO");
  EXPECT_EQ(CampoTexto("a\tb\nc"), "a b c");
  EXPECT_EQ(CampoTexto("€ 5"), "? 5");        // outside ISO-8859-1
  EXPECT_EQ(CampoTexto("\xC3"), "?");         // a sequence cut short
  EXPECT_EQ(CampoTexto("x\xC2\x85y"), "x y");  // C1 control character
}

TEST(ProtocoloEscECFTest, RecordsRoundTrip) {
  DadosReducaoZECF d;
  d.dataMovimento = LerCampoData("14122026", "d");
  d.dataHoraEmissao = LerCampoDataHora("15122026013005", "d");
  d.numSerie = "EM012345678901234567";
  d.numECF = "001";
  d.coo = 123;
  d.crz = 7;
  d.vendaBruta = Dinheiro::DeCentavos(150050);
  d.grandeTotal = Dinheiro::DeCentavos(999999999999999);
  d.descontoICMS = Dinheiro::DeCentavos(-1);
  d.aliquotas = {{1, "01", 1800, 'T', Dinheiro::DeCentavos(1000)}, {2, "02", 500, 'S', Dinheiro::DeCentavos(0)}};
  d.formasPagamento = {{"01", "DINHEIRO", false, Dinheiro::DeCentavos(500)}};
  d.comprovantesNaoFiscais = {{"01", "SANGRIA", "", Dinheiro::DeCentavos(300), 1}};
  auto lida = LerDadosReducaoZ(EscreverDadosReducaoZ(d));
  EXPECT_EQ(lida.dataMovimento, d.dataMovimento);
  EXPECT_EQ(lida.dataHoraEmissao, d.dataHoraEmissao);
  EXPECT_EQ(lida.numSerie, d.numSerie);
  EXPECT_EQ(lida.coo, 123);
  EXPECT_EQ(lida.crz, 7);
  EXPECT_EQ(lida.vendaBruta, d.vendaBruta);
  EXPECT_EQ(lida.grandeTotal, d.grandeTotal);
  EXPECT_EQ(lida.descontoICMS, d.descontoICMS);
  ASSERT_EQ(lida.aliquotas.size(), 2u);
  EXPECT_EQ(lida.aliquotas[1].tipo, 'S');
  EXPECT_EQ(lida.aliquotas[0].aliquotaCentesimos, 1800);
  ASSERT_EQ(lida.formasPagamento.size(), 1u);
  EXPECT_EQ(lida.formasPagamento[0].descricao, "DINHEIRO");
  ASSERT_EQ(lida.comprovantesNaoFiscais.size(), 1u);
  EXPECT_EQ(lida.comprovantesNaoFiscais[0].contador, 1);

  // A day without movement travels as zeros.
  EXPECT_EQ(CampoData(DataHoraECF{}), "00000000");
  EXPECT_EQ(LerCampoData("00000000", "d"), DataHoraECF{});

  // Truncated or malformed answers raise instead of reading past the end.
  auto campos = EscreverDadosReducaoZ(d);
  campos.pop_back();
  EXPECT_THROW(LerDadosReducaoZ(campos), EECF);
  campos = EscreverDadosReducaoZ(d);
  campos[4] = "12a";
  EXPECT_THROW(LerDadosReducaoZ(campos), EECF);
  campos = EscreverDadosReducaoZ(d);
  campos[0] = "32132026";
  EXPECT_THROW(LerDadosReducaoZ(campos), EECF);
  for (const char* data : {"01010001000000", "01013000000000", "00012026", "01132026", "0101202625000"})
    EXPECT_THROW(LerCampoDataHora(data, "d"), EECF) << data;
  EXPECT_THROW(LerAliquotas({"1", "01", "1800", "X", "0"}), EECF);
  EXPECT_THROW(LerFormas({"01", "DINHEIRO", "S"}), EECF);
  EXPECT_THROW(DeHex("ABC"), EECF);
  EXPECT_EQ(DeHex(ParaHex(std::string("\x00\xFFz", 3))), std::string("\x00\xFFz", 3));
}

}  // namespace
}  // namespace zandrino::escecf
