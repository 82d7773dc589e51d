#!/usr/bin/env bash
# Sets the machine up, builds the agent and runs it, saying on standard error
# what it does (set-up, build with its progress, what the agent plays, how it
# ended).
#   scripts/run.sh                  no server needed: the agent replays the bundled
#                                   recording of a real server (port 0) and exits 0
#   scripts/run.sh [agent options]  anything else goes to the agent as it stands,
#                                   e.g. --server HOST --port 3100 --teamname T --unum 4
set -uo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

usage() {
  cat <<'USAGE'
usage: scripts/run.sh [AGENT OPTIONS]

Installs what the agent needs (scripts/setup.sh), builds build/x86_64/agent and
runs it from the checkout's top folder; exits with the agent's exit status.
Without options the agent replays the bundled recording of a real server
(data/replay/, port 0: no server is contacted). With options, they go to the
agent as they stand, e.g.
  scripts/run.sh --server localhost --port 3100 --teamname Tarvik --unum 4

  -h, --help   this text (the agent's own --help prints nothing)

Logs: build/run-setup.log and build/run-build.log.
USAGE
}

case "${1:-}" in
  -h|--help) usage; exit 0 ;;
esac

say() { echo "run.sh: $*" >&2; }
mkdir -p "$repo/build"

setup_log="$repo/build/run-setup.log"
say "set-up: scripts/setup.sh installs what is missing (log build/run-setup.log)"
"$repo/scripts/setup.sh" 2>&1 | tee "$setup_log" | grep --line-buffered '^setup:' | sed -u 's/^/  /' >&2
status=${PIPESTATUS[0]}
if [ "$status" -ne 0 ]; then
  tail -n 20 "$setup_log" >&2
  say "the set-up failed with exit status $status (log build/run-setup.log)"
  exit "$status"
fi

# An existing tree keeps its tests: building with them switched off would
# drop them from the tree that scripts/test.sh and ctest use.
tests=OFF
cache="$repo/build/x86_64/CMakeCache.txt"
if [ -f "$cache" ]; then
  tests=$(sed -n 's/^LORVANE_TESTS:BOOL=//p' "$cache")
  tests=${tests:-OFF}
fi
build_log="$repo/build/run-build.log"
say "building build/x86_64/agent: scripts/build.sh x86_64 --target agent (log build/run-build.log)"
start=$(date +%s)
if [ -t 2 ]; then step=1; else step=25; fi
LORVANE_TESTS=$tests "$repo/scripts/build.sh" x86_64 --target agent 2>&1 | tee "$build_log" |
  awk -v step="$step" -v tty="$([ -t 2 ] && echo 1 || echo 0)" '
    # only the steps that do work: an up-to-date tree shows no progress
    /^\[ *[0-9]+%\] (Building|Linking)/ && match($0, /^\[ *[0-9]+%\]/) {
      p = substr($0, 2, RLENGTH - 3) + 0
      if (p >= next_p) {
        if (tty) printf "\r  build %3d%%", p > "/dev/stderr"
        else printf "  build %d%%\n", p > "/dev/stderr"
        fflush("/dev/stderr")
        while (next_p <= p) next_p += step
        shown = 1
      }
    }
    END { if (tty && shown) printf "\n" > "/dev/stderr" }'
status=${PIPESTATUS[0]}
if [ "$status" -ne 0 ]; then
  grep -E -m 20 'error|Error|CMake Error' "$build_log" >&2 || tail -n 20 "$build_log" >&2
  say "the build failed with exit status $status (log build/run-build.log)"
  exit "$status"
fi
if grep -q -E 'Building|Linking' "$build_log"; then
  say "built build/x86_64/agent in $(( $(date +%s) - start )) s"
else
  say "build/x86_64/agent is up to date"
fi

cd "$repo"
if [ $# -eq 0 ]; then
  # replay reads the log that recording would have written: logs/TEAM-UNUM/HOST.log
  replay=data/replay/server-messages-nao.log
  mkdir -p logs/Test-1
  cp "$replay" logs/Test-1/localhost.log
  messages=$(wc -l < "$replay")
  times=$(grep -o '(time (now [0-9.]*))' "$replay" | sed -n '1p;$p' | tr -dc '0-9.\n' | paste -sd ' ' -)
  say "replaying $replay: $messages server messages, $(awk -v t="$times" \
      'BEGIN { split(t, a, " "); printf "%.1f", a[2] - a[1] }') s of server time, as player 1 of team Test" \
      "(port 0: no server is contacted)"
  set -- --teamname Test --unum 1 --port 0
else
  say "running build/x86_64/agent $*"
fi
"$repo/build/x86_64/agent" "$@"
status=$?
case "$status" in
  0) meaning="a normal end" ;;
  1) meaning="its start-up failed: the formation, the robot model or the server link; its message is above" ;;
  2) meaning="its command line was refused; its message is above" ;;
  *) if [ "$status" -gt 128 ]; then meaning="ended by signal $((status - 128))"; else meaning="see README.md"; fi ;;
esac
say "the agent ended with exit status $status ($meaning)"
exit "$status"
