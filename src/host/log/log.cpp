#include "host/log/log.h"

#include <mutex>

#include "host/core/programa.h"
#include "host/core/versao.h"
#include "host/json/datadog.h"
#include "host/json/mapeador.h"
#include "host/log/destinos_log.h"
#include "host/log/envio_datadog.h"
#include "platform/base/arquivo_atomico.h"
#include "platform/base/data_local.h"
#include "platform/base/erro.h"

namespace zandrino {
namespace {

std::mutex guardaRegistro;
std::shared_ptr<IRegistroEventos>& Registro() {
  static std::shared_ptr<IRegistroEventos> registro = std::make_shared<RegistroEventosSyslog>();
  return registro;
}

void Escrever(const std::string& entrada, PrioridadeEvento prioridade = PrioridadeEvento::Erro) {
  try {
    if (prioridade == PrioridadeEvento::Informacao)
      RegistroEventosAtual()->EscreverInformacao(NomePrograma(), entrada);
    else
      RegistroEventosAtual()->EscreverErro(NomePrograma(), entrada);
  } catch (...) {
  }
  try {
    if (!RodandoEmDepurador()) TLog::enviarErroDataDog(entrada, "", "");
  } catch (...) {
  }
}

constexpr size_t kLimiteMensagem = 16 * 1024;

std::string Limitado(const std::string& texto, size_t limite) {
  if (texto.size() <= limite) return texto;
  size_t corte = limite;
  while (corte > 0 && (static_cast<unsigned char>(texto[corte]) & 0xC0) == 0x80) --corte;
  return texto.substr(0, corte) + "[... " + std::to_string(texto.size() - corte) + " bytes omitidos]";
}

}  // namespace

void DefinirRegistroEventos(std::shared_ptr<IRegistroEventos> registro) {
  std::lock_guard lock(guardaRegistro);
  Registro() = std::move(registro);
}

std::shared_ptr<IRegistroEventos> RegistroEventosAtual() {
  std::lock_guard lock(guardaRegistro);
  return Registro();
}

bool AguardarEnviosDatadog(int timeoutMs) { return EnvioDatadog::Instancia().Aguardar(timeoutMs); }

void TLog::SalvarLog(const std::exception& erro, const Requisicao* requisicao) {
  try {
    std::string entrada = TraduzMensagemErro(erro.what()) + "\r\n" + TextoPilha(erro);
    if (requisicao) entrada += "\r\n" + DescricaoRequisicao(*requisicao);
    Escrever(entrada);
  } catch (...) {
  }
}

void TLog::SalvarLogTexto(const std::string& texto) {
  try {
    Escrever(TraduzMensagemErro(texto) + "\r\nempty");
  } catch (...) {
  }
}

void TLog::SalvarLogInformacao(const std::string& texto) {
  try {
    Escrever(TraduzMensagemErro(texto) + "\r\nempty", PrioridadeEvento::Informacao);
  } catch (...) {
  }
}

void TLog::enviarErroDataDog(const std::string& mensagem, const std::string& empresa,
                             const std::string& pilha) {
  TDataDog registro;
  registro.Fddsource = "api";
  registro.Fddtags = std::string("env:prod,user:quelmar,versao:") + VersaoPrograma + ",empresa:";
  registro.Fhostname = "";
  // Each record stays small whatever the error carried (the request's body
  // is already cut by DescricaoRequisicao), so the queue's byte limit holds
  // hundreds of them.
  registro.Fmessage = Limitado(mensagem, kLimiteMensagem) + "\r\nEmpresa:" + Limitado(empresa, 256);
  registro.Fstatus = "Error";
  registro.Fstack = Limitado(pilha, kLimiteMensagem);
  EnvioDatadog::Instancia().Enfileirar(ParaTextoJson(registro));
}

void GravaLogTexto(const std::string& texto, const std::string& nome, const std::string& pasta,
                   bool comDataHora) {
  try {
    std::string folder = ComBarra(pasta.empty() ? PastaPrograma() : pasta);
    std::string arquivo = (nome.empty() ? std::string("logs") : nome) + ".txt";
    CriarPasta(folder);
    AnexarLinha(folder + arquivo, comDataHora ? AgoraFormatado("%d/%m/%Y %H:%M:%S") + " - " + texto : texto);
  } catch (const std::exception& erro) {
    TLog::SalvarLog(erro);
  }
}

}  // namespace zandrino
