#!/usr/bin/env bash
# Installs everything the agent and its tests need on a Debian 12 machine, and
# fetches the sfsexp sources for the static 32-bit build. Safe to run again:
# when everything is in place it does nothing.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
deps="$repo/build/deps"

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

host_pkgs=(build-essential cmake pkg-config file
  libboost-dev libboost-program-options-dev libboost-thread-dev libboost-date-time-dev
  libsexp-dev libgtest-dev libgmock-dev libbenchmark-dev)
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

missing=()
for p in "${host_pkgs[@]}" "${i386_pkgs[@]}"; do
  installed "$p" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $SUDO dpkg --add-architecture i386
  fi
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# sfsexp sources for the static i386 library (Debian ships no libsexp.a).
if [ ! -f "$deps/sfsexp/src/sexp.h" ]; then
  echo "setup: fetching the sfsexp source package"
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  mkdir -p "$work/lists/partial" "$work/archives/partial" "$work/parts"
  # deb-src lines derived from the machine's own Debian mirror.
  uri=$(grep -h -E '^(URIs:|deb )' /etc/apt/sources.list.d/*.sources /etc/apt/sources.list 2>/dev/null |
        grep -m1 -o -E 'https?://[^ ]*debian/?' || true)
  uri=${uri:-http://deb.debian.org/debian}
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
  echo "deb-src [trusted=yes] $uri $codename main" > "$work/sources.list"
  aptopts=(-o "Dir::Etc::sourcelist=$work/sources.list" -o "Dir::Etc::sourceparts=$work/parts"
           -o "Dir::State::Lists=$work/lists" -o "Dir::Cache::archives=$work/archives"
           -o "APT::Sandbox::User=root")
  apt-get "${aptopts[@]}" update -q >/dev/null
  (cd "$work" && apt-get "${aptopts[@]}" source --download-only sfsexp >/dev/null)
  dsc=$(ls "$work"/sfsexp_*.dsc | head -n1)
  (cd "$work" && dpkg-source --no-check -x "$dsc" src >/dev/null)
  mkdir -p "$deps"
  rm -rf "$deps/sfsexp"
  mv "$work/src" "$deps/sfsexp"
fi

# The simulator's scene files: the agent reads them from the server's install
# folder. Development and CI machines carry a copy beside the checkout.
scenes=""
for d in "$repo/../shared/rcssserver3d-data" "$repo/../../shared/rcssserver3d-data" /work/shared/rcssserver3d-data; do
  if [ -d "$d/rsg" ]; then scenes=$(cd "$d" && pwd); break; fi
done
target=/usr/local/share/rcssserver3d
if [ -n "$scenes" ] && [ ! -f "$target/rsg/agent/nao/nao.rsg" ]; then
  echo "setup: installing the simulator's scene files into $target"
  $SUDO mkdir -p "$target"
  $SUDO cp -r "$scenes/rsg" "$target/"
fi
echo "setup: done"
