#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the tools need. Safe to run again.
set -euo pipefail

PACKAGES=(
  g++ cmake make pkg-config git ca-certificates
  liblua5.1-0-dev lua5.1 libtolua++5.1-dev lua-bitop-dev
  libssl-dev libsqlcipher-dev sqlcipher libstorm-dev zlib1g-dev libbz2-dev libdeflate-dev liblzma-dev
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
  libcegui-mk2-dev libjsoncpp-dev libtinyxml-dev libtinyxml2-dev libutfcpp-dev
  libcurl4-openssl-dev libpng-dev libjpeg-dev libtiff-dev libvorbis-dev libfreetype-dev fonts-dejavu-core fonts-wqy-microhei
  libgtest-dev libgmock-dev libbenchmark-dev python3
  openjdk-17-jdk-headless
  clang libclang-rt-14-dev llvm-14
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
