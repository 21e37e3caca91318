#include "host/settings/conexao.h"

#include <charconv>
#include <filesystem>

#include "host/core/programa.h"
#include "host/core/requisicao.h"
#include "host/log/log.h"
#include "host/settings/data_file.h"
#include "host/settings/embaralhador.h"
#include "host/settings/settings.h"
#include "platform/base/erro.h"

namespace zandrino {
namespace {

const char kPrefixoSenhaBanco[] = "%&";

template <typename Inteiro>
Inteiro InteiroOu(const std::string& texto, Inteiro padrao) {
  Inteiro valor{};
  const char* inicio = texto.data();
  const char* fim = texto.data() + texto.size();
  if (inicio != fim && *inicio == '+') ++inicio;
  auto [final, erro] = std::from_chars(inicio, fim, valor);
  return (erro == std::errc() && final == fim && inicio != fim) ? valor : padrao;
}

TTipoBanco TipoBancoDe(const std::string& nome) {
  std::string minusculo = Minusculas(nome);
  if (minusculo == "oracle") return TTipoBanco::ttbOracle;
  if (minusculo == "mssql") return TTipoBanco::ttbSQLServer;
  if (minusculo == "sqlite") return TTipoBanco::ttbSQlite;
  if (minusculo == "postgres") return TTipoBanco::ttbPostgres;
  return TTipoBanco::ttbFirebird;
}

std::string SemDoisPontos(std::string texto) {
  std::erase(texto, ':');
  return texto;
}

void RemoverArquivo(const std::string& caminho) {
  std::error_code erro;
  std::filesystem::remove(caminho, erro);
}

}  // namespace

std::string CaminhoArquivoUsuario(const std::string& nomeIni) {
  return std::filesystem::path(nomeIni).replace_extension(".user").string();
}

std::string CaminhoTravaSenha() { return PastaPrograma() + "__MUTEX__.lock"; }

std::string LerSenhaBanco(const std::string& arquivo, const std::string& secao) {
  std::string senha = LerIni(secao, "senha", arquivo, "");
  if (Minusculas(LerIni(secao, "encriptarsenha", arquivo, "")) != "sim") return senha;
  if (!senha.empty() && senha.rfind(kPrefixoSenhaBanco, 0) != 0) {
    GravarIni(secao, "senha", kPrefixoSenhaBanco + Embaralhar(senha, kEmbaralhadorArquivoDados),
              arquivo);
    return senha;
  }
  return senha.size() < 2 ? std::string() : Desembaralhar(senha.substr(2), kEmbaralhadorArquivoDados);
}

TConexao::TConexao(const ParametrosTrava& trava) : FSessao("Banco"), trava_(trava) { Ler(true); }

TConexao::TConexao(const std::string& sessao, const ParametrosTrava& trava)
    : FSessao(sessao), trava_(trava) {
  Ler(false);
}

void TConexao::Ler(bool comTempoConexao) {
  FNomeIni = CaminhoIni();
  auto ler = [&](const std::string& chave, const std::string& padrao) {
    return LerIni(FSessao, chave, FNomeIni, padrao);
  };
  FTipoBanco = TipoBancoDe(ler("Banco", ""));
  FIP = SemDoisPontos(ler("servidor", ""));
  FPorta = InteiroOu<int32_t>(ler("Porta", ""), 0);
  FCaminhoBase = ler("Base", "");
  FUsuario = ler("Usuario", "");
  SetSenha(ler("senha", ""));
  FRemoteMonitor = Minusculas(ler("trace", "")) == "remote";
  FPastaFotos = LerIni("Fotos", "caminho", FNomeIni, "");
  FVendorLib = ler("VendorLib", "fbClient.dll");
  if (comTempoConexao) FTempoConexao = InteiroOu<int64_t>(ler("TempoConexao", "60"), 60);
  FEnviarVersao = Minusculas(ler("EnviarVersao", "")) != "n";
  FEmailLaudoInspecao = Minusculas(ler("EmailLaudoInspecao", "")) == "s";
  FCriarTriggers = Minusculas(ler("criarTriggers", "")) != "n";
}

void TConexao::SetSenha(const std::string& valor) {
  FSenha = valor;
  try {
    auto trava = TravaArquivo::Tomar(CaminhoTravaSenha(), trava_);
    if (trava) {
      FSenha = LerSenhaBanco(FNomeIni, FSessao);
      ConferirArquivoUsuario();
    }
  } catch (const std::exception& erro) {
    TLog::SalvarLog(erro);
    RemoverArquivo(CaminhoArquivoUsuario(FNomeIni));
    throw EZandrino(
        "Falha ao encriptar a senha para o acesso ao banco de dados!\n"
        "Configure novamente o arquivo \"quelmar.ini\" e apague o arquivo \"quelmar.user\" se "
        "existir na pasta do Quelmar.\n"
        "Erro:" +
        std::string(erro.what()));
  }
}

// A user file that still names the user and password now in the settings
// has served its purpose and goes; any other is written back as it was.
void TConexao::ConferirArquivoUsuario() {
  std::string caminho = CaminhoArquivoUsuario(FNomeIni);
  bool confere;
  {
    TDataFile usuario(caminho);
    std::string secao = LerIni(FSessao, "banco", FNomeIni, "") + FIP;
    confere = usuario.LerTexto(secao, "ususario", "") == FUsuario &&
              usuario.LerTexto(secao, "senha", "") == FSenha;
    // Written here rather than only by the destructor, so that a failure
    // reaches the caller instead of just the log.
    usuario.UpdateFile();
  }
  if (confere) RemoverArquivo(caminho);
}

}  // namespace zandrino
