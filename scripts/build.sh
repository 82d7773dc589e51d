#!/usr/bin/env bash
# Configures and builds one tree: x86_64 (agent), i386 (agent32), or a
# sanitizer tree (asan: address+undefined, tsan: thread).
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
case "${1:-}" in
  -h|--help)
    cat <<'USAGE'
usage: scripts/build.sh [x86_64|i386|asan|tsan] [cmake --build options, e.g. --target agent]

Configures and builds one tree under build/ (default x86_64):
  x86_64   build/x86_64/agent, the tests and the benchmarks
  i386     build/i386/agent32 (32-bit, static) and its tests
  asan     the suite under AddressSanitizer and UBSan (build/asan)
  tsan     the suite under ThreadSanitizer (build/tsan)
Environment: JOBS (parallel compile jobs, default all cores), LORVANE_TESTS=OFF
(no tests: only GoogleTest-free targets, e.g. --target agent).
Needs: scripts/setup.sh for the 64-bit agent alone; scripts/setup.sh --tests for
the tests and for the i386 tree.
USAGE
    exit 0 ;;
esac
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
tests=${LORVANE_TESTS:-ON}
args+=(-DLORVANE_TESTS="$tests")

# Say which set-up command is missing before CMake fails on it.
missing=()
command -v cmake >/dev/null || missing+=(cmake)
command -v g++ >/dev/null || missing+=(g++)
if [ "$kind" = i386 ]; then
  [ -f "$repo/build/deps/sfsexp/src/sexp.h" ] || missing+=("the sfsexp sources in build/deps/sfsexp")
  compgen -G "/usr/lib/gcc/x86_64-linux-gnu/*/32/libstdc++.a" >/dev/null || missing+=(g++-multilib)
  [ -f /usr/lib/i386-linux-gnu/libboost_program_options.a ] || missing+=("the i386 Boost libraries")
  if [ "$tests" = ON ]; then
    [ -f /usr/lib/i386-linux-gnu/libgtest.a ] || missing+=("the i386 GoogleTest")
    command -v qemu-i386 >/dev/null || missing+=(qemu-i386)
  fi
elif [ "$tests" = ON ]; then
  [ -f /usr/lib/x86_64-linux-gnu/libgtest.a ] || missing+=(GoogleTest)
fi
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$kind" = i386 ] || [ "$tests" = ON ]; then
    echo "build.sh: the $kind tree needs what 'scripts/setup.sh --tests' installs" \
         "(missing: $(IFS=,; echo "${missing[*]}" | sed 's/,/, /g')); run: scripts/setup.sh --tests" >&2
    if [ "$kind" = x86_64 ]; then
      echo "build.sh: or build the agent alone: LORVANE_TESTS=OFF scripts/build.sh x86_64 --target agent" >&2
    fi
  else
    echo "build.sh: missing $(IFS=,; echo "${missing[*]}" | sed 's/,/, /g'); run: scripts/setup.sh" >&2
  fi
  exit 1
fi
# configure every time: cheap, and a changed option or a new file takes effect
cmake -S "$repo" -B "$dir" "${args[@]}" >/dev/null
cmake --build "$dir" -j "$jobs" "$@"
