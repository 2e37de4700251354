#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (see README.md).
set -euo pipefail
PKGS=(g++ make cmake libncurses-dev libgtest-dev libgmock-dev libbenchmark-dev tmux binutils clang libclang-rt-14-dev srecord python3 python3-intelhex chirp)
missing=()
for p in "${PKGS[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y "${missing[@]}"
fi
