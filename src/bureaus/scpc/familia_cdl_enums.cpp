/*
 * Supplies the text names of the enumerations, with one NomesDe overload for each enum type. The
 * parameter is unnamed and its value is not read: its type alone selects the overload, so any
 * value brings back the whole list, and template code can pass E{}. Each list is built on the
 * first call and stays valid until the program exits. A name's place, counted from 0, is its only
 * tie to a number in these functions, so inserting one in the middle shifts those after it.
 */
#include "bureaus/scpc/familia_cdl_enums.h"

namespace zandrino::scpc {

const std::vector<const char*>& NomesDe(CPFCNPJEnum) {
  static const std::vector<const char*> n{"NaoInformado", "CPF", "CNPJ"};
  return n;
}

const std::vector<const char*>& NomesDe(CodigoRetornoEnum) {
  // The first two names match those of StatusConsultaEnum, but from position 2 the lists differ:
  // ContaCorrenteBloqueada here, Indisponivel there. A position from one must not be looked up in
  // the other.
  static const std::vector<const char*> n{"NadaConsta", "Consta", "ContaCorrenteBloqueada", "ContaCorrenteInvalida", "ConsultaNaoDisponivelNoMomento"};
  return n;
}

const std::vector<const char*>& NomesDe(CompradorFiadorEnum) {
  static const std::vector<const char*> n{"Comprador", "Fiador"};
  return n;
}

const std::vector<const char*>& NomesDe(ConceitoExposicaoEnum) {
  static const std::vector<const char*> n{"Nenhum", "Acima", "Abaixo"};
  return n;
}

const std::vector<const char*>& NomesDe(CondicaoDocumentoEnum) {
  static const std::vector<const char*> n{"NaoInformado", "Ativo", "Inapto", "Suspenso", "Baixado", "Nulo", "Cancelado"};
  return n;
}

const std::vector<const char*>& NomesDe(DespachoRetornoChequeEnum) {
  // Differs from DespachoRetornoEnum at position 0, NadaConsta against SemInformacao, and adds
  // ErroNaConsulta at 2.
  static const std::vector<const char*> n{"NadaConsta", "ComInformacao", "ErroNaConsulta"};
  return n;
}

const std::vector<const char*>& NomesDe(DespachoRetornoEnum) {
  static const std::vector<const char*> n{"SemInformacao", "ComInformacao"};
  return n;
}

const std::vector<const char*>& NomesDe(EstadoCivilEnum) {
  static const std::vector<const char*> n{"Nenhum", "Casado", "Solteiro", "Viuvo", "Desquitado", "Marital", "Outros"};
  return n;
}

const std::vector<const char*>& NomesDe(FilialMatrizEnum) {
  static const std::vector<const char*> n{"Filial", "Matriz"};
  return n;
}

const std::vector<const char*>& NomesDe(InformacaoComplementarEnum) {
  static const std::vector<const char*> n{"CadastroDocumento", "AlertaInformacaoCadastral", "InformacaoComplementarCadastro", "InformacaoComplementarRestricao", "AlertaInformacaoCadastralParticipante"};
  return n;
}

const std::vector<const char*>& NomesDe(ModoPassagemEnum) {
  static const std::vector<const char*> n{"Estatistica", "Negativa"};
  return n;
}

const std::vector<const char*>& NomesDe(ObservacaoRelacaoParticipantesEnum) {
  // The restriction comes first, at 0, the reverse of lists such as StatusConsultaEnum that open
  // with NadaConsta.
  static const std::vector<const char*> n{"ConstaRestricao", "NaoConstaRestricao"};
  return n;
}

const std::vector<const char*>& NomesDe(SexoPessoaEnum) {
  // The undefined case is last, at 2, so position 0 means Masculino and not a missing value.
  static const std::vector<const char*> n{"Masculino", "Feminino", "NaoDefinido"};
  return n;
}

const std::vector<const char*>& NomesDe(SimNaoEnum) {
  static const std::vector<const char*> n{"Nao", "Sim"};
  return n;
}

const std::vector<const char*>& NomesDe(SituacaoInscricaoEstadualEnum) {
  static const std::vector<const char*> n{"IsentaIE", "Habilitado", "NaoHabilitado"};
  return n;
}

const std::vector<const char*>& NomesDe(Status) {
  // Inativo is at 0 and Ativo at 1, and three further inactive states follow, so a test against
  // Inativo alone does not cover them.
  static const std::vector<const char*> n{"Inativo", "Ativo", "Inativo30Dias", "Inativo90Dias", "InativoFilial"};
  return n;
}

const std::vector<const char*>& NomesDe(StatusConsultaEnum) {
  static const std::vector<const char*> n{"NadaConsta", "Consta", "Indisponivel", "ConstaTemMaisRegistros", "Erro"};
  return n;
}

const std::vector<const char*>& NomesDe(TipoDocumentoEnum) {
  // Opens with the same three names as CPFCNPJEnum, then adds RG at 3 and NIRE at 4.
  static const std::vector<const char*> n{"NaoInformado", "CPF", "CNPJ", "RG", "NIRE"};
  return n;
}

const std::vector<const char*>& NomesDe(TipoInformacaoEnum) {
  static const std::vector<const char*> n{"NaoInformado", "ChequeSustado", "DevolucoesInformadaspeloUsuarioeSustados", "TalaoSustado", "ChequeSustadodeoutrosCPFsCNPJs", "TalaoSustadodeoutrosCPFsCNPJs"};
  return n;
}

const std::vector<const char*>& NomesDe(TipoInformacaoJuridicaEnum) {
  // Fourteen names, at positions 0 to 13; AcaoExecutiva at 3 is separate from the municipal, state
  // and federal forms at 10, 11 and 12.
  static const std::vector<const char*> n{"Nenhuma", "PedidoFalencia", "FalenciaDecretada", "AcaoExecutiva", "AcaodeDespejo", "LiquidacaoExtrajudicial", "PedidoConcordata", "ConcordataDeferida", "ConcordataSuspensiva", "Autofalencia", "AcaoExecutivaFazendaMunicipal", "AcaoExecutivaFazendaEstadual", "AcaoExecutivaFazendaFederal", "UltimosTitulosProtestatdos"};
  return n;
}

const std::vector<const char*>& NomesDe(TipoMoedaEnum) {
  static const std::vector<const char*> n{"Nenhuma", "Real", "CruzeiroReal", "Dolar"};
  return n;
}

const std::vector<const char*>& NomesDe(TipoPassagemEnum) {
  static const std::vector<const char*> n{"Nenhuma", "Credito", "Cheque", "Juridica"};
  return n;
}

const std::vector<const char*>& NomesDe(TipoRelacionamentoEnum) {
  static const std::vector<const char*> n{"Nenhum", "Socio", "Administrador"};
  return n;
}

}  // namespace zandrino::scpc
