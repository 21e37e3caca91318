#!/usr/bin/env bash
# NF-e library and /nfce/emitir timings, on a 50-item NFC-e:
# - the library alone: read, sign, QR code and schema validation (median, p99);
# - the whole /nfce/emitir over HTTP against sefaz-sim (synchronous), and the
#   service's share of it: the total less the time the simulator spent on the
#   call (its schema and signature checks and rules).
#
#   bench/nfe/run.sh [notes, default 200]
# BUILD=<folder> uses an already configured build folder as it is.
set -euo pipefail
cd "$(dirname "$0")/../.."
NOTAS=${1:-200}

source bench/comum.sh
preparar_build zandrino backoffice-sim sefaz-sim bench-nfe

# A test A1 certificate (CN first, as the store matches it).
mkdir -p "$TMP/home/certificados"
openssl req -x509 -newkey rsa:2048 -nodes -days 30 -keyout "$TMP/a1.key" -out "$TMP/a1.pem" \
  -subj '/C=BR/O=ICP-Brasil/OU=Certificado PJ A1/CN=EMPRESA TESTE LTDA:23285089000185' 2>/dev/null
openssl pkcs12 -export -in "$TMP/a1.pem" -inkey "$TMP/a1.key" -out "$TMP/home/certificados/empresa.pfx" \
  -passout pass:segredo
NFCE=tests/nfe/data/nfce.xml
"$BUILD"/bench/nfe/bench-nfe biblioteca "$NOTAS" "$TMP/home/certificados/empresa.pfx" segredo \
  "$(ls -d "$BUILD"/share/zandrino/nfe/schemas/* | sort | tail -1)" "$NFCE"

iniciar_backoffice "$TMP/api.port"
"$BUILD"/sefaz-sim --dir "$TMP/sefaz" >/dev/null 2>&1 &
PIDS+=($!)
aguardar_arquivos "$TMP/api.port" "$TMP/sefaz/porta"
cp "$TMP/sefaz/servicos-nfe.ini" "$TMP/home/servicos-nfe.ini"
cp "$TMP/sefaz/ca.pem" "$TMP/home/cadeia-sefaz.pem"
cat > "$TMP/home/zandrino.ini" <<INI
[Servidor]
porta=0
[API_WEB]
servidor=127.0.0.1:$(cat "$TMP/api.port")
[DATADOG]
URL=http://127.0.0.1:$(cat "$TMP/api.port")/v1/input
[CERTIFICADOS]
empresa.pfx=segredo
INI
printf '[NFCE]\nAmbiente=2\nDiretorioLog=%s\nIdCSC=000001\nCSC=0123456789ABCDEF\nSincrono=S\n' \
  "$TMP/home/xml" > "$TMP/home/NFCE1.ini"
"$BUILD"/zandrino --service --headless --home "$TMP/home" > "$TMP/zandrino.out" 2>&1 &
PIDS+=($!)
for _ in $(seq 200); do grep -q 'escutando na porta' "$TMP/zandrino.out" && break; sleep 0.05; done
PORTA=$(sed -n 's/.*escutando na porta \([0-9]*\).*/\1/p' "$TMP/zandrino.out" | head -1)
"$BUILD"/bench/nfe/bench-nfe http "$NOTAS" "$PORTA" "$(cat "$TMP/sefaz/porta-controle")" "$NFCE"
