#!/usr/bin/env bash
# Installs the simulation server the trials play against (rcssserver3d with
# the robot and field of our league's release) from the simulator package
# beside the checkout: ../shared/simulator, or $LORVANE_SHARED_DIR/simulator.
# The package's build.sh does nothing when the server installed under
# $SIM_PREFIX (default /usr/local) was built from the same package; otherwise
# it installs its Debian packages, builds and installs (minutes).
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

sim=""
for d in ${LORVANE_SHARED_DIR:+"$LORVANE_SHARED_DIR"} "$repo/../shared"; do
  if [ -f "$d/simulator/build.sh" ]; then sim=$(cd "$d/simulator" && pwd); break; fi
done
if [ -z "$sim" ]; then
  echo "setup-server: no simulator package (../shared/simulator/build.sh) beside the checkout" >&2
  exit 1
fi
prefix=${SIM_PREFIX:-/usr/local}
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

mkdir -p "$repo/build"
log="$repo/build/setup-server.log"
start=$(date +%s)
if ! $SUDO env JOBS="${JOBS:-$(nproc)}" bash "$sim/build.sh" "$prefix" > "$log" 2>&1; then
  tail -40 "$log" >&2
  echo "setup-server: building the simulation server failed (log: $log)" >&2
  exit 1
fi
if grep -q "nothing to do" "$log"; then
  echo "setup-server: simulation server in $prefix is up to date"
else
  echo "setup-server: simulation server built and installed in $prefix in $(( $(date +%s) - start )) s (log: $log)"
fi
