#!/usr/bin/env bash
# Silent PDF printing (POST /arquivo/imprimir) on the real service with a
# private cupsd whose printer writes to a file: for reports of 16 KB, 256 KB
# and 2 MB, the median and p95 time until the service answers and until CUPS
# has finished the job. bench-pdf starts cupsd, the back-office simulator and
# the service itself.
#
#   bench/pdf/run.sh [reports per size, default 50]
# BUILD=<folder> uses an already configured build folder as it is.
set -euo pipefail
cd "$(dirname "$0")/../.."
RELATORIOS=${1:-50}

source bench/comum.sh
preparar_build zandrino backoffice-sim bench-pdf
"$BUILD"/bench/pdf/bench-pdf "$RELATORIOS"
