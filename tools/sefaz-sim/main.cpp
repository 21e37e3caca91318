// sefaz-sim: our own SEFAZ on HTTPS for tests and scripts/run.sh. It makes a
// CA and a server certificate at start, requires a client certificate, and
// serves NFeAutorizacao4, NFeRetAutorizacao4, NFeConsultaProtocolo4,
// NFeRecepcaoEvento4 and NfeConsultaCadastro4 in SOAP 1.2 under /ws/<name>.
// A plain HTTP control port on loopback switches its behaviour and lists the
// calls it recorded.
#include <httplib.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "certificados_sim.h"
#include "platform/base/arquivo_atomico.h"
#include "platform/nfe/esquemas.h"
#include "simulador_sefaz.h"

namespace {

using namespace zandrino;
using namespace zandrino::sefaz_sim;

constexpr const char* kUso =
    "uso: sefaz-sim --dir PASTA [--port N] [--schemas PASTA_DO_PACOTE]\n"
    "  Grava em PASTA: ca.pem (a cadeia que o cliente confia: copie como cadeia-sefaz.pem),\n"
    "  servicos-nfe.ini (todas as UFs apontando para o simulador), porta (HTTPS) e porta-controle (HTTP).\n"
    "  Controle: POST /__sim/modo {\"modo\":\"normal|silencioso|lento|999|perdida|atrasada|duplicidade|539|outraChave\",\n"
    "                              \"atrasoMs\":N,\"foraDePrazo\":false}\n"
    "    perdida: o lote é processado e a conexão cai sem resposta; atrasada: a resposta sai atrasoMs depois;\n"
    "    duplicidade: 204 (a chave já autorizada por um lote anterior); 539: número usado por outra chave;\n"
    "    outraChave: autorizada, mas o protocolo respondido é de outra chave\n"
    "            GET /__sim/chamadas, GET /__sim/recebidas\n";

constexpr const char* kServicos[] = {"NFeAutorizacao4", "NFeRetAutorizacao4", "NFeConsultaProtocolo4",
                                     "NFeRecepcaoEvento4", "NfeConsultaCadastro4", "NFeStatusServico4"};
constexpr const char* kUfs[] = {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MS", "MT", "PA",
                                "PB", "PE", "PI", "PR", "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};

std::atomic<bool> encerrando{false};

std::string TabelaServicos(int porta) {
  const std::string base = "https://127.0.0.1:" + std::to_string(porta);
  std::string texto = "; sefaz-sim at " + base + "\n";
  for (const char* uf : kUfs)
    for (int ambiente : {1, 2})
      for (int modelo : {55, 65}) {
        texto += std::string("[") + uf + "-" + std::to_string(ambiente) + "-" + std::to_string(modelo) + "]\n";
        for (const char* servico : kServicos) texto += std::string(servico) + "=" + base + "/ws/" + servico + "\n";
        if (modelo == 65) texto += "URL-QRCode=" + base + "/qrcode\nURL-ConsultaNFCe=" + base + "/consulta\n";
      }
  for (const char* svc : {"SVC-AN", "SVC-RS"})
    for (int ambiente : {1, 2}) {
      texto += std::string("[") + svc + "-" + std::to_string(ambiente) + "-55]\n";
      for (const char* servico : kServicos) texto += std::string(servico) + "=" + base + "/ws/" + servico + "\n";
    }
  for (int ambiente : {1, 2}) texto += "[AN-" + std::to_string(ambiente) + "-55]\nRecepcaoEPEC=" + base + "/ws/RecepcaoEPEC\n";
  return texto;
}

template <class T, class F>
std::unique_ptr<T, F> Guardar(T* ponteiro, F liberar) {
  return std::unique_ptr<T, F>(ponteiro, liberar);
}

// One-line subject of the certificate the client presented ("" without one).
std::string SujeitoCliente(const SSL* ssl) {
  if (!ssl) return "";
  auto certificado = Guardar(SSL_get1_peer_certificate(ssl), X509_free);
  if (!certificado) return "";
  char texto[512] = {};
  X509_NAME_oneline(X509_get_subject_name(certificado.get()), texto, sizeof texto);
  return texto;
}

}  // namespace

int main(int argc, char** argv) {
  std::string pasta, esquemas;
  int porta = 0;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string nome = argv[i];
    if (nome == "--dir") pasta = argv[i + 1];
    else if (nome == "--port") porta = std::atoi(argv[i + 1]);
    else if (nome == "--schemas") esquemas = argv[i + 1];
    else {
      std::fputs(kUso, stderr);
      return 2;
    }
  }
  if (pasta.empty() || argc % 2 == 0) {
    std::fputs(kUso, stderr);
    return 2;
  }
  sigset_t sinais;
  sigemptyset(&sinais);
  sigaddset(&sinais, SIGTERM);
  sigaddset(&sinais, SIGINT);
  pthread_sigmask(SIG_BLOCK, &sinais, nullptr);
  signal(SIGPIPE, SIG_IGN);

