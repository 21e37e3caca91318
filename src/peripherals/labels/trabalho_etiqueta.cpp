#include "peripherals/labels/trabalho_etiqueta.h"

#include <algorithm>
#include <array>

#include "platform/base/texto.h"

namespace zandrino {
namespace {

// Field positions of the item format, by element index.
constexpr std::array<const char*, 10> kPosicoesComposicao = {"3426", "3293", "3160", "3026", "2893",
                                                             "2760", "2626", "2493", "2360", "2226"};
constexpr std::array<const char*, 2> kPosicoesSimbolo = {"2053", "1716"};
constexpr std::array<const char*, 8> kPosicoesObs = {"1183", "1050", "0916", "0783", "0650", "0516", "0383", "0250"};

// A value as the data of one ~D field. In the printer's language (Avery
// Dennison / Paxar PCL, Users Guide and Reference Manual, part 800116,
// "Batch Data Description" and "Special Codes for Alphanumeric Fields") every
// "~" starts a command and a field's data runs up to the next one; the
// language has no escape for a literal "~" in data. So "~" becomes a blank,
// as do control characters (C0, DEL and the UTF-8 C1 range), which would
// otherwise break the job's lines: the value can only ever be field data.
std::string DadoSeguro(const std::string& valor) {
  std::string saida = ControlesEmBranco(valor);
  std::replace(saida.begin(), saida.end(), '~', ' ');
  return saida;
}

class Trabalho {
 public:
  void Linha(const std::string& linha) { texto_ += linha + "\r\n"; }
  void Dado(const std::string& valor) { Linha("~D" + DadoSeguro(valor)); }
  std::string& Texto() { return texto_; }

