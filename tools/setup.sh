#!/usr/bin/env bash
# Installs what the build and the Wine test bed need (Debian 12), skipping what is there.
set -euo pipefail
pkgs=(g++-mingw-w64-i686-posix wine wine32:i386 fonts-wine fonts-ipafont-mincho
      fonts-ipafont-gothic xvfb xauth cmake googletest locales
      nasm dpkg-dev)
# Running the manager: ImageMagick's import takes the screenshot, openbox manages the windows
# of the virtual display as a desktop would.
[ "${1:-}" = "--run" ] && pkgs+=(imagemagick openbox)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "setup: installing ${missing[*]}"
  $sudo dpkg --add-architecture i386
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
# libjpeg-turbo for the imaging kit, from Debian's source package (cached in build/deps).
bash "$(dirname "$0")/libjpeg-turbo.sh" mingw
