#!/usr/bin/env bash
# Installs the build into a fresh prefix and links a small program against it through
# pkg-config, as a game team would.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
cat > "$prefix/consumer.cpp" <<'CPP'
#include "support/ScriptVariant.h"
#include "engine/Array.h"
int main() {
  ScriptVariant v = ScriptVariant::create<unsigned short>(7);
  return static_cast<int>(v.getType()) == 7 ? 0 : 1;
}
CPP
export PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
# shellcheck disable=SC2046
g++ -std=c++17 "$prefix/consumer.cpp" $(pkg-config --cflags --libs zorgame) -o "$prefix/consumer"
LD_LIBRARY_PATH="$prefix/lib" ZOR_QUIET_LOG=1 "$prefix/consumer"
echo "installed library, headers and pkg-config file work"
