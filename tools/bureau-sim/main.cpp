// bureau-sim: our own credit bureaus on loopback, for tests and
// scripts/run.sh. It serves the CDL services (ConsultarSCPC in SOAP 1.1 at
// /consulta, its service description at GET /consulta?wsdl, and the
// maintenance service at /manutencao), the Serasa integrator's four services
// at their production paths (serasa_sim.cpp) and the SCC JSON service under
// /scc/ (scc_sim.cpp). Each answers by rules on the password and the
// document; every request is recorded (GET /__sim/chamadas).
#include <httplib.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bureaus/scpc/tipos_cdl.h"
#include "platform/base/arquivo_atomico.h"
#include "platform/soap/cliente_soap.h"
#include "simuladores.h"

namespace {

using namespace zandrino;
using namespace zandrino::scpc;

constexpr const char* kUso =
    "uso: bureau-sim --dir PASTA [--port N] [--respostas PASTA_DE_RESPOSTAS]\n"
    "  Grava PASTA/porta. Senha aceita: segredo-cdl.\n"
    "  Documentos: <doc>.xml da pasta de respostas; outros: nada consta;\n"
    "  11111111111 falha SOAP, 22222222222 lento (5 s), 33333333333 resposta que não é XML,\n"
    "  44444444444 o CPF 12345678909 com elementos desconhecidos a mais.\n"
    "  Manutenção: 55555555555 recusada, 66666666666 sucesso com um branco a mais,\n"
    "  77777777777 resposta sem mensagens; outros: MANUTENCAO REALIZADA COM SUCESSO.\n"
    "  Serasa (integrador): senha segredo-serasa; 00000000000 não encontrado, 11111111111 falha SOAP,\n"
    "  22222222222 lento, 33333333333 não é XML, 44444444444 elementos a mais, 55555555555 sem resultado.\n"
    "  SCC (/scc/): logon loja-scc, senha segredo-scc; relatos em respostas/scc/<cnpj>.json.\n"
    "  GET /__sim/chamadas lista os pedidos recebidos.\n";

constexpr const char* kNamespace = "http://tempuri.org/";
constexpr const char* kSenha = "segredo-cdl";

std::string Ler(const std::string& caminho) {
  std::ifstream arquivo(caminho, std::ios::binary);
  std::ostringstream texto;
  texto << arquivo.rdbuf();
  return arquivo ? texto.str() : std::string();
}

void Substituir(std::string& texto, const std::string& de, const std::string& para) {
  for (std::size_t pos = texto.find(de); pos != std::string::npos; pos = texto.find(de, pos + para.size()))
    texto.replace(pos, de.size(), para);
}

// Elements a newer service may send that our types do not name.
std::string ComExtras(std::string texto) {
  Substituir(texto, "<SPCLocal>", "<SPCLocal><Novidade versao=\"2\"><Item>1</Item></Novidade>");
  Substituir(texto, "<RegistroCredito>", "<RegistroCredito><CampoNovo>x</CampoNovo>");
  Substituir(texto, "<SPCNacional>",
             "<SPCNacional><PessoaFisica><Status>Consta</Status><DadosPessoa><ProtestoPessoaFisicaInformacaoPessoaFisica>"
             "<CPFConsultado>12345678909</CPFConsultado></ProtestoPessoaFisicaInformacaoPessoaFisica></DadosPessoa>"
             "<MensagemErro>ignorado</MensagemErro></PessoaFisica>");
  Substituir(texto, "</SPCLocal>", "<Score><Crediscores><Crediscore Codigo=\"9\" Nome=\"A\"/></Crediscores></Score></SPCLocal>");
  return texto;
}

std::string Envelope(const std::string& operacao, const std::string& resultado,
                     const char* versao = "http://schemas.xmlsoap.org/soap/envelope/") {
  return std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>") +
         "<soap:Envelope xmlns:soap=\"" + versao + "\"><soap:Body><" + operacao +
         "Response xmlns=\"" + kNamespace + "\"><" + operacao + "Result>" + resultado + "</" + operacao +
         "Result></" + operacao + "Response></soap:Body></soap:Envelope>";
}

std::string Mensagem(const std::string& descricao) {
  return "<Mensagens><Mensagens><CodigoMensagem>1</CodigoMensagem><DescricaoMensagem>" + descricao +
         "</DescricaoMensagem></Mensagens></Mensagens>";
}

std::string Wsdl(int porta, const char* servico = "consulta") {
  return std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>") +
         "<wsdl:definitions xmlns:wsdl=\"http://schemas.xmlsoap.org/wsdl/\" "
         "xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\" targetNamespace=\"" + kNamespace + "\">"
         "<wsdl:service name=\"Consulta\"><wsdl:port name=\"ConsultaSoap\" binding=\"tns:ConsultaSoap\">"
         "<soap:address location=\"http://127.0.0.1:" + std::to_string(porta) + "/" + servico + "\"/>"
         "</wsdl:port></wsdl:service></wsdl:definitions>";
}

// Installed from zandrino-tools, the answers are in
// ../share/zandrino-tools/bureau-sim beside the program; in the build tree,
// in the source tree.
std::string PastaRespostasPadrao() {
  std::error_code erro;
  const auto executavel = std::filesystem::read_symlink("/proc/self/exe", erro);
  const auto instalada = executavel.parent_path() / "../share/zandrino-tools/bureau-sim/respostas";
  if (!erro && std::filesystem::is_directory(instalada, erro)) return instalada.lexically_normal().string();
  return BUREAU_SIM_RESPOSTAS;
}

}  // namespace

