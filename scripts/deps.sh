#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the demo need.
# Only what is missing is installed; nothing is asked interactively.
set -euo pipefail

PACKAGES=(
  build-essential g++ cmake ninja-build pkg-config clang-format
  libsdl2-dev libsdl2-mixer-dev libepoxy-dev libpng-dev
  libfreetype-dev libfontconfig-dev fonts-ipafont-gothic
  libbz2-dev libpugixml-dev libboost-dev nlohmann-json3-dev
  qtbase5-dev qtbase5-dev-tools qttranslations5-l10n
  libgtest-dev libgmock-dev libbenchmark-dev
  libgl1-mesa-dri libegl1 libgl1
  xdg-utils
  xvfb xauth xdotool xfonts-base imagemagick
  clang libclang-rt-14-dev llvm-14 lld python3
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -eq 0 ]; then
  exit 0
fi

echo "deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
