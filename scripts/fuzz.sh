#!/usr/bin/env bash
# Builds the libFuzzer targets and runs each for the given number of seconds (default 60)
# on a copy of its seed corpus in tests/fuzz/corpus/<target>.
set -euo pipefail
cd "$(dirname "$0")/.."
secs=${1:-60}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$(nproc)"
shopt -s nullglob
for exe in build/fuzz/tests/fuzz/fuzz_*; do
  [ -x "$exe" ] || continue
  name=$(basename "$exe")
  work=build/fuzz/corpus/$name
  mkdir -p "$work"
  [ -d tests/fuzz/corpus/$name ] && cp -n tests/fuzz/corpus/$name/* "$work"/ 2>/dev/null || true
  dict=()
  [ "$name" = fuzz_xml_check ] || [ "$name" = fuzz_esi ] && dict=(-dict=tests/fuzz/xml.dict)
  echo "== $name for ${secs}s"
  "$exe" "${dict[@]}" -max_total_time="$secs" -rss_limit_mb=4096 -max_len=1048576 -print_final_stats=1 "$work" 2>&1 | tail -n 12
done