  try {
    if (esquemas.empty()) esquemas = nfe::PastaPacote(nfe::PastaDadosNfe() + "/schemas", "");
    CriarPasta(pasta);
    const CertificadosSim certificados = GerarCertificados();
    GravarArquivoAtomico(pasta + "/ca.pem", certificados.caPem);

    SimuladorSefaz simulador(esquemas);
    httplib::SSLServer https([&](SSL_CTX& contexto) {
      auto bioCert = Guardar(BIO_new_mem_buf(certificados.servidorPem.data(), -1), BIO_free);
      auto bioChave = Guardar(BIO_new_mem_buf(certificados.chavePem.data(), -1), BIO_free);
      auto cert = Guardar(PEM_read_bio_X509(bioCert.get(), nullptr, nullptr, nullptr), X509_free);
      auto chave = Guardar(PEM_read_bio_PrivateKey(bioChave.get(), nullptr, nullptr, nullptr), EVP_PKEY_free);
      if (!cert || !chave) return false;
      SSL_CTX_set_min_proto_version(&contexto, TLS1_2_VERSION);
      if (SSL_CTX_use_certificate(&contexto, cert.get()) != 1 || SSL_CTX_use_PrivateKey(&contexto, chave.get()) != 1)
        return false;
      // Like SEFAZ: no client certificate, no connection. Which CA issued it
      // is not judged (the test certificates are self-signed).
      SSL_CTX_set_verify(&contexto, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT,
                         [](int, X509_STORE_CTX*) { return 1; });
      // Sessions of verified clients may be resumed only under a context id.
      static const unsigned char idContexto[] = "sefaz-sim";
      SSL_CTX_set_session_id_context(&contexto, idContexto, sizeof idContexto - 1);
      return true;
    });
    if (!https.is_valid()) throw std::runtime_error("TLS set-up failed");
    https.set_tcp_nodelay(true);
    // Like SEFAZ's servers, connections stay open for many calls.
    https.set_keep_alive_max_count(1000);
    https.set_payload_max_length(8 * 1024 * 1024);
    std::atomic<long> recebidas{0};
    https.Post(R"(/ws/([A-Za-z0-9]+))", [&](const httplib::Request& pedido, httplib::Response& resposta) {
      ++recebidas;
      // Switches: silent keeps the connection without answer; slow answers late.
      auto modo = simulador.ModoAtual();
      if (modo == Modo::Silencioso) {
        for (int i = 0; i < 1200 && !encerrando && simulador.ModoAtual() == Modo::Silencioso; ++i)
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return;
      }
      if (modo == Modo::Lento) {
        int atraso = simulador.AtrasoMs();
        for (int passado = 0; passado < atraso && !encerrando; passado += 20)
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      Resposta r = simulador.Atender(pedido.matches[1], pedido.get_header_value("Content-Type"), pedido.body,
                                     SujeitoCliente(pedido.ssl));
      resposta.status = r.statusHttp;
      if (pedido.matches[1] == "NFeAutorizacao4" && modo == Modo::Perdida) {
        // Processed, but the connection drops inside the answer: the headers
        // leave, the body never does.
        resposta.set_content_provider(r.corpo.size(), "application/soap+xml; charset=utf-8",
                                      [](size_t, size_t, httplib::DataSink&) { return false; });
        return;
      }
      if (pedido.matches[1] == "NFeAutorizacao4" && modo == Modo::Atrasada) {
        int atraso = simulador.AtrasoMs();
        for (int passado = 0; passado < atraso && !encerrando; passado += 20)
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      resposta.set_content(r.corpo, "application/soap+xml; charset=utf-8");
    });
    int portaHttps = porta ? (https.bind_to_port("127.0.0.1", porta) ? porta : -1) : https.bind_to_any_port("127.0.0.1");
    if (portaHttps <= 0) throw std::runtime_error("cannot bind the HTTPS port");

    httplib::Server controle;
    controle.Post("/__sim/modo", [&](const httplib::Request& pedido, httplib::Response& resposta) {
      auto json = nlohmann::json::parse(pedido.body, nullptr, false);
      if (!json.is_object()) {
        resposta.status = 400;
        return;
      }
      std::string nome = json.value("modo", "normal");
      static const std::pair<const char*, Modo> kModos[] = {
          {"normal", Modo::Normal},           {"silencioso", Modo::Silencioso},
          {"lento", Modo::Lento},             {"999", Modo::Erro999},
          {"perdida", Modo::Perdida},         {"atrasada", Modo::Atrasada},
          {"duplicidade", Modo::Duplicidade}, {"539", Modo::Duplicidade539},
          {"outraChave", Modo::OutraChave}};
      auto it = std::find_if(std::begin(kModos), std::end(kModos), [&](const auto& m) { return nome == m.first; });
      if (it == std::end(kModos)) {
        resposta.status = 400;
        resposta.set_content("modo desconhecido: " + nome, "text/plain");
        return;
      }
      Modo modo = it->second;
      simulador.DefinirModo(modo, json.value("atrasoMs", 0));
      simulador.DefinirCancelamentoForaDePrazo(json.value("foraDePrazo", false));
      resposta.set_content("ok", "text/plain");
    });
    // Requests received so far, answered or not (a test kills its client
    // once the batch is here).
    controle.Get("/__sim/recebidas", [&](const httplib::Request&, httplib::Response& resposta) {
      resposta.set_content(std::to_string(recebidas.load()), "text/plain");
    });
    controle.Get("/__sim/chamadas", [&](const httplib::Request& pedido, httplib::Response& resposta) {
      // ?resumo=1 leaves the requests out (benchmarks ask after many calls).
      const bool resumo = pedido.has_param("resumo");
      nlohmann::json lista = nlohmann::json::array();
      for (const auto& chamada : simulador.Chamadas())
        if (resumo)
          lista.push_back({{"servico", chamada.servico}, {"cStat", chamada.cStat}, {"duracaoUs", chamada.duracaoUs}});
        else
          lista.push_back({{"servico", chamada.servico}, {"cStat", chamada.cStat}, {"pedido", chamada.pedido},
                           {"duracaoUs", chamada.duracaoUs}, {"cliente", chamada.cliente}});
      resposta.set_content(lista.dump(), "application/json");
    });
    int portaControle = controle.bind_to_any_port("127.0.0.1");
    if (portaControle <= 0) throw std::runtime_error("cannot bind the control port");

    GravarArquivoAtomico(pasta + "/servicos-nfe.ini", TabelaServicos(portaHttps));
    std::thread servidorHttps([&] { https.listen_after_bind(); });
    std::thread servidorControle([&] { controle.listen_after_bind(); });
    GravarArquivoAtomico(pasta + "/porta-controle", std::to_string(portaControle));
    GravarArquivoAtomico(pasta + "/porta", std::to_string(portaHttps));
    std::printf("sefaz-sim: https://127.0.0.1:%d/ws/..., controle http://127.0.0.1:%d\n", portaHttps, portaControle);
    std::fflush(stdout);
    int sinal = 0;
    sigwait(&sinais, &sinal);
    encerrando = true;
    https.stop();
    controle.stop();
    servidorHttps.join();
    servidorControle.join();
  } catch (const std::exception& erro) {
    std::fprintf(stderr, "sefaz-sim: %s\n", erro.what());
    return 1;
  }
  return 0;
}
