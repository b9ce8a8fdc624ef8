#!/usr/bin/env bash
# Installs the Debian packages Mehlora needs to build, run and test, when any is missing.
set -euo pipefail
packages=(
  cmake ninja-build g++ ccache pkg-config
  qt6-base-dev qt6-svg-dev libgl-dev qt6-qpa-plugins qt6-translations-l10n
  libsodium-dev libcurl4-openssl-dev libmosquitto-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  python3 python3-pyftpdlib poppler-utils fonts-liberation fonts-noto-color-emoji
  xdg-utils desktop-file-utils shared-mime-info minisign python3-aiosmtpd
  cups printer-driver-cups-pdf mosquitto mosquitto-clients openssl
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
