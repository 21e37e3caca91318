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

if [ -z "${BUILD:-}" ]; then
  BUILD=build
  scripts/install-deps.sh
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$BUILD" -j2 --target zandrino backoffice-sim serial-sim bench-balanca >/dev/null

TMP=$(mktemp -d)
PIDS=()
limpar() { for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; rm -rf "$TMP"; }
trap limpar EXIT

"$BUILD"/tools/serial-sim/serial-sim balanca --protocolo toledo --peso 1.25 --link "$TMP/balanca" \
  --caminho-em "$TMP/balanca.caminho" >/dev/null 2>&1 &
PIDS+=($!)
"$BUILD"/tools/backoffice-sim/backoffice-sim --port 0 --port-file "$TMP/sim.port" >/dev/null 2>&1 &
PIDS+=($!)
for _ in $(seq 100); do [ -s "$TMP/sim.port" ] && [ -s "$TMP/balanca.caminho" ] && break; sleep 0.05; done
SIM=$(cat "$TMP/sim.port")
mkdir -p "$TMP/servico"
cat > "$TMP/servico/zandrino.ini" <<INI
[Servidor]
porta=0
[API_WEB]
servidor=127.0.0.1:$SIM
[DATADOG]
URL=http://127.0.0.1:$SIM/v1/input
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
