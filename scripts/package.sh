#!/usr/bin/env bash
# Builds the Debian package (build-package/mehlora_<version>_amd64.deb) and checks what it holds:
# its control fields and its files, unpacked into a throw-away root.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
# dpkg-shlibdeps finds the libraries the program links.
if ! command -v dpkg-shlibdeps >/dev/null; then
  sudo_cmd=""; [ "$(id -u)" -eq 0 ] || sudo_cmd=sudo
  $sudo_cmd apt-get update -qq && DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq dpkg-dev
fi
export CCACHE_BASEDIR="$PWD"
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DMEHLORA_BUILD_TESTS=OFF
ninja -C build-package
(cd build-package && rm -f mehlora_*.deb && cpack -G DEB >/dev/null)
deb=$(ls build-package/mehlora_*.deb)
echo "== $deb"
bash packaging/check-package.sh "$deb"
