#!/usr/bin/env bash
# Sets the machine up, builds both deliverables (agent, agent32) with their
# tests and runs every test. Fails when anything fails.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$repo/scripts/setup.sh"
status=0
for kind in x86_64 i386; do
  echo "== $kind"
  "$repo/scripts/build.sh" "$kind"
  (cd "$repo/build/$kind" && ctest --output-on-failure -j "$(nproc)" --timeout 600) || status=1
done
exit $status
