#!/usr/bin/env bash
# Configures and builds one tree: x86_64 (agent), i386 (agent32), or a
# sanitizer tree (asan: address+undefined, tsan: thread).
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
kind=${1:-x86_64}; shift || true
jobs=${JOBS:-$(nproc)}
dir="$repo/build/$kind"
# LORVANE_TESTS=OFF builds the agent without the tests (no GoogleTest and no
# test data needed)
case "$kind" in
  x86_64) args=() ;;
  i386)   args=(-DCMAKE_TOOLCHAIN_FILE="$repo/cmake/i386-toolchain.cmake") ;;
  asan)   args=(-DLORVANE_SANITIZE=address,undefined -DCMAKE_BUILD_TYPE=Debug) ;;
  tsan)   args=(-DLORVANE_SANITIZE=thread) ;;
  *) echo "build.sh: unknown tree '$kind' (x86_64, i386, asan, tsan)" >&2; exit 2 ;;
esac
args+=(-DLORVANE_TESTS="${LORVANE_TESTS:-ON}")
# configure every time: cheap, and a changed option or a new file takes effect
cmake -S "$repo" -B "$dir" "${args[@]}" >/dev/null
cmake --build "$dir" -j "$jobs" "$@"
