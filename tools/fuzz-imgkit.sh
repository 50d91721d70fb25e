#!/usr/bin/env bash
# Fuzzes the imaging kit's BMP/DIB and JPEG readers natively with libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer for a bounded time. libjpeg-turbo
# comes from Debian's source package, built instrumented (tools/libjpeg-turbo.sh fuzz).
#   bash tools/fuzz-imgkit.sh [seconds, default 60] [parallel jobs, default 1]
# Build and working corpus go to build-fuzz/; crashes are left there as crash-*.
set -euo pipefail
cd "$(dirname "$0")/.."
secs=${1:-60}
jobs=${2:-1}
need=()
for p in clang libclang-rt-14-dev; do
  dpkg -s "$p" >/dev/null 2>&1 || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  apt-get install -y --no-install-recommends "${need[@]}"
fi
bash tools/libjpeg-turbo.sh fuzz
jpeg=build/deps/fuzz
out=build-fuzz
mkdir -p "$out/corpus" "$out/seeds"
flags=(-std=c++17 -O1 -g -fno-omit-frame-pointer -Iimgkit/include -I$jpeg/include -Itests/imgkit)
san=(-fsanitize=address,undefined -fno-sanitize-recover=undefined)
clang++ "${flags[@]}" "${san[@]}" fuzz/make_corpus.cpp imgkit/core/*.cpp $jpeg/lib/libjpeg.a -o "$out/make_corpus"
"$out/make_corpus" "$out/seeds"
clang++ "${flags[@]}" "${san[@]}" -fsanitize=fuzzer \
  fuzz/image_fuzzer.cpp imgkit/core/*.cpp $jpeg/lib/libjpeg.a -o "$out/image_fuzzer"
cp -n fuzz/corpus/* "$out/corpus/" 2>/dev/null || true
cd "$out"
args=(-max_total_time="$secs" -rss_limit_mb=2048 -max_len=65536 -timeout=20 -print_final_stats=1)
if [ "$jobs" -gt 1 ]; then
  args+=(-fork="$jobs")
fi
./image_fuzzer "${args[@]}" corpus seeds