 private:
  std::string texto_;
};

bool EmBranco(const std::string& s) { return s.find_first_not_of(" \t\r\n") == std::string::npos; }

template <size_t N>
size_t Limite(const std::vector<std::string>& v, const std::array<const char*, N>&) {
  return std::min(v.size(), N);
}

void Cabecalho(Trabalho& t, const TControleEtiquetaComposicao& p) {
  t.Linha("~XA~XUS0~XW1560~XP3943~XL1~XS45~XN1~XT97~XN2~XT97~XN3~XT97~XC01~XX500~XD300");
  t.Linha("~FA36~FD1~FR3~FW1473~FP0866~AL5~AP09~AC850~AW1407~AQ0~ABB~AEC~AR0~AI02~FZ3");
  t.Linha("~FA36~FD1~FR3~FW1476~FP1030~AL5~AP09~AC850~AW1407~AQ0~ABB~AEC~AR0~AI02~FZ3");
  t.Linha("~FA36~FD1~FR3~FW1473~FP1400~AL5~AP09~AC850~AW1407~AQ0~ABB~AEC~AR0~AI02~FZ3");
  t.Linha("~FA36~FD1~FR3~FW1476~FP1770~AL5~AP09~AC850~AW1410~AQ0~ABB~AEC~AR0~AI02~FZ3");
  t.Linha("~FA36~FD1~FR3~FW1486~FP1933~AL5~AP09~AC850~AW1407~AQ0~ABB~AEC~AR0~AI02~FZ3");
  t.Linha("~FA36~FD1~FR3~FW1486~FP2096~AL5~AP09~AC850~AW1407~AQ0~ABB~AEC~AR0~AI02~FZ3");
  t.Linha("~FA36~FD1~FR3~FW1486~FP2250~AL5~AP09~AC850~AW1407~AQ0~ABB~AEC~AR0~AI02~FZ3");
  t.Linha("~FA36~FD1~FR3~FW1486~FP2403~AL5~AP09~AC850~AW1407~AQ0~ABB~AEC~AR0~AI02~FZ3");
  t.Linha("~XZ~");
  t.Linha("~ZD00");
  t.Dado(p.Ftipo);
  t.Dado(p.Fmarca);
  t.Dado("ORDEM:" + p.FnumeroOp);
  t.Dado("PERIODO:" + p.Fperiodo);
  t.Dado("QTDE:" + p.Fquantidade);
  t.Dado("REF:" + p.Fcodigo);
  t.Dado("GRADE:" + p.Fgrade);
  t.Dado(p.Fdescricao);
  t.Linha("~ZZ0001~");
}

void LinhaSeparadora(Trabalho& t, const TControleEtiquetaComposicao& p, const TEtiqueta& e) {
  t.Linha("~XA~XUS0~XW1560~XP4300~XL1~XS45~XN1~XT97~XN2~XT97~XN3~XT97~XC01~XX500~XD300");
  t.Linha("~FA36~FD1~FR3~FW1600~FP4110~AL5~AP10~AC850~AW0417~AQ0~ABB~AEC~AR0~AI02~FZ3");
  t.Linha("~FA10~FD1~FR3~FW1350~FP4150~AL759~AP08~AC850~AW0487~AQ0~ABB~AEC~AR0~AI02~FZ3");
  t.Linha("~FA10~FD1~FR3~FW0930~FP4150~AL759~AP08~AC850~AW0487~AQ0~ABB~AEC~AR0~AI02~FZ3");
  t.Linha("~FA10~FD1~FR3~FW0510~FP4150~AL759~AP08~AC850~AW0483~AQ0~ABB~AEC~AR0~AI02~FZ3");
  t.Linha("~XZ~");
  t.Linha("~ZD00");
  t.Dado(e.Ftamanho);
  t.Dado(p.Fperiodo);
  t.Dado(p.FnumeroOp);
  t.Dado("0000");
  t.Linha("~ZZ1~");
}

void Formato(Trabalho& t, const TControleEtiquetaComposicao& p, const TEtiqueta& e) {
  t.Linha("~XA~XUS0~XW1560~XP3943~XL1~XS45~XN1~XT97~XN2~XT97~XN3~XT97~XC01~XX500~XD300");
  t.Linha("~FA36~FD1~FR3~FW1473~FP0703~AL759~AP09~AC850~AW1407~AQ0~ABB~AEC~AR0~AI02~FZ3");
  t.Linha("~FA36~FD1~FR3~FW1476~FP0866~AL759~AP09~AC850~AW1407~AQ0~ABB~AEC~AR0~AI02~FZ3");
  t.Linha("~FA36~FD1~FR3~FW1473~FP1030~AL759~AP09~AC850~AW1407~AQ0~ABB~AEC~AR0~AI02~FZ3");
  t.Linha("~FA36~FD1~FR3~FW1476~FP1193~AL759~AP09~AC850~AW1410~AQ0~ABB~AEC~AR0~AI02~FZ3");
  t.Linha("~FA36~FD1~FR3~FW1486~FP1356~AL759~AP09~AC850~AW1407~AQ0~ABB~AEC~AR0~AI02~FZ3");
  t.Linha("~FA36~FD1~FR3~FW1486~FP1520~AL759~AP09~AC850~AW1407~AQ0~ABB~AEC~AR0~AI02~FZ3");
  t.Linha("~FA36~FD1~FR3~FW1266~FP2746~AL5~AP15~AC850~AW1000~AQ0~ABB~AEC~AR0~AI02~FZ3");
  t.Linha("~FB0081~FD1~FR3~FW0586~FP2193~BF26~BW6~BR0~BI00~FZ3");
  t.Linha("~FA36~FD1~FR3~FW1426~FP2220~AL759~AP09~AC850~AW0640~AQ0~ABB~AEL~AR0~AI02~FZ3");
  t.Linha("~FA20~FD1~FR3~FW1426~FP2386~AL759~AP09~AC850~AW0640~AQ0~ABB~AEL~AR0~AI02~FZ3");
  t.Linha("~FA36~FD1~FR3~FW1426~FP2553~AL759~AP09~AC850~AW0640~AQ0~ABB~AEL~AR0~AI02~FZ3");
  t.Linha("~FA25~FD1~FR3~FW1476~FP3030~AL759~AP09~AC850~AW1410~AQ0~ABB~AEL~AR0~AI01~FZ3");
  t.Linha("~FA36~FD1~FR3~FW1480~FP3213~AL759~AP09~AC850~AW1407~AQ0~ABB~AEL~AR0~AI02~FZ3");
  t.Linha("~FA36~FD1~FR3~FW1483~FP3406~AL759~AP09~AC850~AW1407~AQ0~ABB~AEL~AR0~AI02~FZ3");
  t.Linha("~FA50~FD2~FR3~FW1370~FP3503~AL759~AP09~AC850~AW1217~AQ0~ABD~AEC~AR0~AI02~FZ3");
  if (!e.Fbarra.empty()) {
    t.Linha("~FB13~FD1~FR3~FW1343~FP1730~BF06~BH0246~BW3~BC~BL0~BR0~BI00~FZ3");
    t.Linha("~FA36~FD1~FR3~FW1476~FP1996~AL759~AP09~AC850~AW1410~AQ0~ABB~AEC~AR0~AI02~FZ3");
  }
  t.Linha("~FA36~FD2~FR1~FW0083~FP3646~AL759~AP06~AC850~AW1410~AQ0~ABB~AEC~AR0~AI02~FZ3");
  // Elements past the last position have no field in the format and are
  // left out of the data too.
  for (size_t i = 0; i < Limite(e.FComposicoes, kPosicoesComposicao); ++i)
    t.Linha(std::string("~FA20~FD2~FR1~FW0093~FP") + kPosicoesComposicao[i] +
            "~AL759~AP09~AC850~AW1400~AQ0~ABB~AEC~AR0~AI02~FZ3");
  const auto& simbolos = p.FComposicoes.Fsimbologia;
  for (size_t i = 0; i < Limite(simbolos, kPosicoesSimbolo); ++i)
    t.Linha(std::string("~FS05~FD2~FR1~FW0083~FP") + kPosicoesSimbolo[i] + "~ST2~SP26~SW1410~SQ0~SEL~SR2~SI03~FZ3");
  const auto& obs = p.FComposicoes.Fobs;
  for (size_t i = 0; i < Limite(obs, kPosicoesObs); ++i)
    if (!obs[i].empty())
      t.Linha(std::string("~FA36~FD2~FR1~FW0090~FP") + kPosicoesObs[i] +
              "~AL759~AP09~AC850~AW1403~AQ0~ABB~AEC~AR0~AI02~FZ3");
  t.Linha("~XZ~");
}

void Dados(Trabalho& t, const TControleEtiquetaComposicao& p, const TEtiqueta& e, const DadosConfeccao& c) {
  t.Linha("~ZD00");
  t.Dado("VESMARA INDUSTRIA");
  t.Dado("E COMERCIO DE");
  t.Dado("CONFECCOES LTDA");
  t.Dado("CNPJ:" + c.cnpj);
  t.Dado(c.cidade);
  t.Dado("FEITO NO BRASIL");
  t.Dado(e.Ftamanho);
  t.Dado("ETQ" + e.FbarraLog);
  t.Dado("REF:" + p.Fcodigo);
  t.Dado("COR:" + e.Fcor);
  t.Dado("OP:" + p.FnumeroOp);
  t.Dado(p.Fdescricao + " " + e.Ftamanho + " " + e.FdescricaoCor);
  t.Dado(e.FdescricaoCor);
  t.Dado("COD CLI: ");
  t.Dado(std::string(36, '-'));
  if (!e.Fbarra.empty()) {
    t.Dado(e.Fbarra);
    t.Dado(e.Fbarra);
  }
  t.Dado(e.FbarraLog);
  for (size_t i = 0; i < Limite(e.FComposicoes, kPosicoesComposicao); ++i)
    if (!e.FComposicoes[i].empty()) t.Dado(e.FComposicoes[i]);
  const auto& simbolos = p.FComposicoes.Fsimbologia;
  t.Dado(simbolos.empty() ? "" : simbolos[0]);
  if (simbolos.size() >= 2 && !EmBranco(simbolos[1])) t.Dado(simbolos[1]);
  const auto& obs = p.FComposicoes.Fobs;
  for (size_t i = 0; i < Limite(obs, kPosicoesObs); ++i)
    if (!obs[i].empty()) t.Dado(obs[i]);
  t.Linha("~ZZ1~");
}

}  // namespace

std::string MontarTrabalhoEtiquetas(const TControleEtiquetaComposicao& p, Reimpressao reimpressao,
                                    const DadosConfeccao& confeccao) {
  Trabalho t;
  Cabecalho(t, p);
  std::string ultimo;
  for (const auto& item : p.FEtiquetas) {
    if (!item) break;
    const TEtiqueta& e = *item;
    if (reimpressao == Reimpressao::Sim) {
      Formato(t, p, e);
    } else if (e.Ftamanho != ultimo) {
      // A label of the same size as the one before sends no format: the
      // printer keeps the last one.
      LinhaSeparadora(t, p, e);
      ultimo = e.Ftamanho;
      Formato(t, p, e);
    }
    Dados(t, p, e, confeccao);
  }
  return std::move(t.Texto());
}

std::string ParaWindows1252(const std::string& texto) {
  // Code points of bytes 0x80 to 0x9F in Windows-1252 (0 where the byte is unused).
  static constexpr char32_t kAlto[32] = {0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                         0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
                                         0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                         0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};
  std::string saida;
  saida.reserve(texto.size());
  for (size_t i = 0; i < texto.size();) {
    unsigned char c = static_cast<unsigned char>(texto[i]);
    size_t extras = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 9;
    if (extras == 9 || i + extras >= texto.size()) {  // not a lead byte, or cut short
      saida += '?';
      ++i;
      continue;
    }
    char32_t cp = extras == 0 ? c : extras == 1 ? (c & 0x1F) : extras == 2 ? (c & 0x0F) : (c & 0x07);
    bool valido = true;
    for (size_t k = 1; k <= extras; ++k) {
      unsigned char d = static_cast<unsigned char>(texto[i + k]);
      if ((d & 0xC0) != 0x80) valido = false;
      cp = (cp << 6) | (d & 0x3F);
    }
    if (!valido) {
      saida += '?';
      ++i;
      continue;
    }
    i += extras + 1;
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
      saida += static_cast<char>(cp);
      continue;
    }
    char byte = '?';
    for (int k = 0; k < 32; ++k)
      if (kAlto[k] != 0 && kAlto[k] == cp) byte = static_cast<char>(0x80 + k);
    saida += byte;
  }
  return saida;
}

}  // namespace zandrino
