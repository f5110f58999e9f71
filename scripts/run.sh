#!/usr/bin/env bash
# The main job: installs the packages, builds, and runs the whole client headless as it starts on
# the device (scripts/road.sh): the Java host loads the library, the client version check and the
# resource update run against a loopback update server, the game entry runs the downloaded main
# script, which shows the first game screen from its description, logs in to the loopback
# account server and enters the loopback game server with the demo account's role.
# Screenshots of the update screen, the game screen and the screen with the role are left as PNG
# files in the output folder (first argument, default ./road-output); the run ends with a
# summary of each step and the screenshots' paths.
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-road-output}"
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)" --target zorgame zor_host zorhost zor_pack
bash scripts/road.sh build "$out"
