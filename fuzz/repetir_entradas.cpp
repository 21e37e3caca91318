// Stand-in for libFuzzer's main outside fuzzing builds: runs the harness once
// on every file named on the command line (folders are walked), so the seed
// corpus and the kept crash inputs replay as an ordinary test.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

std::vector<std::filesystem::path> Entradas(const std::filesystem::path& caminho) {
  std::vector<std::filesystem::path> arquivos;
  if (std::filesystem::is_directory(caminho)) {
    for (const auto& item : std::filesystem::recursive_directory_iterator(caminho))
      if (item.is_regular_file()) arquivos.push_back(item.path());
  } else if (std::filesystem::exists(caminho)) {
    arquivos.push_back(caminho);
  }
  std::sort(arquivos.begin(), arquivos.end());
  return arquivos;
}

}  // namespace

int main(int argc, char** argv) {
  if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
  size_t quantos = 0;
  for (int i = 1; i < argc; ++i) {
    for (const auto& arquivo : Entradas(argv[i])) {
      std::ifstream entrada(arquivo, std::ios::binary);
      std::string dados((std::istreambuf_iterator<char>(entrada)), std::istreambuf_iterator<char>());
      std::fprintf(stderr, "%s\n", arquivo.c_str());
      LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(dados.data()), dados.size());
      ++quantos;
    }
  }
  std::printf("%zu inputs replayed\n", quantos);
  std::fflush(nullptr);
  // The harnesses keep the service's background writers (access log, error
  // reports) running for the whole process, as under the fuzzer; ending
  // without static destructors keeps those threads from racing the teardown.
  std::_Exit(quantos > 0 ? 0 : 1);
}
