// portal-sim: our fake bureau portals on loopback, for tests and
// scripts/run.sh. One port serves:
//   Boa Vista ACP      GET / (home), POST / (the associate's log-in chosen by
//                      login_operacao=9, entidade=00080000), POST /acp/entrar
//   Serasa SiteNet     GET /Logon/, POST /Logon/entrar
//   Boa Vista          GET /transacional/login.php, POST /transacional/entrar.php
//                      (the result is a frameset: a menu and the report)
//   Boa Vista XML      GET /EmpresarialXml/bvs/empresarial/completo/6.0 and
//                      /EmpresarialXmlBv/empresarial/gold/4.0 (usuario, senha,
//                      cnpj; an ISO-8859-1 answer; cnpj 0 answers nothing)
//   DossieTotal        GET /WebServices/ws.php (CREDENCIAL = the password)
//   Serasa Connect     POST /connect (multipart; login and password as above)
// A log-in with the user and password given on the command line gets a
// result page naming the user; any other gets "Usuário ou senha inválidos".
// Every request is recorded (GET /__sim/chamadas: method, path, fields,
// cookie); --atraso-ms delays every portal answer.
#include <httplib.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "paginas.h"
#include "platform/base/arquivo_atomico.h"

namespace {

using namespace portal_sim;
using zandrino::LerArquivo;

constexpr const char* kUso =
    "uso: portal-sim --dir PASTA [--port N] [--usuario U] [--senha S] [--atraso-ms N] [--dossie ARQUIVO]\n"
    "  Grava PASTA/porta. GET /__sim/chamadas lista os pedidos recebidos.\n";

struct Opcoes {
  std::string pasta;
  int porta = 0;
  std::string usuario = "operador";
  std::string senha = "segredo";
  int atrasoMs = 0;
  std::string dossie;  // DossieTotal answer file
};

bool LerOpcoes(int argc, char** argv, Opcoes& opcoes) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (i + 1 >= argc) return false;
    std::string valor = argv[++i];
    if (arg == "--dir") opcoes.pasta = valor;
    else if (arg == "--port") opcoes.porta = std::stoi(valor);
    else if (arg == "--usuario") opcoes.usuario = valor;
    else if (arg == "--senha") opcoes.senha = valor;
    else if (arg == "--atraso-ms") opcoes.atrasoMs = std::stoi(valor);
    else if (arg == "--dossie") opcoes.dossie = valor;
    else return false;
  }
  return !opcoes.pasta.empty();
}

}  // namespace

