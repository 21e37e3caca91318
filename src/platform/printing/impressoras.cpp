#include "platform/printing/impressoras.h"

#include <cups/cups.h>
#include <sys/stat.h>

#include <cstring>
#include <memory>

#include "platform/base/erro.h"

namespace zandrino {
namespace {

// libcups hands destination lists out as counted C arrays.
struct ListaDestinos {
  int quantidade = 0;
  cups_dest_t* destinos = nullptr;
  ListaDestinos() { quantidade = cupsGetDests2(CUPS_HTTP_DEFAULT, &destinos); }
  ~ListaDestinos() { cupsFreeDests(quantidade, destinos); }
  ListaDestinos(const ListaDestinos&) = delete;
  ListaDestinos& operator=(const ListaDestinos&) = delete;
};

std::string UltimoErroCups(const std::string& padrao) {
  const char* texto = cupsLastErrorString();
  return texto && *texto ? texto : padrao;
}

// The job was refused: name the printer when it is not installed, since libcups
// then only reports a missing file.
std::string MotivoRecusa(const std::string& destino) {
  std::string erro = UltimoErroCups("Não foi possível imprimir em " + destino);
  cups_dest_t* existe = cupsGetNamedDest(CUPS_HTTP_DEFAULT, destino.c_str(), nullptr);
  if (!existe) return "Impressora não encontrada: " + destino + " (" + erro + ")";
  cupsFreeDests(1, existe);
  return erro;
}

std::string Destino(const std::string& impressora) {
  if (!impressora.empty()) return impressora;
  std::string padrao = ImpressoraPadrao();
  if (padrao.empty()) throw EZandrino("Nenhuma impressora padrão definida.");
  return padrao;
}

}  // namespace

std::string ImpressoraPadrao() {
  cups_dest_t* destino = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
  if (!destino) return {};
  std::string nome = destino->name ? destino->name : "";
  cupsFreeDests(1, destino);
  return nome;
}

void DefinirImpressoraPadrao(const std::string& nome) {
  ListaDestinos lista;
  cups_dest_t* escolhido = nullptr;
  // CUPS matches names without regard to case; the printer must be the one
  // with exactly this name.
  for (int i = 0; i < lista.quantidade; ++i) {
    cups_dest_t& d = lista.destinos[i];
    if (!d.instance && d.name && nome == d.name) escolhido = &d;
  }
  if (!escolhido) throw EZandrino("Impressora não encontrada: " + nome);
  for (int i = 0; i < lista.quantidade; ++i) lista.destinos[i].is_default = &lista.destinos[i] == escolhido;
  if (cupsSetDests2(CUPS_HTTP_DEFAULT, lista.quantidade, lista.destinos) != 0)
    throw EZandrino(UltimoErroCups("Não foi possível definir a impressora padrão: " + nome));
}

std::vector<std::string> ListarImpressoras() {
  ListaDestinos lista;
  std::vector<std::string> nomes;
  for (int i = 0; i < lista.quantidade; ++i)
    if (!lista.destinos[i].instance && lista.destinos[i].name) nomes.emplace_back(lista.destinos[i].name);
  return nomes;
}

std::string ServidorImpressao() {
  std::string servidor = cupsServer();
  if (!servidor.empty() && servidor[0] != '/') servidor += ":" + std::to_string(ippPort());
  return servidor;
}

std::vector<std::string> ListarImpressorasComLimite(int limiteMs) {
  std::unique_ptr<http_t, void (*)(http_t*)> conexao(
      httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, limiteMs, nullptr), httpClose);
  if (!conexao)
    throw EZandrino("O servidor de impressão (CUPS) não responde em " + ServidorImpressao() + ": " +
                    UltimoErroCups("sem conexão"));
  // Without a callback, a read that waits longer than this fails the query.
  httpSetTimeout(conexao.get(), limiteMs / 1000.0, nullptr, nullptr);
  cups_dest_t* destinos = nullptr;
  const int quantidade = cupsGetDests2(conexao.get(), &destinos);
  const bool falhou = quantidade == 0 && cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE &&
                      cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND;
  std::vector<std::string> nomes;
  for (int i = 0; i < quantidade; ++i)
    if (!destinos[i].instance && destinos[i].name) nomes.emplace_back(destinos[i].name);
  cupsFreeDests(quantidade, destinos);
  if (falhou)
    throw EZandrino("O servidor de impressão (CUPS) em " + ServidorImpressao() +
                    " recusou a consulta: " + UltimoErroCups("erro desconhecido"));
  return nomes;
}

int ImprimirArquivo(const std::string& impressora, const std::string& arquivo, const std::string& titulo) {
  struct stat info;
  if (stat(arquivo.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
    throw EZandrino("Arquivo não encontrado: " + arquivo);
  std::string destino = Destino(impressora);
  int trabalho = cupsPrintFile2(CUPS_HTTP_DEFAULT, destino.c_str(), arquivo.c_str(), titulo.c_str(), 0, nullptr);
  if (trabalho <= 0) throw EZandrino(MotivoRecusa(destino));
  return trabalho;
}

int ImprimirTexto(const std::string& impressora, const std::string& texto, const std::string& titulo) {
  std::string destino = Destino(impressora);
  int trabalho = cupsCreateJob(CUPS_HTTP_DEFAULT, destino.c_str(), titulo.c_str(), 0, nullptr);
  if (trabalho <= 0) throw EZandrino(MotivoRecusa(destino));

  bool enviado = cupsStartDocument(CUPS_HTTP_DEFAULT, destino.c_str(), trabalho, titulo.c_str(), CUPS_FORMAT_RAW,
                                   1) == HTTP_STATUS_CONTINUE;
  if (enviado && !texto.empty())
    enviado = cupsWriteRequestData(CUPS_HTTP_DEFAULT, texto.data(), texto.size()) == HTTP_STATUS_CONTINUE;
  // The document must be finished even after a failed write, or the
  // connection stays in the middle of a request.
  ipp_status_t fim = cupsFinishDocument(CUPS_HTTP_DEFAULT, destino.c_str());
  if (!enviado || fim > IPP_STATUS_OK_EVENTS_COMPLETE) {
    std::string erro = UltimoErroCups("Não foi possível imprimir em " + destino);
    cupsCancelJob2(CUPS_HTTP_DEFAULT, destino.c_str(), trabalho, 0);
    throw EZandrino(erro);
  }
  return trabalho;
}

}  // namespace zandrino
