#include "nfe/configurar_nfe.h"

#include <algorithm>
#include <ctime>
#include <filesystem>

#include "host/core/programa.h"
#include "host/log/log.h"
#include "host/settings/embaralhador.h"
#include "host/settings/settings.h"
#include "host/upkeep/proxy_curl.h"
#include "platform/base/erro.h"
#include "platform/base/texto.h"
#include "platform/nfe/esquemas.h"
#include "platform/nfe/servicos_nfe.h"

namespace zandrino {

namespace fs = std::filesystem;

namespace {

// Passwords of the certificate store, "^" + scrambled hex in the settings file.
constexpr ParametrosEmbaralhador kEmbaralhadorCertificados{kMultiplicadorConfiguracao, kSomadorConfiguracao,
                                                           0x51C4};

// The journal and the sale markers live in the program folder, whatever
// DiretorioLog says (which may be empty: nothing saved).
void PrepararDiario(nfe::ConfiguracaoNfe& c, const std::string& empresa, const std::string& certificado,
                    const std::string& estado) {
  c.pastaDiario = PastaDiarioNfe();
  c.contexto = {{"emp_pat", empresa}, {"emp_cert", certificado}, {"emp_estado", estado},
                {"modelo", std::to_string(c.modelo)}};
}

// The store's password of one file: a plain value is scrambled back into the
// settings file at its first read.
std::optional<std::string> SenhaCertificado(const std::string& arquivo) {
  auto senha = LerSenhaCertificado(arquivo);
  const std::string ini = CaminhoIni();
  const std::string guardada = LerIni("CERTIFICADOS", arquivo, ini, "");
  if (senha && !guardada.empty() && guardada[0] != '^')
    GravarIni("CERTIFICADOS", arquivo, "^" + Embaralhar(*senha, kEmbaralhadorCertificados), ini);
  return senha;
}

nfe::CertificadoA1 ProcurarCertificado(const std::string& esperado, bool primeiro) {
  std::optional<nfe::CertificadoA1> achado;
  std::vector<nfe::CertificadoFechado> fechados;
  for (auto& certificado : CertificadosInstalados(&fechados)) {
    if (!nfe::SujeitoCorresponde(certificado.sujeito, esperado)) continue;
    achado = std::move(certificado);
    if (primeiro) break;
  }
  if (achado) return *achado;
  // A file its password did not open may hold the certificate: saying "not
  // found" would send the shop looking for a certificate that is installed.
  // The message names the files, never a password.
  if (!fechados.empty()) {
    std::string linhas;
    for (const auto& fechado : fechados)
      linhas += fechado.semSenha ? "\nSem senha em CERTIFICADOS para o arquivo " + fechado.arquivo
                                 : "\nA senha em CERTIFICADOS não abre o arquivo " + fechado.arquivo;
    throw EZandrino("Certificado não aberto: " + esperado + linhas);
  }
  throw EZandrino("Certificado não encontrado!!\n" + esperado);
}

// Settings common to both routines.
nfe::ConfiguracaoNfe Base(const std::string& arquivo, const std::string& secao, const std::string& uf) {
  nfe::ConfiguracaoNfe c;
  c.uf = uf;
  c.ambiente = !RodandoEmDepurador() && LerIni(secao, "Ambiente", arquivo, "") == "1" ? 1 : 2;
  c.arquivoServicos = nfe::ArquivoServicosNfe(PastaPrograma());
  std::string pacote = LerIni(secao, "Schemas", arquivo, "");
  if (pacote.empty()) pacote = LerIni("NFe", "Schemas", CaminhoIni(), "");
  c.pastaEsquemas = nfe::PastaPacote(nfe::PastaDadosNfe() + "/schemas", pacote);
  c.conexao.timeoutMs = InteiroOu(LerIni(secao, "TimeOut", arquivo, ""), 30000);
  const std::string cadeia = PastaPrograma() + "cadeia-sefaz.pem";
  std::error_code erro;
  if (fs::is_regular_file(cadeia, erro)) c.conexao.cadeiaExtra = cadeia;
  ProxyProcesso proxy = ProxyAtual();
  c.conexao.proxyServidor = proxy.ProxyServidor;
  c.conexao.proxyPorta = proxy.ProxyPorta;
  c.conexao.proxyUsuario = proxy.ProxyUsuario;
  c.conexao.proxySenha = proxy.ProxySenha;
  c.intervaloTentativasMs = 1000;
  return c;
}

void PrepararPastaSalvar(nfe::ConfiguracaoNfe& c, const std::string& valor) {
  c.pastaSalvar = PastaSalvarDe(valor);
  // Without a folder nothing is saved (the root folder is never written).
  if (c.pastaSalvar.empty()) return;
  // The folder and its XML/ are made with their parents; a failure shows
  // later, when a file is written there.
  std::error_code erro;
  fs::create_directories(fs::path(c.pastaSalvar) / "XML", erro);
}

std::string Contingencia(int tipo, const std::string& uf) {
  return tipo == static_cast<int>(TTipoTransmissao::tpContingenciaSVC) ? ContingenciaSVC(uf) : "";
}

// The note's form the transmission type asks for: the security form is the
// offline form of an NFC-e (9) and FS-DA for an NF-e (5); DPEC is EPEC (4).
int FormaExigida(int tipo, int modelo) {
  if (tipo == static_cast<int>(TTipoTransmissao::tpFormularioSeguranca)) return modelo == 65 ? 9 : 5;
  if (tipo == static_cast<int>(TTipoTransmissao::tpContingenciaDPEC)) return 4;
  return 0;
}

}  // namespace

std::string CodigoEmpresaConferido(const std::string& codigo) {
  // The code names the company's settings files (NFE<code>.ini): letters,
  // digits, "_" and "-" only, so that it never leaves the program folder.
  bool valido = codigo.size() <= 40;
  for (char c : codigo)
    valido = valido && ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '-');
  if (!valido) throw EZandrino("Código de empresa inválido: " + codigo);
  return codigo;
}

