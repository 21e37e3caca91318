#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Zandrino needs.
# Safe to run again: packages already present are left as they are.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git ca-certificates ccache
  libcpp-httplib-dev nlohmann-json3-dev libboost1.81-dev
  libcurl4-openssl-dev libssl-dev openssl zlib1g-dev
  libxml2-dev libxmlsec1-dev xmlsec1
  libserialport-dev
  # the journal (entries with their priority) and systemd's readiness protocol
  libsystemd-dev
  libcups2-dev cups cups-client cups-bsd cups-filters
  libgtest-dev libgmock-dev googletest
  qt6-base-dev qt6-webengine-dev xvfb xauth
  # drives the companion and browser windows under Xvfb in the tests
  xdotool x11-apps
  socat p7zip-full
  wrk procps
  # clang with libFuzzer and the sanitizer runtimes; llvm-symbolizer for their stacks
  clang libclang-rt-14-dev llvm
  chromium
  # scripts/validar_openapi.py: the OpenAPI document and the answers checked against their schemas
  python3 python3-jsonschema
  # the Brazilian desktop's locale and time zone, for the money paths' second run
  locales tzdata
  # scripts/package.sh and its proof (tests/pacote): the Debian packages, their
  # checkers (lintian, systemd-analyze, desktop-file-validate, logrotate) and
  # the throw-away installation (adduser, curl)
  dpkg-dev fakeroot file lintian systemd desktop-file-utils logrotate adduser curl
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

# pt_BR.UTF-8 is what a Brazilian desktop gives the process; the tests run the
# money paths under it.
gerar_locale() {
  if locale -a 2>/dev/null | grep -qi '^pt_BR\.utf-\?8$'; then return; fi
  $SUDO sed -i 's/^# *pt_BR.UTF-8 UTF-8/pt_BR.UTF-8 UTF-8/' /etc/locale.gen
  grep -q '^pt_BR.UTF-8 UTF-8' /etc/locale.gen || echo 'pt_BR.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  $SUDO locale-gen >/dev/null
}

if [ ${#missing[@]} -eq 0 ]; then
  gerar_locale
  exit 0
fi

export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
gerar_locale
