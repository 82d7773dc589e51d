#!/usr/bin/env bash
# Installs what the agent needs on a Debian 12 machine. Safe to run again:
# when everything is in place it does nothing.
#
#   scripts/setup.sh           the 64-bit agent: compiler, CMake, Boost, sfsexp,
#                              and the simulator's scene files
#   scripts/setup.sh --tests   also the tests and the 32-bit build: GoogleTest,
#                              Google Benchmark, the i386 toolchain and
#                              libraries, qemu, and the sfsexp sources for the
#                              static 32-bit library
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
deps="$repo/build/deps"

with_tests=0
case "${1:-}" in
  "") ;;
  --tests) with_tests=1 ;;
  -h|--help)
    cat <<'USAGE'
usage: scripts/setup.sh [--tests]

Installs what is missing (apt-get; needs root or sudo) and does nothing when
everything is in place.
  (none)    the 64-bit agent: compiler, CMake, Boost, sfsexp, and the
            simulator's scene files in /usr/local/share/rcssserver3d/
  --tests   also the tests and the 32-bit build (agent32): GoogleTest, Google
            Benchmark, the i386 toolchain and libraries, qemu, and the sfsexp
            sources in build/deps/ (needed by scripts/build.sh i386)
USAGE
    exit 0 ;;
  *) echo "setup.sh: unknown option '$1' (only --tests; see scripts/setup.sh --help)" >&2; exit 2 ;;
esac

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

agent_pkgs=(build-essential cmake pkg-config
  libboost-dev libboost-program-options-dev libboost-thread-dev libboost-date-time-dev
  libsexp-dev)
test_pkgs=(file libgtest-dev libgmock-dev libbenchmark-dev)
i386_pkgs=(g++-multilib libboost-dev:i386 libboost-program-options-dev:i386
  libboost-thread-dev:i386 libboost-date-time-dev:i386 libgtest-dev:i386 libgmock-dev:i386
  qemu-user dpkg-dev)

# A package counts as installed only when dpkg lists it under exactly this name
# (with i386 enabled, a bare name also matches the other architecture).
installed() {
  local want=$1 name=$1
  case "$want" in *:*) ;; *) name="$want:$(dpkg --print-architecture)";; esac
  dpkg-query -W -f='${binary:Package} ${Status}\n' "$want" 2>/dev/null |
    awk -v n="$name" -v b="${want%%:*}" '($1==n || $1==b) && $4=="installed" {f=1} END {exit !f}'
}

wanted=("${agent_pkgs[@]}")
if [ $with_tests -eq 1 ]; then wanted+=("${test_pkgs[@]}" "${i386_pkgs[@]}"); fi
missing=()
for p in "${wanted[@]}"; do
  installed "$p" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  if [ $with_tests -eq 1 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    $SUDO dpkg --add-architecture i386
  fi
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# sfsexp sources for the static i386 library (Debian ships no libsexp.a),
# from the Debian archive with its signatures checked: the source index is
# verified against the archive keyring, the files against the index.
if [ $with_tests -eq 1 ] && [ ! -f "$deps/sfsexp/src/sexp.h" ]; then
  echo "setup: fetching the sfsexp source package"
  keyring=/usr/share/keyrings/debian-archive-keyring.gpg
  if [ ! -f "$keyring" ]; then
    echo "setup: $keyring is missing (package debian-archive-keyring)" >&2
    exit 1
  fi
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  mkdir -p "$work/lists/partial" "$work/archives/partial" "$work/parts"
  # deb-src lines derived from the machine's own Debian mirror.
  uri=$(grep -h -E '^(URIs:|deb )' /etc/apt/sources.list.d/*.sources /etc/apt/sources.list 2>/dev/null |
        grep -m1 -o -E 'https?://[^ ]*debian/?' || true)
  uri=${uri:-http://deb.debian.org/debian}
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
  echo "deb-src [signed-by=$keyring] $uri $codename main" > "$work/sources.list"
  aptopts=(-o "Dir::Etc::sourcelist=$work/sources.list" -o "Dir::Etc::sourceparts=$work/parts"
           -o "Dir::State::Lists=$work/lists" -o "Dir::Cache::archives=$work/archives"
           -o "APT::Sandbox::User=root")
  apt-get "${aptopts[@]}" update -q >/dev/null
  (cd "$work" && apt-get "${aptopts[@]}" source --download-only sfsexp >/dev/null)
  dsc=$(ls "$work"/sfsexp_*.dsc | head -n1)
  # dpkg-source checks the files against the checksums of the .dsc. It also
  # tries the maintainer's signature, which needs the debian-keyring package
  # and only warns without it: the archive's signature above already covers
  # the .dsc. Its output is shown when it fails.
  if ! out=$(cd "$work" && dpkg-source -x "$dsc" src 2>&1); then
    echo "$out" >&2
    echo "setup: unpacking the sfsexp sources failed" >&2
    exit 1
  fi
  mkdir -p "$deps"
  rm -rf "$deps/sfsexp"
  mv "$work/src" "$deps/sfsexp"
fi

# The simulator's scene files: the agent reads them from the server's install
# folder. Development and CI machines carry a copy in ../shared beside the
# checkout (or in $LORVANE_SHARED_DIR).
scenes="$repo/../shared/rcssserver3d-data"
for d in ${LORVANE_SHARED_DIR:+"$LORVANE_SHARED_DIR"} "$repo/../shared"; do
  if [ -d "$d/rcssserver3d-data/rsg" ]; then scenes="$d/rcssserver3d-data"; break; fi
done
target=/usr/local/share/rcssserver3d
if [ ! -f "$target/rsg/agent/nao/nao.rsg" ]; then
  if [ ! -d "$scenes/rsg" ]; then
    echo "setup: no scene files in $target and none in $scenes to install" \
         "(put the shared folder beside the checkout, or give LORVANE_SHARED_DIR=FOLDER)" >&2
    exit 1
  fi
  echo "setup: installing the simulator's scene files into $target"
  $SUDO mkdir -p "$target"
  $SUDO cp -r "$(cd "$scenes" && pwd)/rsg" "$target/"
fi
echo "setup: done"
