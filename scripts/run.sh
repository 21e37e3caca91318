#!/usr/bin/env bash
# Builds Zandrino and runs it as a shop would, with the back-office simulator
# standing in for the maker's web API and the TEF manager simulator for card
# payments, serial-sim for a Toledo scale and the label printer, and the SAT
# simulator library (tools/sat-sim) for CF-e. The program folder is ./run
# (settings file created on the first run: port 10004, web API at the
# simulator, the virtual fiscal printer in ./run/ECFVirtual, TEF Dial
# exchanging files in ./run/tef, the scale on COM1 and the label printer on
# COM2, both pseudo-terminals linked from ./run; the label printer keeps what
# it receives in ./run/etiquetas-recebidas.pcl; CF-e settings in ./run/CFE.ini
# with the simulated SAT keeping its state in ./run/sat, the MFE integrador
# simulator serving ./run/integrador). The mall's client is ishopp-sim
# (./run/ishopp) and the Receita's CNPJ pages are receita-sim; the
# browser-driven bureau portals and services are portal-sim.
# NF-e and NFC-e go to sefaz-sim: company 1 (emp_pat "1") issues in
# homologation with a test A1 certificate made here (emp_cert
# "EMPRESA TESTE LTDA:23285089000185").
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)

scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j2 --target zandrino backoffice-sim tef-sim serial-sim sat-sim mfe-sim sefaz-sim bureau-sim ishopp-sim receita-sim \
  portal-sim pardelo orvalde2_0

HOME_DIR=${ZANDRINO_HOME:-$ROOT/run}
SIM_PORT=${SIM_PORT:-10443}
mkdir -p "$HOME_DIR"
INI="$HOME_DIR/zandrino.ini"
if [ ! -f "$INI" ]; then
  cat > "$INI" <<INI
[Servidor]
porta=10004

[API_WEB]
servidor=127.0.0.1:$SIM_PORT
USA_HTTPS=N

[DATADOG]
URL=http://127.0.0.1:$SIM_PORT/v1/input

[ECF]
Modelo=ECFVirtual
PortaCom=ECFVirtual
PercICMS=18

[TEF]
TEF=TefDial
TefReq=$HOME_DIR/tef/req/
TefResp=$HOME_DIR/tef/resp/

[PORTAS_SERIAIS]
COM1=$HOME_DIR/balanca
COM2=$HOME_DIR/impressora-etiquetas

[BALANCA_ACBR]
MODELO=2
PORTA=COM1

[ETIQUETA]
PORTA=1
INI
  echo "Arquivo de configuração criado: $INI"
fi

CFE_INI="$HOME_DIR/CFE.ini"
if [ ! -f "$CFE_INI" ]; then
  cat > "$CFE_INI" <<INI
[CFE]
DLLSAT=$ROOT/build/tools/sat-sim/libsat-sim.so
codigoDeAtivacao=12345678
SignAc=SGR-SAT SISTEMA DE GESTAO E RETAGUARDA DO SAT
IdeCNPJ=11222333000181
Ambiente=1
VersaoDadosEnt=0.07
UsaQuelmar=S
TimeOutSAT=30

[INTEGRADOR]
PastaEnvio=$HOME_DIR/integrador/entrada
PastaResposta=$HOME_DIR/integrador/saida
TimeOut=15

[MFE]
ChaveValidador=25CFE38D-3B92-46C0-91CA-CFF751A82D3D
ChaveRequisicao=26359854-5698-1365-9856-965478231456
INI
  echo "Configuração do CF-e criada: $CFE_INI"
fi
# The SAT simulator runs inside the service and keeps its state here.
export SAT_SIM_PASTA="$HOME_DIR/sat"
mkdir -p "$SAT_SIM_PASTA"

build/tools/backoffice-sim/backoffice-sim --port "$SIM_PORT" --bind 127.0.0.1 \
  --record "$HOME_DIR/backoffice-sim.jsonl" &
SIM_PID=$!
mkdir -p "$HOME_DIR/tef/req" "$HOME_DIR/tef/resp"
build/tools/tef-sim/tef-sim --requisicao "$HOME_DIR/tef/req" --resposta "$HOME_DIR/tef/resp" \
  --diario "$HOME_DIR/tef-sim.jsonl" &
