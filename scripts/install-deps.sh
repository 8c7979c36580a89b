#!/usr/bin/env bash
# Installs every Debian package that the build and the tests need; installs nothing that is present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  libicu-dev libsimdjson-dev libcurl4-openssl-dev libxml2-dev libsqlite3-dev libpcre2-dev
  libcpp-httplib-dev libssl-dev zlib1g-dev
  zip unzip curl zsh bash python3
  python3-xlsxwriter python3-openpyxl python3-aiosmtpd
  dovecot-imapd openssl libsaxonhe-java default-jre-headless
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
# node may come from outside Debian; only ask for Debian's when none is on the PATH.
if ! command -v node >/dev/null 2>&1; then
  missing+=(nodejs)
fi

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
