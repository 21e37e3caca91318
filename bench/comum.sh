# Shared by the bench/*/run.sh scripts (sourced from the project's root).
#
#   preparar_build TARGET...   builds the targets in $BUILD (default build/,
#                              configured here; BUILD=<folder> uses an already
#                              configured folder as it is)
#   TMP, PIDS, limpar          a scratch folder, and the background programs
#                              to stop with it at exit
#   aguardar_arquivos F...     waits (up to 5 s) until every file has content
#   iniciar_backoffice F       starts backoffice-sim writing its port into F
#   ini_servico F PORTA        writes F: listening port 0, web API and Datadog
#                              intake at the simulator on PORTA (callers
#                              append their own sections)

preparar_build() {
  if [ -z "${BUILD:-}" ]; then
    BUILD=build
    scripts/install-deps.sh
    cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  fi
  cmake --build "$BUILD" -j2 --target "$@" >/dev/null
}

TMP=$(mktemp -d)
PIDS=()
limpar() { for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; rm -rf "$TMP"; }
trap limpar EXIT

aguardar_arquivos() {
  local arquivo pronto
  for _ in $(seq 100); do
    pronto=1
    for arquivo in "$@"; do [ -s "$arquivo" ] || pronto=0; done
    [ "$pronto" = 1 ] && return 0
    sleep 0.05
  done
}

iniciar_backoffice() {
  "$BUILD"/tools/backoffice-sim/backoffice-sim --port 0 --port-file "$1" >/dev/null 2>&1 &
  PIDS+=($!)
}

ini_servico() {
  cat > "$1" <<INI
[Servidor]
porta=0
[API_WEB]
servidor=127.0.0.1:$2
[DATADOG]
URL=http://127.0.0.1:$2/v1/input
INI
}
