// The standard SAT functions (ER SAT 6.1) of the simulated device. Every
// answer is "sessao|EEEEE|..." as a real device's; the text stays valid until
// the next call of the same function on the same thread.
#include <chrono>
#include <ctime>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "sim_interno.h"

namespace zandrino::satsim {
namespace {

constexpr long kPrazoCancelamento = 30 * 60;  // seconds

std::mutex emUso;  // the device takes one command at a time

const char* Devolver(std::string texto) {
  thread_local std::string resposta;
  resposta = std::move(texto);
  return resposta.c_str();
}

std::string Codigo(int ff, int nnn) {
  char t[8];
  std::snprintf(t, sizeof t, "%02d%03d", ff, nnn);
  return t;
}

std::string Padrao(int sessao, int ff, int nnn, const std::string& mensagem) {
  return std::to_string(sessao) + "|" + Codigo(ff, nnn) + "|" + mensagem + "||";
}

// The common checks of every function; an answer when the call stops here.
bool Barrar(int sessao, int ff, const char* codigoAtivacao, bool fiscal, std::string& resposta) {
  EsperarSilencio();
  if (Existe("ocupado")) {
    resposta = Padrao(sessao, ff, 98, "SAT em processamento. Tente novamente.");
    return true;
  }
  if (fiscal && Existe("nao_ativado")) {
    resposta = Padrao(sessao, ff, 2, "SAT ainda não ativado");
    return true;
  }
  if (codigoAtivacao) {
    std::string esperado = Ler("codigo_ativacao");
    while (!esperado.empty() && (esperado.back() == '\n' || esperado.back() == '\r')) esperado.pop_back();
    if (esperado.empty()) esperado = "12345678";
    if (esperado != codigoAtivacao) {
      resposta = Padrao(sessao, ff, 1, "Código de ativação inválido");
      return true;
    }
  }
  return false;
}

// Keeps the answer of a sale or cancellation session for ConsultarNumeroSessao.
// A document the device issues is kept this way before any other of its
// files: the library runs inside its host, and a host killed in the middle of
// the call must find the session either answered or never processed, as a
// real device (which outlives its host) would leave it.
void Guardar(int sessao, const std::string& resposta) { Gravar("respostas/" + std::to_string(sessao), resposta); }

// Runs one command with the device taken; busy when another one runs.
template <class F>
const char* Comando(int sessao, int ff, const char* funcao, F&& corpo) {
  std::unique_lock trava(emUso, std::try_to_lock);
  if (!trava.owns_lock()) return Devolver(Padrao(sessao, ff, 98, "SAT em processamento. Tente novamente."));
  AnexarLog("sat", std::string(funcao) + " sessao " + std::to_string(sessao));
  // A sale taken but not yet processed: the device holds it while the switch is on.
  if (ff == 6)
    while (Existe("venda_presa")) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::string resposta;
  try {
    resposta = corpo();
  } catch (const std::exception& e) {
    resposta = Padrao(sessao, ff, 99, std::string("Erro desconhecido: ") + e.what());
  }
  if (ff == 6 || ff == 7) Guardar(sessao, resposta);
  // A late answer: done and kept, but the caller waits while the switch is on.
  if (ff == 6 || ff == 7)
    while (Existe("resposta_atrasada")) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // Another session's number on the answer (kept right for ConsultarNumeroSessao).
  if ((ff == 6 || ff == 7) && Existe("sessao_trocada")) {
    Remover("sessao_trocada");
    return Devolver(std::to_string(sessao + 1) + resposta.substr(resposta.find('|')));
  }
  // A lost answer: processed, but nothing comes back this time.
  if ((ff == 6 || ff == 7) && Existe("sem_resposta")) {
    Remover("sem_resposta");
    return Devolver("");
  }
  return Devolver(resposta);
}

std::string RespostaCFe(int sessao, int ff, const std::string& cccc, const std::string& mensagem, const Emissao& e) {
  return std::to_string(sessao) + "|" + Codigo(ff, 0) + "|" + cccc + "|" + mensagem + "|||" + Base64(e.xml) + "|" +
         e.timeStamp + "|CFe" + e.chave + "|" + e.valorTotal + "|" + e.documentoConsumidor + "|" + e.assinaturaQrCode;
}

}  // namespace
}  // namespace zandrino::satsim

