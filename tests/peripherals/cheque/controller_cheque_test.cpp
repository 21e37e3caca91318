// The cheque controller's attempt loops, PertoCheck texts and Setconta, with
// a scripted printer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/core/programa.h"
#include "host/settings/settings.h"
#include "peripherals/cheque/controller_cheque.h"
#include "platform/base/erro.h"

namespace zandrino {
namespace {

// Both texts are compared character for character with what the controller throws, line feed
// included. Error 017 must come back unchanged, while 002 comes back with advice appended, so the
// two stand for the two ways a PertoCheck text ends a print.
const std::string kErro017 =
    "PertoCheck retorno erro: 017\n Ausência de caracteres magnéticos ou cheque na posição errada.";
const std::string kErro002 = "PertoCheck retorno erro: 002\n Tamanho de mensagem inválido.";

// A printer that fails with the scripted messages, then works.
struct Roteiro {
  // One entry is used up per call that reaches Talvez, not per attempt: a read that passes Ativar
  // and then fails in TravarCheque has made two such calls.
  std::deque<std::string> falhas;
  // Takes precedence over falhas and leaves the queue untouched, so a test that goes on to queued
  // failures must switch it off first.
  bool sempreFalha = false;
  std::string falhaSempre = "Porta serial fechada";
  // Bank, agency, account and cheque number, in that order. The account has leading zeros so that
  // tests can see whether it went through Setconta.
  LinhaMagnetica linha{"001", "0180", "000012345678", "000123"};
  std::vector<std::string> chamadas;
  // Counts the factory's calls, which shows whether attempts share one printer and whether a
  // refused request created one at all.
  int criados = 0;
};

// The script is held by reference, so calls and leftover failures outlive the printer object and
// can be checked after the controller is gone. The Roteiro must outlive the printer.
class ImpressoraRoteirizada : public ComponenteCheque {
 public:
  explicit ImpressoraRoteirizada(Roteiro& r) : r_(r) {}
  bool Ativo() const override { return ativo_; }
  // The call is recorded before it may fail, so failed attempts count too. On a failure ativo_
  // stays false and the printer still reports itself as inactive.
  void Ativar() override {
    r_.chamadas.push_back("Ativar");
    Talvez();
    ativo_ = true;
  }
  void ImprimirCheque(const ImpressaoCheque& c) override {
    r_.chamadas.push_back("Imprimir " + c.banco + " " + c.cidade);
    Talvez();
  }
  void TravarCheque() override {
    r_.chamadas.push_back("Travar");
    Talvez();
  }
  // Takes nothing from the script, so unlocking cannot fail or use up a failure meant for another
  // call.
  void DestravarCheque() override { r_.chamadas.push_back("Destravar"); }
  LinhaMagnetica LinhaLida() const override { return r_.linha; }

 private:
  void Talvez() {
    if (r_.sempreFalha) throw EZandrino(r_.falhaSempre);
    if (!r_.falhas.empty()) {
      // Copied before the pop, which destroys the queue's front element.
      std::string m = r_.falhas.front();
      r_.falhas.pop_front();
      throw EZandrino(m);
    }
  }
  Roteiro& r_;
  bool ativo_ = false;
};

class ChequeTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side out of each other's settings. Tests
    // in one process reuse the path, which TearDown empties between them.
    pasta_ = testing::TempDir() + "/cheque-" + std::to_string(::getpid()) + "/";
    std::filesystem::create_directories(pasta_);
    DefinirPrograma(pasta_, "zandrino");
    // Model 6 is the PertoCheck the tests assume by default; a test about another model overwrites
    // the key before it builds a controller.
    Modelo(6);
  }
  void TearDown() override { std::filesystem::remove_all(pasta_); }
  void Modelo(int m) { GravarIni("CHEQUE", "MODELO", std::to_string(m), CaminhoIni()); }

  // Builds a fresh controller whose printers all share roteiro_. The wait is replaced by a
  // recorder, so eleven pauses of 400 ms are checked without spending 4.4 seconds. Both lambdas
  // capture the fixture, so the controller must not outlive the test.
  TControllerCheque Controlador() {
    return TControllerCheque(
        [this](int, const std::string&, int) {
          ++roteiro_.criados;
          return std::make_unique<ImpressoraRoteirizada>(roteiro_);
        },
        [this](std::chrono::milliseconds t) { esperas_.push_back(static_cast<int>(t.count())); });
  }
  static TCheque Cheque() {
    TCheque c;
    c.Fbanco = "237";
    c.Fvalor = Dinheiro::DeCentavos(15050);
    c.Fcidade = "BLUMENAU";
    c.Fagencia = "1";
    c.Fconta = "2";
    c.Fnumero = "3";
    c.Fdata = TDataHora::DeComponentes(2026, 12, 14);
    return c;
  }
  // Returns the message of an EZandrino. Another exception type escapes and fails the test, and a
  // call that throws nothing gives a text that no expectation matches.
  std::string Falha(const std::function<void()>& f) {
    try {
      f();
    } catch (const EZandrino& e) {
      return e.what();
    }
    return "(no error)";
  }

  std::string pasta_;
  Roteiro roteiro_;
  std::vector<int> esperas_;
};

TEST_F(ChequeTest, OtherModelPrintsAtTheFirstAttemptAndAnswersTheRequestsCheque) {
  Modelo(3);
  std::string r;
  Controlador().ImprimirCheque(Cheque(), r);
  EXPECT_EQ(r, ParaTextoJson(Cheque()));
  // A single entry also proves that printing does not call Ativar itself.
  EXPECT_EQ(roteiro_.chamadas, std::vector<std::string>{"Imprimir 237 BLUMENAU"});
  EXPECT_TRUE(esperas_.empty());
}

