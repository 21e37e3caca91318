// One QApplication for the whole test program, on Qt's offscreen platform so
// the tests need no display.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

namespace {

class AmbienteQt : public ::testing::Environment {
 public:
  void SetUp() override {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char nome[] = "test_gui";
    static char* argv[] = {nome, nullptr};
    aplicacao_ = new QApplication(argc, argv);
    aplicacao_->setQuitOnLastWindowClosed(false);
  }
  void TearDown() override {
    delete aplicacao_;
    aplicacao_ = nullptr;
  }

 private:
  QApplication* aplicacao_ = nullptr;
};

const auto* ambiente = ::testing::AddGlobalTestEnvironment(new AmbienteQt);

}  // namespace