using namespace zandrino::satsim;

// The library's only exported names are the SAT functions.
#define SAT_EXPORTA extern "C" __attribute__((visibility("default")))

SAT_EXPORTA const char* ConsultarSAT(int numeroSessao) {
  return Comando(numeroSessao, 8, "ConsultarSAT", [&]() -> std::string {
    std::string r;
    if (Barrar(numeroSessao, 8, nullptr, false, r)) return r;
    return Padrao(numeroSessao, 8, 0, "SAT em operação");
  });
}

SAT_EXPORTA const char* EnviarDadosVenda(int numeroSessao, const char* codigoDeAtivacao, const char* dadosVenda) {
  return Comando(numeroSessao, 6, "EnviarDadosVenda", [&]() -> std::string {
    std::string r;
    if (Barrar(numeroSessao, 6, codigoDeAtivacao ? codigoDeAtivacao : "", true, r)) return r;
    // Scripted outcome: "EEEEE CCCC".
    int eeeee = 6000, cccc = 0;
    if (Existe("erro")) std::sscanf(Ler("erro").c_str(), "%d %d", &eeeee, &cccc);
    char ccccTexto[8];
    std::snprintf(ccccTexto, sizeof ccccTexto, "%04d", cccc);
    if (eeeee != 6000)
      return std::to_string(numeroSessao) + "|" + Codigo(eeeee / 1000, eeeee % 1000) + "|" + ccccTexto +
             "|Erro simulado||";
    const std::time_t agora = std::time(nullptr);
    try {
      Emissao e = EmitirVenda(dadosVenda ? dadosVenda : "", agora);
      const std::string resposta = RespostaCFe(numeroSessao, 6, ccccTexto, "Emitido com sucesso + conteúdo notas.", e);
      Guardar(numeroSessao, resposta);
      nlohmann::json ultima = {{"chave", e.chave}, {"momento", static_cast<long long>(agora)}, {"xml", e.xml}};
      Gravar("ultima_venda.json", ultima.dump());
      Gravar("CFe" + e.chave + ".xml", e.xml);
      AnexarLog("sat", "CF-e emitido CFe" + e.chave);
      return resposta;
    } catch (const Rejeicao& rej) {
      char c[8];
      std::snprintf(c, sizeof c, "%04d", rej.codigo);
      return std::to_string(numeroSessao) + "|06010|" + c + "|" + rej.texto + "||";
    }
  });
}

SAT_EXPORTA const char* CancelarUltimaVenda(int numeroSessao, const char* codigoDeAtivacao, const char* chave,
                                            const char* dadosCancelamento) {
  return Comando(numeroSessao, 7, "CancelarUltimaVenda", [&]() -> std::string {
    std::string r;
    if (Barrar(numeroSessao, 7, codigoDeAtivacao ? codigoDeAtivacao : "", true, r)) return r;
    nlohmann::json ultima = nlohmann::json::parse(Ler("ultima_venda.json"), nullptr, false);
    const std::string pedida = chave ? chave : "";
    if (!ultima.is_object() || ultima.value("cancelada", false) ||
        "CFe" + ultima.value("chave", std::string()) != pedida)
      return Padrao(numeroSessao, 7, 2, "Cupom inválido");
    const std::time_t agora = std::time(nullptr);
    if (agora - ultima.value("momento", 0LL) > kPrazoCancelamento)
      return std::to_string(numeroSessao) + "|07007|1999|Rejeição: prazo de cancelamento de 30 minutos esgotado||";
    try {
      Emissao e = EmitirCancelamento(ultima.value("xml", std::string()), dadosCancelamento ? dadosCancelamento : "", agora);
      const std::string resposta =
          RespostaCFe(numeroSessao, 7, "0000", "Cupom cancelado com sucesso + conteúdo CF-eSAT cancelado.", e);
      Guardar(numeroSessao, resposta);
      ultima["cancelada"] = true;
      Gravar("ultima_venda.json", ultima.dump());
      Gravar("CFeCanc" + e.chave + ".xml", e.xml);
      AnexarLog("sat", "CF-e cancelado " + pedida + " por CFe" + e.chave);
      return resposta;
    } catch (const Rejeicao& rej) {
      char c[8];
      std::snprintf(c, sizeof c, "%04d", rej.codigo);
      return std::to_string(numeroSessao) + "|07007|" + c + "|" + rej.texto + "||";
    }
  });
}

