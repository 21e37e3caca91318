#include "host/http/leitor_requisicao.h"

#include <algorithm>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <cctype>
#include <iterator>
#include <optional>

namespace zandrino {
namespace http = boost::beast::http;
namespace {

// The body as text, appended as it comes. Unlike the library's string body it
// does not reserve the whole announced length up front: a header announcing
// 64 MB costs nothing until the bytes arrive.
struct CorpoTexto {
  using value_type = std::string;
  class reader {
   public:
    template <bool Requisicao, class Campos>
    reader(http::header<Requisicao, Campos>&, value_type& corpo) : corpo_(corpo) {}
    void init(const boost::optional<std::uint64_t>& tamanho, boost::beast::error_code& erro) {
      if (tamanho) corpo_.reserve(static_cast<size_t>(std::min<std::uint64_t>(*tamanho, 1 << 20)));
      erro = {};
    }
    template <class Buffers>
    size_t put(const Buffers& buffers, boost::beast::error_code& erro) {
      size_t total = 0;
      for (auto it = boost::asio::buffer_sequence_begin(buffers); it != boost::asio::buffer_sequence_end(buffers);
           ++it) {
        boost::asio::const_buffer parte = *it;
        corpo_.append(static_cast<const char*>(parte.data()), parte.size());
        total += parte.size();
      }
      erro = {};
      return total;
    }
    void finish(boost::beast::error_code& erro) { erro = {}; }

