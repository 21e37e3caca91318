#!/usr/bin/env bash
# Writes the OpenAPI 3.1 description of every route (what GET /openapi.json
# serves) to a file, for people who read it offline, and checks it.
#
#   scripts/openapi.sh [ARQUIVO] [--sem-validar]
#
# ARQUIVO defaults to build/openapi.json. The binary is build/zandrino, or
# $ZANDRINO_BIN. The check (scripts/validar_openapi.py) needs python3-jsonschema.
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
saida="${1:-$raiz/build/openapi.json}"
binario="${ZANDRINO_BIN:-$raiz/build/zandrino}"
if [ ! -x "$binario" ]; then
  echo "openapi.sh: $binario não existe; compile antes (cmake --build build --target zandrino)" >&2
  exit 1
fi
"$binario" --openapi "$saida"
if [ "${2:-}" != "--sem-validar" ]; then
  python3 "$raiz/scripts/validar_openapi.py" "$saida"
fi
echo "$saida"