SAT_EXPORTA const char* ConsultarStatusOperacional(int numeroSessao, const char* codigoDeAtivacao) {
  return Comando(numeroSessao, 10, "ConsultarStatusOperacional", [&]() -> std::string {
    std::string r;
    if (Barrar(numeroSessao, 10, codigoDeAtivacao ? codigoDeAtivacao : "", false, r)) return r;
    const std::time_t agora = std::time(nullptr);
    std::tm tm{};
    localtime_r(&agora, &tm);
    char dh[16];
    std::strftime(dh, sizeof dh, "%Y%m%d%H%M%S", &tm);
    nlohmann::json ultima = nlohmann::json::parse(Ler("ultima_venda.json"), nullptr, false);
    std::string ultimo = ultima.is_object() ? ultima.value("chave", std::string()) : std::string();
    std::string dhCFe = dh;
    if (ultima.is_object()) {
      std::time_t m = static_cast<std::time_t>(ultima.value("momento", 0LL));
      std::tm tmu{};
      localtime_r(&m, &tmu);
      char t[16];
      std::strftime(t, sizeof t, "%Y%m%d%H%M%S", &tmu);
      dhCFe = t;
    }
    const std::string campos[] = {kNumeroSerie, "DHCP", "10.0.0.2", "00:11:22:33:44:55", "255.255.255.0",
                                  "10.0.0.1", "10.0.0.1", "10.0.0.1", "CONECTADO", "ALTO", "4 GB", "12 MB", dh,
                                  "01.00.00", "00.08", ultimo, ultimo, ultimo, dhCFe, dh, "20250101",
                                  "20351231", "0"};
    std::string s = Padrao(numeroSessao, 10, 0, "Resposta com Sucesso.");
    for (const auto& c : campos) s += "|" + c;
    return s;
  });
}

SAT_EXPORTA const char* ConsultarNumeroSessao(int numeroSessao, const char* codigoDeAtivacao, int cNumeroDeSessao) {
  return Comando(numeroSessao, 11, "ConsultarNumeroSessao", [&]() -> std::string {
    std::string r;
    if (Barrar(numeroSessao, 11, codigoDeAtivacao ? codigoDeAtivacao : "", true, r)) return r;
    std::string guardada = Ler("respostas/" + std::to_string(cNumeroDeSessao));
    if (guardada.empty()) return Padrao(numeroSessao, 11, 3, "Sessão não existe");
    return guardada;
  });
}

SAT_EXPORTA const char* ExtrairLogs(int numeroSessao, const char* codigoDeAtivacao) {
  return Comando(numeroSessao, 15, "ExtrairLogs", [&]() -> std::string {
    std::string r;
    if (Barrar(numeroSessao, 15, codigoDeAtivacao ? codigoDeAtivacao : "", false, r)) return r;
    return Padrao(numeroSessao, 15, 0, "Transferência completa") + "|" + Base64(Ler("sat.log"));
  });
}

