#pragma once
// What a Serasa integrator query gives the window: the NAME=VALUE result list,
// its text, and the boxes the operator must see.
#include <string>
#include <utility>
#include <vector>

#include "bureaus/serasa/tipos_serasa.h"

namespace zandrino::serasa {

// The outcome of one query: rcOK when the service answered with success,
// rcMensagem the formatted result.
struct TRetornoConsulta {
  bool rcOK = false;
  std::string rcMensagem;
};

enum class TTipoCDC { tcdcPF_Simplificada, tcdcPF_Estendida, tcdcPF_NFe, tcdcPJ_NFE };
enum class TTipoAdm { taSaldo, taExtrato };

// A box for the operator, shown by the window once the query has ended.
struct AvisoOperador {
  enum class Tipo { Atencao, Erro };
  Tipo tipo = Tipo::Atencao;
  std::string titulo;
  std::string texto;
  bool operator==(const AvisoOperador&) const = default;
};

// A query's whole outcome. `interrompida`: an error ended it before any
// answer (the window then keeps its memo and Confirmar as they were).
struct ResultadoConsulta {
  TRetornoConsulta retorno;
  std::vector<AvisoOperador> avisos;
  bool interrompida = false;
};

// The ordered result list: setting an existing name replaces its value in
// place; an empty value removes the entry (or adds none).
class ListaResultado {
 public:
  void Definir(const std::string& nome, const std::string& valor);
  std::string Valor(const std::string& nome) const;
  const std::vector<std::pair<std::string, std::string>>& Entradas() const { return entradas_; }

 private:
  std::vector<std::pair<std::string, std::string>> entradas_;
};

// One line per entry, "NAME<blanks> = [value]" CR LF, the "=" signs lined up
// one blank past the longest name (names measured in characters).
std::string FormatarLista(const ListaResultado& lista);

// An amount as shown: the decimal text cut (never rounded) two digits after
// the ".", after the currency symbol.
std::string Quantia(const std::string& decimal);
// xsd:dateTime as the system's date and time text ("DD/MM/YYYY HH:MM:SS", the
// time left out at midnight); empty when not after the zero date (30/12/1899).
std::string DataHoraSistema(const std::string& dataHoraXsd);

// The entries of each answer on success (Status true).
void Preencher(const PessoaFisicaSimplificada& r, ListaResultado& lista);
void Preencher(const PessoaFisicaEstendida& r, ListaResultado& lista);
void Preencher(const PessoaFisicaNFe& r, ListaResultado& lista);
void Preencher(const PessoaJuridicaNFe& r, ListaResultado& lista);
void Preencher(const Saldo& r, ListaResultado& lista);
void Preencher(const Extrato& r, ListaResultado& lista);
void Preencher(const Pefin& r, ListaResultado& lista);  // CredNet alike

// The result of an answer: on Status true its entries, else only MENSAGEM;
// with rcOK false the "Consulta inválida!" box. For Pefin and CredNet, the
// pendencies warning when TotalOcorrencias is above zero.
template <class R>
ResultadoConsulta Resultado(const R& resposta);
ResultadoConsulta ResultadoSemResposta();

}  // namespace zandrino::serasa
