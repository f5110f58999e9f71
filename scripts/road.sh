#!/usr/bin/env bash
# The whole client's start-up road, headless: packs the demo bundle (tools/demo_bundle, with the
# fonts and the artwork that tools/demo_art.py draws) into the resource archive, publishes an
# update in which one file changed (the main script of tools/demo_update) with a version file on
# the loopback update server (tests/peers/http_file_server.py), starts the loopback account and
# game servers (tests/peers/login_peer.py, which know the demo account and its role), and runs
# the Java host (zor_host: the host class Game under a VM with JNI checks on). The library then
# starts up, checks the client version, updates the resources, enters the game and runs the
# downloaded Script/GameMain.lua, which shows the first game screen from its description, logs
# in, enters the game server and shows the role. Ends with a summary of the run.
#
#   scripts/road.sh <build folder> <output folder>
# Leaves in the output folder: update-screen.png (the update held at half of its one file),
# game-screen.png (the screen as built, before the login), role-screen.png (the last frame, after
# the role arrived), calls.log (what the library asked of the host), requests.log (what the
# update server served), road.marker (one line per step of the downloaded main script), Log.ute
# (the library's log).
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
  exec 3>&- 2>/dev/null || true  # the account and game servers serve until their stdin closes
  for p in "${pids[@]}"; do kill -- "-$p" 2>/dev/null || kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
rm -f "$out"/update-screen.png "$out"/game-screen.png "$out"/role-screen.png "$out"/calls.log "$out"/road.marker \
  "$out"/requests.log "$out"/Log.ute

# The bundle: scripts and fonts; the update: the same tree with the new main script.
font=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc
[ -r "$font" ] || font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
mkdir -p "$work/tree/Font" "$work/writable/files" "$work/server"
cp -r "$root/tools/demo_bundle/." "$work/tree/"
cp "$font" "$work/tree/Font/Game.ttf"
"$python" "$root/tools/demo_art.py" "$work/tree"
# Timed runs: a large file in the bundle that the update leaves alone.
if [ -n "${ZOR_ROAD_FILLER_MB:-}" ]; then
  mkdir -p "$work/tree/Data"
  head -c "$((ZOR_ROAD_FILLER_MB * 1048576))" /dev/urandom > "$work/tree/Data/filler.bin"
fi
"$build/zor_pack" archive "$work/tree" "$work/writable/files/GameResource.rpq" --index-version 1 > /dev/null

# The game and account servers first: the new main script carries the account server's address,
# and the account server lists the game server's.
hex() { od -An -N"$1" -tx1 /dev/urandom | tr -d ' \n'; }
ZOR_PEER_CIPHER_KEY="$(hex 15)a5"
ZOR_PEER_CIPHER_SEED="$(hex 16)"
ZOR_PEER_PASSWORD_SALT="$(hex 14 | cut -c1-27)"
export ZOR_PEER_CIPHER_KEY ZOR_PEER_CIPHER_SEED ZOR_PEER_PASSWORD_SALT
account_name=demo01 account_password="demo-$(hex 4)" role_name="林远"
login_frame=90
mkfifo "$work/in"
exec 3<> "$work/in"  # both servers read it; they end when it closes
wait_for() {  # file, sed expression: the first match, or fail after 10 s
  local value=""
  for _ in $(seq 100); do
    value=$(sed -n "$2" "$1" 2>/dev/null | head -1)
    [ -n "$value" ] && { echo "$value"; return 0; }
    sleep 0.1
  done
  return 1
}
ZOR_PEER_MODE=game ZOR_PEER_ROLE_NAME="$role_name" setsid "$python" "$root/tests/peers/login_peer.py" \
  < "$work/in" > "$work/game.out" &
pids+=($!)
game_port=$(wait_for "$work/game.out" 's/^PORT \([0-9]*\)$/\1/p') || { echo "road: no game server" >&2; exit 1; }
ZOR_PEER_ACCOUNTS="$account_name:$account_password" ZOR_PEER_GAME_ADDRESS="127.0.0.1:$game_port" \
  setsid "$python" "$root/tests/peers/login_peer.py" < "$work/in" > "$work/login.out" &
