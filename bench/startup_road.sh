#!/usr/bin/env bash
# Timed start-up: process start to the first frame of the game screen, with a bundle of
# ZOR_BENCH_BUNDLE_MB MiB (default 100) on loopback and an update of one file, through the whole
# road (scripts/road.sh). Prints the total and where it goes, from the host's stamped call log
# (the downloaded main script asks the host for the login uin right after it showed its screen).
#
#   bench/startup_road.sh [build folder, default build]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
mb="${ZOR_BENCH_BUNDLE_MB:-100}"
ZOR_ROAD_FILLER_MB="$mb" ZOR_ROAD_STAMPS=true ZOR_ROAD_FRAMES=400 bash "$root/scripts/road.sh" "$build" "$out" > "$out/road.txt" 2>&1 &
road=$!
# The road packs the bundle first: the clock starts when it starts the host process.
wait "$road" || { cat "$out/road.txt"; exit 1; }
stamp() { grep -m1 " $1" "$out/calls.log" | cut -d' ' -f1; }
start=$(cat "$out/host-start.ms")
first=$(head -1 "$out/calls.log" | cut -d' ' -f1)
init=$(stamp "native nativeInit")
sdk=$(stamp "initializeThirdSDK")
ready=$(stamp "native initThirdSDKSuccessed")
screen=$(stamp "getLoginUinThirdSDK")
echo "bundle: $mb MiB plus one changed file on loopback"
echo "process start to the host's first native call (VM start, library load): $((first - start)) ms"
echo "to native init: $((init - first)) ms"
echo "native init to the SDK set-up call (launch: design size, fonts, update screen, bundle open): $((sdk - init)) ms"
echo "SDK ready to the game screen (version check, index check, one download, game entry, main script): $((screen - ready)) ms"
echo "process start to the first frame of the game screen: $((screen - start)) ms (the frame follows within one interval)"
