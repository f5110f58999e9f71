#!/usr/bin/env bash
# The engine layer stands on its own: its files include the engine's own headers, system and
# dependency headers, and only two pieces below it: the memory base class its root object
# derives from, and the platform log (the Android log's stand-in).
set -euo pipefail
root=${1:?source root}
outside=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$root/engine" --include='*.h' --include='*.cpp' \
  | grep -vE '#[[:space:]]*include[[:space:]]*"engine/' \
  | grep -vE '"(PelMemory/PelMemoryObject|androidhost/AndroidLog)\.h"' || true)
if [ -n "$outside" ]; then
  echo "engine/ includes files of the library:"
  echo "$outside"
  exit 1
fi
echo "engine/ includes only itself and the platform"
