#!/usr/bin/env bash
# Sets the machine up, builds the agent and runs it.
#   scripts/run.sh                 replays the bundled server recording (no server needed)
#   scripts/run.sh [agent options] anything else is passed to the agent as it stands
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$repo/scripts/setup.sh" >/dev/null
"$repo/scripts/build.sh" x86_64 --target agent >/dev/null
cd "$repo"
exec "$repo/build/x86_64/agent" "$@"
