#!/usr/bin/env bash
# Benchmark of the imaging kit (not a test: it only prints times).
# On a generated 4000 x 3000 24-bit image it measures
#  - natively, the portable core: BMP load, 24 -> 8 and 24 -> 4 bits with an
#    optimised palette and error diffusion, 50 % resize, JPEG encode and decode
#    (libjpeg-turbo, quality 80);
#  - under Wine, the kit DLLs as the manager calls them (after tools/build.sh):
#    BMP load, the same conversions and resize, JPEG save (quality 80) and
#    JPEG load of that file;
#  - when ImageMagick is installed, `convert` on the same files for the same
#    operations (-dither FloydSteinberg -colors 256 / 16, -resize 50%,
#    -quality 80), and the ratio kit / convert (below 1: the kit is faster).
#    convert's times for an operation have its own BMP load subtracted.
set -euo pipefail
cd "$(dirname "$0")/.."
out=build/bench
mkdir -p "$out"
bash tools/libjpeg-turbo.sh native
jpeg=build/deps/native
c++ -std=c++17 -O2 -Iimgkit/include -I$jpeg/include imgkit/bench/bench_core.cpp imgkit/core/*.cpp \
  $jpeg/lib/libjpeg.a -o "$out/bench_core"
echo "== portable core (native)"
"$out/bench_core" "$out"

declare -A kit
if [ -f build/bin/imgkit_bench.exe ]; then
  echo "== kit DLLs (Wine)"
  . tools/wine-env.sh build
  bash tools/wine-prefix.sh build >/dev/null 2>&1 || true
  winout=$(winepath -w "$out" 2>/dev/null)
  while read -r tag name secs; do
    [ "$tag" = kit ] || continue
    kit[$name]=$secs
    printf 'kit  %-28s %8.3f s\n' "$name" "$secs"
  done < <(timeout 300 wine build/bin/imgkit_bench.exe "$winout" | tr -d '\r')
  timeout 30 wineserver -k >/dev/null 2>&1 || true
else
  echo "(build/bin/imgkit_bench.exe missing: run tools/build.sh for the DLL figures)"
fi

im=""
for c in /usr/bin/convert-im6.q16 /usr/bin/convert convert; do
  if command -v "$c" >/dev/null 2>&1 && "$c" -version 2>/dev/null | grep -q "^Version: ImageMagick"; then
    im=$c
    break
  fi
done
if [ -z "$im" ]; then
  echo "(ImageMagick not installed: no comparison)"
  exit 0
fi
echo "== ImageMagick ($im)"
secs() {
  local s e
  s=$(date +%s.%N)
  "$@" >/dev/null 2>&1
  e=$(date +%s.%N)
  echo "$e - $s" | bc
}
[ -f "$out/bench.jpg" ] || "$im" "$out/bench.bmp" -quality 80 "$out/bench.jpg"
declare -A imt
imt[load_bmp]=$(secs "$im" "$out/bench.bmp" null:)
imt[load_jpeg]=$(secs "$im" "$out/bench.jpg" null:)
net() { echo "$1 - ${imt[load_bmp]}" | bc; }
imt[to_8_bits]=$(net "$(secs "$im" "$out/bench.bmp" -dither FloydSteinberg -colors 256 "$out/im8.bmp")")
imt[to_4_bits]=$(net "$(secs "$im" "$out/bench.bmp" -dither FloydSteinberg -colors 16 "$out/im4.bmp")")
imt[resize_50]=$(net "$(secs "$im" "$out/bench.bmp" -resize 50% "$out/im50.bmp")")
imt[save_jpeg]=$(net "$(secs "$im" "$out/bench.bmp" -quality 80 "$out/im.jpg")")
for name in load_bmp load_jpeg to_8_bits to_4_bits resize_50 save_jpeg; do
  line=$(printf 'convert %-25s %8.3f s' "$name" "${imt[$name]}")
  if [ -n "${kit[$name]:-}" ]; then
    line+=$(awk -v k="${kit[$name]}" -v m="${imt[$name]}" 'BEGIN { if (m > 0) printf "   kit/convert %.2f", k / m }')
  fi
  echo "$line"
done