TEST_F(ChequeTest, PertoCheckAnswersTheMagneticLine) {
  std::string r;
  Controlador().ImprimirCheque(Cheque(), r);
  TCheque esperado = Cheque();
  esperado.Fbanco = "001";
  // The scripted 000012345678 loses its zeros by the rule for bank 001. Amount, city and date are
  // not on the magnetic line and stay as requested.
  esperado.Fconta = "12345678";
  esperado.Fagencia = "0180";
  esperado.Fnumero = "000123";
  EXPECT_EQ(r, ParaTextoJson(esperado));
}

TEST_F(ChequeTest, PrinterThatIsOffIsTriedElevenTimes400MsApart) {
  roteiro_.sempreFalha = true;
  std::string r;
  EXPECT_EQ(Falha([&] { Controlador().ImprimirCheque(Cheque(), r); }),
            "Porta serial fechada. Verifique se a impressora está ligada/conectada e se foi informado o banco e tente "
            "novamente.");
  EXPECT_EQ(roteiro_.chamadas.size(), 11u);
  // The wait follows each failed attempt, the last included: eleven attempts give eleven waits,
  // not ten.
  EXPECT_EQ(esperas_, std::vector<int>(11, 400));
  EXPECT_EQ(roteiro_.criados, 1);
}

TEST_F(ChequeTest, RetriesUntilThePrinterAnswers) {
  roteiro_.falhas = {"Timeout", "Timeout"};
  std::string r;
  Controlador().ImprimirCheque(Cheque(), r);
  // Two failures and one success make three calls, and no wait follows the success.
  EXPECT_EQ(roteiro_.chamadas.size(), 3u);
  EXPECT_EQ(esperas_.size(), 2u);
}

TEST_F(ChequeTest, PertoCheckTextsEndTheLoopAtOnce) {
  std::string r;
  roteiro_.falhas = {kErro017};
  EXPECT_EQ(Falha([&] { Controlador().ImprimirCheque(Cheque(), r); }), kErro017);
  roteiro_.falhas = {kErro002};
  EXPECT_EQ(Falha([&] { Controlador().ImprimirCheque(Cheque(), r); }),
            kErro002 + " Verifique se a impressora está ligada/conectada e se foi informado o banco e tente novamente.");
  // One call per request: neither text is retried, and no time is spent waiting.
  EXPECT_EQ(roteiro_.chamadas.size(), 2u);
  EXPECT_TRUE(esperas_.empty());
}

TEST_F(ChequeTest, ReadingLocksReadsAndUnlocks) {
  roteiro_.linha = {"341", "1234", "0000567890", "000777"};
  std::string r;
  Controlador().LerCheque(r);
  EXPECT_EQ(roteiro_.chamadas, (std::vector<std::string>{"Ativar", "Travar", "Destravar"}));
  auto j = JsonEntrada::parse(r);
  EXPECT_EQ(j["banco"], "341");
  // The account passes through Setconta here as well: 0000567890 becomes 567890 for bank 341.
  EXPECT_EQ(j["conta"], "567890");
  EXPECT_EQ(j["agencia"], "1234");
  EXPECT_EQ(j["numero"], "000777");
}

TEST_F(ChequeTest, ReadingGivesUpAfterElevenAttemptsOrAtError017) {
  roteiro_.sempreFalha = true;
  std::string r;
  EXPECT_EQ(Falha([&] { Controlador().LerCheque(r); }),
            "Porta serial fechada Verifique se a impressora está ligada/conectada e tente novamente.");
  EXPECT_EQ(esperas_.size(), 11u);
  // Needed before queueing 017, since sempreFalha would otherwise hide the queue.
  roteiro_.sempreFalha = false;
  roteiro_.falhas = {kErro017};
  esperas_.clear();
  EXPECT_EQ(Falha([&] { Controlador().LerCheque(r); }), kErro017);
  // Unlike printing, reading waits once even when 017 ends the loop.
  EXPECT_EQ(esperas_.size(), 1u);
}

TEST_F(ChequeTest, ReadingNeedsAPertoCheckAndTouchesNoPrinterOtherwise) {
  Modelo(4);
  std::string r;
  EXPECT_EQ(Falha([&] { Controlador().LerCheque(r); }), "Apenas impressora PertoCheck lê CMC7");
  // The model is checked before the factory is called, so no port is touched for a printer that
  // cannot read.
  EXPECT_EQ(roteiro_.criados, 0);
}

TEST(SetcontaTest, ByBank) {
  struct Caso {
    const char* banco;
    const char* lido;
    const char* conta;
  };
  // For bank 001 the window is characters 3 to 12: 11120045678999 gives 1200456789, and the result
  // drops the 12 along with the zeros after it. An account too short for its bank's rule gives an
  // empty text, as 123 does for 341, while bank 237 keeps what was read.
  const std::vector<Caso> casos = {
      {"001", "000012345678", "12345678"},  // window 0012345678
      {"001", "001234567890", "1234567890"},
      {"001", "990000000000", "0000000000"},  // nothing but zeros
      {"001", "11120045678999", "456789"},  // window 1200456789
      {"001", "0", ""},
      {"104", "0123456", "123456"},
      {"341", "0000567890", "567890"},
      {"033", "00123", "123"},
      {"748", "0000567890", "567890"},
      {"237", "000012345678", "000012345678"},
      {"341", "123", ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.banco) + " " + c.lido);
    TCheque cheque;
    cheque.Fbanco = c.banco;
    // The bank must be set first, because Setconta chooses its rule from Fbanco.
    cheque.Setconta(c.lido);
    EXPECT_EQ(cheque.Fconta, c.conta);
  }
}

}  // namespace
}  // namespace zandrino
