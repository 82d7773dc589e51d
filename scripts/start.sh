#!/usr/bin/env bash
# Starts the lorvane team against a simulation server: the goalkeeper
# (uniform number 1) and the field player (4) of the formation "2v2" in
# formation.conf, each as its own process in the background, one after the
# other: the next starts once the one before has joined the server. Returns
# when both have joined. The players end when the server closes their links,
# or with scripts/stop.sh.
set -uo pipefail

usage() {
  cat <<'USAGE'
usage: scripts/start.sh [--timeout SECONDS] [HOST [PORT [TEAMNAME]]]

Starts the goalkeeper (1) and the field player (4) against the simulation
server at HOST:PORT (defaults: localhost 3100 Tarvik), one after the other,
and returns once both have joined the server (the server has given each its
uniform number: the player says so in its output). A team name has 64
characters at most.

  -h, --help          this text
  --timeout SECONDS   how long each player may take to join, 1 to 3600
                      (default 60)

The agent program: $LORVANE_AGENT, else ./agent in the checkout, else
build/x86_64/agent. The players run in the checkout's top folder (where
formation.conf and data/ are). What was started is recorded in
build/teams/HOST/PORT/TEAMNAME/ (pids; player-1.log and player-4.log hold each
player's output); scripts/stop.sh HOST PORT TEAMNAME stops that team.

Exit status: 0 both players joined; 1 a player ended or did not join in time
(its output is shown; the players already started are stopped again), no
agent program, or the team already runs; 2 a bad argument.
USAGE
}

fail_usage() {
  echo "start.sh: $1 (see scripts/start.sh --help)" >&2
  exit 2
}

timeout_s=${LORVANE_START_TIMEOUT:-60}
args=()
while [ $# -gt 0 ]; do
  case "$1" in
    -h|--help) usage; exit 0 ;;
    --timeout) [ $# -ge 2 ] || fail_usage "--timeout needs a number of seconds"
               timeout_s=$2; shift 2 ;;
    --timeout=*) timeout_s=${1#--timeout=}; shift ;;
    --) shift; args+=("$@"); break ;;
    -*) fail_usage "unknown option '$1'" ;;
    *) args+=("$1"); shift ;;
  esac
done
[ ${#args[@]} -le 3 ] || fail_usage "too many arguments: ${args[*]}"
# (digits first: bash's own arithmetic wraps around, or stops, on longer numbers)
[[ $timeout_s =~ ^[0-9]{1,9}$ ]] && [ $((10#$timeout_s)) -ge 1 ] && [ $((10#$timeout_s)) -le 3600 ] ||
  fail_usage "the timeout '$timeout_s' is not a whole number of seconds from 1 to 3600"
timeout_s=$((10#$timeout_s))

host=${args[0]:-localhost}
port=${args[1]:-3100}
team=${args[2]:-Tarvik}

. "$(dirname "${BASH_SOURCE[0]}")/lib/team.sh"
root=$team_root

wrong=$(check_names "$host" "$port" "$team") || fail_usage "$wrong"
port=$((10#$port))

agent=${LORVANE_AGENT:-}
if [ -n "$agent" ]; then
  if [ ! -f "$agent" ] || [ ! -x "$agent" ]; then
    echo "start.sh: LORVANE_AGENT names no program: $agent" >&2
    exit 1
  fi
else
  for candidate in "$root/agent" "$root/build/x86_64/agent"; do
    if [ -f "$candidate" ] && [ -x "$candidate" ]; then agent=$candidate; break; fi
  done
  if [ -z "$agent" ]; then
    echo "start.sh: no agent program (neither ./agent nor build/x86_64/agent); build it with" \
         "scripts/build.sh x86_64, or run ./scripts/run.sh once (it sets up and builds)" >&2
    exit 1
  fi
fi

dir=$(team_dir "$host" "$port" "$team")
record="$dir/players"
mkdir -p "$dir"
if [ -f "$record" ]; then
  running=()
  while read -r unum pid start; do
    [ -n "${pid:-}" ] && player_alive "$pid" "$start" && running+=("player $unum (pid $pid)")
  done < "$record"
  if [ ${#running[@]} -gt 0 ]; then
    list=$(printf '%s, ' "${running[@]}")
    echo "start.sh: team $team already runs against $host:$port (${list%, });" \
         "stop it first: scripts/stop.sh $host $port $team" >&2
    exit 1
  fi
  rm -f "$record"
fi
: > "$record"
echo "team $team against $host:$port" > "$dir/team"

# A start-up that ends early (a player failed, or start.sh itself was
# interrupted) leaves nothing running and nothing recorded.
abandon() {
  stop_players "$record" 5 >/dev/null
  rm -f "$record"
}
trap 'abandon; echo "start.sh: interrupted; the players started are stopped" >&2; exit 130' INT
trap 'abandon; exit 143' TERM HUP

# A player has joined once the server has given it its uniform number: the
# agent then prints "joined team TEAM as number UNUM on the SIDE side" on its
# standard output, once. (Its threads tell nothing: an emulator adds its own.)
joined() {
  grep -qE "joined team ${team//./\\.} as number $1 on the [a-z]+ side\$" "$2"
}

show_output() {
  local log=$1
  if [ -s "$log" ]; then
    echo "start.sh: its output (${log#"$root"/}):" >&2
    # the exception texts end without a line end: add one
    sed 's/^/  /' "$log" >&2
    [ -z "$(tail -c1 "$log")" ] || echo >&2
  else
    echo "start.sh: it wrote nothing (${log#"$root"/})" >&2
  fi
}

cd "$root"
for unum in 1 4; do
  log="$dir/player-$unum.log"
  "$agent" --server "$host" --port "$port" --teamname "$team" --unum "$unum" \
           --formation_conf formation.conf < /dev/null > "$log" 2>&1 &
  pid=$!
  echo "$unum $pid $(proc_start "$pid")" >> "$record"
  end=$(( $(date +%s) + timeout_s ))
  while :; do
    state=$(proc_stat "$pid") || state=gone
    if [ "${state%% *}" = gone ] || [ "${state%% *}" = Z ]; then
      wait "$pid"
      status=$?
      echo "start.sh: player $unum of $team ended during its start-up against $host:$port" \
           "with status $status" >&2
      show_output "$log"
      abandon
      exit 1
    fi
    if joined "$unum" "$log"; then
      echo "start.sh: player $unum of $team joined $host:$port (pid $pid, output in ${log#"$root"/})"
      break
    fi
    if [ "$(date +%s)" -ge "$end" ]; then
      echo "start.sh: player $unum of $team has not joined $host:$port within $timeout_s s" \
           "(is its uniform number taken, or the server slow?); the players started are stopped" >&2
      show_output "$log"
      abandon
      exit 1
    fi
    sleep 0.1
  done
done
trap - INT TERM HUP
echo "start.sh: team $team runs against $host:$port; scripts/stop.sh $host $port $team stops it"