int main(int argc, char** argv) {
  Opcoes opcoes;
  if (!LerOpcoes(argc, argv, opcoes)) {
    std::fputs(kUso, stderr);
    return 64;
  }
  sigset_t sinais;
  sigemptyset(&sinais);
  sigaddset(&sinais, SIGINT);
  sigaddset(&sinais, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &sinais, nullptr);

  std::mutex trava;
  nlohmann::json chamadas = nlohmann::json::array();
  httplib::Server servidor;

  // Recorded once the handler has run, so a form's fields (read with the
  // body) are there.
  servidor.set_post_routing_handler([&](const httplib::Request& pedido, httplib::Response&) {
    if (pedido.path == "/__sim/chamadas") return;
    nlohmann::json campos = nlohmann::json::object();
    for (const auto& [nome, valor] : pedido.params) campos[nome] = valor;
    for (const auto& [nome, arquivo] : pedido.files) campos[nome] = arquivo.content;
    std::lock_guard<std::mutex> guarda(trava);
    chamadas.push_back({{"metodo", pedido.method},
                        {"caminho", pedido.path},
                        {"campos", campos},
                        {"cookie", pedido.get_header_value("Cookie")},
                        {"accept", pedido.get_header_value("Accept")},
                        {"corpo", pedido.body}});
  });
  servidor.set_pre_routing_handler([&](const httplib::Request& pedido, httplib::Response&) {
    if (opcoes.atrasoMs > 0 && pedido.path.rfind("/__sim/", 0) != 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(opcoes.atrasoMs));
    return httplib::Server::HandlerResponse::Unhandled;
  });

  auto resultado = [&](const httplib::Request& pedido, httplib::Response& resposta, const std::string& campoUsuario,
                       const std::string& campoSenha, const std::string& titulo, const std::string& nome) {
    const std::string usuario = pedido.get_param_value(campoUsuario.c_str());
    const std::string senha = pedido.get_param_value(campoSenha.c_str());
    if (usuario == opcoes.usuario && senha == opcoes.senha) {
      resposta.set_content(Pagina(titulo, nome,
                                  "<h1 id=\"resultado\">Acesso liberado para " + EscaparHtml(usuario) + "</h1>\n"
                                  "<p>Consulta de documento pronta.</p>"),
                           "text/html; charset=utf-8");
    } else {
      resposta.status = 401;
      resposta.set_content(Pagina("Falha no acesso", nome + "-falha", "<h1>Usuário ou senha inválidos</h1>"),
                           "text/html; charset=utf-8");
    }
  };

  servidor.Get("/", [&](const httplib::Request&, httplib::Response& resposta) {
    resposta.set_content(Pagina("ACP", "inicio-acp", "<h1>Portal do associado</h1>"), "text/html; charset=utf-8");
  });
  servidor.Post("/", [&](const httplib::Request& pedido, httplib::Response& resposta) {
    if (pedido.get_param_value("login_operacao") != "9" || pedido.get_param_value("entidade") != "00080000") {
      resposta.status = 400;
      resposta.set_content(Pagina("ACP", "inicio-acp-recusado", "<h1>Entidade não informada</h1>"),
                           "text/html; charset=utf-8");
      return;
    }
    resposta.set_content(LoginACP(), "text/html; charset=utf-8");
  });
  servidor.Post("/acp/entrar", [&](const httplib::Request& pedido, httplib::Response& resposta) {
    resultado(pedido, resposta, "login_usuario", "login_senha", "Boa Vista ACP - Resultado", "resultado-acp");
  });
  servidor.Get("/Logon/", [&](const httplib::Request&, httplib::Response& resposta) {
    resposta.set_content(LogonSiteNet(), "text/html; charset=utf-8");
  });
  servidor.Post("/Logon/entrar", [&](const httplib::Request& pedido, httplib::Response& resposta) {
    resultado(pedido, resposta, "LOGON", "SENHA", "Serasa SiteNet - Relato", "resultado-sitenet");
  });
  servidor.Get("/transacional/login.php", [&](const httplib::Request&, httplib::Response& resposta) {
    resposta.set_content(LoginTransacional(), "text/html; charset=utf-8");
  });
  // The portal shows its result in the second frame, the menu in the first,
  // both with references relative to the portal's folders.
  std::string usuarioTransacional;
  servidor.Post("/transacional/entrar.php", [&](const httplib::Request& pedido, httplib::Response& resposta) {
    if (pedido.get_param_value("cd_usuario") != opcoes.usuario || pedido.get_param_value("cd_senha") != opcoes.senha) {
      resultado(pedido, resposta, "cd_usuario", "cd_senha", "Boa Vista - Resultado", "resultado-transacional");
      return;
    }
    {
      std::lock_guard<std::mutex> guarda(trava);
      usuarioTransacional = pedido.get_param_value("cd_usuario");
    }
    resposta.set_content("<!DOCTYPE html>\n<html><head><title>Boa Vista - Consulta</title></head>\n"
                         "<frameset cols=\"25%,75%\"><frame name=\"menu\" src=\"/transacional/menu.php\">"
                         "<frame name=\"relatorio\" src=\"/transacional/relatorio.php\"></frameset></html>\n",
                         "text/html; charset=utf-8");
  });
  servidor.Get("/transacional/menu.php", [&](const httplib::Request&, httplib::Response& resposta) {
    resposta.set_content(Pagina("Menu", "menu-transacional",
                                "<link rel=\"stylesheet\" href=\"resources/menu.css\">\n"
                                "<a href=\"app/templates/consulta.html\">Nova consulta</a>"),
                         "text/html; charset=utf-8");
  });
  servidor.Get("/transacional/relatorio.php", [&](const httplib::Request&, httplib::Response& resposta) {
    std::string usuario;
    {
      std::lock_guard<std::mutex> guarda(trava);
      usuario = usuarioTransacional;
    }
    resposta.set_content(Pagina("Boa Vista - Relatório", "resultado-transacional",
                                "<link rel=\"stylesheet\" href=\"Resources/relatorio.css\">\n"
                                "<h1 id=\"resultado\">Acesso liberado para " + EscaparHtml(usuario) + "</h1>\n"
                                "<p>Consulta de documento pronta.</p>"),
                         "text/html; charset=utf-8");
  });
  // The Boa Vista company report service. A wrong user or password gets the
  // service's error element; the answer is ISO-8859-1, as the service's is.
  auto empresarial = [&](const httplib::Request& pedido, httplib::Response& resposta, const std::string& produto) {
    const std::string cnpj = pedido.get_param_value("cnpj");
    if (cnpj == "0") return;  // an empty answer
    std::string xml = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<consulta>";
    if (pedido.get_param_value("usuario") != opcoes.usuario || pedido.get_param_value("senha") != opcoes.senha) {
      xml += "<codigo_erro>101</codigo_erro><msg_erro>Usu\xe1rio ou senha inv\xe1lidos</msg_erro>";
    } else {
      xml += "<codigo_erro>0</codigo_erro><msg_erro></msg_erro><produto>" + produto + "</produto><cnpj>" +
             EscaparHtml(cnpj) + "</cnpj><razao_social>Com\xe9rcio Exemplo Ltda</razao_social>";
      for (const char* nome : {"faturamentoPresumido", "extraPendencias", "extraProtesto"})
        if (pedido.has_param(nome)) xml += std::string("<") + nome + ">" + EscaparHtml(pedido.get_param_value(nome)) + "</" + nome + ">";
    }
    resposta.set_content(xml + "</consulta>\n", "application/xml; charset=ISO-8859-1");
  };
  servidor.Get("/EmpresarialXml/bvs/empresarial/completo/6.0",
               [&](const httplib::Request& pedido, httplib::Response& resposta) { empresarial(pedido, resposta, "completo"); });
  servidor.Get("/EmpresarialXmlBv/empresarial/gold/4.0",
               [&](const httplib::Request& pedido, httplib::Response& resposta) { empresarial(pedido, resposta, "gold"); });
  // DossieTotal: the answer file named by --dossie (or a minimal answer);
  // a wrong credential gets 401.
  servidor.Get("/WebServices/ws.php", [&](const httplib::Request& pedido, httplib::Response& resposta) {
    if (pedido.get_param_value("CREDENCIAL") != opcoes.senha) {
      resposta.status = 401;
      resposta.set_content("<RESPOSTA><ERRO>credencial</ERRO></RESPOSTA>", "application/xml");
      return;
    }
    std::string xml = LerArquivo(opcoes.dossie);
    if (xml.empty()) xml = "<RESPOSTA><CNPJ>" + EscaparHtml(pedido.get_param_value("CNPJ")) + "</CNPJ></RESPOSTA>";
    resposta.set_content(xml, "application/xml; charset=utf-8");
  });
  // Serasa Connect: a JSON answer whose respostaHtml names the query and the
  // document, with accented letters as HTML entities.
  servidor.Post("/connect", [&](const httplib::Request& pedido, httplib::Response& resposta) {
    auto campo = [&](const char* nome) { return pedido.has_file(nome) ? pedido.get_file_value(nome).content : ""; };
    if (campo("login") != opcoes.usuario || campo("password") != opcoes.senha) {
      resposta.status = 401;
      resposta.set_content("{\"erro\":\"login\"}", "application/json");
      return;
    }
    const std::string html = "<html><head><title>Connect</title></head><body class=\"relato\"><h1>" + campo("consulta") +
                             " " + campo("tipodocumento") + " " + campo("documento") +
                             "</h1><p>Informa&ccedil;&otilde;es dispon&iacute;veis</p></body></html>";
    resposta.set_content(nlohmann::json{{"respostaHtml", html}}.dump(), "application/json");
  });
  servidor.Get("/__sim/pronto", [&](const httplib::Request&, httplib::Response& resposta) {
    // A 1x1 transparent GIF.
    static const unsigned char kGif[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00,
                                         0x00, 0x00, 0x00, 0x00, 0xff, 0xff, 0xff, 0x21, 0xf9, 0x04, 0x01, 0x00,
                                         0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00,
                                         0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3b};
    resposta.set_content(reinterpret_cast<const char*>(kGif), sizeof kGif, "image/gif");
  });
  servidor.Get("/__sim/chamadas", [&](const httplib::Request&, httplib::Response& resposta) {
    std::lock_guard<std::mutex> guarda(trava);
    resposta.set_content(chamadas.dump(), "application/json");
  });

  try {
    int portaReal = opcoes.porta ? (servidor.bind_to_port("127.0.0.1", opcoes.porta) ? opcoes.porta : -1)
                                 : servidor.bind_to_any_port("127.0.0.1");
    if (portaReal <= 0) throw std::runtime_error("cannot bind the port");
    std::filesystem::create_directories(opcoes.pasta);
    std::thread ouvinte([&] { servidor.listen_after_bind(); });
    zandrino::GravarArquivoAtomico(opcoes.pasta + "/porta", std::to_string(portaReal));
    std::printf("portal-sim: http://127.0.0.1:%d/\n", portaReal);
    std::fflush(stdout);
    int sinal = 0;
    sigwait(&sinais, &sinal);
    servidor.stop();
    ouvinte.join();
  } catch (const std::exception& erro) {
    std::fprintf(stderr, "portal-sim: %s\n", erro.what());
    return 1;
  }
  return 0;
}
