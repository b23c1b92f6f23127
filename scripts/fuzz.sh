#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ with clang into build-fuzz/ and runs each
# for a fixed time, printing one line of libFuzzer's final figures per
# target. Fails when any target finds a crash, a sanitizer report, a hang,
# a leak or a failed property.
#
#   bash scripts/fuzz.sh [SECONDS] [TARGET...]     (default 20 s, every target)
#   FUZZ_JOBS=2 bash scripts/fuzz.sh 600           (two targets at a time)
#
# Each target's corpus grows in build-fuzz/corpus/TARGET and is kept, so a
# long run by hand goes on from the runs before it (FUZZ_CORPUS names another
# folder for it, as the smoke run of the tests does). Findings are written to
# build-fuzz/findings/TARGET/, the whole output of a run to
# build-fuzz/logs/TARGET.log; a finding is replayed with
#   build-fuzz/fuzz/fuzz_TARGET FILE
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
shift || true
jobs=${FUZZ_JOBS:-1}
corpus=${FUZZ_CORPUS:-build-fuzz/corpus}

bash scripts/install-deps.sh
source scripts/sanitized_build.sh
configure_sanitized_build
cmake --build build-fuzz -j"$(nproc)" --target vexor_fuzz

out=build-fuzz
seeds=$out/fuzz/seeds
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for bin in "$out"/fuzz/fuzz_*; do targets+=("${bin##*/fuzz_}"); done
fi

# Per-target options: the largest input worth trying and a dictionary.
options_of() {
  case $1 in
    brain_compiler | brain_run) echo "-max_len=4096 -dict=$seeds/brain.dict" ;;
    x_text | x_binary | x_compressed) echo "-max_len=8192 -dict=$seeds/x.dict" ;;
    project) echo "-max_len=16384" ;;
    media) echo "-max_len=32768" ;;
    ground_map) echo "-max_len=98304" ;;
    collision_map) echo "-max_len=65600" ;;
    *) echo "-max_len=16384" ;;
  esac
}

# Runs one target; leaves its summary line in $out/logs/TARGET.line.
run_target() {
  local t=$1 bin=$out/fuzz/fuzz_$1 log=$out/logs/$1.log status=0
  mkdir -p "$corpus/$t" "$out/findings/$t"
  # shellcheck disable=SC2046
  "$bin" -max_total_time="$seconds" -print_final_stats=1 -timeout=25 -rss_limit_mb=2048 \
    -artifact_prefix="$out/findings/$t/" $(options_of "$t") "$corpus/$t" "$seeds/$t" >"$log" 2>&1 || status=$?
  local execs rate cov
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  cov=$(grep -oE 'cov: [0-9]+ ft: [0-9]+' "$log" | tail -1 || true)
  local line
  line=$(printf 'fuzz %-15s %8s exec/s %11s execs  %-22s corpus %s' "$t" "${rate:-?}" "${execs:-?}" \
    "${cov:-cov: ? ft: ?}" "$(ls "$corpus/$t" | wc -l)")
  if [ "$status" -ne 0 ]; then
    line="$line  FOUND (exit $status): see $log and $out/findings/$t/"
  fi
  echo "$line" >"$out/logs/$t.line"
  return "$status"
}

mkdir -p "$out/logs"
for t in "${targets[@]}"; do
  [ -x "$out/fuzz/fuzz_$t" ] || { echo "fuzz: no target $t" >&2; exit 2; }
  rm -f "$out/logs/$t.line"
done
echo "fuzz: ${#targets[@]} targets, ${seconds} s each, $jobs at a time"
running=0
for t in "${targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  run_target "$t" &
  running=$((running + 1))
done
wait || true

failed=0
for t in "${targets[@]}"; do
  cat "$out/logs/$t.line"
  if grep -q FOUND "$out/logs/$t.line"; then
    failed=1
    grep -E -A12 '^==[0-9]+==ERROR|runtime error|fuzz property failed|^SUMMARY|ALARM|out-of-memory' "$out/logs/$t.log" | head -40 | sed 's/^/    /' || true
  fi
done
exit "$failed"
