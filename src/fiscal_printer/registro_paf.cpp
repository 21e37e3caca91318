#include "fiscal_printer/registro_paf.h"
#include "platform/base/texto.h"

#include <filesystem>

#include "fiscal_printer/cupom_acbr.h"
#include "host/core/programa.h"
#include "host/settings/embaralhador.h"
#include "host/settings/settings.h"
#include "platform/base/arquivo_atomico.h"
#include "platform/base/erro.h"
#include "platform/ini/memory_ini.h"

namespace zandrino {
namespace {

std::string PastaECF() { return PastaPrograma() + "ECF/"; }

std::string Parte(const std::string& texto, size_t inicio, size_t tamanho) {
  return inicio < texto.size() ? texto.substr(inicio, tamanho) : std::string();
}

std::string Ajustar48(std::string linha) {
  // Cut or padded on the right in characters, not bytes: the accented
  // letters of the report take two bytes each in UTF-8.
  size_t caracteres = 0, corte = linha.size();
  for (size_t i = 0; i < linha.size(); ++i) {
    if ((static_cast<unsigned char>(linha[i]) & 0xC0) == 0x80) continue;
    if (caracteres == 48) {
      corte = i;
      break;
    }
    ++caracteres;
  }
  linha.resize(corte);
  if (caracteres < 48) linha.append(48 - caracteres, ' ');
  return linha;
}

// Developer data printed in the identification report; a shop's PAF
// certification may change any of them in section PAF of the settings.
std::string DadoPAF(const std::string& chave, const std::string& padrao) {
  return LerIni("PAF", chave, CaminhoIni(), padrao);
}

}  // namespace

RegistroPAF LerRegistroPAF(const std::string& arquivo) {
  if (!std::filesystem::exists(arquivo)) throw EZandrino("Arquivo não encontrado: " + arquivo);
  IniMemoria ini;
  ini.CarregarTexto(LerArquivo(arquivo));
  if (ini.ExisteSecao("ENCRIPTADO"))
    ini.CarregarTexto(Desembaralhar(ini.LerTexto("ENCRIPTADO", "Valor", ""), kEmbaralhadorRegistroECF1));
  RegistroPAF registro;
  for (const auto& chave : ini.Chaves("ECFs"))
    registro.ecfsAutorizados.push_back(Desembaralhar(ini.LerTexto("ECFs", chave, ""), kEmbaralhadorRegistroECF2));
  registro.perfil = ini.LerTexto("Conf", "Perfil", "");
  return registro;
}

std::string EmbaralharRegistroPAF(const RegistroPAF& registro) {
  IniMemoria interno;
  for (size_t i = 0; i < registro.ecfsAutorizados.size(); ++i)
    interno.GravarTexto("ECFs", "ECF" + std::to_string(i + 1),
                        Embaralhar(registro.ecfsAutorizados[i], kEmbaralhadorRegistroECF2));
  interno.GravarTexto("Conf", "Perfil", registro.perfil);
  IniMemoria externo;
  externo.GravarTexto("ENCRIPTADO", "Valor", Embaralhar(interno.Texto(), kEmbaralhadorRegistroECF1));
  return externo.Texto();
}

std::vector<std::string> LinhasIdentificacaoPAF() {
  IniMemoria paf;
  std::string arquivoPaf = (std::filesystem::current_path() / "Paf" / "paf.ini").string();
  if (std::filesystem::exists(arquivoPaf)) paf.CarregarTexto(LerArquivo(arquivoPaf));
  std::vector<std::string> l;
  l.push_back("Numero do Laudo: " + paf.LerTexto("Laudo", "Numero", ""));
  l.push_back("Emissao do Laudo: " + paf.LerTexto("Laudo", "Emissao", ""));
  l.push_back("CNPJ Empresa Desenvolvedora: " + DadoPAF("CNPJ", TCupomACBR::kCNPJDesenvolvedora));
  l.push_back("Razao Social: " + DadoPAF("RazaoSocial", "QUELMAR SISTEMAS LTDA"));
  l.push_back("Endereco: " + DadoPAF("Endereco", "RUA DAS PALMEIRAS, 100"));
  l.push_back("Cid/UF/Bairro: " + DadoPAF("CidadeUFBairro", "SAO PAULO/SP/CENTRO"));
  l.push_back("Telefone: " + DadoPAF("Telefone", "(11) 3000-0000"));
  l.push_back("Contato: " + DadoPAF("Contato", "SUPORTE"));
  l.push_back("");
  l.push_back("Nome Comercial: " + std::string(TCupomACBR::kNomeComercialPAF));
  l.push_back("Principal Arquivo Executavel: Ventoro");
  l.push_back("Versao: " + DadoPAF("Versao", "3.261"));
  l.push_back("MD5 da lista:  RegistroMD5.txt - " + std::string(TCupomACBR::kMD5ListaArquivos));
  l.push_back("Relacao de Arquivos Executaveis:");
  for (const auto& linha : DividirLinhas(LerArquivo(PastaECF() + "RegistroMD5.txt")))
    if (linha.rfind("N3", 0) == 0) l.push_back(Parte(linha, 2, 50) + " - " + Parte(linha, 52, 35));
  l.push_back("Versão ER PAF-ECF: 02.06");
  l.push_back("ECFs Autorizados PAF-ECF:");
  // A shop without the registry lists no ECF, as an empty INI file would.
  const std::string registro = PastaPrograma() + "RegistroECF.dat";
  if (std::filesystem::exists(registro))
    for (const auto& ecf : LerRegistroPAF(registro).ecfsAutorizados) l.push_back(ecf);
  return l;
}

std::vector<std::string> LinhasParametrosConfiguracao() {
  std::string perfil;
  try {
    perfil = LerRegistroPAF(PastaECF() + "RegistroECF.dat").perfil;
  } catch (const std::exception&) {
    // No registry: the profile line stays empty.
  }
  std::vector<std::string> l = {"Todas as parametrizações relacionadas neste  ",
                                "relatório são de configuração inacessível ao usuário ",
                                "do PAF-ECF. A ativação ou não destes parâmetros é ",
                                "determinada pela unidade federada e somente pode ser ",
                                "feita pela intervenção da empresa desenvolvedora ",
                                "do PAF-ECF. ",
                                std::string(48, '-'),
                                "Perfis Atendidos: V,W",
                                "Perfil Configurado: " + perfil,
                                std::string(48, '-')};
  for (auto& linha : l) linha = Ajustar48(linha);
  return l;
}

}  // namespace zandrino
