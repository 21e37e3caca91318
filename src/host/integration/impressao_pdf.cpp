/*
 * Sends a PDF to paper by one of two routes and reports the outcome as a shell-style number. If
 * the configured reader is executable, it is started with the file, and a failed start has its
 * errno turned into a code by CodigoShell and then into an operator message by TextoErroShell.
 * Otherwise the file is handed to ImprimirArquivo. Callers tell success from failure by the
 * number, so error codes must stay at 32 or below.
 */
#include "host/integration/impressao_pdf.h"

#include <cerrno>
#include <filesystem>

#include "host/core/programa.h"
#include "host/operator/operador.h"
#include "platform/process/processos.h"

namespace zandrino {
namespace {

// The shell's execute call reported failures as these small numbers; the
// operator texts below are keyed by them.
int CodigoShell(int erro) {
  // Several errno values share one code because the old numbering is coarser: EACCES and EPERM
  // both become 5, for example. Each code returned here needs a text in TextoErroShell, or the
  // operator would get an empty message.
  switch (erro) {
    case ENOENT: return 2;
    case ENOTDIR: return 3;
    case EACCES:
    case EPERM: return 5;
    case ENOMEM:
    case E2BIG: return 8;
    case ENOEXEC:
    case ELIBBAD: return 11;
    case ETXTBSY: return 26;
    // An errno without a match becomes 0, which is still a failure and shows the text about memory
    // or resources.
    default: return 0;
  }
}

// Any value above 32 would signal success; this one also has no entry in TextoErroShell, so
// looking it up gives an empty text.
constexpr int kSucessoShell = 42;

}  // namespace

std::string TextoErroShell(int codigo) {
  switch (codigo) {
    case 0: return "O sistema operacional está sem memória ou recursos.";
    case 2: return "O arquivo especificado não foi encontrado.";
    case 3: return "O caminho especificado não foi encontrado.";
    case 5: return "Somente Windows 95: O sistema operacional negou acesso ao arquivo especificado.";
    case 8: return "Somente Windows 95: Memória insuficiente para concluir a operação.";
    case 10: return "Versão incorreta do Windows.";
    case 11: return "O arquivo .EXE é inválido (não-Win32 .EXE ou erro na imagem .EXE).";
    case 12: return "O aplicativo foi projetado para um sistema operacional diferente.";
    case 13: return "O aplicativo foi projetado para MS-DOS 4.0.";
    case 15: return "Tentativa de carregar um programa em modo real.";
    case 16:
      return "Tente carregar uma segunda instância de um aplicativo com segmentos de dados não somente leitura.";
    case 19: return "Tente carregar um arquivo de aplicativo compactado.";
    case 20: return "Falha no arquivo da biblioteca de vínculo dinâmico (DLL).";
    case 26: return "Ocorreu uma violação de compartilhamento.";
    case 27: return "A associação do nome do arquivo está incompleta ou inválida.";
    case 28: return "A transação DDE não pôde ser concluída porque a solicitação expirou.";
    case 29: return "A transação DDE falhou.";
    case 30: return "A transação DDE não pôde ser concluída porque outras transações DDE estavam sendo processadas.";
    case 31: return "Não há nenhum aplicativo pdf associado ao padrão do windows. (ex: Adobe Reader)";
    case 32: return "Somente Windows 95: A biblioteca de vínculo dinâmico especificada não foi encontrada.";
    // Empty means there is nothing to show, which covers success values as well as gaps in the
    // numbering such as 1 or 4.
    default: return {};
  }
}

int ImprimirPDF(const std::string& arquivo, const std::string& leitor) {
  if (ProgramaExecutavel(leitor)) {
    OpcoesProcesso opcoes;
    opcoes.pastaTrabalho = PastaPrograma();
    // Success therefore means only that the reader started; whether the page was printed is not
    // known here.
    opcoes.espera = EsperaProcesso::NaoAguardar;
    auto resultado = ExecutarPrograma(leitor, {arquivo}, opcoes);
    if (resultado.iniciado) return kSucessoShell;
    // A missing file, ENOENT, becomes 2: the operator reads that the file was not found and the
    // caller receives 2. A failed start does not fall through to the printer below.
    int codigo = CodigoShell(resultado.erro);
    Operador().Informar("Atenção", TextoErroShell(codigo));
    return codigo;
  }
  // No usable reader on this computer (the setting may still name a Windows
  // program): the PDF goes straight to the default printer.
  ImprimirArquivo("", arquivo, std::filesystem::path(arquivo).filename().string());
  // Reached only if ImprimirArquivo did not raise; a refusal leaves as an exception, not as a
  // code.
  return kSucessoShell;
}

}  // namespace zandrino
