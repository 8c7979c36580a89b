#!/usr/bin/env bash
# Installs the Debian packages of the named groups (all of them when none is named); installs nothing
# that is present. Groups:
#   build    compiler, the compiler cache (ccache), CMake, Ninja, the libraries the core links, Qt 6 (with
#            SVG) for the application and its fonts (DejaVu, and Droid Sans Fallback for the full-width plus
#            the labels use); the X11 backend's libraries (XCB extensions, xkbcommon, AT-SPI), GTK 3 and
#            GTK 4 for test fixtures; GoogleTest and Google Benchmark
#   test     the programs and servers the tests start: shells, Python modules, zip, Saxon-HE, mail servers,
#            the desktop applications the examples and the record-and-replay tests open (zenity,
#            gnome-calculator, mousepad, gnome-text-editor for a GTK 4 "Text Editor" that desktops list
#            before Mousepad, and speedcrunch for a Qt 5 application), keepassxc (a Qt 5 password manager
#            whose database is unlocked while recording), Firefox ESR, LibreOffice Writer and Calc with
#            their GTK 3 plug-in (a web form, a document and a sheet recorded and replayed), LXTerminal (a
#            terminal's hidden input), and stress-ng, the CPU burner of tests/TestSupport/soak.sh
#   browser  Chromium and its WebDriver
#   desktop  an X server session for desktop tests: Xvfb, a window manager, the accessibility bus, D-Bus,
#            the keyring, Tesseract's English data, a font for rendered test text, xdotool (the user's
#            input in the recording and target picker tests) and zenity (windows of a program no one here
#            wrote)
#   fuzz     Clang 16 with its sanitizer and libFuzzer runtimes, for the fuzz and clang presets
#   app      only what building and running the application needs (./run.sh): the compiler, CMake,
#            Ninja, the libraries it links, Qt 6 with SVG, its fonts, the accessibility bus and
#            Tesseract's English data; no test servers, fixtures, GoogleTest or Google Benchmark
# Usage: scripts/install-deps.sh [build] [test] [browser] [desktop] [fuzz] [app]
#        scripts/install-deps.sh --app   (the same as the group app)
set -euo pipefail

declare -A groups=(
  [build]="build-essential ccache cmake ninja-build pkg-config git qt6-base-dev qt6-svg-dev
           fonts-dejavu-core fonts-droid-fallback
           libgtest-dev libgmock-dev libbenchmark-dev
           libicu-dev libsimdjson-dev libcurl4-openssl-dev libxml2-dev libsqlite3-dev libpcre2-dev
           qt6-base-dev libxcb1-dev libxcb-ewmh-dev libxcb-icccm4-dev libx11-dev libsecret-1-dev
           libatspi2.0-dev libglib2.0-dev libxcb-xtest0-dev libxcb-record0-dev libxcb-res0-dev
           libxkbcommon-x11-dev libgtk-3-dev libgtk-4-dev
           libtesseract-dev libleptonica-dev"
  [test]="libcpp-httplib-dev libssl-dev zlib1g-dev
          zip unzip curl zsh bash python3
          python3-xlsxwriter python3-openpyxl python3-aiosmtpd
          dovecot-imapd openssl libsaxonhe-java default-jre-headless
          zenity gnome-calculator mousepad gnome-text-editor speedcrunch keepassxc stress-ng
          firefox-esr libreoffice-writer libreoffice-calc libreoffice-gtk3 lxterminal"
  [browser]="chromium chromium-driver"
  [desktop]="xvfb openbox at-spi2-core dbus dbus-x11 xauth gnome-keyring libsecret-tools
             tesseract-ocr-eng fonts-dejavu-core xdotool zenity"
  [fuzz]="clang-16 libclang-rt-16-dev"
  [app]="build-essential cmake ninja-build pkg-config qt6-base-dev qt6-svg-dev
         fonts-dejavu-core fonts-droid-fallback
         libicu-dev libsimdjson-dev libcurl4-openssl-dev libxml2-dev libsqlite3-dev libpcre2-dev
         libxcb1-dev libxcb-ewmh-dev libxcb-icccm4-dev libx11-dev libsecret-1-dev
         libatspi2.0-dev libglib2.0-dev libxcb-xtest0-dev libxcb-record0-dev libxcb-res0-dev
         libxkbcommon-x11-dev libtesseract-dev libleptonica-dev
         at-spi2-core tesseract-ocr-eng"
)
order=(build test browser desktop fuzz)

wanted=()
for argument in "$@"; do
  if [[ $argument == --app ]]; then wanted+=(app); else wanted+=("$argument"); fi
done
if ((${#wanted[@]} == 0)); then wanted=("${order[@]}"); fi

packages=()
for group in "${wanted[@]}"; do
  if [[ -z ${groups[$group]+set} ]]; then
    echo "install-deps: unknown group '$group' (groups: ${order[*]})" >&2
    exit 2
  fi
  read -r -a members <<<"$(echo ${groups[$group]})"
  packages+=("${members[@]}")
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
# node may come from outside Debian; only ask for Debian's when the tests need it and none is on the PATH.
if [[ " ${wanted[*]} " == *" test "* ]] && ! command -v node >/dev/null 2>&1; then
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
