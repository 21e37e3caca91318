#!/usr/bin/env bash
# Cash sales of 20, 500 and 2000 items over HTTP on the virtual ECF: median
# and p99 time per sale and per item, and the part of it spent in the service
# rather than in the device (the same sales driven straight on the virtual ECF
# through the wrapper), so the growth with the number of items shows.
#
#   bench/venda/run.sh [sales of 20 items, default 200]
# BUILD=<folder> uses an already configured build folder as it is.
# TAMANHOS="itens:vendas ..." replaces the default "20:<sales> 500:10 2000:3".
# MODELO=EscECF runs the sales on that printer emulated by serial-sim behind a
# pseudo-terminal at BAUD bps (default 9600, the tab's default speed), each
# answer taking its bytes' time on the line; the device part is then the
# same printer driven through the wrapper, on an emulator of its own.
set -euo pipefail
cd "$(dirname "$0")/../.."
VENDAS=${1:-200}
TAMANHOS=${TAMANHOS:-"20:$VENDAS 500:10 2000:3"}

source bench/comum.sh
MODELO=${MODELO:-ECFVirtual}
BAUD=${BAUD:-9600}
preparar_build zandrino backoffice-sim bench-venda serial-sim

# An emulated printer on a fresh memory folder; its device path in $2.
iniciar_ecf() {
  "$BUILD"/tools/serial-sim/serial-sim ecf --protocolo escecf --pasta "$1" --velocidade "$BAUD" \
    --caminho-em "$2" >/dev/null 2>&1 &
  PIDS+=($!)
  aguardar_arquivos "$2"
}

iniciar_backoffice "$TMP/sim.port"
aguardar_arquivos "$TMP/sim.port"
SIM=$(cat "$TMP/sim.port")
mkdir -p "$TMP/servico"
ini_servico "$TMP/servico/zandrino.ini" "$SIM"
if [ "$MODELO" = ECFVirtual ]; then
  cat >> "$TMP/servico/zandrino.ini" <<INI
[ECF]
Modelo=ECFVirtual
PortaCom=ECFBench
PercICMS=18
INI
else
  iniciar_ecf "$TMP/ecf-servico" "$TMP/ecf-servico.tty"
  cat >> "$TMP/servico/zandrino.ini" <<INI
[ECF]
Modelo=$MODELO
PortaCom=COM1
BaudRate=$BAUD
TimeOut=10
PercICMS=18
[PORTAS_SERIAIS]
COM1=$(head -1 "$TMP/ecf-servico.tty")
INI
fi
ZANDRINO=$(cd "$BUILD" && pwd)/zandrino
(cd "$TMP/servico" && exec "$ZANDRINO" --service --headless --home "$TMP/servico" > "$TMP/servico.out" 2>&1) &
PIDS+=($!)
for _ in $(seq 200); do grep -q 'escutando na porta' "$TMP/servico.out" 2>/dev/null && break; sleep 0.05; done
PORTA=$(sed -n 's/.*escutando na porta \([0-9]*\).*/\1/p' "$TMP/servico.out")

campo() { echo "$1" | sed -n "s/.*$2=\([0-9.]*\).*/\1/p"; }
RESUMO=()
for tamanho in $TAMANHOS; do
  ITENS=${tamanho%%:*}
  N=${tamanho##*:}
  HTTP=$("$BUILD"/bench/venda/bench-venda --http "$PORTA" "$N" "$ITENS")
  if [ "$MODELO" = ECFVirtual ]; then
    DISP=$("$BUILD"/bench/venda/bench-venda --dispositivo "$TMP/dispositivo-$ITENS" "$N" "$ITENS")
  else
    iniciar_ecf "$TMP/ecf-dispositivo-$ITENS" "$TMP/ecf-dispositivo-$ITENS.tty"
    DISP=$(MODELO=$MODELO PORTA_ECF=$(head -1 "$TMP/ecf-dispositivo-$ITENS.tty") BAUD_ECF=$BAUD \
      "$BUILD"/bench/venda/bench-venda --dispositivo "$TMP/dispositivo-$ITENS" "$N" "$ITENS")
  fi
  echo "$HTTP"
  echo "$DISP"
  RESUMO+=("$(awk -v i="$ITENS" -v n="$N" -v h="$(campo "$HTTP" mediana_ms)" -v d="$(campo "$DISP" mediana_ms)" 'BEGIN {
    printf "%6d %7d %12.1f %10.3f %14.1f %14.1f %12.3f %7.1f%%", i, n, h, h / i, d, h - d, (h - d) / i, 100 * (h - d) / h }')")
done
echo
echo "modelo $MODELO$([ "$MODELO" = ECFVirtual ] || echo " a $BAUD bps")"
echo " itens  vendas  ms/venda(http) ms/item  ms/venda(ecf)  servico ms/venda  servico ms/item  parte servico"
printf '%s\n' "${RESUMO[@]}"