   private:
    value_type& corpo_;
  };
};

int HexDigito(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// An absolute-form target ("http://host/path?x") names the same resource as its path.
std::string_view SemAutoridade(std::string_view alvo) {
  for (std::string_view esquema : {"http://", "https://"}) {
    if (alvo.size() >= esquema.size() &&
        std::equal(esquema.begin(), esquema.end(), alvo.begin(),
                   [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); })) {
      auto barra = alvo.find('/', esquema.size());
      return barra == std::string_view::npos ? std::string_view("/") : alvo.substr(barra);
    }
  }
  return alvo;
}

}  // namespace

std::string DecodificarUrl(std::string_view texto, bool maisEspaco) {
  std::string saida;
  saida.reserve(texto.size());
  for (size_t i = 0; i < texto.size(); ++i) {
    char c = texto[i];
    if (c == '%' && i + 2 < texto.size()) {
      int alto = HexDigito(texto[i + 1]);
      int baixo = HexDigito(texto[i + 2]);
      if (alto >= 0 && baixo >= 0) {
        saida.push_back(static_cast<char>(alto * 16 + baixo));
        i += 2;
        continue;
      }
    }
    saida.push_back(maisEspaco && c == '+' ? ' ' : c);
  }
  return saida;
}

ParametrosConsulta LerConsulta(std::string_view texto) {
  ParametrosConsulta consulta;
  size_t inicio = 0;
  while (inicio < texto.size()) {
    size_t fim = texto.find('&', inicio);
    if (fim == std::string_view::npos) fim = texto.size();
    std::string_view par = texto.substr(inicio, fim - inicio);
    if (!par.empty()) {
      size_t igual = par.find('=');
      if (igual == std::string_view::npos)
        consulta.emplace_back(DecodificarUrl(par, true), "");
      else
        consulta.emplace_back(DecodificarUrl(par.substr(0, igual), true), DecodificarUrl(par.substr(igual + 1), true));
    }
    inicio = fim + 1;
  }
  return consulta;
}

struct LeitorRequisicao::Analisador {
  std::optional<http::request_parser<CorpoTexto>> parser;
  bool contouLinhas = false;
};

LeitorRequisicao::LeitorRequisicao(LimitesRequisicao limites)
    : limites_(limites), analisador_(std::make_unique<Analisador>()) {
  Reiniciar();
}

LeitorRequisicao::~LeitorRequisicao() = default;

void LeitorRequisicao::Reiniciar() {
  auto& parser = analisador_->parser.emplace();
  parser.header_limit(static_cast<std::uint32_t>(limites_.bytesCabecalho));
  parser.body_limit(limites_.bytesCorpo);
  limiteCorpo_ = limites_.bytesCorpo;
  parser.eager(true);
  analisador_->contouLinhas = false;
  estado_ = EstadoLeitura::Incompleta;
  statusRecusa_ = 0;
  motivoRecusa_.clear();
}

void LeitorRequisicao::Recusar(int status, std::string motivo) {
  estado_ = EstadoLeitura::Recusada;
  statusRecusa_ = status;
  motivoRecusa_ = std::move(motivo);
}

size_t LeitorRequisicao::Alimentar(std::string_view bytes) {
  if (estado_ != EstadoLeitura::Incompleta || bytes.empty()) return 0;
  auto& parser = *analisador_->parser;
  boost::beast::error_code erro;
  size_t usados = parser.put(boost::asio::const_buffer(bytes.data(), bytes.size()), erro);
  if (erro == http::error::need_more) erro = {};
  if (erro) {
    if (erro == http::error::header_limit)
      Recusar(431, "Cabeçalho da requisição grande demais.");
    else if (erro == http::error::body_limit)
      Recusar(413, "Corpo da requisição grande demais.");
    else if (erro == http::error::bad_content_length || erro == http::error::bad_transfer_encoding)
      Recusar(400, "Tamanho do corpo da requisição ambíguo ou inválido (Content-Length/Transfer-Encoding).");
    else
      Recusar(400, "Requisição HTTP malformada.");
    return usados;
  }
  if (parser.is_header_done() && !analisador_->contouLinhas) {
    analisador_->contouLinhas = true;
    const auto& cabecalho = parser.get();
    if (static_cast<size_t>(std::distance(cabecalho.begin(), cabecalho.end())) > limites_.linhasCabecalho) {
      Recusar(431, "Linhas de cabeçalho demais na requisição.");
      return usados;
    }
    if (cabecalho.version() / 10 != 1) {
      Recusar(505, "Versão HTTP não suportada.");
      return usados;
    }
  }
  if (parser.is_header_done() && parser.get().body().size() > limiteCorpo_) {
    Recusar(413, "Corpo da requisição grande demais.");
    return usados;
  }
  if (parser.is_done()) estado_ = EstadoLeitura::Completa;
  return usados;
}

void LeitorRequisicao::LimitarCorpo(uint64_t bytes) {
  auto& parser = *analisador_->parser;
  if (estado_ == EstadoLeitura::Recusada || !parser.is_header_done()) return;
  limiteCorpo_ = std::min(bytes, limites_.bytesCorpo);
  const auto anunciado = parser.content_length();
  if ((anunciado && *anunciado > limiteCorpo_) || parser.get().body().size() > limiteCorpo_)
    Recusar(413, "Corpo da requisição grande demais.");
}

bool LeitorRequisicao::CabecalhoCompleto() const { return analisador_->parser->is_header_done(); }

bool LeitorRequisicao::EsperaContinuar() const {
  const auto& parser = *analisador_->parser;
  if (estado_ != EstadoLeitura::Incompleta || !parser.is_header_done()) return false;
  const auto& cabecalho = parser.get();
  auto expect = cabecalho.find(http::field::expect);
  return cabecalho.version() >= 11 && expect != cabecalho.end() &&
         boost::beast::iequals(expect->value(), "100-continue");
}

bool LeitorRequisicao::ManterConexao() const {
  const auto& parser = *analisador_->parser;
  return estado_ == EstadoLeitura::Completa && parser.keep_alive();
}

bool LeitorRequisicao::Http10() const {
  const auto& parser = *analisador_->parser;
  return parser.is_header_done() && parser.get().version() < 11;
}

bool LeitorRequisicao::Head() const {
  const auto& parser = *analisador_->parser;
  return parser.is_header_done() && parser.get().method() == http::verb::head;
}

namespace {

template <class Mensagem>
Requisicao CabecalhoDe(const Mensagem& mensagem, const std::string& ipCliente) {
  Requisicao requisicao;
  requisicao.metodo = std::string(mensagem.method_string());
  std::string_view alvo = SemAutoridade(std::string_view(mensagem.target().data(), mensagem.target().size()));
  auto interrogacao = alvo.find('?');
  requisicao.caminho = DecodificarUrl(alvo.substr(0, interrogacao), false);
  if (interrogacao != std::string_view::npos) {
    requisicao.consultaTexto = std::string(alvo.substr(interrogacao + 1));
    requisicao.consulta = LerConsulta(requisicao.consultaTexto);
  }
  requisicao.versao = mensagem.version() < 11 ? "HTTP/1.0" : "HTTP/1.1";
  requisicao.ipCliente = ipCliente;
  for (const auto& campo : mensagem)
    requisicao.cabecalhos.emplace_back(std::string(campo.name_string()), std::string(campo.value()));
  return requisicao;
}

}  // namespace

Requisicao LeitorRequisicao::Extrair(const std::string& ipCliente) {
  auto& mensagem = analisador_->parser->get();
  Requisicao requisicao = CabecalhoDe(mensagem, ipCliente);
  requisicao.corpo = std::move(mensagem.body());
  return requisicao;
}

std::string LeitorRequisicao::ExtrairCorpo() { return std::move(analisador_->parser->get().body()); }

Requisicao LeitorRequisicao::ExtrairCabecalho(const std::string& ipCliente) const {
  return CabecalhoDe(analisador_->parser->get(), ipCliente);
}

}  // namespace zandrino
