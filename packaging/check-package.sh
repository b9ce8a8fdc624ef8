#!/usr/bin/env bash
# Checks a built package: control fields, dependencies, and the files an installed Mehlora needs.
set -euo pipefail
deb=${1:?package file}
version=$(sed -n 's/^project(Mehlora VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../CMakeLists.txt")
fail() { echo "package check failed: $*" >&2; exit 1; }

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = mehlora ] || fail "Package is $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version $(field Version), the build says $version"
depends=$(field Depends)
for needed in libqt6widgets6 libqt6svg6 libqt6printsupport6 libsodium libcurl libmosquitto qt6-qpa-plugins \
  qt6-translations-l10n fonts-liberation fonts-noto-color-emoji; do
  grep -q "$needed" <<<"$depends" || fail "Depends lacks $needed: $depends"
done

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"
for file in usr/bin/mehlora usr/lib/mehlora/mehlora-example \
  usr/share/applications/mehlora.desktop usr/share/mime/packages/mehlora.xml \
  usr/share/icons/hicolor/scalable/apps/mehlora.svg usr/share/icons/hicolor/48x48/apps/mehlora.png \
  usr/share/icons/hicolor/256x256/apps/mehlora.png \
  usr/share/icons/hicolor/scalable/mimetypes/application-x-mehlora-rezept.svg \
  usr/share/icons/hicolor/48x48/mimetypes/application-x-mehlora-rezept.png \
  usr/share/mehlora/examples/gruppe.ini usr/share/mehlora/examples/KW-Rezepte/Backstube/Hefezopf.mlr \
  usr/lib/systemd/user/mehlora-sensoren.service usr/share/doc/mehlora/README.md; do
  [ -e "$root/$file" ] || fail "missing /$file"
done
[ -x "$root/usr/bin/mehlora" ] || fail "/usr/bin/mehlora is not executable"
grep -q '^Exec=mehlora %f$' "$root/usr/share/applications/mehlora.desktop" || fail "desktop entry Exec"
grep -q '^MimeType=application/x-mehlora-rezept;$' "$root/usr/share/applications/mehlora.desktop" \
  || fail "desktop entry MimeType"
grep -q '<glob pattern="\*.mlr"/>' "$root/usr/share/mime/packages/mehlora.xml" || fail "MIME glob"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$root/usr/share/applications/mehlora.desktop"
fi

# The user unit of the sensor service: its command, run from the unpacked package, must serve a
# reading and end cleanly on SIGTERM, as systemd would run and stop it.
unit="$root/usr/lib/systemd/user/mehlora-sensoren.service"
exec_line=$(sed -n 's/^ExecStart=//p' "$unit")
[ "$exec_line" = "/usr/bin/mehlora --sensoren" ] || fail "unit ExecStart is '$exec_line'"
grep -q '^Restart=on-failure$' "$unit" || fail "unit Restart"
grep -q '^WantedBy=default.target$' "$unit" || fail "unit WantedBy"
doc=$(sed -n 's|^Documentation=file://||p' "$unit")
[ -f "$root$doc" ] || fail "unit Documentation names $doc, which the package does not ship"
if command -v systemd-analyze >/dev/null; then
  sed "s|^ExecStart=/usr/bin/|ExecStart=$root/usr/bin/|" "$unit" >"$root/check-sensoren.service"
  systemd-analyze verify "$root/check-sensoren.service" || fail "unit does not verify"
fi
port=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
# A "Prefs.ini" next to the program makes its folder the data folder, as in a portable install.
printf '[Server Einstellungen]\nServer Port:="%s";\n' "$port" >"$root/usr/bin/Prefs.ini"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ${exec_line/\/usr\/bin\//$root/usr/bin/} \
  >"$root/service.log" 2>&1 &
service=$!
/usr/bin/python3 - "$port" <<'PY' || { kill "$service"; fail "the unit's service took no reading: $(cat "$root/service.log")"; }
import socket, sys, time
for _ in range(100):
    try:
        s = socket.create_connection(("127.0.0.1", int(sys.argv[1])), timeout=5)
        break
    except OSError:
        time.sleep(0.1)
else:
    sys.exit(1)
s.sendall("login#Thermometer#Kühlraum 1#4.5#1.0".encode())
sys.exit(0 if s.recv(4) == "OK".encode("utf-16-le") else 1)
PY
kill -TERM "$service"
wait "$service" || fail "the service did not end cleanly on SIGTERM: $(cat "$root/service.log")"
grep -q '#login#Thermometer#Kühlraum 1#4.5#1.0#127.0.0.1$' "$root/usr/bin/Serverdaten/Kühlraum 1.dat" \
  || fail "the reading is not on disk"

echo "package ok: $(field Package) $(field Version), $(find "$root" -type f | wc -l) files"
