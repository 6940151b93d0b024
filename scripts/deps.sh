#!/usr/bin/env bash
# Installs the Debian packages Ravelton needs to build, run and test, if any are missing.
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  libfreetype-dev fonts-pc libpng-dev libcli11-dev libgtest-dev libvterm-dev
  libsdl2-dev libx11-dev xvfb xdotool xclip openbox strace libblkid-dev zlib1g-dev
  weston libweston-10-dev xwayland
  debhelper lintian appstream
  dosfstools mtools fdisk
  groff-base man-db mandoc desktop-file-utils bash-completion tzdata
  clang-format-14
)

missing=()
for p in "${packages[@]}"; do
  # Installed, or installed with its triggers yet to run (as while another install is at work).
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -qE "^[a-z]+ ok (installed|triggers-pending|triggers-awaited)$"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "need root (or sudo) to install: ${missing[*]}" >&2; exit 1; }
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
# While another package manager holds its lock, wait for it (up to ten minutes) rather than fail:
# install waits by itself; update has no such setting, so it is tried again while the lock is why.
apt_get() {
  local tries=300 err
  while :; do
    if err=$({ $sudo apt-get -o DPkg::Lock::Timeout=600 "$@" 2>&1 1>&3; } 3>&1); then
      [ -z "$err" ] || echo "$err" >&2
      return 0
    fi
    if [[ $err != *"Could not get lock"* ]] || ((--tries == 0)); then
      echo "$err" >&2
      return 100
    fi
    [ $tries -eq 299 ] && echo "Waiting for another package manager to finish..."
    sleep 2
  done
}
apt_get update -qq
apt_get install -y -qq --no-install-recommends "${missing[@]}"
