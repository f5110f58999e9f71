#!/usr/bin/env bash
# The main job: installs the packages, builds, and runs the demonstration of what is built.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)" --target zor_demo
exec ./build/zor_demo "$@"
