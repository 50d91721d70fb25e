#!/usr/bin/env bash
# libjpeg-turbo for the imaging kit, from Debian's source package, as a static library in
# build/deps/<flavour>/{include,lib}:
#   bash tools/libjpeg-turbo.sh [mingw|native|fuzz]...   (default: mingw)
#   mingw   i686 MinGW with the project's toolchain, NASM SIMD on (the kit DLLs)
#   native  the host compiler, SIMD on (portable-core benchmark)
#   fuzz    clang with AddressSanitizer and UndefinedBehaviorSanitizer (the fuzzer)
# The source is fetched once with apt-get source through a private sources list and state
# folder under build/deps/apt, so the machine's own apt configuration is left as it is.
# A flavour that is already built is skipped.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
deps=$root/build/deps
suite=bookworm
mkdir -p "$deps"

fetch() {
  local found
  found=$(find "$deps" -maxdepth 1 -type d -name 'libjpeg-turbo-*' | sort | tail -1)
  if [ -n "$found" ] && [ -f "$found/.fetched" ]; then
    src=$found
    return
  fi
  # The Debian mirror this machine uses, as a source repository.
  local mirror
  mirror=$( { cat /etc/apt/sources.list 2>/dev/null || true
              cat /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources 2>/dev/null || true; } |
            awk '/^[[:space:]]*#/ { next }
                 /^URIs:/ { for (i = 2; i <= NF; i++) if ($i ~ /\/debian\/?$/) { print $i; exit } }
                 /^deb[[:space:]]/ { for (i = 2; i <= NF; i++) if ($i ~ /^[a-z+]+:\/\/.*\/debian\/?$/) { print $i; exit } }')
  [ -n "$mirror" ] || { echo "libjpeg-turbo: no Debian mirror in the apt sources of this machine" >&2; exit 1; }
  local apt=$deps/apt
  mkdir -p "$apt/state/lists/partial" "$apt/cache/archives/partial"
  local keyring=/usr/share/keyrings/debian-archive-keyring.gpg
  local opt=""
  [ -f "$keyring" ] && opt="[signed-by=$keyring] "
  printf 'deb-src %s%s %s main\ndeb-src %s%s %s-updates main\n' "$opt" "$mirror" "$suite" "$opt" "$mirror" "$suite" \
    >"$apt/sources.list"
  local o=(-o "Dir::Etc::SourceList=$apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
           -o "Dir::State=$apt/state" -o "Dir::Cache=$apt/cache" -o APT::Sandbox::User=root)
  echo "libjpeg-turbo: fetching Debian's source package"
  apt-get "${o[@]}" -qq update
  rm -rf "$deps"/libjpeg-turbo-* "$deps"/libjpeg-turbo_*
  (cd "$deps" && apt-get "${o[@]}" -qq source "libjpeg-turbo/$suite" >/dev/null)
  src=$(find "$deps" -maxdepth 1 -type d -name 'libjpeg-turbo-*' | sort | tail -1)
  [ -n "$src" ] && [ -f "$src/jpeglib.h" ] || { echo "libjpeg-turbo: no source unpacked" >&2; exit 1; }
  touch "$src/.fetched"
}

build() {
  local flavour=$1 prefix=$deps/$1
  local stamp="$prefix/built-from-$(basename "$src")"
  [ -f "$stamp" ] && [ -f "$prefix/lib/libjpeg.a" ] && return
  local args=(-DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DCMAKE_BUILD_TYPE=Release
              -DCMAKE_POSITION_INDEPENDENT_CODE=ON -DCMAKE_INSTALL_PREFIX="$prefix")
  case $flavour in
    mingw) args+=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" -DWITH_SIMD=ON -DREQUIRE_SIMD=ON) ;;
    native) args+=(-DWITH_SIMD=ON -DREQUIRE_SIMD=ON) ;;
    fuzz)
      # Instrumented C code only: the SIMD assembly would hide its reads from the sanitizer.
      local san="-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=undefined -g -O1"
      args+=(-DCMAKE_C_COMPILER=clang -DWITH_SIMD=OFF "-DCMAKE_C_FLAGS=$san") ;;
    *) echo "libjpeg-turbo: unknown flavour $flavour" >&2; exit 2 ;;
  esac
  echo "libjpeg-turbo: building $flavour"
  local bdir=$deps/build-$flavour
  rm -rf "$bdir" "$prefix"
  cmake -S "$src" -B "$bdir" "${args[@]}" >"$deps/build-$flavour.log" 2>&1 ||
    { tail -40 "$deps/build-$flavour.log"; exit 1; }
  cmake --build "$bdir" --target jpeg-static -j"$(nproc)" >>"$deps/build-$flavour.log" 2>&1 ||
    { tail -40 "$deps/build-$flavour.log"; exit 1; }
  mkdir -p "$prefix/include" "$prefix/lib"
  cp "$src/jpeglib.h" "$src/jmorecfg.h" "$src/jerror.h" "$bdir/jconfig.h" "$prefix/include/"
  cp "$bdir/libjpeg.a" "$prefix/lib/"
  rm -rf "$bdir"
  touch "$stamp"
}

fetch
for flavour in "${@:-mingw}"; do
  build "$flavour"
done
