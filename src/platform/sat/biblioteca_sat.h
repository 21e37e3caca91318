#pragma once
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace zandrino {

// A maker's SAT library loaded with dlopen. The SAT functions are plain C
// functions returning a text the library owns (copied at once).
class BibliotecaSAT {
 public:
  // Loads the library; raises EZandrino naming the path and the loader's
  // reason when it cannot be loaded.
  explicit BibliotecaSAT(std::string caminho);
  BibliotecaSAT(const BibliotecaSAT&) = delete;
  BibliotecaSAT& operator=(const BibliotecaSAT&) = delete;

  const std::string& Caminho() const { return caminho_; }
  // The address of a function; raises EZandrino naming the path and the
  // function when the library lacks it.
  void* Funcao(const char* nome) const;
  // The functions of FuncoesNecessariasSAT() the library lacks, in that order.
  std::vector<std::string> FuncoesAusentes() const;

 private:
  std::string caminho_;
  void* handle_ = nullptr;  // never closed: a late call may still run inside it
};

// The C functions our SAT component calls (every FuncaoSAT): a library
// that lacks one fails that call when it is made.
const std::vector<std::string>& FuncoesNecessariasSAT();

// One SAT device (one library path) for the whole process. The device takes
// one command at a time, so every call runs on the device's own thread, in
// order; the caller waits at most `limite`. A call that never returns keeps
// that thread: later calls wait behind it and time out as well, and a call
// whose caller gave up before it started is dropped, never run late.
class DispositivoSAT {
 public:
  using Chamada = std::function<std::string(const BibliotecaSAT&)>;

  // The device of a library path, created on first use and kept for the
  // life of the process.
  static DispositivoSAT& Do(const std::string& caminhoBiblioteca);

  // Runs `chamada` against the loaded library and answers its text. The call
  // may run after the caller gave up, so it must own (capture by value) all it
  // uses. Raises
  // EZandrino when the library or the function is missing, and
  // "O SAT não respondeu em N s (<funcao>)" when the time runs out.
  std::string Executar(const char* funcao, const Chamada& chamada, std::chrono::milliseconds limite);

  struct Estado;

 private:
  explicit DispositivoSAT(std::string caminho);
  Estado* estado_;  // shared with the device thread, never freed
};

}  // namespace zandrino
