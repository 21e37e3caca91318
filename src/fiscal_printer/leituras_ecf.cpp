// Readings, the Z reduction and the fiscal files of the ECF wrapper: what the
// PAF-ECF rules ask of a point-of-sale program at the end of the day.
#include <chrono>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <thread>

#include "fiscal_printer/assinatura_ead.h"
#include "fiscal_printer/cupom_acbr.h"
#include "fiscal_printer/cupom_acbr_status.h"
#include "host/core/programa.h"
#include "host/integration/funcao_class.h"
#include "host/log/log.h"
#include "platform/base/arquivo_atomico.h"
#include "platform/base/data_local.h"
#include "platform/base/texto.h"

namespace zandrino {
namespace {

std::string DataCurta(const TDataHora& d) {  // dd/mm/yy
  TPartesDataHora p = d.Partes();
  char buf[16];
  // The year is reduced to two digits, so 2024 prints as "24".
  std::snprintf(buf, sizeof buf, "%02d/%02d/%02d", p.Dia, p.Mes, p.Ano % 100);
  return buf;
}

std::string DataLonga(const TDataHora& d) {  // the system's short date format, dd/mm/yyyy
  TPartesDataHora p = d.Partes();
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", p.Dia, p.Mes, p.Ano);
  return buf;
}

std::string Hora(const TDataHora& d) {
  TPartesDataHora p = d.Partes();
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", p.Hora, p.Minuto, p.Segundo);
  return buf;
}

TDataHora SomenteData(const TDataHora& d) {
  TPartesDataHora p = d.Partes();
  return TDataHora::DeComponentes(p.Ano, p.Mes, p.Dia);
}

// The MP-4200 answers a rate's tax instead of its base: the base is the tax
// divided by the rate, in ten-thousandths of a real (the amount text's
// precision), rounded half up; 0 when either is not above zero.
int64_t BaseDoImpostoMP4200(Dinheiro imposto, int64_t aliquotaCentesimos) {
  if (imposto.Centavos() <= 0 || aliquotaCentesimos <= 0) return 0;
  // (cents / 100) / (hundredths / 10000) reais = cents * 100 / hundredths
  // reais = cents * 10^6 / hundredths ten-thousandths.
  const __int128 dividendo = static_cast<__int128>(imposto.Centavos()) * 1'000'000;
  __int128 base = dividendo / aliquotaCentesimos;
  // Doubling the remainder rounds without fractions: 100 cents at 7 % (700) leaves remainder 100,
  // and 200 is below 700, so the base stays 142857, or 14,2857.
  if ((dividendo % aliquotaCentesimos) * 2 >= aliquotaCentesimos) ++base;
  return static_cast<int64_t>(base);
}

std::string PastaPAF() {
  std::string pasta = PastaPrograma() + "ECF/PAF/";
  // Done on each call, so the exports below can write without checking for the folder.
  CriarPasta(pasta);
  return pasta;
}

// Ato COTEP 17/04 asks only for records E01 to E13: every line whose
// characters 2 and 3 read as a number above 13 goes; lines whose characters
// 2-3 are not a number stay.
std::string CortarAtoCotepe1704(const std::string& conteudo) {
  std::string saida;
  std::istringstream entrada(conteudo);
  std::string linha;
  while (std::getline(entrada, linha)) {
    // Dropping the CR lets the input use either line ending, while kept lines are always written
    // with CRLF.
    if (!linha.empty() && linha.back() == '\r') linha.pop_back();
    bool remove = false;
    // Both characters must be digits before stoi runs, so it cannot throw on them. The casts are
    // needed because isdigit is undefined for negative char values, which accented letters can
    // produce.
    if (linha.size() >= 3 && std::isdigit(static_cast<unsigned char>(linha[1])) &&
        std::isdigit(static_cast<unsigned char>(linha[2])))
      remove = std::stoi(linha.substr(1, 2)) > 13;
    if (!remove) saida += linha + "\r\n";
  }
  return saida;
}

}  // namespace

std::string CortarArquivoAtoCotepe1704(const std::string& conteudo) { return CortarAtoCotepe1704(conteudo); }

std::string TCupomACBR::LeituraX() {
  return Comando([&] {
    ecf_.LeituraX();
  });
}

std::string TCupomACBR::ReducaoZ(const std::string& pEmpresa, const TDataHora& dataHora) {
  std::lock_guard lock(guarda_);
  if (!ativo_) {
    // No device, no record: a clear error instead of an answer with nothing in it.
    EZandrino erro("ECF não está ativo: Redução Z não emitida");
    TLog::SalvarLog(erro);
    throw erro;
  }
  // Taken once, so the .pend and .json names of one reduction carry the same stamp.
  const std::string carimbo = AgoraFormatado("%d%m%Y%H%M%S");
  const std::string pendente = "REDZ_" + carimbo + ".pend";
  TDadosReducaoZ reg;
  reg.FEmpresa = pEmpresa;
  try {
    // Without identification data the record is still built, from default values: empty texts and
    // "N" for the ISSQN parameter.
    const TInformacaoECF info = informacao_ ? *informacao_ : TInformacaoECF{};
    // Must be read before the Z, because the reduction closes the day these totals belong to.
    DadosReducaoZECF antes = ecf_.DadosReducaoZ();
    reg.FNum_Serie = antes.numSerie;
    if (antes.dataMovimento == DataHoraECF{}) {
      // A day without movement is marked with today's day and month in 2000.
      TPartesDataHora hoje = TDataHora::AgoraLocal().Partes();
      // 2000 is a leap year, so 29 February stays a valid date.
      reg.FData_Movimento = TDataHora::DeComponentes(2000, hoje.Mes, hoje.Dia);
      reg.FData_SemMovimento = reg.FData_Movimento;
    } else {
      reg.FData_Movimento = SomenteData(ParaDataHora(antes.dataMovimento));
    }

    reg.AddDadosEcf("02", "Nº de Fabricação do ECF", antes.numSerie);
    reg.AddDadosEcf("04", "Modelo de ECF", info.ModeloImpressora);
    reg.AddDadosEcf("05", "Nº ordem do usuário relativo a Redução Z", antes.numECF);
    // Provisional: entry "09" is overwritten after the Z, in the long date form.
    reg.AddDadosEcf("09", "Data de movimento da Redução Z", DataCurta(reg.FData_Movimento));
    reg.AddDadosEcf("12", "Valor Acumulado neste Totalizador da Redução Z", TextoValorZ(antes.vendaBruta));
    reg.AddDadosEcf("13", "Parâm. ECF incidência desc. itens sujeitos ISSQN", info.ParamDescontoISSQN ? "S" : "N");

    const std::pair<const char*, Dinheiro> fixos[] = {
        {"I1", antes.isentoICMS},         {"N1", antes.naoTributadoICMS},
        {"F1", antes.substituicaoTributariaICMS}, {"IS1", antes.isentoISSQN},
        {"NS1", antes.naoTributadoISSQN}, {"FS1", antes.substituicaoTributariaISSQN},
        {"DT", antes.descontoICMS},       {"AT", antes.acrescimoICMS},
        {"DS", antes.descontoISSQN},      {"AS", antes.acrescimoISSQN},
        {"Can-T", antes.cancelamentoICMS}, {"Can-S", antes.cancelamentoISSQN},
        {"OPNF", antes.totalOperacaoNaoFiscal}};
    // These entries are written even when the amount is zero, so the record has the same fixed
    // codes each day.
    for (const auto& [codigo, valor] : fixos)
      reg.AddImposto(codigo, std::string("Aliquota ") + codigo, TextoValorZ(valor));
    // Service rates (type S) build their code from the table itself: sequence 3 starts the code
    // with "03S", followed by the rate text.
    for (const auto& a : antes.aliquotas)
      if (a.tipo == 'S') {
        char seq[8];
        std::snprintf(seq, sizeof seq, "%02d", a.sequencia);
        const std::string taxa = TextoValorZ(a.aliquotaCentesimos, 2);
        reg.AddImposto(seq + std::string(1, a.tipo) + taxa, "Aliquota " + taxa, TextoValorZ(a.total));
      }
    // Matched as part of the model name, so names that add a suffix to it are covered.
    const bool mp4200 = info.ModeloImpressora.find("MP-4200") != std::string::npos;
    for (const auto& a : antes.aliquotas)
      if (a.tipo == 'T') {
        // The derived base is in ten-thousandths and is written with four places; other models
        // report the base directly in cents.
        const std::string valor = mp4200 ? TextoValorZ(BaseDoImpostoMP4200(a.total, a.aliquotaCentesimos), 4)
                                         : TextoValorZ(a.total);
        // Type T rates take their code from the equipment settings, where 1800 is looked up as
        // "1800". A rate that is not configured gets an empty code.
        reg.AddImposto(equipamento_->RetornaCodAli(ChaveAliquota(a.aliquotaCentesimos)),
                       TextoValorZ(a.aliquotaCentesimos, 2), valor);
      }
    // Payments use a different number format from the taxes, so the two text functions are not
    // interchangeable.
    for (const auto& f : antes.formasPagamento) reg.AddPagamento(f.indice, f.descricao, TextoNumeroGeral(f.total));
    reg.AddPagamento("TR", "Troco", TextoNumeroGeral(antes.totalTroco));

    // Saved before the device is told to close the day, so the figures are on disk if a later step
    // fails. The file is deleted only after the final one is written.
    TFuncaoClass<TDadosReducaoZ>::SalvaJsonIntegracao(reg, pendente, TTipoArquivo::taECF);

    ecf_.ReducaoZ(DeDataHora(dataHora));
    // The driver says how long to wait before the next query. The lock is held throughout, so
    // other threads' calls to the wrapper wait as well.
    std::this_thread::sleep_for(ecf_.EsperaAposReducaoZ());

    DataHoraECF movimento{};
    // Failing to read the last Z is tolerated: the tax entries not yet compared keep their earlier
    // amounts, and the movement date is asked for separately. If that also fails, the outer
    // handler logs and throws.
    try {
      DadosReducaoZECF ultima = ecf_.DadosUltimaReducaoZ();
      for (const auto& a : ultima.aliquotas) {
        if (a.tipo != 'T') continue;
        std::string codigo = equipamento_->RetornaCodAli(ChaveAliquota(a.aliquotaCentesimos));
        int i = TDadosReducaoZ::RetornaIndex(reg.FImpostos, codigo);
        if (i < 0) continue;
        // Compared in ten-thousandths (the amount texts' precision), exactly.
        const int64_t antes = LerEscalado(reg.FImpostos[i].FValor, 4, Separador::Virgula).value_or(0);
        const int64_t diferenca = antes - a.total.Centavos() * 100;
        // The limit is 3000 ten-thousandths, or R$ 0,30 either way. An earlier "100,0200" against
        // 10000 cents differs by 200, so the device's final amount replaces it; a larger gap
        // leaves the earlier entry.
        if (diferenca >= -3000 && diferenca <= 3000)
          reg.FImpostos[i] = {codigo, TextoValorZ(a.aliquotaCentesimos, 2), TextoValorZ(a.total)};
      }
      movimento = ultima.dataMovimento;
    } catch (const std::exception&) {
      movimento = ecf_.DataMovimento();
    }
    // The last Z of a day without movement has no date: the 2000 date stays.
    if (movimento != DataHoraECF{}) reg.FData_Movimento = SomenteData(ParaDataHora(movimento));
    // The date is settled only now, so the entry written before the Z is updated in place, which
    // avoids a second "09".
    int i09 = TDadosReducaoZ::RetornaIndex(reg.FDadosECF, "09");
    if (i09 >= 0)
      reg.FDadosECF[i09].FValor = DataLonga(reg.FData_Movimento);
    else
      reg.AddDadosEcf("09", "Data de movimento da Redução Z", DataLonga(reg.FData_Movimento));

    // A new reading, because the reduction counter, order counter and grand total have to describe
    // the device after the Z.
    DadosReducaoZECF depois = ecf_.DadosReducaoZ();
    // The issue date and time come from the printer's clock, not the computer's.
    TDataHora agora = ParaDataHora(ecf_.DataHora());
    reg.AddDadosEcf("03", "Letra Indicativa de MF adicional", info.MFAdicional);
    reg.AddDadosEcf("06", "Nº Contador de Redução Z respectivo a Redução Z", std::to_string(depois.crz));
    reg.AddDadosEcf("07", "Nº Contador de Ordem de Operacao da Redução Z", std::to_string(depois.coo));
    reg.AddDadosEcf("08", "Nº Contador de Reinício de Operacao da Redução Z", std::to_string(depois.cro));
    reg.AddDadosEcf("10", "Data de Emissão da Redução Z", DataCurta(agora));
    reg.AddDadosEcf("11", "Hora de Emissão da Redução Z", Hora(agora));
    reg.AddDadosEcf("14", "Totalizador Geral", TextoValorZ(depois.grandeTotal));
    reg.AddDadosEcf("50", "Marca ECF", info.MarcaImpressora);
    reg.AddDadosEcf("51", "Tipo ECF", "");
    reg.AddDadosEcf("52", "Versão SB", "");
    reg.AddDadosEcf("53", "Data Instalação SB", DataCurta(info.DataHoraSB));
    reg.AddDadosEcf("54", "Hora Instalação SB", Hora(info.DataHoraSB));
    reg.AddDadosEcf("55", "Número Seq. ECF", depois.numECF);
    reg.AddDadosEcf("56", "CNPJ ECF", info.CNPJ);
    reg.AddDadosEcf("57", "Incrição Estadual ECF", info.IE);
    reg.AddDadosEcf("58", "CNPJ Empresa Desenvolvedora do PAF-ECF", kCNPJDesenvolvedora);
    reg.AddDadosEcf("59", "Nome Comercial do PAF-ECF", kNomeComercialPAF);
    reg.AddDadosEcf("60", "Código MD5 do arquivo principal do PAF-ECF", kMD5ListaArquivos);

    // The final file is written before the .pend is deleted, so a failure between the two steps
    // leaves both files and not neither.
    TFuncaoClass<TDadosReducaoZ>::SalvaJsonIntegracao(reg, "REDZ_" + carimbo + ".json", TTipoArquivo::taECF);
    TFuncaoClass<TDadosReducaoZ>::DeletaArquivoIntegracao(pendente, TTipoArquivo::taECF);
    return ParaTextoJson(reg);
  } catch (const std::exception& e) {
    // Logged and thrown again: with no status in the normal answer, the exception is the caller's
    // sign of failure.
    TLog::SalvarLog(e);
    throw;
  }
}

std::string TCupomACBR::LeituraMemoriaFiscal(int reducaoInicial, int reducaoFinal, bool simplificada) {
  return Comando([&] {
    ecf_.LeituraMemoriaFiscal(reducaoInicial, reducaoFinal, simplificada);
  });
}

std::string TCupomACBR::LeituraMemoriaFiscalData(const TDataHora& dataInicial, const TDataHora& dataFinal,
                                                 bool simplificada) {
  return Comando([&] {
    // Same driver call as the reading by reduction number; the argument types select the date
    // version.
    ecf_.LeituraMemoriaFiscal(DeDataHora(dataInicial), DeDataHora(dataFinal), simplificada);
  });
}

std::string TCupomACBR::LeituraMemoriaFiscalSerial(int reducaoInicial, int reducaoFinal, bool simplificada) {
  // The serial versions answer the reading as a list of text lines, while the two above answer
  // just true or false.
  return Status<std::vector<std::string>>(
      [&] { return ecf_.LeituraMemoriaFiscalSerial(reducaoInicial, reducaoFinal, simplificada); });
}

std::string TCupomACBR::LeituraMemoriaFiscalSerialData(const TDataHora& dataInicial, const TDataHora& dataFinal,
                                                       bool simplificada) {
  return Status<std::vector<std::string>>([&] {
    return ecf_.LeituraMemoriaFiscalSerial(DeDataHora(dataInicial), DeDataHora(dataFinal), simplificada);
  });
}

std::string TCupomACBR::ArquivoMFD(const PeriodoMFD& periodo, bool pGerarAto1704) {
  // Does not use Status because the error text has to reach the caller in the value, which Status
  // would clear.
  std::lock_guard lock(guarda_);
  TResultImpressora<std::string> r;
  if (!ativo_) {
    r.FStatus = stiInativo;
    return r.RetornaJson();
  }
  try {
    std::string pasta = PastaPAF();
    // The working name is the same for each export, so the lock, held to the end, also keeps two
    // exports from writing over each other.
    std::string bruto = pasta + "MFD-PAF.txt";
    ecf_.ArquivoMFD(periodo, bruto);
    // Trimming has to come before signing, since changing the content afterwards would no longer
    // match the signature.
    if (pGerarAto1704) GravarArquivoAtomico(bruto, CortarAtoCotepe1704(LerArquivo(bruto)));
    AssinarArquivoEAD(bruto);
    std::string destino =
        pasta + (pGerarAto1704 ? "AtoCotepe_1704_" : "RegE_Arq_MFD_") + AgoraFormatado("%d%m%Y_%H%M%S") + ".txt";
    // Renaming comes last, so the dated name appears only once the file is complete and signed. A
    // failure earlier leaves the working file, and no path is answered.
    std::filesystem::rename(bruto, destino);
    r.FValor = destino;
  } catch (const std::exception& e) {
    TLog::SalvarLog(e);
    r.FStatus = stiErro;
    r.FValor = e.what();
  }
  return r.RetornaJson();
}

std::string TCupomACBR::ArquivoMFDData(const TDataHora& dataInicial, const TDataHora& dataFinal,
                                       bool pGerarAto1704) {
  PeriodoMFD p;
  // porCOO is left at its default here; the COO version sets it so that the driver uses the
  // counter range instead of the dates.
  p.dataInicial = DeDataHora(dataInicial);
  p.dataFinal = DeDataHora(dataFinal);
  return ArquivoMFD(p, pGerarAto1704);
}

std::string TCupomACBR::ArquivoMFDCOO(int cooInicial, int cooFinal, bool pGerarAto1704) {
  PeriodoMFD p;
  p.porCOO = true;
  p.cooInicial = cooInicial;
  p.cooFinal = cooFinal;
  return ArquivoMFD(p, pGerarAto1704);
}

std::string TCupomACBR::EspelhoMFD(const PeriodoMFD& periodo) {
  std::lock_guard lock(guarda_);
  TResultImpressora<std::string> r;
  if (!ativo_) {
    r.FStatus = stiInativo;
    return r.RetornaJson();
  }
  try {
    std::string destino = PastaPAF() + "Espelho_MFD_" + AgoraFormatado("%d%m%Y_%H%M%S") + ".txt";
    // Written straight under its dated name, with no trimming or signing step here, unlike
    // ArquivoMFD.
    ecf_.EspelhoMFD(periodo, destino);
    r.FValor = destino;
  } catch (const std::exception& e) {
    TLog::SalvarLog(e);
    r.FStatus = stiErro;
    r.FValor = e.what();
  }
  return r.RetornaJson();
}

std::string TCupomACBR::EspelhoMFDDLLData(const TDataHora& dataInicial, const TDataHora& dataFinal) {
  PeriodoMFD p;
  p.dataInicial = DeDataHora(dataInicial);
  p.dataFinal = DeDataHora(dataFinal);
  return EspelhoMFD(p);
}

std::string TCupomACBR::EspelhoMFDDLLCOO(int cooInicial, int cooFinal) {
  PeriodoMFD p;
  p.porCOO = true;
  p.cooInicial = cooInicial;
  p.cooFinal = cooFinal;
  return EspelhoMFD(p);
}

std::string TCupomACBR::ArquivoMF_DLL(const std::string& arquivo) {
  return Comando([&] {
    // The caller chooses the path: the file is not placed in the PAF folder or signed here, and
    // the answer says only whether the call went through.
    ecf_.ArquivoMFBinario(arquivo);
  });
}

std::string TCupomACBR::ArquivoMFD_DLL2(const std::string& arquivo) {
  return Comando([&] {
    ecf_.ArquivoMFDBinario(arquivo);
  });
}

}  // namespace zandrino
