#pragma once
// Shared parts of the SAT simulator (tools/sat-sim). Everything the device
// keeps lives in one folder: $SAT_SIM_PASTA, or "sat-sim" under the working
// folder of the process that loaded the library.
//
// Switches are files in that folder:
//   nao_ativado   every fiscal function answers "SAT ainda não ativado" (XX002)
//   ocupado       every function answers "SAT em processamento" (XX098)
//   erro          the sale answers the code it holds: "06010 1465" refuses with
//                 that validation code; "06000 1234" issues with that alert
//   silencioso    calls block until the file is removed (a device that never answers)
//   sem_resposta  the next sale or cancellation is processed but answers an
//                 empty text (removed when used); ConsultarNumeroSessao has it
//   sessao_trocada the next sale or cancellation answers with another session
//                 number (removed when used)
//   venda_presa   a sale is taken (logged) but not processed while the file exists
//   resposta_atrasada a sale or cancellation is processed and its answer kept,
//                 but the call returns only when the file goes
// Other files: codigo_ativacao (default 12345678), contador (last nCFe),
// ultima_venda.json (key, time and data of the last sale, the one that may be
// cancelled within 30 minutes), respostas/<session>, sat.log,
// chave.pem and certificado.pem (a test key pair generated at first use).
#include <ctime>
#include <string>

namespace zandrino::satsim {

std::string Pasta();
std::string Arquivo(const std::string& nome);
bool Existe(const std::string& nome);
std::string Ler(const std::string& nome);
// Atomic replace (temporary file, rename).
void Gravar(const std::string& nome, const std::string& conteudo);
void Remover(const std::string& nome);
void AnexarLog(const std::string& origem, const std::string& texto);

// Blocks while the switch "silencioso" exists.
void EsperarSilencio();

// The device's own parameters.
constexpr const char* kNumeroSerie = "900004019";
constexpr int kUF = 35;

std::string Base64(const std::string& dados);
// 44-digit key: the 43 digits given + modulo-11 check digit.
char DigitoVerificador(const std::string& digitos43);

// Test key pair in the folder, generated (openssl) when missing; raises
// std::runtime_error when it cannot be made.
void GarantirCertificado();
// Signs the element with Id `id` of the XML (xmlsec1, enveloped, RSA-SHA256).
std::string AssinarXml(const std::string& xml, const std::string& id);
// RSA-SHA256 signature of the text, Base64 (344 characters).
std::string AssinarTexto(const std::string& texto);

struct Emissao {
  std::string chave;      // 44 digits
  std::string xml;        // signed authorised document
  std::string timeStamp;  // AAAAMMDDhhmmss
  std::string valorTotal;
  std::string documentoConsumidor;
  std::string assinaturaQrCode;
};

// Failures of a document the device refuses: validation code and its text.
struct Rejeicao {
  int codigo;
  std::string texto;
};

// Builds, numbers and signs the authorised CF-e of a sale; throws Rejeicao.
Emissao EmitirVenda(const std::string& dadosVenda, std::time_t agora);
// The authorised cancellation of the sale `chaveVenda` (its signed XML given).
Emissao EmitirCancelamento(const std::string& xmlVenda, const std::string& dadosCancelamento, std::time_t agora);

}  // namespace zandrino::satsim
