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
for needed in libqt6widgets6 libqt6svg6 libqt6printsupport6 libsodium libcurl qt6-qpa-plugins \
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
  usr/share/mehlora/examples/gruppe.ini usr/share/mehlora/examples/KW-Rezepte/Backstube/Hefezopf.mlr; do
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
echo "package ok: $(field Package) $(field Version), $(find "$root" -type f | wc -l) files"
