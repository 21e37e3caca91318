// The CDL message family read from the wire: an answer holding the parts the
// report never reads (a full national company record, the score, the
// registration records with their user and device) is read without error,
// fills them, and leaves the report unchanged.
#include "bureaus/scpc/familia_cdl.h"

#include <gtest/gtest.h>

#include "bureaus/scpc/relatorio_scpc.h"
#include "platform/soap/cliente_soap.h"

namespace zandrino::scpc {
namespace {

// What the report reads: one local credit record and the national header.
Resposta2 Basica() {
  Resposta2 r;
  SPCLocal& local = r.FSPCLocal.emplace();
  IdentificacaoPessoa& id = local.FIdentificacaoPessoa.emplace();
  id.FNomePessoa = "MARIA DA SILVA";
  id.FTipoDocumento = CodigoNome{1, "CPF"};
  CreditoSPCLocal& credito = local.FCredito.emplace();
  credito.FStatus = StatusConsultaEnum::Consta;
  RegistroCredito& registro = credito.FRegistros.emplace_back();
  registro.FNumeroDocumento = "DUP-1";
  registro.FValorDivida.texto = "150.25";
  registro.FAssociado.emplace().FSPC = SPC{"0041", "CDL CAMPINAS"};
  local.FCheque.emplace();
  HeaderConsultaSPCNacional& header = r.FSPCNacional.emplace().FHeaderConsulta.emplace();
  header.FCPFCNPJPessoa = 12345678909;
  header.FTipoCpfCnpj = CPFCNPJEnum::CPF;
  r.FMensagens.push_back({1, "CONSULTA REALIZADA"});
  return r;
}

// The same answer with every part the report never reads filled in.
Resposta2 Completa() {
  Resposta2 r = Basica();
  SPCLocal& local = *r.FSPCLocal;
  local.FCredito->FObservacoes.push_back({std::nullopt, 7, "01/01/2026", "ACORDO"});
  ChequeSPCLocal& cheque = *local.FCheque;
  cheque.FBacen.push_back({Banco{1, "BB"}, Agencia{1234, ""}, MotivoDevolucao{12, "SEM FUNDOS"}, 2, "a", "b", "c"});
  cheque.FBanrisul.emplace().FCodigoRetorno = CodigoRetornoEnum::ContaCorrenteBloqueada;
  Score& score = local.FScore.emplace();
  score.FCrediscores.push_back(Crediscore{});
  score.FCrediscores.back().FCodigo = 9;
  score.FCrediscoresServer.emplace_back().FConceitoExposicao = ConceitoExposicaoEnum::Abaixo;
  local.FSRF.emplace().FDadosReceita.emplace_back().FStatusCPF = "REGULAR";
  RegistroFONAJE& fonaje = local.FRegistrosFONAJE.emplace_back();
  fonaje.FID = 99;
  Usuario& usuario = fonaje.FUsuario.emplace();
  usuario.FNome = "OPERADOR";
  usuario.FStatus = Status::Inativo90Dias;
  Dispositivo& dispositivo = usuario.FDispositivo.emplace();
  dispositivo.FCodigo = 5;
  dispositivo.FUsuario.emplace().FNome = "DONO DO DISPOSITIVO";
  usuario.FCDLs.emplace_back().FCodigo = "0041";
  local.FPerdasDocumento.emplace_back().FTelefoneComercial = Telefone{19, 32345678};
  SPCNacional& nacional = *r.FSPCNacional;
  PessoaJuridicaSPCNacional& pj = nacional.FPessoaJuridica.emplace();
  pj.FStatus = StatusConsultaEnum::ConstaTemMaisRegistros;
  pj.FSocios.emplace_back().FTipoRelacionamento = TipoRelacionamentoEnum::Administrador;
  pj.FRegistros.emplace_back().FTipoInformacao = TipoInformacaoJuridicaEnum::UltimosTitulosProtestatdos;
  pj.FInformacoesCadastrais.emplace().FRazaoSocial = "LOJAS EXEMPLO LTDA";
  pj.FUltimasConsultas.emplace().FItens.emplace_back().FTipoDocumento = TipoDocumentoEnum::NIRE;
  pj.FFalenciaRecuperacaoJudicial.emplace().FItens.emplace_back().FRequerente = "BANCO";
  nacional.FPessoaFisica.emplace().FAcoesCiveis.emplace().FItensSaoPaulo.emplace_back().FForo = "CENTRAL";
  nacional.FCheque.emplace().FRegistros.emplace_back().FSustados.emplace_back().FTipoInformacao =
      TipoInformacaoEnum::TalaoSustado;
  r.FRetornoMensagensInformacoesCEP.emplace_back().FFlagCEPGeral = SimNaoEnum::Sim;
  return r;
}

Resposta2 PeloFio(const Resposta2& resposta) {
  const std::string envelope = soap::EnvelopeResposta(soap::VersaoSoap::Soap11, "http://tempuri.org/", "ConsultarSCPC", resposta);
  return soap::LerResposta<Resposta2>(envelope, "ConsultarSCPC");
}

TEST(FamiliaCDL, PartsTheReportNeverReadsAreReadAndLeaveTheReportUnchanged) {
  const Resposta2 lida = PeloFio(Completa());
  EXPECT_EQ(RelatorioSCPC(lida), RelatorioSCPC(PeloFio(Basica())));
  ASSERT_TRUE(lida.FSPCLocal && lida.FSPCLocal->FScore);
  EXPECT_EQ(lida.FSPCLocal->FScore->FCrediscores.at(0).FCodigo, 9);
  EXPECT_EQ(lida.FSPCLocal->FScore->FCrediscoresServer.at(0).FConceitoExposicao, ConceitoExposicaoEnum::Abaixo);
  EXPECT_EQ(lida.FSPCLocal->FCheque->FBacen.at(0).FMotivoDevolucao->FNome, "SEM FUNDOS");
  const Usuario& usuario = *lida.FSPCLocal->FRegistrosFONAJE.at(0).FUsuario;
  EXPECT_EQ(usuario.FStatus, Status::Inativo90Dias);
  ASSERT_TRUE(usuario.FDispositivo && usuario.FDispositivo->FUsuario);
  EXPECT_EQ(usuario.FDispositivo->FUsuario->FNome, "DONO DO DISPOSITIVO");
  EXPECT_EQ(usuario.FCDLs.at(0).FCodigo, "0041");
  const Telefone& telefone = *lida.FSPCLocal->FPerdasDocumento.at(0).FTelefoneComercial;
  EXPECT_EQ(telefone.FDDD, 19);
  EXPECT_EQ(telefone.FNumero, 32345678);
  const PessoaJuridicaSPCNacional& pj = *lida.FSPCNacional->FPessoaJuridica;
  EXPECT_EQ(pj.FStatus, StatusConsultaEnum::ConstaTemMaisRegistros);
  EXPECT_EQ(pj.FRegistros.at(0).FTipoInformacao, TipoInformacaoJuridicaEnum::UltimosTitulosProtestatdos);
  EXPECT_EQ(pj.FInformacoesCadastrais->FRazaoSocial, "LOJAS EXEMPLO LTDA");
  EXPECT_EQ(pj.FUltimasConsultas->FItens.at(0).FTipoDocumento, TipoDocumentoEnum::NIRE);
  EXPECT_EQ(lida.FSPCNacional->FCheque->FRegistros.at(0).FSustados.at(0).FTipoInformacao,
            TipoInformacaoEnum::TalaoSustado);
  EXPECT_EQ(lida.FRetornoMensagensInformacoesCEP.at(0).FFlagCEPGeral, SimNaoEnum::Sim);
}

// Writing and reading back gives the same message, byte for byte: every
// table names its fields once and in the order it writes them.
TEST(FamiliaCDL, WriteReadWriteIsStable) {
  const Resposta2 completa = Completa();
  auto texto = [](const Resposta2& r) {
    return soap::EnvelopeResposta(soap::VersaoSoap::Soap11, "http://tempuri.org/", "ConsultarSCPC", r);
  };
  EXPECT_EQ(texto(PeloFio(completa)), texto(completa));
}

TEST(FamiliaCDL, NilSequenceAndUnknownEnumValue) {
  const std::string nulo =
      "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
      "<ConsultarSCPCResponse xmlns=\"http://tempuri.org/\"><ConsultarSCPCResult>"
      "<SequencialIdentificacaoConsulta xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:nil=\"true\"/>"
      "</ConsultarSCPCResult></ConsultarSCPCResponse></soap:Body></soap:Envelope>";
  EXPECT_EQ(soap::LerResposta<Resposta2>(nulo, "ConsultarSCPC").FSequencialIdentificacaoConsulta, 0);
  std::string invalido = nulo;
  invalido.replace(invalido.find("<SequencialIdentificacaoConsulta"), std::string::npos,
                   "<SPCNacional><PessoaJuridica><Status>Talvez</Status></PessoaJuridica></SPCNacional>"
                   "</ConsultarSCPCResult></ConsultarSCPCResponse></soap:Body></soap:Envelope>");
  try {
    soap::LerResposta<Resposta2>(invalido, "ConsultarSCPC");
    ADD_FAILURE() << "an unknown enumeration value was accepted";
  } catch (const std::exception& erro) {
    EXPECT_STREQ(erro.what(), "Resposta SOAP inválida: valor \"Talvez\" não serve para Status");
  }
}

}  // namespace
}  // namespace zandrino::scpc