SAT_EXPORTA const char* TesteFimAFim(int numeroSessao, const char* codigoDeAtivacao, const char* dadosVenda) {
  return Comando(numeroSessao, 9, "TesteFimAFim", [&]() -> std::string {
    std::string r;
    if (Barrar(numeroSessao, 9, codigoDeAtivacao ? codigoDeAtivacao : "", true, r)) return r;
    return Padrao(numeroSessao, 9, 0, "Emitido com sucesso") + "|" + Base64(dadosVenda ? dadosVenda : "") + "||000000|";
  });
}

namespace {
// A function whose simulated answer is the standard success (after the common checks).
const char* Simples(int sessao, int ff, const char* nome, const char* ativacao, const char* mensagem) {
  return Comando(sessao, ff, nome, [&]() -> std::string {
    std::string r;
    if (Barrar(sessao, ff, ativacao ? ativacao : "", false, r)) return r;
    return Padrao(sessao, ff, 0, mensagem);
  });
}
}  // namespace

SAT_EXPORTA const char* ComunicarCertificadoICPBRASIL(int numeroSessao, const char* codigoDeAtivacao, const char*) {
  return Simples(numeroSessao, 5, "ComunicarCertificadoICPBRASIL", codigoDeAtivacao, "Certificado transmitido com sucesso");
}
SAT_EXPORTA const char* ConfigurarInterfaceDeRede(int numeroSessao, const char* codigoDeAtivacao, const char*) {
  return Simples(numeroSessao, 12, "ConfigurarInterfaceDeRede", codigoDeAtivacao, "Rede Configurada");
}
SAT_EXPORTA const char* AssociarAssinatura(int numeroSessao, const char* codigoDeAtivacao, const char*, const char*) {
  return Simples(numeroSessao, 13, "AssociarAssinatura", codigoDeAtivacao, "Assinatura do AC Registrada");
}
SAT_EXPORTA const char* AtualizarSoftwareSAT(int numeroSessao, const char* codigoDeAtivacao) {
  return Simples(numeroSessao, 14, "AtualizarSoftwareSAT", codigoDeAtivacao, "Software Atualizado com Sucesso");
}
SAT_EXPORTA const char* BloquearSAT(int numeroSessao, const char* codigoDeAtivacao) {
  return Simples(numeroSessao, 16, "BloquearSAT", codigoDeAtivacao, "Equipamento SAT bloqueado com sucesso");
}
SAT_EXPORTA const char* DesbloquearSAT(int numeroSessao, const char* codigoDeAtivacao) {
  return Simples(numeroSessao, 17, "DesbloquearSAT", codigoDeAtivacao, "Equipamento SAT desbloqueado com sucesso");
}
SAT_EXPORTA const char* TrocarCodigoDeAtivacao(int numeroSessao, const char* codigoDeAtivacao, int, const char*,
                                               const char*) {
  return Simples(numeroSessao, 18, "TrocarCodigoDeAtivacao", codigoDeAtivacao, "Código de ativação alterado com sucesso");
}

SAT_EXPORTA const char* AtivarSAT(int numeroSessao, int, const char* codigoDeAtivacao, const char*, int) {
  return Comando(numeroSessao, 4, "AtivarSAT", [&]() -> std::string {
    std::string r;
    if (Barrar(numeroSessao, 4, codigoDeAtivacao ? codigoDeAtivacao : "", false, r)) return r;
    if (!Existe("nao_ativado")) return Padrao(numeroSessao, 4, 3, "SAT já ativado");
    Remover("nao_ativado");
    return Padrao(numeroSessao, 4, 0, "Ativado corretamente");
  });
}

SAT_EXPORTA const char* ConsultarUltimaSessaoFiscal(int numeroSessao, const char* codigoDeAtivacao) {
  return Comando(numeroSessao, 19, "ConsultarUltimaSessaoFiscal", [&]() -> std::string {
    std::string r;
    if (Barrar(numeroSessao, 19, codigoDeAtivacao ? codigoDeAtivacao : "", true, r)) return r;
    return Padrao(numeroSessao, 19, 3, "Não existe sessão fiscal");
  });
}
