#!/bin/sh
# Builds the fuzz targets of fuzz/ (the fuzz preset) and runs each for SECONDS
# seconds, all at once, one process (one core) each: five of the machine's
# cores. Each starts from its seeds (fuzz/seeds/NAME) and the corpus kept in
# build-fuzz/corpus/NAME, which grows from run to run, with its dictionary and
# options (fuzz/NAME.dict, fuzz/NAME.options). Prints each target's
# executions, edges and findings; fails when a target finds anything. A
# finding's input is kept in build-fuzz/findings/ until the next run of its
# target (docs/fuzzing.md).
#
# Usage: tools/fuzz.sh SECONDS [NAME...]   e.g. tools/fuzz.sh 20, tools/fuzz.sh 600 records
set -eu
cd "$(dirname "$0")/.."
[ $# -ge 1 ] || { echo "usage: $0 SECONDS [NAME...]" >&2; exit 2; }
seconds=$1
shift
names=${*:-key_decoder records gbk_text console_text typed_input}
# shellcheck disable=SC2046  # one word a package
sh tools/ensure-packages.sh $(sh tools/packages.sh build fuzz)
# The code set that is not Chinese, beside the Chinese ones.
sh tools/ensure-locales.sh en_US.ISO-8859-1:ISO-8859-1
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"${JOBS:-$(nproc)}"

out=build-fuzz
mkdir -p "$out/findings" "$out/logs"
for name in $names; do
  rm -f "$out/findings/$name-"*  # an earlier run's: each run reports its own
  [ -x "$out/fuzz/${name}_fuzzer" ] || { echo "no fuzz target $name" >&2; exit 2; }
  mkdir -p "$out/corpus/$name"
  # The options file's "key = value" lines, as libFuzzer's -key=value.
  options=$(sed -n 's/^[[:space:]]*\([a-z_]*\)[[:space:]]*=[[:space:]]*\(.*[^[:space:]]\)[[:space:]]*$/-\1=\2/p' \
    "fuzz/$name.options" 2>/dev/null || true)
  dict=""
  [ -f "fuzz/$name.dict" ] && dict="-dict=fuzz/$name.dict"
  # shellcheck disable=SC2086  # one word an option
  "$out/fuzz/${name}_fuzzer" -max_total_time="$seconds" -print_final_stats=1 $options $dict \
    -artifact_prefix="$out/findings/$name-" "$out/corpus/$name" "fuzz/seeds/$name" >"$out/logs/$name.log" 2>&1 &
  echo $! >"$out/logs/$name.pid"
done

failed=0
printf '%-14s %12s %8s %10s %9s\n' target executions edges exec/s findings
for name in $names; do
  status=0
  wait "$(cat "$out/logs/$name.pid")" || status=$?
  log="$out/logs/$name.log"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  edges=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
  findings=$(find "$out/findings" -name "$name-*" | wc -l)
  printf '%-14s %12s %8s %10s %9s\n' "$name" "${runs:-?}" "${edges:-?}" "${rate:-?}" "$findings"
  if [ "$status" -ne 0 ] || [ "$findings" -ne 0 ]; then
    failed=1
    echo "$name found something (exit $status); its log, $log, ends:" >&2
    grep -E 'property broken|ERROR|SUMMARY|Test unit written' "$log" | head -n 8 >&2 || tail -n 20 "$log" >&2
  fi
done
[ "$failed" -eq 0 ] || { echo "fuzzing found faults: the inputs are in $out/findings/" >&2; exit 1; }
echo "fuzzing found nothing in $seconds s a target"
