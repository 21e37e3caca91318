#!/usr/bin/env bash
# Builds Zandrino and runs it as a shop would, with the back-office simulator
# standing in for the maker's web API and the TEF manager simulator for card
# payments, and serial-sim for a Toledo scale and the label printer. The
# program folder is ./run (settings file created on the first run: port
# 10004, web API at the simulator, the virtual fiscal printer in
# ./run/ECFVirtual, TEF Dial exchanging files in ./run/tef, the scale on COM1
# and the label printer on COM2, both pseudo-terminals linked from ./run; the
# label printer keeps what it receives in ./run/etiquetas-recebidas.pcl).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)

scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j2 --target zandrino backoffice-sim tef-sim serial-sim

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
SIMS="$SIM_PID $TEF_PID $BALANCA_PID $ETIQUETA_PID"
trap 'kill $SIMS 2>/dev/null || true' EXIT
sleep 0.3

echo "Zandrino em http://127.0.0.1:$(sed -n 's/^porta=//p' "$INI" | head -1) (usuário quelmar, senha tobruva)"
echo "Exemplo: curl -u quelmar:tobruva http://127.0.0.1:10004/conexao/conexao"
echo "Balança: curl -u quelmar:tobruva 'http://127.0.0.1:10004/balanca/chamapeso?TIPO=0'"
build/zandrino /service --headless --home "$HOME_DIR" &
ZANDRINO_PID=$!
trap 'kill $ZANDRINO_PID 2>/dev/null || true; wait $ZANDRINO_PID 2>/dev/null || true; kill $SIMS 2>/dev/null || true' EXIT INT TERM
wait $ZANDRINO_PID
