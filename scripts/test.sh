#!/usr/bin/env bash
# Sets the machine up, builds both deliverables (agent, agent32) with their
# tests and runs every test: in each tree the unit tests, the unit binary once
# more in one process with its tests in a random order (no test may depend on
# another's leftovers), then the trials against the real simulation server
# (label "trial"). Fails when anything fails.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
case "${1:-}" in
  "") ;;
  -h|--help)
    cat <<'USAGE'
usage: scripts/test.sh

Sets up (scripts/setup.sh --tests, scripts/setup-server.sh), builds the x86_64
and i386 trees and runs in each: the unit tests, the unit binary once more with
its tests shuffled, then the short trials against the real server (label
"trial"). Exit status 0 when everything passed, 1 otherwise. Environment: JOBS
(parallel compile jobs).
USAGE
    exit 0 ;;
  *) echo "test.sh: no options but --help" >&2; exit 2 ;;
esac
"$repo/scripts/setup.sh" --tests
"$repo/scripts/setup-server.sh"
status=0
for kind in x86_64 i386; do
  echo "== $kind"
  "$repo/scripts/build.sh" "$kind"
  (cd "$repo/build/$kind" && ctest --no-tests=error --output-on-failure -j "$(nproc)" --timeout 600 -LE '^trial') ||
    status=1
  emulator=()
  if [ "$kind" = i386 ]; then emulator=(qemu-i386); fi
  echo "== $kind: unit tests shuffled in one process"
  (cd "$repo" && "${emulator[@]}" "$repo/build/$kind/lorvane_tests" --gtest_shuffle \
      --gtest_filter='-AgentProgram.*' --gtest_brief=1) || status=1
  (cd "$repo/build/$kind" && ctest --output-on-failure -L '^trial$') || status=1
done
exit $status
