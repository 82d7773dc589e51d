#!/usr/bin/env bash
# Stops the team that scripts/start.sh started against HOST:PORT under
# TEAMNAME, and nothing else: only the processes it recorded (and what they
# started), each checked to be the very process started then.
set -uo pipefail

usage() {
  cat <<'USAGE'
usage: scripts/stop.sh [HOST [PORT [TEAMNAME]]]
       scripts/stop.sh --all

Stops the players that scripts/start.sh started with the same HOST, PORT and
TEAMNAME (defaults: localhost 3100 Tarvik), as recorded in
build/teams/HOST/PORT/TEAMNAME/: SIGTERM, then SIGKILL to a player still there
after 10 s. The server removes their robots. The players' logs stay.

  -h, --help   this text
  --all        every team started from this checkout that still runs

Exit status: 0 the team is stopped, or none of it was running; 2 a bad
argument.
USAGE
}

fail_usage() {
  echo "stop.sh: $1 (see scripts/stop.sh --help)" >&2
  exit 2
}

all=0
args=()
while [ $# -gt 0 ]; do
  case "$1" in
    -h|--help) usage; exit 0 ;;
    --all) all=1; shift ;;
    --) shift; args+=("$@"); break ;;
    -*) fail_usage "unknown option '$1'" ;;
    *) args+=("$1"); shift ;;
  esac
done
[ ${#args[@]} -le 3 ] || fail_usage "too many arguments: ${args[*]}"
[ $all -eq 0 ] || [ ${#args[@]} -eq 0 ] || fail_usage "--all takes no host, port or team name"

. "$(dirname "${BASH_SOURCE[0]}")/lib/team.sh"

# stop_team DIR: stops the team recorded in DIR; prints what it did
stop_team() {
  local dir=$1 name stopped
  name=$(cat "$dir/team" 2>/dev/null) || name=${dir#"$teams_dir"/}
  stopped=$(stop_players "$dir/players")
  rm -f "$dir/players"
  if [ -n "$stopped" ]; then
    local what="" unum pid
    while read -r unum pid; do
      what+="${what:+, }player $unum (pid $pid)"
    done <<< "$stopped"
    echo "stop.sh: stopped $what of $name"
    return 0
  fi
  return 1
}

running_teams() {
  local d unum pid start
  while read -r d; do
    [ -f "$d/players" ] || continue
    while read -r unum pid start; do
      if [ -n "${pid:-}" ] && player_alive "$pid" "$start"; then
        cat "$d/team" 2>/dev/null || echo "${d#"$teams_dir"/}"
        break
      fi
    done < "$d/players"
  done < <(team_dirs)
}

if [ $all -eq 1 ]; then
  any=0
  while read -r d; do
    [ -f "$d/players" ] || continue
    stop_team "$d" && any=1
  done < <(team_dirs)
  [ $any -eq 1 ] || echo "stop.sh: no team started from this checkout runs"
  exit 0
fi

host=${args[0]:-localhost}
port=${args[1]:-3100}
team=${args[2]:-Tarvik}
wrong=$(check_names "$host" "$port" "$team") || fail_usage "$wrong"
port=$((10#$port))

dir=$(team_dir "$host" "$port" "$team")
if ! stop_team "$dir"; then
  others=$(running_teams | paste -sd ',' - | sed 's/,/, /g')
  echo "stop.sh: team $team does not run against $host:$port (nothing started from this checkout" \
       "runs under ${dir#"$team_root"/})${others:+; running: $others}"
fi
exit 0
