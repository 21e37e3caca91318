#!/usr/bin/env bash
# The packages' life on a machine: install, the program run by its own
# account, log rotation, upgrade, remove and purge, with dpkg and the
# maintainer scripts for real. The machine is a throw-away copy of this one:
# an overlay over / (writes go to a tmpfs) in a mount namespace of our own,
# entered with chroot, so nothing here changes the host. There is no systemd
# inside, so the scripts enable the unit but start nothing.
#
#   tests/pacote/instalacao.sh DEBS_FOLDER
set -euo pipefail

DEBS=$(realpath "$1")
PROGRAMA=$(ls "$DEBS"/zandrino_*_amd64.deb)
FERRAMENTAS=$(ls "$DEBS"/zandrino-tools_*_amd64.deb)

if [ "${ZANDRINO_NA_COPIA:-}" != 1 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "instalacao.sh: dpkg and the overlay need root (CI runs as root)" >&2
    exit 1
  fi
  exec env ZANDRINO_NA_COPIA=1 unshare --mount --propagation private -- "$0" "$@"
fi

# --- in our own mount namespace -----------------------------------------------
BASE=$(mktemp -d /tmp/zandrino-instalacao-XXXXXX)
encerrar() {
  for arquivo in "$BASE"/raiz/tmp/*.pid; do
    [ -f "$arquivo" ] && kill "$(cat "$arquivo")" 2>/dev/null
  done
  sleep 0.5
  umount -R "$BASE" 2>/dev/null || umount -R -l "$BASE" 2>/dev/null || true
  rmdir "$BASE" 2>/dev/null || true
}
trap encerrar EXIT
mount -t tmpfs tmpfs "$BASE"
mkdir "$BASE/camada" "$BASE/trabalho" "$BASE/raiz"
mount -t overlay overlay -o "lowerdir=/,upperdir=$BASE/camada,workdir=$BASE/trabalho" "$BASE/raiz"
RAIZ="$BASE/raiz"
mount --rbind /dev "$RAIZ/dev"
mount -t proc proc "$RAIZ/proc"
mount -t tmpfs tmpfs "$RAIZ/run"
mount -t tmpfs tmpfs "$RAIZ/tmp"
cp "$PROGRAMA" "$FERRAMENTAS" "$RAIZ/tmp/"
P=/tmp/$(basename "$PROGRAMA")
F=/tmp/$(basename "$FERRAMENTAS")

na_copia() { chroot "$RAIZ" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 "$@"; }

falhas=0
confere() {
  local descricao="$1"
  shift
  if na_copia sh -c "$*" >/dev/null 2>&1; then
    echo "ok   $descricao"
  else
    echo "FAIL $descricao: $*"
    falhas=$((falhas + 1))
  fi
}
modo() { echo "[ \"\$(stat -c '%a %U:%G' $1)\" = '$2' ]"; }
dono() { echo "[ \"\$(stat -c '%U:%G' $1)\" = zandrino:zandrino ]"; }

echo "== install"
na_copia dpkg -i "$P" "$F"
confere "system account zandrino, home /var/lib/zandrino, no shell" \
  '[ "$(getent passwd zandrino | cut -d: -f6,7)" = /var/lib/zandrino:/usr/sbin/nologin ] && [ "$(id -u zandrino)" -lt 1000 ]'
confere "zandrino in dialout (serial ports) and lp (CUPS)" \
  'id -nG zandrino | tr " " "\n" | grep -qx dialout && id -nG zandrino | tr " " "\n" | grep -qx lp'
confere "program folder 0750 zandrino" "$(modo /var/lib/zandrino '750 zandrino:zandrino')"
confere "certificados/ 0700 zandrino" "$(modo /var/lib/zandrino/certificados '700 zandrino:zandrino')"
confere "unit enabled for boot" '[ -L /etc/systemd/system/multi-user.target.wants/zandrino.service ]'
confere "autostart entry off as installed" 'grep -qx "Hidden=true" /etc/xdg/autostart/zandrino.desktop'
confere "logrotate reads the configuration" 'logrotate --debug --state /tmp/estado /etc/logrotate.d/zandrino'

echo "== the installed program, as its account"
# A free port and the back-office simulator of zandrino-tools.
na_copia sh -c 'backoffice-sim --port 0 --port-file /tmp/sim.porta >/tmp/sim.out 2>&1 & echo $! >/tmp/sim.pid'
for _ in $(seq 100); do [ -s "$RAIZ/tmp/sim.porta" ] && break; sleep 0.1; done
PORTA_SIM=$(cat "$RAIZ/tmp/sim.porta")
na_copia runuser -u zandrino -- sh -c "umask 027; printf '[Servidor]\nporta=0\n[API_WEB]\nservidor=127.0.0.1:$PORTA_SIM\n[DATADOG]\nURL=http://127.0.0.1:$PORTA_SIM/v1/input\n' > /var/lib/zandrino/zandrino.ini"
# As the unit runs it: in its folder, files not readable by others.
na_copia runuser -u zandrino -- sh -c 'umask 027; cd /var/lib/zandrino && exec zandrino --service --headless --home /var/lib/zandrino >/tmp/zandrino.out 2>&1 & echo $! >/tmp/zandrino.pid'
for _ in $(seq 300); do grep -q "escutando na porta" "$RAIZ/tmp/zandrino.out" 2>/dev/null && break; sleep 0.1; done
PORTA=$(sed -n 's/.*escutando na porta \([0-9]*\).*/\1/p' "$RAIZ/tmp/zandrino.out")
if [ -n "$PORTA" ] && [ "$(curl -s -m 10 -u quelmar:tobruva "http://127.0.0.1:$PORTA/conexao/conexao")" = ok ]; then
  echo "ok   zandrino answers as its own account in /var/lib/zandrino"
else
  echo "FAIL zandrino did not serve:"; cat "$RAIZ/tmp/zandrino.out"
  falhas=$((falhas + 1))
fi
kill "$(cat "$RAIZ/tmp/zandrino.pid")" "$(cat "$RAIZ/tmp/sim.pid")" 2>/dev/null || true
for _ in $(seq 100); do kill -0 "$(cat "$RAIZ/tmp/zandrino.pid")" 2>/dev/null || break; sleep 0.1; done
rm -f "$RAIZ"/tmp/*.pid
confere "the access log is the account's, unreadable by others" "$(modo /var/lib/zandrino/log_zandrino '750 zandrino:zandrino')"

echo "== log rotation"
na_copia runuser -u zandrino -- sh -c 'echo linha > /var/lib/zandrino/status.log'
na_copia logrotate --force --state /tmp/estado /etc/logrotate.d/zandrino
confere "status.log moved aside, the program starts a new one" \
  '[ -f /var/lib/zandrino/status.log.1 ] && [ ! -e /var/lib/zandrino/status.log ]'
confere "the moved log stays the account's" "$(dono /var/lib/zandrino/status.log.1)"
na_copia runuser -u zandrino -- touch -d "91 days ago" /var/lib/zandrino/log_zandrino/access_2000-01-01.log
na_copia systemd-tmpfiles --clean /usr/lib/tmpfiles.d/zandrino.conf
confere "access logs last written 90 days ago removed, today's kept" \
  '[ ! -e /var/lib/zandrino/log_zandrino/access_2000-01-01.log ] && [ -s /var/lib/zandrino/log_zandrino/access_$(date +%Y-%m-%d).log ]'

echo "== upgrade (the technician chose the window: unit disabled, entry on)"
na_copia sh -c 'echo "chave" > /var/lib/zandrino/ead_chave_privada.pem && chmod 0644 /var/lib/zandrino/ead_chave_privada.pem'
na_copia systemctl disable zandrino.service
na_copia sed -i '/^Hidden=true$/d' /etc/xdg/autostart/zandrino.desktop
na_copia dpkg -i --force-confold "$P"
confere "settings kept" 'grep -q "^porta=0" /var/lib/zandrino/zandrino.ini'
confere "EAD key put back to 0600" "$(modo /var/lib/zandrino/ead_chave_privada.pem '600 zandrino:zandrino')"
confere "unit still disabled" '[ ! -e /etc/systemd/system/multi-user.target.wants/zandrino.service ]'
confere "autostart entry still on" '! grep -q "^Hidden=true" /etc/xdg/autostart/zandrino.desktop'
na_copia systemctl enable zandrino.service

echo "== remove"
na_copia dpkg -r zandrino-tools zandrino
confere "program gone" '[ ! -e /usr/bin/zandrino ] && [ ! -e /lib/systemd/system/zandrino.service ]'
confere "settings and data kept" '[ -f /var/lib/zandrino/zandrino.ini ] && [ -d /var/lib/zandrino/certificados ]'
confere "account kept" 'getent passwd zandrino'

echo "== purge"
na_copia dpkg -P zandrino
confere "program folder deleted" '[ ! -e /var/lib/zandrino ]'
confere "account and group deleted" '! getent passwd zandrino && ! getent group zandrino'
confere "configuration files deleted" '[ ! -e /etc/logrotate.d/zandrino ] && [ ! -e /etc/xdg/autostart/zandrino.desktop ]'
confere "no unit links or masks left" \
  '[ -z "$(find /etc/systemd/system -name zandrino.service)" ] && [ ! -e /var/lib/systemd/deb-systemd-helper-enabled/zandrino.service.dsh-also ]'

echo "$falhas failed"
[ "$falhas" -eq 0 ]
