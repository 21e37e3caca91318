#include "pasta_programa.h"

#include <unistd.h>

#include <fstream>

#include "host/core/programa.h"
#include "host/log/destinos_log.h"

namespace zandrino {

namespace fs = std::filesystem;

void PastaProgramaTest::SetUp() {
  const auto* teste = ::testing::UnitTest::GetInstance()->current_test_info();
  pasta_ = fs::temp_directory_path() / ("settings_" + std::to_string(::getpid()) + "_" +
                                        teste->test_suite_name() + "_" + teste->name());
  fs::remove_all(pasta_);
  fs::create_directories(pasta_);
  DefinirPrograma(pasta_.string(), "zandrino");
  registro_ = std::make_shared<RegistroEventosMemoria>();
  DefinirRegistroEventos(registro_);
  EscreverIni("");
}

std::string PastaProgramaTest::EscreverIni(const std::string& conteudo) {
  // The error log reads the intake address from the main settings file.
  return Escrever("zandrino.ini", "[DATADOG]\nURL=http://127.0.0.1:9/\n" + conteudo);
}

void PastaProgramaTest::TearDown() {
  AguardarEnviosDatadog(20000);
  fs::remove_all(pasta_);
}

std::string PastaProgramaTest::Escrever(const std::string& nome, const std::string& conteudo) {
  std::string caminho = Caminho(nome);
  fs::create_directories(fs::path(caminho).parent_path());
  std::ofstream(caminho, std::ios::binary) << conteudo;
  return caminho;
}

std::string PastaProgramaTest::Caminho(const std::string& nome) const {
  return (pasta_ / nome).string();
}

size_t PastaProgramaTest::EntradasLog() const { return registro_->Entradas().size(); }

}  // namespace zandrino
