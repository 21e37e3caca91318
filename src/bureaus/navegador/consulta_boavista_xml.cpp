/*
 * Queries Boa Vista over HTTP for a company's report and holds the XML in a temporary file until
 * the user accepts or drops it. Consultar checks the network route, proxy and settings, builds the
 * address, judges the reply and stores it as UTF-8, keeping the path in arquivo_. Confirmar and
 * Desistir act on that path, so they do nothing before a query has succeeded. Confirmar moves the
 * text to a fixed name in the program folder, where ProcessarRespostaConfirmadaBoaVista later
 * picks it up, parses it and deletes it.
 */
#include "bureaus/navegador/consulta_boavista_xml.h"

#include <cctype>
#include <filesystem>
#include <system_error>

#include "bureaus/settings/senha_bureau.h"
#include "host/core/requisicao.h"
#include "host/settings/proxy.h"
#include "host/settings/settings.h"
#include "platform/base/arquivo_atomico.h"
#include "host/http/codificacao_url.h"
#include "platform/base/erro.h"
#include "platform/http_client/rota_rede.h"
#include "platform/ini/ini_profile.h"
#include "platform/nfe/xml_seguro.h"
#include "platform/tef/protocolo_tef.h"

namespace zandrino {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSemInternet =
    "Impossível Realizar Consulta. Problema na Conexão com Internet.\r\nVerifique a Conexão !";
constexpr const char* kFalhaProxy = "Falha na conexão proxy. Verifique usuário e senha. ";
constexpr const char* kSemCredencial =
    "Para que seja possível conectar-se ao servidor Boa Vista é necessário um login e uma senha, verifique com a "
    "quelmar como adquirir esta credencial e também como configurar o sistema para ativar esta integração";

// Returns the text between the first abre and the first fecha after it. A missing mark gives an
// empty string, just as empty content does. For a 10-character opening mark at position 0 and a
// closing one at 11, the length is 11 - 0 - 10 = 1.
std::string Entre(const std::string& texto, const std::string& abre, const std::string& fecha) {
  const std::size_t inicio = texto.find(abre);
  if (inicio == std::string::npos) return {};
  const std::size_t fim = texto.find(fecha, inicio + abre.size());
  if (fim == std::string::npos) return {};
  return texto.substr(inicio + abre.size(), fim - inicio - abre.size());
}

// Walks the text one character at a time, checking that each lead byte is followed by the number
// of continuation bytes it announces. Empty text is valid.
bool Utf8Valido(const std::string& texto) {
  std::size_t i = 0;
  while (i < texto.size()) {
    const unsigned char c = texto[i];
    // The high bits of the lead byte tell how many bytes follow: 0xC3 >> 5 is 6, so one follows. A
    // continuation byte out of place, such as 0xA9, matches no pattern and gives -1.
    const int seguintes = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // Refuses a sequence cut off by the end of the text: 0xC3 as the only byte gives 0 + 1 >= 1.
    // For a plain ASCII byte the limit is raised by one, so the test can't fail on the last
    // character.
    if (seguintes < 0 || i + seguintes >= texto.size() + (seguintes == 0 ? 1 : 0)) return false;
    for (int k = 1; k <= seguintes; ++k)
      if ((static_cast<unsigned char>(texto[i + k]) >> 6) != 2) return false;
    i += seguintes + 1;
  }
  return true;
}

// Section names are compared without regard to case.
bool SecaoExiste(const std::string& arquivo, const std::string& secao) {
  for (const std::string& nome : SecoesPerfilIni(arquivo))
    if (IguaisSemCaixa(nome, secao)) return true;
  return false;
}

// The error_code form keeps remove from throwing: a file already gone, or one that can't be
// deleted, does not interrupt the caller.
void RemoverSeExistir(const std::string& arquivo) {
  std::error_code erro;
  fs::remove(arquivo, erro);
}

// The shop's proxy (quelmar.ini), when user, server and password are all
// set: the query goes through it, and it must answer a test request first.
void ConfigurarProxy(PedidoHttp& pedido, const AmbienteBoaVistaXml& ambiente) {
  const ProxyConfig proxy = LerProxy();
  if (proxy.usuario.empty() || proxy.servidor.empty() || proxy.senha.empty()) return;
  pedido.proxy = proxy.servidor + (proxy.porta.empty() ? "" : ":" + proxy.porta);
  pedido.proxyUsuario = proxy.usuario;
  pedido.proxySenha = proxy.senha;
  // The test uses a copy, so its address and time limit do not stay in the real request, which
  // keeps only the proxy fields.
  PedidoHttp teste = pedido;
  teste.url = ambiente.sitioTesteProxy;
  teste.timeoutMs = ambiente.timeoutMs;
  const RespostaHttp resposta = ambiente.criarCliente()->Executar(teste);
  // Status 0 means no answer came, and 407 is the proxy refusing the user or password. Any other
  // status, even 404, counts as the proxy working.
  if (resposta.status == 0 || resposta.status == 407) throw EAvisoConsulta("Atenção", kFalhaProxy);
}

}  // namespace

