#!/usr/bin/env bash
# Installs what building and testing need on a Debian machine, if it is missing.
# Extra package names may be given as arguments.
set -euo pipefail

# libfast-float-dev: the library reads numbers with it; libmpfr-dev: the
# oracle's correctly rounded power (tests/oracle); python3-mpmath: the typed
# library's closed forms against 50 digits (tests/numbers_reference);
# libedit-dev, tmux and parallel: the program's calculator and its tests;
# pkg-config finds MPFR and libedit.
packages=(cmake make g++ clang pkg-config libgtest-dev libfast-float-dev libmpfr-dev python3-mpmath locales binutils
  libedit-dev tmux parallel "$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if [ ${#missing[@]} -gt 0 ]; then
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi

# A comma-decimal locale, to show that the host's locale changes nothing.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  $sudo sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
  $sudo locale-gen >/dev/null
fi
