#!/usr/bin/env bash
# Sets the machine up, builds the agent and runs it.
#   scripts/run.sh                  no server needed: the agent replays the bundled
#                                   recording of a real server (port 0) and exits 0
#   scripts/run.sh [agent options]  anything else goes to the agent as it stands,
#                                   e.g. --server HOST --port 3100 --teamname T --unum 4
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$repo/scripts/setup.sh" >/dev/null
LORVANE_TESTS=OFF "$repo/scripts/build.sh" x86_64 --target agent >/dev/null
cd "$repo"
if [ $# -eq 0 ]; then
  # replay reads the log that recording would have written: logs/TEAM-UNUM/HOST.log
  mkdir -p logs/Test-1
  cp data/replay/server-messages-nao.log logs/Test-1/localhost.log
  set -- --teamname Test --unum 1 --port 0
fi
exec "$repo/build/x86_64/agent" "$@"