// Keeps digits and the capital letters of "ISENTO", so 12.345.678/0001-95 becomes 12345678000195
// and the word ISENTO stays whole. The result also goes into the temporary file's name, and no
// slash or dot gets through to it.
std::string DocumentoBoaVistaXml(const std::string& cnpj) {
  std::string saida;
  for (char c : cnpj)
    if ((c >= '0' && c <= '9') || std::string("ISENTO").find(c) != std::string::npos) saida += c;
  return saida;
}

// Builds the whole GET address. The three values are URL-encoded, so a & or = inside a password
// does not start another parameter.
std::string EnderecoConsultaBoaVistaXml(const std::string& servico, const std::string& usuario,
                                        const std::string& senha, const std::string& documento,
                                        const OpcoesConsulta& opcoes) {
  // Trailing slashes are dropped because the paths added below begin with one.
  std::string base = servico;
  while (!base.empty() && base.back() == '/') base.pop_back();
  const std::string credenciais = "usuario=" + CodificaURL(usuario) + "&senha=" + CodificaURL(senha) +
                                  "&cnpj=" + CodificaURL(documento);
  auto sn = [](bool marcado) { return marcado ? "S" : "N"; };
  // Type 0 selects the complete report; any other value falls to the gold one. Each takes its own
  // options, and those of the other are ignored.
  if (opcoes.tipo == 0)
    return base + "/EmpresarialXml/bvs/empresarial/completo/6.0?" + credenciais +
           "&faturamentoPresumido=" + sn(opcoes.faturamentoPresumido);
  return base + "/EmpresarialXmlBv/empresarial/gold/4.0?" + credenciais + "&scoreCredito=&extraPendencias=" +
         sn(opcoes.extraPendencias) + "&extraProtesto=" + sn(opcoes.extraProtesto);
}

// Returns quietly for a usable reply and throws otherwise. The order picks the most telling
// message: no answer at all, then the service's own error text, then the HTTP status, then an
// empty body.
void VerificarRespostaBoaVistaXml(const RespostaHttp& resposta) {
  if (resposta.status == 0)
    throw EAvisoConsulta("Erro", "Serviço Boa Vista não respondeu: " +
                                     (resposta.erro.empty() ? std::string("sem resposta") : resposta.erro));
  // Looked for before the status, so a 500 reply that explains itself shows that explanation, and
  // an error sent with status 200 is still caught.
  const std::string mensagem = Entre(resposta.corpo, "<msg_erro>", "</msg_erro>");
  if (!mensagem.empty())
    throw EAvisoConsulta("Erro", "Ocorreu Erro, Mensagem: Cod. " +
                                     Entre(resposta.corpo, "<codigo_erro>", "</codigo_erro>") + "-" + mensagem);
  if (resposta.status < 200 || resposta.status >= 300)
    throw EAvisoConsulta("Erro", "Serviço Boa Vista respondeu com o status " + std::to_string(resposta.status) + ".");
  if (resposta.corpo.empty()) throw EAvisoConsulta("Erro", "Consulta não retornou informação.");
}

// Bytes that already form valid UTF-8 are kept and anything else is converted from CP1252. The
// encoding named in the text is then changed to agree with the bytes, or a parser would decode
// them wrongly.
std::string RespostaBoaVistaEmUtf8(const std::string& resposta) {
  std::string texto = Utf8Valido(resposta) ? resposta : Cp1252ParaUtf8(resposta);
  // Case changes keep every byte where it is, so the position holds in `texto`.
  const std::size_t posicao = Minusculas(texto).find("iso-8859-1");
  // 10 is the length of "iso-8859-1". Only the first occurrence is replaced, and text without it
  // is left alone.
  if (posicao != std::string::npos) texto.replace(posicao, 10, "UTF-8");
  return texto;
}

