#pragma once
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "host/core/programa.h"

namespace zandrino::teste {

// A program folder of its own for each test: integration folders, sale
// copies, the settings file and helper programs all live under it.
class PastaPrograma {
 public:
  PastaPrograma() {
    std::string modelo = (std::filesystem::temp_directory_path() / "zinteg.XXXXXX").string();
    pasta_ = std::string(mkdtemp(modelo.data())) + "/";
    DefinirPrograma(pasta_, "zandrino");
  }
  ~PastaPrograma() {
    std::error_code ec;
    std::filesystem::remove_all(pasta_, ec);
  }
  const std::string& Caminho() const { return pasta_; }

  void Gravar(const std::string& relativo, const std::string& conteudo, mode_t modo = 0644) const {
    std::filesystem::create_directories(std::filesystem::path(pasta_ + relativo).parent_path());
    std::ofstream(pasta_ + relativo, std::ios::binary) << conteudo;
    chmod((pasta_ + relativo).c_str(), modo);
  }

  std::string Ler(const std::string& relativo) const {
    std::ifstream f(pasta_ + relativo, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }

  bool Existe(const std::string& relativo) const { return std::filesystem::exists(pasta_ + relativo); }

 private:
  std::string pasta_;
};

}  // namespace zandrino::teste