TEF_PID=$!
mkdir -p "$HOME_DIR/Etiquetas"
build/tools/serial-sim/serial-sim balanca --protocolo toledo --peso 1.25 --link "$HOME_DIR/balanca" >/dev/null &
BALANCA_PID=$!
build/tools/serial-sim/serial-sim etiqueta --link "$HOME_DIR/impressora-etiquetas" \
  --gravar "$HOME_DIR/etiquetas-recebidas.pcl" >/dev/null &
ETIQUETA_PID=$!
# The MFE integrador and payment validator (MF-e calls served by sat-sim).
build/tools/mfe-sim/mfe-sim --entrada "$HOME_DIR/integrador/entrada" --saida "$HOME_DIR/integrador/saida" \
  --sat "$ROOT/build/tools/sat-sim/libsat-sim.so" --estado "$HOME_DIR/mfe" &
MFE_PID=$!
# Our SEFAZ: its address table and CA become the program's; a homologation
# company with a test certificate is set up once.
rm -f "$HOME_DIR/sefaz-sim/porta"
build/sefaz-sim --dir "$HOME_DIR/sefaz-sim" &
SEFAZ_PID=$!
# The CDL SCPC services on bureau-sim (password segredo-cdl; the simulator's
# usage text lists the documents that answer each rule).
BUREAU_PORT=${BUREAU_PORT:-10450}
build/bureau-sim --dir "$HOME_DIR/bureau-sim" --port "$BUREAU_PORT" &
BUREAU_PID=$!
if ! grep -q '^\[BOAVISTA_CDL\]' "$INI"; then
  printf '\n[BOAVISTA_CDL]\nCODIGOCDL=0041\nCODIGOASSOCIADO=1520\nCODIGOFILIAL=3\nSENHA=segredo-cdl\nUSUARIO=loja1\n' >> "$INI"
  printf 'WSDL=http://127.0.0.1:%s/manutencao?wsdl\nURL=http://127.0.0.1:%s/manutencao\n' "$BUREAU_PORT" "$BUREAU_PORT" >> "$INI"
  printf 'WSDLCONSULTA=http://127.0.0.1:%s/consulta?wsdl\nURLCONSULTA=http://127.0.0.1:%s/consulta\n' \
    "$BUREAU_PORT" "$BUREAU_PORT" >> "$INI"
fi
# The Serasa integrator and the SCC service on the same bureau-sim (passwords
# segredo-serasa and segredo-scc); the connectivity check asks bureau-sim too.
if ! grep -q '^\[CONSULTA_SERASA\]' "$INI"; then
  printf '\n[CONSULTA_SERASA]\nEMAIL=loja@example.com\nSENHA=segredo-serasa\nURL=http://127.0.0.1:%s\n' \
    "$BUREAU_PORT" >> "$INI"
  printf 'TESTECONEXAO=http://127.0.0.1:%s/__sim/chamadas\n' "$BUREAU_PORT" >> "$INI"
fi
if ! grep -q '^\[SERASA_SCC\]' "$INI"; then
  printf '\n[SERASA_SCC]\nURL=http://127.0.0.1:%s/scc/\nUSUARIO=loja-scc\nSENHA=segredo-scc\n' "$BUREAU_PORT" >> "$INI"
fi
# The mall's client program is ishopp-sim, exchanging files in ./run/ishopp.
mkdir -p "$HOME_DIR/ishopp"
if ! grep -q '^\[ISHOPP\]' "$INI"; then
  printf '\n[ISHOPP]\nDIRETORIO=%s\nCLIENTE="%s"\n' "$HOME_DIR/ishopp" "$ROOT/build/tools/ishopp-sim/ishopp-sim" >> "$INI"
fi
# The Receita's CNPJ card pages (captcha always K7XQ2) on receita-sim.
RECEITA_PORT=${RECEITA_PORT:-10451}
build/tools/receita-sim/receita-sim --port "$RECEITA_PORT" &
RECEITA_PID=$!
if ! grep -q '^\[RECEITA\]' "$INI"; then
  printf '\n[RECEITA]\nURL=http://127.0.0.1:%s\n' "$RECEITA_PORT" >> "$INI"
