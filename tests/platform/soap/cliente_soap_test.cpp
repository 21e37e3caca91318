#include "platform/soap/cliente_soap.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

namespace zandrino::soap {

enum class Cor { Azul, Verde };
template <>
struct NomesEnum<Cor> {
  static const std::vector<const char*>& Nomes() {
    static const std::vector<const char*> nomes{"Azul", "Verde"};
    return nomes;
  }
};

namespace {

struct Codigo {
  int32_t FCodigo = 0;
  std::string FNome;
  static constexpr const char* kNomeTipo = "Codigo";
  static const Tabela<Codigo>& Descricao() {
    static const Tabela<Codigo> tabela =
        Tabela<Codigo>().Atributo("Codigo", &Codigo::FCodigo).Atributo("Nome", &Codigo::FNome);
    return tabela;
  }
  bool operator==(const Codigo&) const = default;
};

struct Base {
  std::string FTexto;
  int64_t FGrande = 0;
};

struct Item : Base {
  Decimal FValor;
  Cor FCor = Cor::Azul;
  bool FFlag = false;
  std::optional<Codigo> FCodigo;
  static constexpr const char* kNomeTipo = "Item";
  static const Tabela<Item>& Descricao() {
    static const Tabela<Item> tabela = Tabela<Item>()
                                           .Elemento("Texto", &Base::FTexto)
                                           .Elemento("Grande", &Base::FGrande)
                                           .Elemento("Valor", &Item::FValor)
                                           .Elemento("Cor", &Item::FCor)
                                           .Elemento("Flag", &Item::FFlag)
                                           .Elemento("Codigo", &Item::FCodigo);
    return tabela;
  }
  bool operator==(const Item& outro) const {
    return FTexto == outro.FTexto && FGrande == outro.FGrande && FValor == outro.FValor && FCor == outro.FCor &&
           FFlag == outro.FFlag && FCodigo == outro.FCodigo;
  }
};

struct Pacote {
  std::vector<Item> FItens;
  int32_t FTotal = 0;
  std::optional<Codigo> FDono;
  std::string FVazio;
  static constexpr const char* kNomeTipo = "Pacote";
  static const Tabela<Pacote>& Descricao() {
    static const Tabela<Pacote> tabela = Tabela<Pacote>()
                                             .Elemento("Itens", &Pacote::FItens)
                                             .Elemento("Total", &Pacote::FTotal)
                                             .Elemento("Dono", &Pacote::FDono)
                                             .Elemento("Vazio", &Pacote::FVazio, Presenca::Sempre);
    return tabela;
  }
};

constexpr const char* kNs = "http://exemplo.test/servico/";

ServicoSoap Servico(const std::string& endereco, VersaoSoap versao, long timeoutMs) {
  ServicoSoap servico;
  servico.endereco = endereco;
  servico.espacoNomes = kNs;
  servico.versao = versao;
  servico.timeoutMs = timeoutMs;
  return servico;
}

Pacote Exemplo() {
  Pacote pacote;
  Item primeiro;
  primeiro.FTexto = "Ação & <teste>";
  primeiro.FGrande = 12345678901234;
  primeiro.FValor.texto = "1500.75";
  primeiro.FCor = Cor::Verde;
  primeiro.FFlag = true;
  primeiro.FCodigo = Codigo{15, "CNPJ \"x\""};
  pacote.FItens = {primeiro, Item{}};
  pacote.FTotal = -7;
  pacote.FDono = Codigo{3, ""};
  return pacote;
}

std::string Resposta11(const std::string& conteudoResultado) {
  return std::string("<?xml version=\"1.0\"?><s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"") +
         " xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\"><s:Body><OpResponse xmlns=\"" + kNs +
         "\"><OpResult>" + conteudoResultado + "</OpResult></OpResponse></s:Body></s:Envelope>";
}

TEST(SoapTabelas, WrittenMessageReadsBackEqualInBothVersions) {
  for (VersaoSoap versao : {VersaoSoap::Soap11, VersaoSoap::Soap12}) {
    SCOPED_TRACE(versao == VersaoSoap::Soap11 ? "1.1" : "1.2");
    const Pacote original = Exemplo();
    const std::string texto = EnvelopeResposta(versao, kNs, "Op", original);
    EXPECT_NE(texto.find(versao == VersaoSoap::Soap11 ? "schemas.xmlsoap.org/soap/envelope" : "2003/05/soap-envelope"),
              std::string::npos);
    EXPECT_NE(texto.find("<Codigo Codigo=\"15\""), std::string::npos) << texto;
    EXPECT_NE(texto.find("<Vazio"), std::string::npos) << "a field marked Sempre is written empty";
    const Pacote lido = LerResposta<Pacote>(texto, "Op");
    EXPECT_EQ(lido.FItens, original.FItens);
    EXPECT_EQ(lido.FTotal, -7);
    EXPECT_EQ(lido.FDono, original.FDono);
    // The request side: the operation element holds the fields.
    const Pacote pedido = LerPedido<Pacote>(EnvelopePedido(versao, kNs, "Op", original), "Op");
    EXPECT_EQ(pedido.FItens, original.FItens);
  }
}

struct CasoLeitura {
  const char* nome;
  std::string texto;
  std::string erro;                            // empty: reading succeeds
  std::function<void(const Pacote&)> conferir;  // checks on success
};

TEST(SoapTabelas, ReadingAnswers) {
  const std::vector<CasoLeitura> casos = {
      {"unknown elements anywhere are ignored",
       Resposta11("<Extra><Fundo>1</Fundo></Extra><Itens><Novo/><Item><Desconhecido>x</Desconhecido>"
                  "<Grande>5</Grande></Item></Itens><Total>2</Total>"),
       "",
       [](const Pacote& p) {
         ASSERT_EQ(p.FItens.size(), 1u);
         EXPECT_EQ(p.FItens[0].FGrande, 5);
         EXPECT_EQ(p.FTotal, 2);
       }},
      {"nil integer stays 0, absent object stays absent", Resposta11("<Total i:nil=\"true\"/>"), "",
       [](const Pacote& p) {
         EXPECT_EQ(p.FTotal, 0);
         EXPECT_FALSE(p.FDono.has_value());
       }},
      {"attributes are read, a missing one keeps its default", Resposta11("<Dono Nome=\"Fulano\"/>"), "",
       [](const Pacote& p) {
         ASSERT_TRUE(p.FDono);
         EXPECT_EQ(p.FDono->FNome, "Fulano");
         EXPECT_EQ(p.FDono->FCodigo, 0);
       }},
      {"answer without the result element is empty",
       "<Envelope xmlns='http://schemas.xmlsoap.org/soap/envelope/'><Body><OpResponse/></Body></Envelope>", "",
       [](const Pacote& p) { EXPECT_TRUE(p.FItens.empty()); }},
      {"SOAP 1.1 fault gives its text",
       "<s:Envelope xmlns:s='http://schemas.xmlsoap.org/soap/envelope/'><s:Body><s:Fault><faultcode>s:Client"
       "</faultcode><faultstring>Senha inválida para o associado</faultstring></s:Fault></s:Body></s:Envelope>",
       "Senha inválida para o associado", nullptr},
      {"SOAP 1.2 fault gives its text",
       "<e:Envelope xmlns:e='http://www.w3.org/2003/05/soap-envelope'><e:Body><e:Fault><e:Code><e:Value>e:Receiver"
       "</e:Value></e:Code><e:Reason><e:Text xml:lang='pt'>Serviço em manutenção</e:Text></e:Reason></e:Fault>"
       "</e:Body></e:Envelope>",
       "Serviço em manutenção", nullptr},
      {"text that is not XML", "<html><body>Bad gateway", "Resposta SOAP inválida", nullptr},
      {"empty answer", "  \r\n", "Resposta SOAP inválida: resposta vazia", nullptr},
      {"DOCTYPE with an external entity is refused",
       "<?xml version='1.0'?><!DOCTYPE x [<!ENTITY e SYSTEM 'file:///etc/passwd'>]>" + Resposta11("<Total>&e;</Total>"),
       "declaração DOCTYPE não é aceita", nullptr},
      {"XML that is not an envelope", "<Outro/>", "sem Envelope", nullptr},
      {"another operation's answer", "<Envelope xmlns='http://schemas.xmlsoap.org/soap/envelope/'><Body><XyResponse/></Body></Envelope>",
       "o corpo não traz OpResponse", nullptr},
      {"integer that is not a number", Resposta11("<Total>12a</Total>"), "não serve para Total", nullptr},
      {"integer past 32 bits", Resposta11("<Total>2147483648</Total>"), "não serve para Total", nullptr},
      {"enumeration value unknown", Resposta11("<Itens><Item><Cor>Roxo</Cor></Item></Itens>"), "não serve para Cor",
       nullptr},
      {"boolean that is not one", Resposta11("<Itens><Item><Flag>talvez</Flag></Item></Itens>"),
       "não serve para Flag", nullptr},
  };
  for (const CasoLeitura& caso : casos) {
    SCOPED_TRACE(caso.nome);
    if (caso.erro.empty()) {
      Pacote pacote;
      ASSERT_NO_THROW(pacote = LerResposta<Pacote>(caso.texto, "Op"));
      caso.conferir(pacote);
    } else {
      try {
        LerResposta<Pacote>(caso.texto, "Op");
        ADD_FAILURE() << "no error";
      } catch (const EZandrino& erro) {
        EXPECT_NE(std::string(erro.what()).find(caso.erro), std::string::npos) << erro.what();
      }
    }
  }
}

// A loopback SOAP peer whose answer each case sets.
class ServidorSoap {
 public:
  ServidorSoap() {
    servidor_.Post("/ws", [this](const httplib::Request& pedido, httplib::Response& resposta) {
      ultimoPedido_ = pedido;
      if (atrasoMs_) std::this_thread::sleep_for(std::chrono::milliseconds(atrasoMs_));
      resposta.status = status_;
      resposta.set_content(corpo_, "text/xml");
    });
    porta_ = servidor_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { servidor_.listen_after_bind(); });
    while (!servidor_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ~ServidorSoap() {
    servidor_.stop();
    thread_.join();
  }
  std::string Endereco() const { return "http://127.0.0.1:" + std::to_string(porta_) + "/ws"; }

  int status_ = 200;
  std::string corpo_;
  int atrasoMs_ = 0;
  httplib::Request ultimoPedido_;

 private:
  httplib::Server servidor_;
  int porta_ = 0;
  std::thread thread_;
};

TEST(SoapChamada, HeadersOfEachVersionAndTheMessageHooks) {
  ServidorSoap servidor;
  servidor.corpo_ = EnvelopeResposta(VersaoSoap::Soap11, kNs, "Op", Exemplo());
  auto cliente = CriarClienteHttp();
  ServicoSoap servico = Servico(servidor.Endereco(), VersaoSoap::Soap11, 20000);
  std::string enviado, recebido;
  servico.aoEnviar = [&](const std::string& texto) { enviado = texto; };
  servico.aoReceber = [&](const std::string& texto) { recebido = texto; };
  const Pacote lido = Chamar<Pacote, Pacote>(*cliente, servico, "Op", Exemplo());
  EXPECT_EQ(lido.FItens, Exemplo().FItens);
  EXPECT_EQ(servidor.ultimoPedido_.get_header_value("SOAPAction"), std::string("\"") + kNs + "Op\"");
  EXPECT_EQ(servidor.ultimoPedido_.get_header_value("Content-Type"), "text/xml; charset=utf-8");
  EXPECT_EQ(enviado, servidor.ultimoPedido_.body);
  EXPECT_EQ(recebido, servidor.corpo_);

  servico.versao = VersaoSoap::Soap12;
  Chamar<Pacote, Pacote>(*cliente, servico, "Op", Exemplo());
  EXPECT_EQ(servidor.ultimoPedido_.get_header_value("Content-Type"),
            std::string("application/soap+xml; charset=utf-8; action=\"") + kNs + "Op\"");
  EXPECT_FALSE(servidor.ultimoPedido_.has_header("SOAPAction"));
}

struct CasoFalha {
  const char* nome;
  int status;
  std::string corpo;
  int atrasoMs;
  std::string erro;
};

TEST(SoapChamada, FailuresBecomeClearErrors) {
  const std::vector<CasoFalha> casos = {
      {"fault with status 500", 500, EnvelopeFalha(VersaoSoap::Soap11, "Documento inválido"), 0,
       "Documento inválido"},
      {"1.2 fault with status 400", 400, EnvelopeFalha(VersaoSoap::Soap12, "Falha 1.2"), 0, "Falha 1.2"},
      {"error page", 503, "<html>indisponível</html>", 0, "respondeu HTTP 503"},
      {"status 200 that is not XML", 200, "não é xml", 0, "Resposta SOAP inválida"},
      {"slow service hits the time-out", 200, "", 1500, "Falha na comunicação com o serviço"},
  };
  ServidorSoap servidor;
  auto cliente = CriarClienteHttp();
  for (const CasoFalha& caso : casos) {
    SCOPED_TRACE(caso.nome);
    servidor.status_ = caso.status;
    servidor.corpo_ = caso.corpo;
    servidor.atrasoMs_ = caso.atrasoMs;
    ServicoSoap servico = Servico(servidor.Endereco(), VersaoSoap::Soap11, 500);
    try {
      Chamar<Pacote, Pacote>(*cliente, servico, "Op", Pacote{});
      ADD_FAILURE() << "no error";
    } catch (const EZandrino& erro) {
      EXPECT_NE(std::string(erro.what()).find(caso.erro), std::string::npos) << erro.what();
    }
  }
}

TEST(SoapChamada, ServiceThatIsDown) {
  int porta = 0;
  {
    // A port that was free a moment ago and has no listener now.
    const int soquete = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t tamanho = sizeof(endereco);
    ASSERT_EQ(::bind(soquete, reinterpret_cast<sockaddr*>(&endereco), sizeof(endereco)), 0);
    ::getsockname(soquete, reinterpret_cast<sockaddr*>(&endereco), &tamanho);
    porta = ntohs(endereco.sin_port);
    ::close(soquete);
  }
  auto cliente = CriarClienteHttp();
  ServicoSoap servico = Servico("http://127.0.0.1:" + std::to_string(porta) + "/ws", VersaoSoap::Soap12, 2000);
  try {
    Chamar<Pacote, Pacote>(*cliente, servico, "Op", Pacote{});
    ADD_FAILURE() << "no error";
  } catch (const EZandrino& erro) {
    EXPECT_NE(std::string(erro.what()).find("Falha na comunicação com o serviço (http://127.0.0.1:"),
              std::string::npos)
        << erro.what();
  }
}

}  // namespace
}  // namespace zandrino::soap
