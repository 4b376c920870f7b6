#!/usr/bin/env bash
# A short run of each fuzz target from its seeds in fuzz/corpus/<target without _fuzz>/, the time
# value both in CST-8 (its outcome known exactly) and in a zone with daylight saving. The seeds are
# copied: what a run finds stays out of the repository. A crash fails the run and leaves its input
# under the path printed.
# Usage: fuzz/run.sh <build dir with ZOV_FUZZ=ON> [seconds per run, default 60]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=${1:?usage: fuzz/run.sh <build dir with ZOV_FUZZ=ON> [seconds per run]}
seconds=${2:-60}
work=$(mktemp -d "${TMPDIR:-/tmp}/zov-fuzz.XXXXXX")

status=0
fuzz() { # target label [VAR=value...]
  local target=$1 label=$2
  shift 2
  local dir=$work/$label
  mkdir -p "$dir/artifacts"
  cp -r "$here/corpus/${target%_fuzz}" "$dir/corpus"
  if env "$@" "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
       -artifact_prefix="$dir/artifacts/" "$dir/corpus" >"$dir/log" 2>&1; then
    printf 'fuzz %-28s ok: %s runs, %s new inputs\n' "$label" \
      "$(awk '/^stat::number_of_executed_units:/ { print $NF }' "$dir/log")" \
      "$(awk '/^stat::new_units_added:/ { print $NF }' "$dir/log")"
  else
    echo "fuzz $label FAILED; the input is in $dir/artifacts/:"
    grep -v '^#' "$dir/log" | tail -40
    status=1
  fi
}
fuzz integer_parse_fuzz integer_parse
fuzz time_value_fuzz time_value.CST-8
fuzz time_value_fuzz time_value.America_New_York ZOV_FUZZ_TZ=America/New_York
fuzz zone_file_fuzz zone_file
fuzz query_reader_fuzz query_reader.America_New_York
fuzz style_sheet_fuzz style_sheet
((status == 0)) && rm -rf "$work"
exit "$status"