fi
# The browser-driven bureau portals and services on portal-sim (user
# operador, password segredo); the companions beside the program use them.
PORTAL_PORT=${PORTAL_PORT:-10452}
build/portal-sim --dir "$HOME_DIR/portal-sim" --port "$PORTAL_PORT" &
PORTAL_PID=$!
if ! grep -q '^\[PORTAIS\]' "$INI"; then
  PORTAL="http://127.0.0.1:$PORTAL_PORT"
  printf '\n[PORTAIS]\nBOAVISTA_ACP=%s\nSITENET=%s\nBOAVISTA=%s\nBOAVISTA_XML=%s\nDOSSIETOTAL=%s\nRECEITA=%s\n' \
    "$PORTAL" "$PORTAL" "$PORTAL" "$PORTAL" "$PORTAL" "$PORTAL" >> "$INI"
  printf '\n[BOAVISTA_ACP]\nUSUARIO=operador\nSENHA=segredo\n\n[INTEGRACAOBOAVISTA]\nUSUARIO=operador\nSENHA=segredo\n' >> "$INI"
  printf '\n[INTEGRACAOSITENET]\nUSUARIO=operador\nSENHA=segredo\n\n[CONSULTA_BOAVISTA]\nUSUARIO=operador\nSENHA=segredo\n' >> "$INI"
  printf '\n[DOSSIETOTAL]\nCREDENCIAL=segredo\n\n[CONSULTACONNECT]\nURL=%s/connect\nLOGIN=operador\nPASSWORD=segredo\n' \
    "$PORTAL" >> "$INI"
fi
SIMS="$SIM_PID $TEF_PID $BALANCA_PID $ETIQUETA_PID $MFE_PID $SEFAZ_PID $BUREAU_PID $RECEITA_PID $PORTAL_PID"
trap 'kill $SIMS 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -s "$HOME_DIR/sefaz-sim/porta" ] && break; sleep 0.1; done
cp "$HOME_DIR/sefaz-sim/servicos-nfe.ini" "$HOME_DIR/servicos-nfe.ini"
cp "$HOME_DIR/sefaz-sim/ca.pem" "$HOME_DIR/cadeia-sefaz.pem"
if [ ! -f "$HOME_DIR/certificados/empresa.pfx" ]; then
  mkdir -p "$HOME_DIR/certificados"
  openssl req -x509 -newkey rsa:2048 -nodes -days 365 -keyout "$HOME_DIR/certificados/empresa.key" \
    -out "$HOME_DIR/certificados/empresa.pem" \
    -subj '/C=BR/O=ICP-Brasil/OU=Certificado PJ A1/CN=EMPRESA TESTE LTDA:23285089000185' 2>/dev/null
  openssl pkcs12 -export -in "$HOME_DIR/certificados/empresa.pem" -inkey "$HOME_DIR/certificados/empresa.key" \
    -out "$HOME_DIR/certificados/empresa.pfx" -passout pass:segredo
  rm -f "$HOME_DIR/certificados/empresa.key" "$HOME_DIR/certificados/empresa.pem"
  printf '\n[CERTIFICADOS]\nempresa.pfx=segredo\n' >> "$INI"
  printf '[NFCE]\nAmbiente=2\nDiretorioLog=%s\nIdCSC=000001\nCSC=0123456789ABCDEF0123456789ABCDEF\nSincrono=S\n' \
    "$HOME_DIR/nfce" > "$HOME_DIR/NFCE1.ini"
  printf '[NFe]\nAmbiente=2\nDiretorioLog=%s\n' "$HOME_DIR/nfe" > "$HOME_DIR/NFE1.ini"
fi
sleep 0.3

echo "Zandrino em http://127.0.0.1:$(sed -n 's/^porta=//p' "$INI" | head -1) (usuário quelmar, senha tobruva)"
echo "Exemplo: curl -u quelmar:tobruva http://127.0.0.1:10004/conexao/conexao"
echo "Balança: curl -u quelmar:tobruva 'http://127.0.0.1:10004/balanca/chamapeso?TIPO=0'"
build/zandrino /service --headless --home "$HOME_DIR" &
ZANDRINO_PID=$!
trap 'kill $ZANDRINO_PID 2>/dev/null || true; wait $ZANDRINO_PID 2>/dev/null || true; kill $SIMS 2>/dev/null || true' EXIT INT TERM
wait $ZANDRINO_PID
