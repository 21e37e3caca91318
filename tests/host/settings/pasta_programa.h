#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/event_log/registro_eventos.h"

namespace zandrino {

// A program folder of its own for each test: DefinirPrograma points there,
// the error log is captured in memory and the Datadog intake is a closed
// loopback port, so nothing leaves the machine.
class PastaProgramaTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes a file of the program folder (relative name) and gives its path.
  std::string Escrever(const std::string& nome, const std::string& conteudo);
  std::string Caminho(const std::string& nome) const;
  // Replaces the main settings file, keeping the loopback intake address.
  std::string EscreverIni(const std::string& conteudo);
  // Error-log entries written during the test.
  size_t EntradasLog() const;

  std::filesystem::path pasta_;
  std::shared_ptr<RegistroEventosMemoria> registro_;
};

}  // namespace zandrino
