#!/usr/bin/env bash
# A 20-item CF-e issued over HTTP against sat-sim, and the same CF-e issued by
# the SAT component alone against the same simulator, in one run: the
# service's share of the median (HTTP median minus component median, over the
# HTTP median) must stay at or below 30 %.
#
#   bench/cfe/run.sh [issues, default 50] [items, default 20]
# BUILD=<folder> uses an already configured build folder as it is.
set -euo pipefail
cd "$(dirname "$0")/../.."
VEZES=${1:-50}
ITENS=${2:-20}

source bench/comum.sh
preparar_build zandrino backoffice-sim sat-sim bench-cfe
BUILD=$(cd "$BUILD" && pwd)

iniciar_backoffice "$TMP/sim.port"
aguardar_arquivos "$TMP/sim.port"
SIM=$(cat "$TMP/sim.port")
mkdir -p "$TMP/servico" "$TMP/sat-http" "$TMP/sat-componente"
ini_servico "$TMP/servico/zandrino.ini" "$SIM"
cat > "$TMP/servico/CFE.ini" <<INI
[CFE]
DLLSAT=$BUILD/tools/sat-sim/libsat-sim.so
codigoDeAtivacao=12345678
SignAc=SGR-SAT SISTEMA DE GESTAO E RETAGUARDA DO SAT
IdeCNPJ=11222333000181
VersaoDadosEnt=0.07
UsaQuelmar=S
INI
(cd "$TMP/servico" && SAT_SIM_PASTA="$TMP/sat-http" exec "$BUILD/zandrino" --service --headless --home "$TMP/servico" \
  > "$TMP/servico.out" 2>&1) &
PIDS+=($!)
for _ in $(seq 200); do grep -q 'escutando na porta' "$TMP/servico.out" 2>/dev/null && break; sleep 0.05; done
PORTA=$(sed -n 's/.*escutando na porta \([0-9]*\).*/\1/p' "$TMP/servico.out")

# One issue of each first: the simulator makes its test certificate once.
"$BUILD"/bench/cfe/bench-cfe --http "$PORTA" 1 "$ITENS" 1 >/dev/null
SAT_SIM_PASTA="$TMP/sat-componente" "$BUILD"/bench/cfe/bench-cfe --componente "$BUILD/tools/sat-sim/libsat-sim.so" \
  "$TMP" 1 "$ITENS" >/dev/null

HTTP=$("$BUILD"/bench/cfe/bench-cfe --http "$PORTA" "$VEZES" "$ITENS")
COMP=$(SAT_SIM_PASTA="$TMP/sat-componente" "$BUILD"/bench/cfe/bench-cfe --componente \
  "$BUILD/tools/sat-sim/libsat-sim.so" "$TMP" "$VEZES" "$ITENS")
echo "$HTTP"
echo "$COMP"
campo() { echo "$1" | sed -n "s/.*$2=\([0-9.]*\).*/\1/p"; }
awk -v h="$(campo "$HTTP" mediana_ms)" -v c="$(campo "$COMP" mediana_ms)" 'BEGIN {
  parte = 100 * (h - c) / h
  printf "mediana http %.1f ms, componente %.1f ms, parte do servico %.1f%% (meta: <= 30%%)\n", h, c, parte
  exit (parte <= 30 ? 0 : 1) }'
