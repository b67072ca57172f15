#!/usr/bin/env bash
# Runs every benchmark on files it generates into a temporary folder of its
# own (removed at the end) and prints one table: each figure beside its floor
# (the plain read, cp, the brute-force reference...) as a ratio, with the
# processor time of all threads where it was measured.
#
#   bench/run_all.sh [options]
#     --build DIR     the build folder (default: build)
#     --rays N        rays of the generated ray files (default: 10000000)
#     --cores LIST    pin every benchmark to these cores (taskset -c LIST),
#                     e.g. 0-1 to see a two-core machine
#     --no-gui        leave out the benchmarks that need a display
#     --logs DIR      keep each benchmark's full output there
#                     (default: DIR of --build/bench-logs)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
rays=10000000
cores=""
gui=1
logs=""
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=$(cd "$2" && pwd); shift 2 ;;
    --rays) rays="$2"; shift 2 ;;
    --cores) cores="$2"; shift 2 ;;
    --no-gui) gui=0; shift ;;
    --logs) logs="$2"; shift 2 ;;
    -h|--help) sed -n 2,14p "$0"; exit 0 ;;
    *) echo "run_all.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
[ -n "$logs" ] || logs="$build/bench-logs"
mkdir -p "$logs"
bin="$build/bench"
[ -x "$bin/load_bench" ] || { echo "run_all.sh: no benchmarks in $bin (build first)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/lumascope-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
export TMPDIR="$work"

pin=()
if [ -n "$cores" ]; then
  command -v taskset >/dev/null || { echo "run_all.sh: taskset is missing" >&2; exit 1; }
  pin=(taskset -c "$cores")
fi

rows="$work/rows"
: >"$rows"
failed=()
# run NAME COMMAND...: the benchmark's output goes to its log; its table rows
# are gathered; a benchmark that fails is named under the table.
run() {
  local name="$1"; shift
  echo "== $name" >&2
  if "${pin[@]}" "$@" >"$logs/$name.log" 2>&1; then :; else failed+=("$name (exit $?)"); fi
  grep '^@row' "$logs/$name.log" | cut -f2- >>"$rows" || true
}

run load "$bin/load_bench" "$work/rays.dat" "$rays"
run filter "$bin/filter_bench" "$work/filter.dat" "$rays"
run convert "$bin/convert_bench" "$work" "$rays"
run lighttools "$bin/lighttools_bench" "$work"
run trace "$bin/trace_bench" 1000000 100000 4
run ldt_open "$bin/ldt_open_bench"
run farfield_edit "$bin/farfield_edit_bench"
run farfield_smooth "$bin/farfield_smooth_bench"
run close "$bin/close_bench" "$work/rays.dat"
[ -x "$bin/shuffle_bench" ] && run shuffle "$bin/shuffle_bench" "$work" "$rays"
if [ "$gui" = 1 ] && [ -x "$bin/open_bench" ] && command -v Xvfb >/dev/null; then
  runner="$root/tests/gui/run.sh"
  run open "$runner" "$bin/open_bench" "$work/rays.dat" 3
  run close_all "$runner" "$bin/close_all_bench" "$work/rays.dat" 2
  run farfield_open "$runner" "$bin/farfield_open_bench"
  run view "$runner" "$bin/view_bench"
  run view_no_buffer_objects env MESA_GL_VERSION_OVERRIDE=1.4 "$runner" "$bin/view_bench"
fi

echo
echo "LumaScope benchmarks: $(nproc) cores${cores:+, pinned to cores $cores}, $rays rays, $(date -u '+%Y-%m-%d %H:%M UTC')"
{
  printf 'benchmark\tmeasure\twall s\tcpu s\tfloor\tfloor s\tratio\tnote\n'
  awk -F'\t' 'BEGIN { OFS = "\t" }
    { for (i = 3; i <= 7; ++i) if ($i != "-" && i != 5) $i = sprintf(i == 7 ? "%.3gx" : "%.3f", $i); print }' "$rows"
} | column -t -s $'\t'
if [ -f "$logs/shuffle.log" ]; then
  echo
  echo "shuffle_bench:"
  sed 's/^/  /' "$logs/shuffle.log"
fi
echo
echo "full outputs in $logs"
if [ ${#failed[@]} -gt 0 ]; then
  echo "benchmarks that failed or missed a bound they check: ${failed[*]}"
fi