std::string PastaDiarioNfe() { return PastaPrograma() + "NFe/diario"; }

std::string PastaVendasNfce() { return PastaPrograma() + "NFe/vendas"; }

std::string PastaSalvarDe(const std::string& valor) {
  std::string pasta = valor;
  std::replace(pasta.begin(), pasta.end(), '\\', '/');
  while (pasta.size() > 1 && pasta.back() == '/') pasta.pop_back();
  if (!pasta.empty() && pasta[0] != '/') pasta = PastaPrograma() + pasta;
  return pasta;
}

std::string ContingenciaSVC(const std::string& uf) {
  static const char* svcAn[] = {"AC", "AL", "AP", "MG", "PB", "RJ", "RS", "RO",
                                "RR", "SC", "SE", "SP", "TO", "DF", "ES", "RN"};
  std::string sigla = Maiusculas(uf);
  for (const char* item : svcAn)
    if (sigla == item) return "SVC-AN";
  return "SVC-RS";
}

std::string CnpjEvento(const std::string& cnpj) {
  std::string saida;
  for (char c : cnpj)
    if ((c >= '0' && c <= '9') || std::string("ISENTO").find(c) != std::string::npos) saida += c;
  return saida;
}

std::string PastaCertificados() { return PastaPrograma() + "certificados"; }

std::optional<std::string> LerSenhaCertificado(const std::string& arquivo) {
  std::string valor = LerIni("CERTIFICADOS", arquivo, CaminhoIni(), "\x01");
  if (valor == "\x01") return std::nullopt;
  if (!valor.empty() && valor[0] == '^') return Desembaralhar(valor.substr(1), kEmbaralhadorCertificados);
  return valor;
}

std::vector<nfe::CertificadoA1> CertificadosInstalados(std::vector<nfe::CertificadoFechado>* fechados) {
  return nfe::ListarCertificados(
      PastaCertificados(),
      [](const std::string& arquivo) -> std::optional<std::string> {
        try {
          return SenhaCertificado(arquivo);
        } catch (const std::exception& erro) {
          TLog::SalvarLogTexto("Certificado " + arquivo + ": senha ilegível em CERTIFICADOS: " + erro.what());
          return std::nullopt;
        }
      },
      [](const std::string& linha) { TLog::SalvarLogTexto(linha); }, fechados);
}

nfe::ConfiguracaoNfe ConfigurarNFe(TTipoTransmissao tipo, const TEmpresa& empresa, bool cce) {
  std::string arquivo = PastaPrograma() + "NFE" + CodigoEmpresaConferido(empresa.Femp_pat) + ".ini";
  std::error_code erro;
  if (!fs::exists(arquivo, erro)) arquivo = PastaPrograma() + "NFE.ini";
  nfe::ConfiguracaoNfe c = Base(arquivo, "NFe", empresa.Femp_estado);
  c.modelo = 55;
  c.contingencia = Contingencia(static_cast<int>(tipo), empresa.Femp_estado);
  c.formaExigida = FormaExigida(static_cast<int>(tipo), c.modelo);
  std::string pasta = LerIni("NFe", "DiretorioLog", arquivo, "");
  if (cce && !LerIni("NFe", "DiretorioLogCCe", arquivo, "").empty()) pasta = LerIni("NFe", "DiretorioLogCCe", arquivo, "");
  PrepararPastaSalvar(c, pasta);
  c.tentativas = 25;
  c.aguardarConsultaRetMs = InteiroOu(LerIni("NFe", "AguardarConsultaRet", arquivo, ""), 5000);
  // Technical responsible: a non-zero emp_csrt_id fills idCSRT and hashCSRT.
  c.idCsrt = InteiroOu(Aparar(empresa.Femp_csrt_id), 0);
  c.csrt = c.idCsrt != 0 ? empresa.Femp_csrt : "";
  PrepararDiario(c, empresa.Femp_pat, empresa.Femp_cert, empresa.Femp_estado);
  c.certificado = ProcurarCertificado(empresa.Femp_cert, false);
  if (std::time(nullptr) > c.certificado.validoAte)
    throw EZandrino(
        "Atenção, certificado está fora da validade. Favor efetuar a Renovação/Troca do certificado.\n"
        "Impossível emitir NFe!");
  return c;
}

nfe::ConfiguracaoNfe ConfigurarNFeNFCe(const std::string& empresa, const std::string& certificado,
                                       const std::string& estado, int tipoTransmissao, bool& sincrono) {
  const std::string arquivo = PastaPrograma() + "NFCE" + CodigoEmpresaConferido(empresa) + ".ini";
  nfe::ConfiguracaoNfe c = Base(arquivo, "NFCE", estado);
  c.modelo = 65;
  c.contingencia = Contingencia(tipoTransmissao, estado);
  c.formaExigida = FormaExigida(tipoTransmissao, c.modelo);
  PrepararPastaSalvar(c, LerIni("NFCE", "DiretorioLog", arquivo, ""));
  c.tentativas = 1;
  c.aguardarConsultaRetMs = 5000;
  c.idCsc = LerIni("NFCE", "IdCSC", arquivo, "");
  c.csc = LerIni("NFCE", "CSC", arquivo, "");
  sincrono = LerIni("NFCE", "Sincrono", arquivo, "N") == "S";
  PrepararDiario(c, empresa, certificado, estado);
  c.certificado = ProcurarCertificado(certificado, true);
  return c;
}

}  // namespace zandrino
