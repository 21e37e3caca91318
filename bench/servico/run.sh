#!/usr/bin/env bash
# GET /conexao/conexao through the whole service (authentication, access log,
# error trap, query keys, compression, JSON, conditional GET) against a bare
# server (the same HTTP server, Beast on Asio with the same handler threads,
# no middleware) answering "ok", at 4 and 64 connections; and the service's
# resident memory idle and under load; then a ping's latency while 2000
# connections sit idle or trickle headers, and how long SIGTERM takes then.
#
#   bench/servico/run.sh [seconds per run, default 10]
set -euo pipefail
cd "$(dirname "$0")/../.."
ROOT=$(pwd)
DURACAO=${1:-10}

source bench/comum.sh
preparar_build zandrino backoffice-sim bench-servidor-puro bench-ping-ocioso

iniciar_backoffice "$TMP/sim.port"
aguardar_arquivos "$TMP/sim.port"
SIM=$(cat "$TMP/sim.port")
ini_servico "$TMP/zandrino.ini" "$SIM"
cat >> "$TMP/zandrino.ini" <<INI
[Banco]
EnviarVersao=N
INI
build/zandrino --service --headless --home "$TMP" > "$TMP/zandrino.out" 2>&1 &
ZPID=$!
PIDS+=($ZPID)
for _ in $(seq 200); do grep -q "escutando na porta" "$TMP/zandrino.out" && break; sleep 0.05; done
ZPORTA=$(sed -n 's/.*escutando na porta \([0-9]*\).*/\1/p' "$TMP/zandrino.out")

build/bench/servico/bench-servidor-puro 0 > "$TMP/puro.out" &
PIDS+=($!)
aguardar_arquivos "$TMP/puro.out"
PPORTA=$(sed -n 's/porta //p' "$TMP/puro.out")

rss() { awk '/VmRSS/ {print $2}' "/proc/$1/status"; }
AUTH="Authorization: Basic cXVlbG1hcjp0b2JydXZh"

# wrk's latency table gives 50% and 99%; times are normalised to milliseconds.
medir() {  # url connections -> "rps p50ms p99ms"
  wrk -t2 -c"$2" -d"${DURACAO}s" --latency -H "$AUTH" "$1" > "$TMP/wrk.out"
  awk '
    function ms(v) { if (v ~ /us$/) return v/1000; if (v ~ /ms$/) return v+0; if (v ~ /s$/) return v*1000; return v }
    /Requests\/sec/ {rps=$2}
    $1=="50%" {p50=ms($2)}
    $1=="99%" {p99=ms($2)}
    END {printf "%.0f %.3f %.3f\n", rps, p50, p99}' "$TMP/wrk.out"
}

sleep 1
IDLE=$(rss $ZPID)
# Runs alternate between the two servers, RODADAS rounds per connection
# count, and the ratio reported is the median of the rounds': one run of a
# shared or virtual machine is too noisy to compare on its own.
RODADAS=${RODADAS:-3}
printf "%-12s %5s %12s %10s %10s\n" server conns "requests/s" "p50 ms" "p99 ms"
for c in 4 64; do
  RAZOES=()
  for _ in $(seq "$RODADAS"); do
    read -r prps pp50 pp99 < <(medir "http://127.0.0.1:$PPORTA/conexao/conexao" "$c")
    ( sleep $((DURACAO / 2)); rss $ZPID > "$TMP/rss.$c" ) &
    AMOSTRA=$!
    read -r zrps zp50 zp99 < <(medir "http://127.0.0.1:$ZPORTA/conexao/conexao" "$c")
    wait $AMOSTRA
    printf "%-12s %5s %12s %10s %10s\n" bare "$c" "$prps" "$pp50" "$pp99"
    printf "%-12s %5s %12s %10s %10s\n" zandrino "$c" "$zrps" "$zp50" "$zp99"
    RAZOES+=("$(awk -v z="$zrps" -v p="$prps" 'BEGIN {printf "%.3f", z/p}')")
  done
  printf "%s\n" "${RAZOES[@]}" | sort -n | awk -v c="$c" '{r[NR]=$1} END {printf "ratio at %s connections: %.2f of the bare server (median of %d rounds)\n", c, r[int((NR+1)/2)], NR}'
done
echo "zandrino resident memory: idle ${IDLE} KiB, under load (4 conns) $(cat "$TMP/rss.4") KiB, (64 conns) $(cat "$TMP/rss.64") KiB"

# Slow clients: 50 pings while 2000, then 10,000 connections hold on (goal:
# under 50 ms; past the per-address limit the oldest idle ones are shed),
# then SIGTERM with them still open (goal: exit within 2 s).
build/bench/servico/bench-ping-ocioso "$ZPORTA" 2000 50
ANTES=$(rss $ZPID)
build/bench/servico/bench-ping-ocioso "$ZPORTA" 10000 50
echo "zandrino resident memory around 10000 trickling connections: ${ANTES} -> $(rss $ZPID) KiB"

# 20 bodies of 60 MB without credentials in flight (refused at the header,
# never read), with pings meanwhile.
head -c $((60 * 1024 * 1024)) /dev/zero > "$TMP/60mb"
ANTES=$(rss $ZPID)
CORPOS=()
for _ in $(seq 20); do
  # -T streams the file (--data-binary would first read all of it into memory)
  curl -s -o /dev/null -H 'Expect:' -X POST -T "$TMP/60mb" "http://127.0.0.1:$ZPORTA/nfce/emitir" &
  CORPOS+=($!)
done
sleep 0.5
build/bench/servico/bench-ping-ocioso "$ZPORTA" 0 50 | sed 's/with 0 idle or trickling connections/with 20 unauthenticated 60 MB bodies in flight/'
MAXIMO=$(awk '/VmHWM/ {print $2}' "/proc/$ZPID/status")
wait "${CORPOS[@]}" 2>/dev/null || true
echo "zandrino resident memory around 20 unauthenticated 60 MB bodies: ${ANTES} -> $(rss $ZPID) KiB (peak of the run ${MAXIMO} KiB)"
build/bench/servico/bench-ping-ocioso "$ZPORTA" 2000 0 > /dev/null &
LENTOS=$!
sleep 2
INICIO=$(date +%s%N)
kill -TERM $ZPID
wait $ZPID || true
echo "SIGTERM to exit with 2000 slow clients: $(( ($(date +%s%N) - INICIO) / 1000000 )) ms"
kill $LENTOS 2>/dev/null || true
