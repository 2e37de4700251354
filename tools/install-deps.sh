#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (see README.md).
set -euo pipefail
PKGS=(g++ make cmake libncurses-dev libgtest-dev libgmock-dev libbenchmark-dev tmux binutils clang libclang-rt-14-dev srecord python3 python3-intelhex chirp strace)
# The Windows build (make windows, test-windows, dist-windows): the MinGW-w64
# cross compiler, GoogleTest's sources for it, wine to run the tests, zip and
# groff (codeplug's manual as text) for the package. Optional: INSTALL_WINDOWS=0
# leaves them out, and a failure to install them only warns.
WINDOWS_PKGS=(g++-mingw-w64-x86-64-posix mingw-w64 googletest wine wine64 zip groff-base)
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
updated=0
install_missing() {
  local missing=()
  for p in "$@"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ $updated -eq 0 ]; then
    $SUDO apt-get update
    updated=1
  fi
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y "${missing[@]}"
}
install_missing "${PKGS[@]}"
if [ "${INSTALL_WINDOWS:-1}" != 0 ]; then
  install_missing "${WINDOWS_PKGS[@]}" ||
    echo "install-deps: the Windows build's packages could not be installed; make windows will not work" >&2
fi
# The page (make web, test-web): Debian's emscripten and chromium, and the
# browser tests' npm packages (web/package-lock.json). Optional as well:
# INSTALL_WEB=0 leaves them out, and a failure only warns.
if [ "${INSTALL_WEB:-1}" != 0 ]; then
  # A node that is not Debian's may already be there: npm then comes with it.
  web_pkgs=(emscripten chromium)
  command -v node >/dev/null 2>&1 || web_pkgs+=(nodejs)
  command -v npm >/dev/null 2>&1 || web_pkgs+=(npm)
  if install_missing "${web_pkgs[@]}"; then
    (cd "$(dirname "$0")/../web" && npm ci --no-audit --no-fund) ||
      echo "install-deps: the page's npm packages could not be installed; make test-web will not work" >&2
  else
    echo "install-deps: the page's packages could not be installed; make web will not work" >&2
  fi
fi
