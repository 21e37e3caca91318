#!/usr/bin/env bash
# Builds the Debian packages zandrino_<version>_amd64.deb (the service) and
# zandrino-tools_<version>_amd64.deb (the simulators) with CPack.
#
#   scripts/package.sh                       configure and build build/, packages in build/pacotes
#   scripts/package.sh --build DIR           another build tree
#   scripts/package.sh --out DIR             where the .deb files go
#   scripts/package.sh --no-build            package what DIR already holds (the CI test does,
#                                            after the suite's own build)
#
# Install with "apt install ./build/pacotes/zandrino_*.deb" (README, "Installing").
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)

BUILD="$ROOT/build"
OUT=""
COMPILAR=1
while [ $# -gt 0 ]; do
  case "$1" in
    --build) BUILD=$(realpath -m "$2"); shift 2 ;;
    --out) OUT=$(realpath -m "$2"); shift 2 ;;
    --no-build) COMPILAR=0; shift ;;
    -h|--help) sed -n '2,11p' "$0"; exit 0 ;;
    *) echo "package.sh: argumento desconhecido: $1" >&2; exit 64 ;;
  esac
done
OUT=${OUT:-$BUILD/pacotes}

# Everything the packages hold (packaging/CMakeLists.txt).
ALVOS=(zandrino pardelo orvalde2_0 zandrino_dados_nfe
       backoffice-sim bureau-sim ishopp-sim mfe-sim portal-sim receita-sim rfid-sim sefaz-sim serial-sim tef-sim
       sat-sim)

if [ "$COMPILAR" = 1 ]; then
  scripts/install-deps.sh
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$BUILD" -j2 --target "${ALVOS[@]}"
fi
if [ ! -f "$BUILD/CPackConfig.cmake" ]; then
  echo "package.sh: $BUILD is not a configured build tree" >&2
  exit 1
fi

mkdir -p "$OUT"
# CPack's own scratch tree lives in the output folder, so two build trees
# never share it.
rm -rf "$OUT/_CPack_Packages" "$OUT"/zandrino*.deb
cpack --config "$BUILD/CPackConfig.cmake" -B "$OUT"
rm -rf "$OUT/_CPack_Packages"
ls -1 "$OUT"/zandrino*.deb
