#!/usr/bin/env bash
# The whole client's start-up road, headless: packs the demo bundle (tools/demo_bundle, with the
# fonts) into the resource archive, publishes an update in which one file changed (the main
# script of tools/demo_update) with a version file on the loopback update server
# (tests/peers/http_file_server.py), starts the loopback account server
# (tests/peers/login_peer.py), and runs the Java host (zor_host: the host class Game under a VM
# with JNI checks on). The library then starts up, checks the client version, updates the
# resources, enters the game and runs the downloaded Script/GameMain.lua, which logs in.
# Screenshots of the update screen and of the first game screen are written as PNG files.
#
#   scripts/road.sh <build folder> <output folder>
# Leaves in the output folder: update-screen.png, game-screen.png, calls.log (what the library
# asked of the host), requests.log (what the update server served), road.marker (written by the
# downloaded main script), Log.ute (the library's log).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "$1" && pwd)"
mkdir -p "$2"
out="$(cd "$2" && pwd)"
python=/usr/bin/python3
[ -x "$python" ] || python=python3

work=$(mktemp -d)
pids=()
cleanup() {
  exec 3>&- 2>/dev/null || true  # the account server serves until its stdin closes
  for p in "${pids[@]}"; do kill -- "-$p" 2>/dev/null || kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
rm -f "$out"/update-screen.png "$out"/game-screen.png "$out"/calls.log "$out"/road.marker "$out"/requests.log

# The bundle: scripts and fonts; the update: the same tree with the new main script.
font=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc
[ -r "$font" ] || font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
mkdir -p "$work/tree/Font" "$work/writable/files" "$work/server"
cp -r "$root/tools/demo_bundle/." "$work/tree/"
cp "$font" "$work/tree/Font/Game.ttf"
# Timed runs: a large file in the bundle that the update leaves alone.
if [ -n "${ZOR_ROAD_FILLER_MB:-}" ]; then
  mkdir -p "$work/tree/Data"
  head -c "$((ZOR_ROAD_FILLER_MB * 1048576))" /dev/urandom > "$work/tree/Data/filler.bin"
fi
"$build/zor_pack" archive "$work/tree" "$work/writable/files/GameResource.rpq" --index-version 1 > /dev/null

# The account server first: the new main script carries its address.
hex() { od -An -N"$1" -tx1 /dev/urandom | tr -d ' \n'; }
ZOR_PEER_CIPHER_KEY="$(hex 15)a5"
ZOR_PEER_CIPHER_SEED="$(hex 16)"
ZOR_PEER_PASSWORD_SALT="$(hex 14 | cut -c1-27)"
export ZOR_PEER_CIPHER_KEY ZOR_PEER_CIPHER_SEED ZOR_PEER_PASSWORD_SALT
mkfifo "$work/in"
setsid "$python" "$root/tests/peers/login_peer.py" < "$work/in" > "$work/login.out" &
pids+=($!)
exec 3> "$work/in"
wait_for() {  # file, sed expression: the first match, or fail after 10 s
  local value=""
  for _ in $(seq 100); do
    value=$(sed -n "$2" "$1" 2>/dev/null | head -1)
    [ -n "$value" ] && { echo "$value"; return 0; }
    sleep 0.1
  done
  return 1
}
account_port=$(wait_for "$work/login.out" 's/^PORT \([0-9]*\)$/\1/p') || { echo "road: no account server" >&2; exit 1; }

sed -e "s/@ACCOUNT_HOST@/127.0.0.1/" -e "s/@ACCOUNT_PORT@/$account_port/" \
  "$root/tools/demo_update/Script/GameMain.lua" > "$work/tree/Script/GameMain.lua"
"$build/zor_pack" update "$work/tree" "$work/server" --index-version 2 > /dev/null
cat > "$work/server/version.ver" <<JSON
{"Maintaining": false, "VerData": [{"Version": "1.0.5", "PendingVersion": "1.1.0", "State": 1}]}
JSON
setsid "$python" "$root/tests/peers/http_file_server.py" --root "$work/server" --port-file "$work/http.port" \
  --log "$out/requests.log" --rules "$work/rules" &
pids+=($!)
update_port=$(wait_for "$work/http.port" 'p') || { echo "road: no update server" >&2; exit 1; }

umask 077
cat > "$work/settings" <<CONF
WritablePath = $work/writable/
ExternalStoragePath = $out/
UpdateServerAddress = http://127.0.0.1:$update_port
ClientDownloadAddress = http://127.0.0.1:$update_port/client.apk
ConnectionCipherKey = $ZOR_PEER_CIPHER_KEY
ConnectionCipherSeed = $ZOR_PEER_CIPHER_SEED
PasswordSalt = $ZOR_PEER_PASSWORD_SALT
CONF
cat > "$work/host.properties" <<CONF
callLog=$out/calls.log
version=1.0.5
identifier=desktop-host
width=1280
height=720
frames=${ZOR_ROAD_FRAMES:-240}
intervalMs=16
stampCalls=${ZOR_ROAD_STAMPS:-false}
shots=${ZOR_ROAD_UPDATE_SHOT:-3}:$out/update-screen.png,${ZOR_ROAD_FRAMES:-240}:$out/game-screen.png
CONF

echo "update server on 127.0.0.1:$update_port, account server on 127.0.0.1:$account_port"
date +%s%3N > "$out/host-start.ms"
(cd "$out" && ZOR_SETTINGS="$work/settings" ZOR_QUIET_LOG=1 "$build/zor_host" "$build/zorhost.jar" "$build" \
  "$work/host.properties")
for shot in update-screen game-screen; do
  if [ -s "$out/$shot.png" ]; then echo "screenshot: $out/$shot.png"; else echo "road: no $shot.png" >&2; exit 1; fi
done
echo "host calls: $out/calls.log; update server requests: $out/requests.log; log: $out/Log.ute"
