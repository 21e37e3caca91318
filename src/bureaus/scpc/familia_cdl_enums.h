/*
 * Relies on implicit numbering from zero and pairs each enum with one NomesDe overload that hands
 * back the list of names for that type. Overload resolution picks the list from the argument's
 * static type, so code templated on an enum can reach its names without a switch or a registry.
 * The SPC Nacional structs start their enum fields at the enumerator worth zero, so the first
 * entry of such an enum also stands for a field nobody has filled. A new enum needs both its type
 * and its overload here.
 */
#pragma once
// The enumerations of the CDL services' message family, in value order, with
// the value names they travel as.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/soap/descricao_soap.h"

namespace zandrino::scpc {

enum class CPFCNPJEnum { NaoInformado, CPF, CNPJ };
enum class CodigoRetornoEnum { NadaConsta, Consta, ContaCorrenteBloqueada, ContaCorrenteInvalida, ConsultaNaoDisponivelNoMomento };
enum class CompradorFiadorEnum { Comprador, Fiador };
enum class ConceitoExposicaoEnum { Nenhum, Acima, Abaixo };
enum class CondicaoDocumentoEnum { NaoInformado, Ativo, Inapto, Suspenso, Baixado, Nulo, Cancelado };
enum class DespachoRetornoChequeEnum { NadaConsta, ComInformacao, ErroNaConsulta };
enum class DespachoRetornoEnum { SemInformacao, ComInformacao };
enum class EstadoCivilEnum { Nenhum, Casado, Solteiro, Viuvo, Desquitado, Marital, Outros };
enum class FilialMatrizEnum { Filial, Matriz };
enum class InformacaoComplementarEnum { CadastroDocumento, AlertaInformacaoCadastral, InformacaoComplementarCadastro, InformacaoComplementarRestricao, AlertaInformacaoCadastralParticipante };
enum class ModoPassagemEnum { Estatistica, Negativa };
enum class ObservacaoRelacaoParticipantesEnum { ConstaRestricao, NaoConstaRestricao };
enum class SexoPessoaEnum { Masculino, Feminino, NaoDefinido };
enum class SimNaoEnum { Nao, Sim };
enum class SituacaoInscricaoEstadualEnum { IsentaIE, Habilitado, NaoHabilitado };
// Values come from position alone: Inativo is 0, Ativo 1, Inativo30Dias 2, Inativo90Dias 3. An
// entry inserted before Inativo90Dias would make it 4 and pair it with another name unless the
// name list changes in step.
enum class Status { Inativo, Ativo, Inativo30Dias, Inativo90Dias, InativoFilial };
// Indisponivel and Erro are values of their own, so a test for "not Consta" would mix them with
// NadaConsta. ConstaTemMaisRegistros is separate too, and a test for Consta alone passes it by.
enum class StatusConsultaEnum { NadaConsta, Consta, Indisponivel, ConstaTemMaisRegistros, Erro };
enum class TipoDocumentoEnum { NaoInformado, CPF, CNPJ, RG, NIRE };
enum class TipoInformacaoEnum { NaoInformado, ChequeSustado, DevolucoesInformadaspeloUsuarioeSustados, TalaoSustado, ChequeSustadodeoutrosCPFsCNPJs, TalaoSustadodeoutrosCPFsCNPJs };
enum class TipoInformacaoJuridicaEnum { Nenhuma, PedidoFalencia, FalenciaDecretada, AcaoExecutiva, AcaodeDespejo, LiquidacaoExtrajudicial, PedidoConcordata, ConcordataDeferida, ConcordataSuspensiva, Autofalencia, AcaoExecutivaFazendaMunicipal, AcaoExecutivaFazendaEstadual, AcaoExecutivaFazendaFederal, UltimosTitulosProtestatdos };
enum class TipoMoedaEnum { Nenhuma, Real, CruzeiroReal, Dolar };
enum class TipoPassagemEnum { Nenhuma, Credito, Cheque, Juridica };
enum class TipoRelacionamentoEnum { Nenhum, Socio, Administrador };

// The argument selects the list by its type and the result is the whole list, not one name. With
// the lists in value order, the name of Status::Inativo90Dias is the entry at index 3.
const std::vector<const char*>& NomesDe(CPFCNPJEnum);
const std::vector<const char*>& NomesDe(CodigoRetornoEnum);
const std::vector<const char*>& NomesDe(CompradorFiadorEnum);
const std::vector<const char*>& NomesDe(ConceitoExposicaoEnum);
const std::vector<const char*>& NomesDe(CondicaoDocumentoEnum);
const std::vector<const char*>& NomesDe(DespachoRetornoChequeEnum);
const std::vector<const char*>& NomesDe(DespachoRetornoEnum);
const std::vector<const char*>& NomesDe(EstadoCivilEnum);
const std::vector<const char*>& NomesDe(FilialMatrizEnum);
const std::vector<const char*>& NomesDe(InformacaoComplementarEnum);
const std::vector<const char*>& NomesDe(ModoPassagemEnum);
const std::vector<const char*>& NomesDe(ObservacaoRelacaoParticipantesEnum);
const std::vector<const char*>& NomesDe(SexoPessoaEnum);
const std::vector<const char*>& NomesDe(SimNaoEnum);
const std::vector<const char*>& NomesDe(SituacaoInscricaoEstadualEnum);
const std::vector<const char*>& NomesDe(Status);
const std::vector<const char*>& NomesDe(StatusConsultaEnum);
const std::vector<const char*>& NomesDe(TipoDocumentoEnum);
const std::vector<const char*>& NomesDe(TipoInformacaoEnum);
const std::vector<const char*>& NomesDe(TipoInformacaoJuridicaEnum);
const std::vector<const char*>& NomesDe(TipoMoedaEnum);
const std::vector<const char*>& NomesDe(TipoPassagemEnum);
const std::vector<const char*>& NomesDe(TipoRelacionamentoEnum);

}  // namespace zandrino::scpc
