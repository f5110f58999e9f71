#!/usr/bin/env bash
# The main job: installs the packages, builds, and runs the demonstration of what is built: a
# script bundle (tools/demo_bundle) packed into the resource archive and run from there through
# the Lua host, then a Lua login script (guest and user accounts, challenge and proof, account info,
# server list, role check, game-server token) against the loopback account server of the tests,
# tests/peers/login_peer.py, with shared secrets made up for this run. With arguments, runs
# zor_demo with them instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)" --target zor_demo zor_pack zor_lua
if [ $# -gt 0 ]; then exec ./build/zor_demo "$@"; fi

work=$(mktemp -d)
peer=""
cleanup() {
  exec 3>&- 2>/dev/null || true  # the peer serves until its stdin closes
  if [ -n "$peer" ]; then wait "$peer" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/bundle/files"
./build/zor_pack archive tools/demo_bundle "$work/bundle/files/GameResource.rpq"
echo "running Script/GameMain.lua from the packed resource archive"
ZOR_QUIET_LOG=1 ./build/zor_lua --writable "$work/bundle" --frames 120 --dt 0.0166667 --module Script/GameMain.lua
echo

hex() { od -An -N"$1" -tx1 /dev/urandom | tr -d ' \n'; }
ZOR_PEER_CIPHER_KEY="$(hex 15)a5"
ZOR_PEER_CIPHER_SEED="$(hex 16)"
ZOR_PEER_PASSWORD_SALT="$(hex 14 | cut -c1-27)"
export ZOR_PEER_CIPHER_KEY ZOR_PEER_CIPHER_SEED ZOR_PEER_PASSWORD_SALT

umask 077
{
  if [ -n "${ZOR_SETTINGS:-}" ] && [ -r "$ZOR_SETTINGS" ]; then cat "$ZOR_SETTINGS"; fi
  echo "ConnectionCipherKey = $ZOR_PEER_CIPHER_KEY"
  echo "ConnectionCipherSeed = $ZOR_PEER_CIPHER_SEED"
  echo "PasswordSalt = $ZOR_PEER_PASSWORD_SALT"
} > "$work/settings"

mkfifo "$work/in"
python3 tests/peers/login_peer.py < "$work/in" > "$work/out" &
peer=$!
exec 3> "$work/in"
port=""
for _ in $(seq 100); do
  port=$(sed -n 's/^PORT \([0-9]*\)$/\1/p' "$work/out")
  [ -n "$port" ] && break
  sleep 0.1
done
if [ -z "$port" ]; then echo "run.sh: the loopback account server did not start" >&2; exit 1; fi

echo "account server (loopback test peer) on 127.0.0.1:$port"
ZOR_SETTINGS="$work/settings" ./build/zor_demo --login 127.0.0.1 "$port" tests/GameSource/GameLogic/login_flow.lua