int main(int argc, char** argv) {
  std::string pasta;
  std::string respostas = PastaRespostasPadrao();
  int porta = 0;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string nome = argv[i];
    if (nome == "--dir") pasta = argv[i + 1];
    else if (nome == "--port") porta = std::atoi(argv[i + 1]);
    else if (nome == "--respostas") respostas = argv[i + 1];
  }
  if (pasta.empty()) {
    std::fputs(kUso, stderr);
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);
  sigset_t sinais;
  sigemptyset(&sinais);
  sigaddset(&sinais, SIGTERM);
  sigaddset(&sinais, SIGINT);
  pthread_sigmask(SIG_BLOCK, &sinais, nullptr);

  std::mutex trava;
  nlohmann::json chamadas = nlohmann::json::array();
  httplib::Server servidor;
  int portaReal = 0;

  servidor.Get("/consulta", [&](const httplib::Request&, httplib::Response& resposta) {
    resposta.set_content(Wsdl(portaReal), "text/xml; charset=utf-8");
  });
  servidor.Post("/consulta", [&](const httplib::Request& pedido, httplib::Response& resposta) {
    {
      std::lock_guard<std::mutex> guarda(trava);
      chamadas.push_back({{"caminho", pedido.path},
                          {"soapAction", pedido.get_header_value("SOAPAction")},
                          {"contentType", pedido.get_header_value("Content-Type")},
                          {"corpo", pedido.body}});
    }
    ConsultarSCPC consulta;
    try {
      consulta = soap::LerPedido<ConsultarSCPC>(pedido.body, "ConsultarSCPC");
    } catch (const std::exception& erro) {
      resposta.status = 500;
      resposta.set_content(soap::EnvelopeFalha(soap::VersaoSoap::Soap11, erro.what()), "text/xml; charset=utf-8");
      return;
    }
    const std::string documento = std::to_string(consulta.FDocumento);
    if (consulta.FSenha != kSenha || documento == "11111111111") {
      resposta.status = 500;
      resposta.set_content(soap::EnvelopeFalha(soap::VersaoSoap::Soap11, consulta.FSenha != kSenha
                                                                            ? "Usuário ou senha inválidos"
                                                                            : "Serviço de consulta indisponível"),
                           "text/xml; charset=utf-8");
      return;
    }
    if (documento == "22222222222") std::this_thread::sleep_for(std::chrono::seconds(5));
    if (documento == "33333333333") {
      resposta.set_content("<html><body>Erro interno do servidor</body>", "text/html");
      return;
    }
    std::string conteudo = documento == "44444444444" ? ComExtras(Ler(respostas + "/12345678909.xml"))
                                                      : Ler(respostas + "/" + documento + ".xml");
    if (conteudo.empty()) conteudo = Ler(respostas + "/nada-consta.xml");
    resposta.set_content(Envelope("ConsultarSCPC", conteudo), "text/xml; charset=utf-8");
  });
  servidor.Get("/manutencao", [&](const httplib::Request&, httplib::Response& resposta) {
    resposta.set_content(Wsdl(portaReal, "manutencao"), "text/xml; charset=utf-8");
  });
  servidor.Post("/manutencao", [&](const httplib::Request& pedido, httplib::Response& resposta) {
    {
      std::lock_guard<std::mutex> guarda(trava);
      chamadas.push_back({{"caminho", pedido.path},
                          {"soapAction", pedido.get_header_value("SOAPAction")},
                          {"contentType", pedido.get_header_value("Content-Type")},
                          {"corpo", pedido.body}});
    }
    const char* kSoap12 = "http://www.w3.org/2003/05/soap-envelope";
    ParametrosManutencao parametros;
    std::string operacao = "ManutencaoRegistroCreditoSCPC";
    try {
      if (pedido.body.find("ManutencaoRegistroJuridicoSCPC") != std::string::npos) {
        operacao = "ManutencaoRegistroJuridicoSCPC";
        parametros = soap::LerPedido<ManutencaoRegistroJuridicoSCPC>(pedido.body, operacao);
      } else {
        parametros = soap::LerPedido<ManutencaoRegistroCreditoSCPC>(pedido.body, operacao);
      }
    } catch (const std::exception& erro) {
      resposta.status = 400;
      resposta.set_content(soap::EnvelopeFalha(soap::VersaoSoap::Soap12, erro.what()), "application/soap+xml");
      return;
    }
    if (parametros.Fsenha != kSenha) {
      resposta.status = 500;
      resposta.set_content(soap::EnvelopeFalha(soap::VersaoSoap::Soap12, "Usuário ou senha inválidos"),
                           "application/soap+xml");
      return;
    }
    const std::string documento = std::to_string(parametros.Fdocumento);
    std::string resultado = Mensagem("MANUTENCAO REALIZADA COM SUCESSO");
    if (documento == "55555555555") resultado = Mensagem("REGISTRO NAO ENCONTRADO PARA MANUTENCAO");
    if (documento == "66666666666") resultado = Mensagem("MANUTENCAO REALIZADA COM SUCESSO ");
    if (documento == "77777777777") resultado.clear();
    resposta.set_content(Envelope(operacao, resultado, kSoap12), "application/soap+xml; charset=utf-8");
  });
  const auto registrar = [&](const httplib::Request& pedido) {
    std::lock_guard<std::mutex> guarda(trava);
    chamadas.push_back({{"caminho", pedido.path},
                        {"soapAction", pedido.get_header_value("SOAPAction")},
                        {"contentType", pedido.get_header_value("Content-Type")},
                        {"authorization", pedido.get_header_value("Authorization")},
                        {"corpo", pedido.body}});
  };
  bureau_sim::RegistrarSerasa(servidor, registrar);
  bureau_sim::RegistrarSCC(servidor, registrar, respostas);
  servidor.Get("/__sim/chamadas", [&](const httplib::Request&, httplib::Response& resposta) {
    std::lock_guard<std::mutex> guarda(trava);
    resposta.set_content(chamadas.dump(), "application/json");
  });

  try {
    portaReal = porta ? (servidor.bind_to_port("127.0.0.1", porta) ? porta : -1) : servidor.bind_to_any_port("127.0.0.1");
    if (portaReal <= 0) throw std::runtime_error("cannot bind the port");
    std::filesystem::create_directories(pasta);
    std::thread ouvinte([&] { servidor.listen_after_bind(); });
    GravarArquivoAtomico(pasta + "/porta", std::to_string(portaReal));
    std::printf("bureau-sim: http://127.0.0.1:%d/consulta\n", portaReal);
    std::fflush(stdout);
    int sinal = 0;
    sigwait(&sinais, &sinal);
    servidor.stop();
    ouvinte.join();
  } catch (const std::exception& erro) {
    std::fprintf(stderr, "bureau-sim: %s\n", erro.what());
    return 1;
  }
  return 0;
}
