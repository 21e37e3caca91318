#!/usr/bin/env bash
# A 20-item cash sale over HTTP on the virtual ECF: median and p99 time per
# sale, and the share of it spent in the service rather than in the device
# (the same sale driven straight on the virtual ECF through the wrapper).
#
#   bench/venda/run.sh [sales, default 200] [items per sale, default 20]
# BUILD=<folder> uses an already configured build folder as it is.
set -euo pipefail
cd "$(dirname "$0")/../.."
VENDAS=${1:-200}
ITENS=${2:-20}

if [ -z "${BUILD:-}" ]; then
  BUILD=build
  scripts/install-deps.sh
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$BUILD" -j2 --target zandrino backoffice-sim bench-venda >/dev/null

TMP=$(mktemp -d)
PIDS=()
limpar() { for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; rm -rf "$TMP"; }
trap limpar EXIT

"$BUILD"/tools/backoffice-sim/backoffice-sim --port 0 --port-file "$TMP/sim.port" >/dev/null 2>&1 &
PIDS+=($!)
for _ in $(seq 100); do [ -s "$TMP/sim.port" ] && break; sleep 0.05; done
SIM=$(cat "$TMP/sim.port")
mkdir -p "$TMP/servico"
cat > "$TMP/servico/zandrino.ini" <<INI
[Servidor]
porta=0
[API_WEB]
servidor=127.0.0.1:$SIM
[DATADOG]
URL=http://127.0.0.1:$SIM/v1/input
[ECF]
Modelo=ECFVirtual
PortaCom=ECFBench
PercICMS=18
INI
ZANDRINO=$(cd "$BUILD" && pwd)/zandrino
(cd "$TMP/servico" && exec "$ZANDRINO" --service --headless --home "$TMP/servico" > "$TMP/servico.out" 2>&1) &
PIDS+=($!)
for _ in $(seq 200); do grep -q 'escutando na porta' "$TMP/servico.out" 2>/dev/null && break; sleep 0.05; done
PORTA=$(sed -n 's/.*escutando na porta \([0-9]*\).*/\1/p' "$TMP/servico.out")

HTTP=$("$BUILD"/bench/venda/bench-venda --http "$PORTA" "$VENDAS" "$ITENS")
DISP=$("$BUILD"/bench/venda/bench-venda --dispositivo "$TMP/dispositivo" "$VENDAS" "$ITENS")
echo "$HTTP"
echo "$DISP"
MED_HTTP=$(echo "$HTTP" | sed -n 's/.*mediana_ms=\([0-9.]*\).*/\1/p')
MED_DISP=$(echo "$DISP" | sed -n 's/.*mediana_ms=\([0-9.]*\).*/\1/p')
awk -v h="$MED_HTTP" -v d="$MED_DISP" 'BEGIN { printf "servico (fora do dispositivo): %.1f%% da mediana\n", 100 * (h - d) / h }'