pids+=($!)
account_port=$(wait_for "$work/login.out" 's/^PORT \([0-9]*\)$/\1/p') || { echo "road: no account server" >&2; exit 1; }

sed -e "s/@ACCOUNT_HOST@/127.0.0.1/" -e "s/@ACCOUNT_PORT@/$account_port/" -e "s/@ACCOUNT_NAME@/$account_name/" \
  -e "s/@ACCOUNT_PASSWORD@/$account_password/" -e "s/@LOGIN_FRAME@/$login_frame/" \
  "$root/tools/demo_update/Script/GameMain.lua" > "$work/tree/Script/GameMain.lua"
"$build/zor_pack" update "$work/tree" "$work/server" --index-version 2 > /dev/null
# The update's files stop at their half until the update screen's picture is taken, so that it
# shows the bar part-filled; timed runs (stamped calls) are not held.
if [ "${ZOR_ROAD_STAMPS:-false}" != true ]; then
  for f in "$work/server"/Update/*; do echo "/Update/${f##*/} hold:$work/release"; done > "$work/rules"
fi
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
shots=${ZOR_ROAD_UPDATE_SHOT:-20}:$out/update-screen.png,$((login_frame - 5)):$out/game-screen.png,${ZOR_ROAD_FRAMES:-240}:$out/role-screen.png
CONF

echo "update server on 127.0.0.1:$update_port, account server on 127.0.0.1:$account_port," \
  "game server on 127.0.0.1:$game_port"
(for _ in $(seq 600); do [ -s "$out/update-screen.png" ] && break; sleep 0.05; done; touch "$work/release") &
pids+=($!)
date +%s%3N > "$out/host-start.ms"
(cd "$out" && ZOR_SETTINGS="$work/settings" ZOR_QUIET_LOG=1 "$build/zor_host" "$build/zorhost.jar" "$build" \
  "$work/host.properties")
for shot in update-screen game-screen role-screen; do
  [ -s "$out/$shot.png" ] || { echo "road: no $shot.png" >&2; exit 1; }
done
echo "host calls: $out/calls.log; update server requests: $out/requests.log; log: $out/Log.ute"

# The run at a glance, from what the servers logged and the main script marked.
marked() { sed -n "$1" "$out/road.marker" 2>/dev/null | head -1; }
if grep -q '^GET /version.ver 200$' "$out/requests.log" && grep -q '开始检查游戏资源索引' "$out/Log.ute"; then
  version="passed: client 1.0.5 is current (the server lists 1.0.5, pending 1.1.0)"
else
  version="FAILED (see $out/Log.ute)"
fi
fetched=$(grep -c '^GET /Update/.* 200$' "$out/requests.log" || true)
finished=$(grep -q '游戏资源更新完成，进入游戏中' "$out/Log.ute" && echo "finished, the game entered" || echo "NOT finished")
if grep -qx 'logon proof 0' "$out/road.marker" 2>/dev/null; then
  login="succeeded as $account_name; $(marked 's/^servers //p') servers listed, $(marked 's/^role on server \(.*\):.*/role on server \1/p')"
else
  login="FAILED: $(tail -1 "$out/road.marker" 2>/dev/null)"
fi
game_check=$(marked 's/^game server check //p')
game=$(marked 's/^game server \(.*\) connect 0$/connected to \1/p')
if [ -n "$game" ] && [ "$game_check" = 1 ]; then game="$game, check passed, role login $(marked 's/^role login //p')"
else game="FAILED${game:+ ($game, check ${game_check:-not answered})}"; fi
role=$(marked 's/^role \(.*\) level \(.*\)$/\1, level \2/p')
cat <<SUMMARY

The start-up road:
  version check:   $version
  resource update: $fetched file(s) fetched, $finished
  login:           $login
  game server:     $game
  role shown:      ${role:-none}
  screenshots:     $out/update-screen.png
                   $out/game-screen.png
                   $out/role-screen.png
SUMMARY
[ -n "$role" ] || { echo "road: the run did not reach the role" >&2; exit 1; }
