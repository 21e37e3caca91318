#include "platform/sat/codigos_sat.h"

#include <algorithm>
#include <iterator>

namespace zandrino {
namespace {

struct Codigo {
  int codigo;
  const char* texto;
};

// Return codes per function (ER SAT 6.1.1 to 6.1.16).
constexpr Codigo kRetornos[] = {
    {4000, "Ativado corretamente"},
    {4001, "Erro na criação do certificado"},
    {4002, "SEFAZ não reconhece este SAT (CNPJ inválido)"},
    {4003, "SAT já ativado"},
    {4004, "SAT com uso cessado"},
    {4005, "Erro de comunicação com a SEFAZ"},
    {4006, "CSR ICP-BRASIL criado com sucesso"},
    {4007, "Erro na criação do CSR ICP-BRASIL"},
    {5000, "Certificado transmitido com sucesso"},
    {5001, "Código de ativação inválido"},
    {5002, "Erro de comunicação com a SEFAZ"},
    {5003, "Certificado inválido"},
    {6000, "Emitido com sucesso + conteúdo notas"},
    {6001, "Código de ativação inválido"},
    {6002, "SAT ainda não ativado"},
    {6003, "SAT não vinculado ao AC"},
    {6004, "Vinculação do AC não confere"},
    {6005, "Tamanho do CF-e-SAT superior a 1.500KB"},
    {6006, "SAT bloqueado pelo contribuinte"},
    {6007, "SAT bloqueado pela SEFAZ"},
    {6008, "SAT bloqueado por falta de comunicação"},
    {6009, "SAT bloqueado, código de ativação incorreto"},
    {6010, "Erro de validação do conteúdo"},
    {7000, "Cupom cancelado com sucesso + conteúdo CF-eSAT cancelado"},
    {7001, "Código de ativação inválido"},
    {7002, "Cupom inválido"},
    {7003, "SAT bloqueado pelo contribuinte"},
    {7004, "SAT bloqueado pela SEFAZ"},
    {7005, "SAT bloqueado por falta de comunicação"},
    {7006, "SAT bloqueado, código de ativação incorreto"},
    {7007, "Erro de validação do conteúdo"},
    {8000, "SAT em operação"},
    {9000, "Emitido com sucesso"},
    {9001, "Código de ativação inválido"},
    {9002, "SAT ainda não ativado"},
    {10000, "Resposta com sucesso"},
    {10001, "Código de ativação inválido"},
    {11000, "Emitido com sucesso"},
    {11001, "Código de ativação inválido"},
    {11002, "SAT ainda não ativado"},
    {11003, "Sessão não existe"},
    {12000, "Rede configurada com sucesso"},
    {12001, "Código de ativação inválido"},
    {12002, "Dados fora do padrão a ser informado"},
    {13000, "Assinatura do AC registrada"},
    {13001, "Código de ativação inválido"},
    {13002, "Erro de comunicação com a SEFAZ"},
    {13003, "Assinatura fora do padrão informado"},
    {13004, "Erro de validação do conteúdo"},
    {13005, "Assinatura não reconhecida pela SEFAZ"},
    {13007, "CNPJ do contribuinte diferente do informado na parametrização"},
    {14000, "Software atualizado com sucesso"},
    {14001, "Código de ativação inválido"},
    {14002, "Atualização em andamento"},
    {14003, "Erro na atualização"},
    {14004, "Arquivo de atualização inválido"},
    {15000, "Transferência completa"},
    {15001, "Código de ativação inválido"},
    {15002, "Transferência em andamento"},
    {16000, "Equipamento SAT bloqueado com sucesso"},
    {16001, "Código de ativação inválido"},
    {16002, "Equipamento SAT já está bloqueado"},
    {16003, "Erro de comunicação com a SEFAZ"},
    {16004, "Não existe parametrização de bloqueio disponível"},
    {17000, "Equipamento SAT desbloqueado com sucesso"},
    {17001, "Código de ativação inválido"},
    {17002, "SAT bloqueado pelo contribuinte"},
    {17003, "SAT bloqueado pela SEFAZ"},
    {17004, "Erro de comunicação com a SEFAZ"},
    {17005, "Equipamento SAT já está desbloqueado"},
    {17006, "SAT em bloqueio autônomo"},
    {17007, "SAT bloqueado para desativação"},
    {18000, "Código de ativação alterado com sucesso"},
    {18001, "Código de ativação inválido"},
    {18002, "Código de ativação de emergência incorreto"},
    {19000, "Última sessão fiscal consultada com sucesso"},
    {19001, "Código de ativação inválido"},
    {19002, "SAT ainda não ativado"},
    {19003, "Não existe sessão fiscal"},
};

// Endings every function shares.
constexpr Codigo kRetornosComuns[] = {
    {97, "Número de sessão inválido"},
    {98, "SAT em processamento. Tente novamente."},
    {99, "Erro desconhecido"},
};

// Validation codes of the sale (ER 7.3.1) and of the cancellation (7.3.2).
constexpr Codigo kRejeicoes[] = {
    {1000, "Sem rejeição"},
    {1001, "SAT-CF-e sem conexão com a Internet ou sítio da SEFAZ fora do ar"},
    {1002, "Código da UF não confere com a Tabela do IBGE"},
    {1003, "Código da UF diferente da UF registrada no SAT-CF-e"},
    {1004, "Rejeição: Versão do leiaute do arquivo de entrada do SAT não é válida"},
    {1005, "Alerta: Versão do leiaute do arquivo de entrada do SAT não é a mais atual"},
    {1019, "Rejeição: numeração dos itens não é sequencial crescente"},
    {1073, "Rejeição: Valor de Desconto sobre total não é maior ou igual a zero."},
    {1074, "Rejeição: Valor de Acréscimo sobre total não é maior ou igual a zero."},
    {1075, "Código de Ativação do SAT-CF-e não confere com o registro do SAT- CF-e."},
    {1080, "Formatação de Data não confere com a aceita pelo SAT-CF-e “AAAAMMDDhhmmss”"},
    {1082, "codigoSubcomandos validos “01” e “02”"},
    {1083, "Sem conexão com a Rede Local"},
    {1084, "Formatação do Certificado não é válido."},
    {1085, "Assinatura do Aplicativo Comercial não confere com o registro do SAT- CF-e"},
    {1088, "Campo informado não é um campo numérico válido."},
    {1203, "Rejeição: Emitente não autorizado para uso do SAT"},
    {1207, "Rejeição: CNPJ do emitente inválido"},
    {1209, "Rejeição: IE do emitente inválida"},
    {1218, "Chave de acesso do CF-e já consta como cancelado"},
    {1220, "Rejeição: Valor do rateio do desconto sobre subtotal do item (N) inválido."},
    {1221, "Aplicativo Comercial não vinculado ao SAT-CF-e"},
    {1222, "Rejeição: Assinatura do Aplicativo Comercial não é válida"},
    {1224, "Rejeição: CNPJ da Software House inválido"},
    {1226, "Rejeição: Código da UF do Emitente diverge da UF receptora."},
    {1228, "Rejeição: Valor do rateio do acréscimo sobre subtotal do item (N) inválido."},
    {1229, "Rejeição: IE do emitente não informada"},
    {1230, "Rejeição: IE do emitente diferente da IE do contribuinte autorizado para uso do SAT"},
    {1232, "Rejeição: CNPJ do destinatário do CF-e de cancelamento diferente daquele do CF-e a ser cancelado."},
    {1233, "Rejeição: CPF do destinatário do CF-e de cancelamento diferente daquele do CF-e a ser cancelado."},
    {1234, "Alerta: Razão Social/Nome do destinatário em branco"},
    {1235, "Rejeição: CNPJ do destinatário inválido"},
    {1237, "Rejeição: CPF do destinatário inválido"},
    {1238, "Rejeição: CNPJ do emitente do CF-e de cancelamento diferente do CNPJ do CF-e a ser cancelado."},
    {1287, "Rejeição: Código Município do FG - ISSQN: dígito inválido"},
    {1408, "Rejeição: Valor total do CF-e maior que o somatório dos valores de Meio de Pagamento "
           "empregados em seu pagamento."},
    {1409, "Rejeição: Valor total do CF-e supera R$ 10.000,00"},
    {1450, "Rejeição: Código de modelo de documento fiscal diferente de 59"},
    {1456, "Rejeição: Código de Regime Tributário inválido"},
    {1457, "Rejeição: Código de Natureza da Operação para ISSQN inválido"},
    {1459, "Rejeição: Código do produto ou serviço em branco"},
    {1460, "Rejeição: GTIN do item (N) inválido"},
    {1461, "Rejeição: Descrição do produto ou serviço em branco"},
    {1462, "Rejeição: CFOP não é de Operação de saída prevista para CF-e"},
    {1463, "Rejeição: Unidade Comercial do produto ou serviço em branco"},
    {1464, "Rejeição: Quantidade Comercial do item (N) inválido."},
    {1465, "Rejeição: Valor Unitário do item (N) inválido."},
    {1467, "Rejeição: Regra de cálculo do Item (N) inválido (diferente de \"A\" e \"T\")"},
    {1468, "Rejeição: Valor do Desconto do item (N) inválido."},
    {1469, "Rejeição: Valor de outras despesas acessórias do item (N) inválido."},
    {1470, "Rejeição: Valor líquido do Item do CF-e difere de Valor Bruto de Produtos e Serviços - desconto + "
           "Outras Despesas Acessórias"},
    {1471, "Rejeição: Origem da mercadoria do Item (N) inválido"},
    {1472, "Rejeição: CST do Item (N) inválido"},
    {1473, "Rejeição: Alíquota efetiva do ICMS do item (N) não é maior ou igual a zero."},
    {1475, "Rejeição: CST do Item (N) inválido (diferente de 40 e 41 e 50 e 60)"},
    {1476, "Rejeição: Código de situação da operação - Simples Nacional - do Item (N) inválido (diferente "
           "de 102, 300 e 500)"},
    {1477, "Rejeição: Código de situação da operação - Simples Nacional - do Item (N) inválido (diferente de 900)"},
    {1478, "Rejeição: Código de Situação Tributária do PIS Inválido (diferente de 01 e 02)"},
    {1479, "Rejeição: Base de cálculo do PIS do item (N) inválido"},
    {1480, "Rejeição: Alíquota do PIS do item (N) não é maior ou igual a zero."},
    {1482, "Rejeição: Código de Situação Tributária do PIS Inválido (diferente de 03)"},
    {1483, "Rejeição: Qtde Vendida do item (N) não é maior ou igual a zero."},
    {1484, "Rejeição: Alíquota do PIS em R$ do item (N) não é maior ou igual a zero."},
    {1486, "Rejeição: Código de Situação Tributária do PIS Inválido (diferente de 04, 06, 07, 08 e 09)"},
    {1487, "Rejeição: Código de Situação Tributária do PIS inválido (diferente de 49)"},
    {1488, "Rejeição: Código de Situação Tributária do PIS Inválido (diferente de 99)"},
    {1490, "Rejeição: Código de Situação Tributária da COFINS Inválido (diferente de 01 e 02)"},
    {1491, "Rejeição: Base de cálculo do COFINS do item (N) inválido."},
    {1492, "Rejeição: Alíquota da COFINS do item (N) não é maior ou igual a zero."},
    {1494, "Rejeição: Código de Situação Tributária da COFINS Inválido (diferente de 03)"},
    {1496, "Rejeição: Alíquota da COFINS em R$ do item (N) não é maior ou igual a zero."},
    {1498, "Rejeição: Código de Situação Tributária da COFINS Inválido (diferente de 04, 06, 07, 08 e 09)"},
    {1499, "Rejeição: Código de Situação Tributária da COFINS Inválido (diferente de 49)"},
    {1500, "Rejeição: Código de Situação Tributária da COFINS Inválido (diferente de 99)"},
    {1501, "Rejeição: Operação com tributação de ISSQN sem informar a Inscrição Municipal"},
    {1503, "Rejeição: Valor das deduções para o ISSQN do item (N) não é maior ou igual a zero."},
    {1505, "Rejeição: Alíquota efetiva do ISSQN do item (N) não é maior ou igual a 2,00 (2%) e menor ou "
           "igual a 5,00 (5%)."},
    {1507, "Rejeição: Indicador de rateio para ISSQN inválido"},
    {1508, "Rejeição: Item da lista de Serviços do ISSQN do item (N) não é maior ou igual a zero."},
    {1509, "Rejeição: Código municipal de Tributação do ISSQN do Item (N) em branco."},
    {1510, "Rejeição: Código de Natureza da Operação para ISSQN inválido"},
    {1511, "Rejeição: Indicador de Incentivo Fiscal do ISSQN do item (N) inválido (diferente de 1 e 2)"},
    {1527, "Rejeição: Código do Meio de Pagamento inválido"},
    {1528, "Rejeição: Valor do Meio de Pagamento inválido."},
    {1999, "Rejeição: Erro não identificado"},
};

template <size_t N>
const char* Procurar(const Codigo (&tabela)[N], int codigo) {
  auto it = std::find_if(std::begin(tabela), std::end(tabela),
                         [codigo](const Codigo& c) { return c.codigo == codigo; });
  return it == std::end(tabela) ? nullptr : it->texto;
}

}  // namespace

std::string TextoCodigoRetorno(int codigo) {
  if (const char* texto = Procurar(kRetornos, codigo)) return texto;
  if (codigo >= 1000) {
    if (const char* texto = Procurar(kRetornosComuns, codigo % 1000)) return texto;
  }
  return "Código de retorno desconhecido";
}

std::string TextoCodigoRejeicao(int codigo) {
  if (codigo == 0) return "Sem rejeição";
  if (const char* texto = Procurar(kRejeicoes, codigo)) return texto;
  return "Código de rejeição desconhecido";
}

std::string TextoCodigoStatus(int codigo) {
  if (codigo == 0) return "Sem rejeição";
  if (const char* texto = Procurar(kRejeicoes, 1000 + codigo % 1000)) return texto;
  return "Status desconhecido";
}

}  // namespace zandrino