ConsultaBoaVistaXml::ConsultaBoaVistaXml(std::string cnpj, AmbienteBoaVistaXml ambiente)
    : cnpj_(std::move(cnpj)), ambiente_(std::move(ambiente)) {}

// Returns the path of the stored reply. Every failure before the write throws and leaves arquivo_
// unchanged.
std::string ConsultaBoaVistaXml::Consultar(const OpcoesConsulta& opcoes) {
  if (!HaRotaPara(ambiente_.servico)) throw EAvisoConsulta("Aviso", kSemInternet);
  PedidoHttp pedido;
  ConfigurarProxy(pedido, ambiente_);
  const std::string arquivoIni = CaminhoIni();
  // Only the section's presence is tested here; the values inside it are read afterwards.
  if (!SecaoExiste(arquivoIni, "CONSULTA_BOAVISTA")) throw EAvisoConsulta("Atenção", kSemCredencial, true);
  const std::string usuario = LerIni("CONSULTA_BOAVISTA", "USUARIO", arquivoIni, "");
  const std::string senha = LerSenhaBureau("CONSULTA_BOAVISTA");
  const std::string documento = DocumentoBoaVistaXml(cnpj_);
  pedido.url = EnderecoConsultaBoaVistaXml(ambiente_.servico, usuario, senha, documento, opcoes);
  pedido.cabecalhos = {{"Accept", "application/xml"}};
  pedido.timeoutMs = ambiente_.timeoutMs;
  const RespostaHttp resposta = ambiente_.criarCliente()->Executar(pedido);
  VerificarRespostaBoaVistaXml(resposta);

  // The name depends only on the document, so a repeated query for the same company reuses the
  // same file.
  arquivo_ = (fs::path(ambiente_.pastaTemporaria) / ("XMLConsulta" + documento + ".xml")).string();
  // The old reply is removed first, so the existence test after the write can't be satisfied by a
  // file from an earlier query.
  RemoverSeExistir(arquivo_);
  GravarArquivoAtomico(arquivo_, RespostaBoaVistaEmUtf8(resposta.corpo));
  if (!fs::exists(arquivo_))
    throw EAvisoConsulta("Atenção",
                         "Atenção arquivo não localizado na pasta Temporaria. Verifique se o usuario tem permissão "
                         "para gravar informações na pasta temporaria do windows.");
  return arquivo_;
}

// The temporary file is deleted only after the copy is written, so a write that throws leaves the
// reply in place. arquivo_ is kept, but a second call finds no file and returns.
void ConsultaBoaVistaXml::Confirmar() {
  if (arquivo_.empty() || !fs::exists(arquivo_)) return;
  const std::string conteudo = LerArquivo(arquivo_);
  GravarArquivoAtomico((fs::path(ambiente_.pastaPrograma) / kRespostaConfirmadaBoaVista).string(), conteudo);
  RemoverSeExistir(arquivo_);
}

void ConsultaBoaVistaXml::Desistir() {
  if (!arquivo_.empty()) RemoverSeExistir(arquivo_);
}

// Consumes the confirmed reply: strips the XML declaration, writes the text back, parses it and
// deletes the file. If parsing throws, the deletion is not reached and the file remains, already
// without its declaration, for another call.
void ProcessarRespostaConfirmadaBoaVista(const std::string& pastaPrograma) {
  const std::string arquivo = (fs::path(pastaPrograma) / kRespostaConfirmadaBoaVista).string();
  std::error_code erro;
  // With the error_code form, a path that can't be examined counts as not found instead of raising
  // a filesystem error.
  if (!fs::is_regular_file(arquivo, erro))
    throw EZandrino("Arquivo " + arquivo + " não encontrado.");
  std::string texto = LerArquivo(arquivo);
  if (texto.rfind("<?xml", 0) == 0) {
    const std::size_t fim = texto.find("?>");
    // The + 2 takes the closing ?> as well: with it at position 19, 21 characters go. A
    // declaration that never closes empties the text. Line breaks left at the front are removed
    // next.
    texto.erase(0, fim == std::string::npos ? texto.size() : fim + 2);
    while (!texto.empty() && (texto.front() == '\r' || texto.front() == '\n')) texto.erase(0, 1);
  }
  GravarArquivoAtomico(arquivo, texto);
  nfe::LerXmlSeguro(texto);
  RemoverSeExistir(arquivo);
}

}  // namespace zandrino
