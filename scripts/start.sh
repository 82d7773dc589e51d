#!/usr/bin/env bash
# Starts the lorvane team against a simulation server: the goalkeeper
# (uniform number 1) and the field player (4), each as its own process, in the
# background. The players end when the server closes their links.
#
#   scripts/start.sh [host [port [teamname]]]     defaults: localhost 3100 Tarvik
#
# The agent binary is taken from $LORVANE_AGENT, else ./agent beside this
# folder, else build/x86_64/agent. The players run in the repository root,
# where formation.conf lies.
set -euo pipefail

host=${1:-localhost}
port=${2:-3100}
team=${3:-Tarvik}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

agent=${LORVANE_AGENT:-}
if [ -z "$agent" ]; then
  for candidate in "$root/agent" "$root/build/x86_64/agent"; do
    if [ -x "$candidate" ]; then agent=$candidate; break; fi
  done
fi
if [ -z "$agent" ] || [ ! -x "$agent" ]; then
  echo "start.sh: no agent binary found; build it first (scripts/build.sh x86_64)" >&2
  exit 1
fi

cd "$root"
for unum in 1 4; do
  "$agent" --server "$host" --port "$port" --teamname "$team" --unum "$unum" \
           --formation_conf formation.conf &
  echo "start.sh: player $unum of $team started (pid $!) against $host:$port"
  # the server takes the players one after the other
  sleep 1
done
