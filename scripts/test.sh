#!/usr/bin/env bash
# Sets the machine up, builds both deliverables (agent, agent32) with their
# tests and runs every test: in each tree the unit tests, then the trials
# against the real simulation server (label "trial"). Fails when anything fails.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$repo/scripts/setup.sh"
"$repo/scripts/setup-server.sh"
status=0
for kind in x86_64 i386; do
  echo "== $kind"
  "$repo/scripts/build.sh" "$kind"
  (cd "$repo/build/$kind" && ctest --output-on-failure -j "$(nproc)" --timeout 600 -LE '^trial') || status=1
  (cd "$repo/build/$kind" && ctest --output-on-failure -L '^trial$') || status=1
done
exit $status
