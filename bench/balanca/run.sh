#!/usr/bin/env bash
# Scale reads over HTTP (GET /balanca/chamapeso, model Toledo) against a
# scale played by serial-sim, and the same reads on the driver alone in the
# same run: the difference of the medians is what the service adds (HTTP,
# middleware chain, settings reads, the per-device turn).
#
#   bench/balanca/run.sh [reads, default 500]
# BUILD=<folder> uses an already configured build folder as it is.
set -euo pipefail
cd "$(dirname "$0")/../.."
LEITURAS=${1:-500}

source bench/comum.sh
preparar_build zandrino backoffice-sim serial-sim bench-balanca

"$BUILD"/tools/serial-sim/serial-sim balanca --protocolo toledo --peso 1.25 --link "$TMP/balanca" \
  --caminho-em "$TMP/balanca.caminho" >/dev/null 2>&1 &
PIDS+=($!)
iniciar_backoffice "$TMP/sim.port"
aguardar_arquivos "$TMP/sim.port" "$TMP/balanca.caminho"
SIM=$(cat "$TMP/sim.port")
mkdir -p "$TMP/servico"
ini_servico "$TMP/servico/zandrino.ini" "$SIM"
cat >> "$TMP/servico/zandrino.ini" <<INI
[PORTAS_SERIAIS]
COM1=$TMP/balanca
[BALANCA_ACBR]
MODELO=2
PORTA=COM1
INI
ZANDRINO=$(cd "$BUILD" && pwd)/zandrino
(cd "$TMP/servico" && exec "$ZANDRINO" --service --headless --home "$TMP/servico" > "$TMP/servico.out" 2>&1) &
PIDS+=($!)
for _ in $(seq 200); do grep -q 'escutando na porta' "$TMP/servico.out" 2>/dev/null && break; sleep 0.05; done
PORTA=$(sed -n 's/.*escutando na porta \([0-9]*\).*/\1/p' "$TMP/servico.out")

campo() { echo "$1" | sed -n "s/.*$2=\([0-9.]*\).*/\1/p"; }
DRIVER=$("$BUILD"/bench/balanca/bench-balanca --driver "$TMP/balanca" 2 "$LEITURAS")
HTTP=$("$BUILD"/bench/balanca/bench-balanca --http "$PORTA" "$LEITURAS")
echo "$DRIVER"
echo "$HTTP"
awk -v h="$(campo "$HTTP" mediana_ms)" -v d="$(campo "$DRIVER" mediana_ms)" \
  'BEGIN { printf "servico acrescenta %.3f ms a mediana (meta: ate 2 ms)\n", h - d }'
