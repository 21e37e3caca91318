#include "platform/sat/resposta_sat.h"

#include <charconv>

namespace zandrino {
namespace {

std::vector<std::string> Dividir(std::string_view texto) {
  std::vector<std::string> campos;
  size_t inicio = 0;
  while (true) {
    size_t fim = texto.find('|', inicio);
    if (fim == std::string_view::npos) {
      campos.emplace_back(texto.substr(inicio));
      break;
    }
    campos.emplace_back(texto.substr(inicio, fim - inicio));
    inicio = fim + 1;
  }
  return campos;
}

// Whole text of digits (and blanks around them) as a number.
std::optional<int> Numero(std::string_view texto) {
  while (!texto.empty() && (texto.front() == ' ' || texto.front() == '\r' || texto.front() == '\n'))
    texto.remove_prefix(1);
  while (!texto.empty() && (texto.back() == ' ' || texto.back() == '\r' || texto.back() == '\n' ||
                            texto.back() == '\0'))
    texto.remove_suffix(1);
  if (texto.empty() || texto.size() > 9) return std::nullopt;
  int valor = 0;
  auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), valor);
  if (erro != std::errc() || fim != texto.data() + texto.size() || valor < 0) return std::nullopt;
  return valor;
}

bool QuatroDigitos(const std::string& campo) {
  if (campo.size() != 4) return false;
  for (char c : campo)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

const char* NomeFuncaoSAT(FuncaoSAT funcao) {
  switch (funcao) {
    case FuncaoSAT::AtivarSAT: return "AtivarSAT";
    case FuncaoSAT::ComunicarCertificadoICPBRASIL: return "ComunicarCertificadoICPBRASIL";
    case FuncaoSAT::EnviarDadosVenda: return "EnviarDadosVenda";
    case FuncaoSAT::CancelarUltimaVenda: return "CancelarUltimaVenda";
    case FuncaoSAT::ConsultarSAT: return "ConsultarSAT";
    case FuncaoSAT::TesteFimAFim: return "TesteFimAFim";
    case FuncaoSAT::ConsultarStatusOperacional: return "ConsultarStatusOperacional";
    case FuncaoSAT::ConsultarNumeroSessao: return "ConsultarNumeroSessao";
    case FuncaoSAT::ConfigurarInterfaceDeRede: return "ConfigurarInterfaceDeRede";
    case FuncaoSAT::AssociarAssinatura: return "AssociarAssinatura";
    case FuncaoSAT::AtualizarSoftwareSAT: return "AtualizarSoftwareSAT";
    case FuncaoSAT::ExtrairLogs: return "ExtrairLogs";
    case FuncaoSAT::BloquearSAT: return "BloquearSAT";
    case FuncaoSAT::DesbloquearSAT: return "DesbloquearSAT";
    case FuncaoSAT::TrocarCodigoDeAtivacao: return "TrocarCodigoDeAtivacao";
    case FuncaoSAT::ConsultarUltimaSessaoFiscal: return "ConsultarUltimaSessaoFiscal";
  }
  return "?";
}

RespostaSAT AnalisarRespostaSAT(std::string_view texto, FuncaoSAT funcao) {
  RespostaSAT r;
  r.texto = std::string(texto);
  if (texto.empty()) return r;
  r.campos = Dividir(texto);
  if (auto sessao = Numero(r.campos[0])) r.numeroSessao = *sessao;
  if (r.campos.size() < 2) return r;
  // EEEEE: always five digits.
  const std::string& eeeee = r.campos[1];
  auto codigo = Numero(eeeee);
  if (eeeee.size() == 5 && codigo && *codigo >= 1000)
    r.codigoRetorno = *codigo;
  else
    return r;

  // The answer of another session (ConsultarNumeroSessao, ConsultarUltimaSessaoFiscal)
  // follows the format of the function its code names.
  const int ff = r.codigoRetorno / 1000;
  const bool comCCCC = ff == static_cast<int>(FuncaoSAT::EnviarDadosVenda) ||
                       ff == static_cast<int>(FuncaoSAT::CancelarUltimaVenda);
  (void)funcao;
  size_t i = 2;
  // Two shapes exist for the sale and cancellation answers: with CCCC
  // ("447626|06010|1999|Erro desconhecido||", a device log) and without it on
  // errors ("123456|06001|Código de ativação inválido||", the satcfe fixtures).
  if (comCCCC && i < r.campos.size() && QuatroDigitos(r.campos[i])) {
    r.codigoErro = Numero(r.campos[i]);
    ++i;
  }
  if (i < r.campos.size()) r.mensagem = r.campos[i++];
  if (i < r.campos.size()) r.codigoSefaz = r.campos[i++];
  if (i < r.campos.size()) r.mensagemSefaz = r.campos[i++];
  for (; i < r.campos.size(); ++i) r.dados.push_back(r.campos[i]);
  return r;
}

DadosCFeSAT DadosCFe(const RespostaSAT& r) {
  DadosCFeSAT d;
  d.arquivoCFeBase64 = r.Dado(0);
  d.timeStamp = r.Dado(1);
  d.chaveConsulta = r.Dado(2);
  d.valorTotalCFe = r.Dado(3);
  d.cpfCnpjValue = r.Dado(4);
  d.assinaturaQRCODE = r.Dado(5);
  return d;
}

StatusOperacionalSAT StatusOperacional(const RespostaSAT& r) {
  StatusOperacionalSAT s;
  std::string* campos[] = {&s.NSERIE,     &s.TIPO_LAN,      &s.LAN_IP,          &s.LAN_MAC,
                           &s.LAN_MASK,   &s.LAN_GW,        &s.LAN_DNS_1,       &s.LAN_DNS_2,
                           &s.STATUS_LAN, &s.NIVEL_BATERIA, &s.MT_TOTAL,        &s.MT_USADA,
                           &s.DH_ATUAL,   &s.VER_SB,        &s.VER_LAYOUT,      &s.ULTIMO_CF_E_SAT,
                           &s.LISTA_INICIAL, &s.LISTA_FINAL, &s.DH_CFe,         &s.DH_ULTIMA,
                           &s.CERT_EMISSAO, &s.CERT_VENCIMENTO, &s.ESTADO_OPERACAO};
  for (size_t i = 0; i < std::size(campos); ++i) *campos[i] = r.Dado(i);
  return s;
}

}  // namespace zandrino
