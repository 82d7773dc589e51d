# Shared by scripts/start.sh and scripts/stop.sh (sourced, not run): where a
# started team is recorded and what /proc says about its processes.
#
# A team started against HOST:PORT under the name TEAM is recorded in
# build/teams/HOST/PORT/TEAM/ of the checkout, one folder for each part, so
# that no other host, port and team share it: "players" holds one line per
# player, "UNUM PID START" (START: the process's start time from /proc, so that
# a number the system has handed to a new process since is never taken for the
# player), "team" names the team for messages, and player-UNUM.log holds each
# player's standard output and error.

team_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# The rule the agent applies to its team name and server host: letters,
# digits, '.', '_' and '-', not empty, no "..".
plain_name() {
  [[ -n $1 && $1 != *..* && $1 =~ ^[A-Za-z0-9._-]+$ ]]
}

# The longest team name taken: it becomes a folder name of the record (255
# bytes at most) and a part of the file names of the agent's message logs.
team_name_max=64

# check_names HOST PORT TEAM: says in one line what is wrong with them, with
# status 1; nothing, with status 0, when all three can be used
check_names() {
  if ! plain_name "$1"; then
    echo "the host '$1' is refused: letters, digits, '.', '_' and '-' only, no '..'"
  elif [ "$1" = . ]; then
    echo "the host '.' is refused: '.' alone names no host"
  elif ! port_number "$2"; then
    echo "the port '$2' is not a number from 1 to 65535"
  elif ! plain_name "$3"; then
    echo "the team name '$3' is refused: letters, digits, '.', '_' and '-' only, no '..'"
  elif [ "$3" = . ]; then
    echo "the team name '.' is refused: '.' alone is no name"
  elif [ ${#3} -gt $team_name_max ]; then
    echo "the team name '${3:0:20}...' is refused: ${#3} characters, $team_name_max at most"
  else
    return 0
  fi
  return 1
}

# A port number as the server takes it: 1 to 65535, decimal digits only.
port_number() {
  [[ $1 =~ ^[0-9]{1,5}$ ]] && [ "$((10#$1))" -ge 1 ] && [ "$((10#$1))" -le 65535 ]
}

# LORVANE_TEAMS_DIR moves the records elsewhere (the trials keep them in their
# run folders).
teams_dir=${LORVANE_TEAMS_DIR:-$team_root/build/teams}

# team_dir HOST PORT TEAM: the team's record folder
team_dir() {
  echo "$teams_dir/$1/$2/$3"
}

# team_dirs: the record folders there are, one a line
team_dirs() (
  shopt -s dotglob nullglob   # a host or team name may start with '.'
  for d in "$teams_dir"/*/*/*/; do
    echo "${d%/}"
  done
)

# proc_stat PID: "STATE THREADS START" of that process (START: its start time
# in clock ticks after boot); nothing, and status 1, when there is none.
proc_stat() {
  local s
  { read -r s < "/proc/$1/stat"; } 2>/dev/null || return 1
  s=${s##*) }   # the command name may hold blanks and parentheses
  # shellcheck disable=SC2206
  local -a f=($s)
  echo "${f[0]} ${f[17]} ${f[19]}"
}

# proc_tree PID: "PID STATE THREADS START" of that process and of every
# process below it, the process itself first; nothing when it is gone.
proc_tree() {
  local -a queue=("$1") kids
  local i=0 p st t line
  while [ $i -lt ${#queue[@]} ]; do
    p=${queue[$i]}
    i=$((i + 1))
    st=$(proc_stat "$p") || continue
    echo "$p $st"
    if [ -e "/proc/$p/task/$p/children" ]; then
      for t in /proc/"$p"/task/*/children; do
        line=
        { read -r line < "$t"; } 2>/dev/null || true
        # shellcheck disable=SC2206
        kids=($line)
        queue+=("${kids[@]}")
      done
    else
      # a kernel without the children lists: every process's parent
      # shellcheck disable=SC2207
      kids=($(cat /proc/[0-9]*/stat 2>/dev/null |
              awk -v p="$p" '{ s = $0; sub(/^[0-9]+ \(.*\) /, "", s); split(s, f, " ");
                               if (f[2] == p) print $1 }'))
      queue+=("${kids[@]}")
    fi
  done
}

# proc_start PID: the process's start time, or nothing when there is no such
# process.
proc_start() {
  local st
  st=$(proc_stat "$1") || return 0
  echo "${st##* }"
}

# player_alive PID START: the process started as that player still runs
# (an ended one that nobody has waited for yet counts as ended).
player_alive() {
  local st
  st=$(proc_stat "$1") || return 1
  # shellcheck disable=SC2086
  set -- "$2" $st
  [ "$2" != Z ] && [ "$2" != X ] && [ "$4" = "$1" ]
}

# stop_players FILE [SECONDS]: stops the players recorded in FILE that still
# run, each with everything it started (a wrapper's agent, an emulator):
# SIGTERM, then SIGKILL to what is left after SECONDS (default 10). Prints
# "UNUM PID" of each player it stopped.
stop_players() {
  local file=$1 wait_s=${2:-10} unum pid start line
  local -a targets=() stopped=()
  [ -f "$file" ] || return 0
  while read -r unum pid start; do
    [ -n "${pid:-}" ] || continue
    player_alive "$pid" "$start" || continue
    stopped+=("$unum $pid")
    # the whole tree first: a shell wrapper that ends leaves its agent to init
    while read -r line; do
      # shellcheck disable=SC2086
      set -- $line
      [ "$2" = Z ] || targets+=("$1 $4")
    done < <(proc_tree "$pid")
  done < "$file"
  [ ${#targets[@]} -gt 0 ] || return 0
  local t
  for t in "${targets[@]}"; do kill -TERM "${t%% *}" 2>/dev/null || true; done
  local end=$(( $(date +%s) + wait_s )) left killed=0
  while :; do
    left=0
    for t in "${targets[@]}"; do
      if player_alive "${t%% *}" "${t#* }"; then left=1; fi
    done
    [ $left -eq 1 ] || break
    if [ "$(date +%s)" -ge "$end" ]; then
      [ $killed -eq 0 ] || break
      for t in "${targets[@]}"; do
        if player_alive "${t%% *}" "${t#* }"; then kill -KILL "${t%% *}" 2>/dev/null || true; fi
      done
      killed=1
      end=$(( $(date +%s) + 5 ))
    fi
    sleep 0.1
  done
  printf '%s\n' "${stopped[@]}"
}
