#!/usr/bin/env bash
# The desktop widget's cost: the gzip size of its page's own bundle, and the
# memory that opening it adds beside the main window alone (medians of a few
# runs). Prints figures only; never fails on size or memory.
#
#   bench/widget/run.sh [runs]        (BUILD_DIR defaults to build)
set -euo pipefail
cd "$(dirname "$0")/../.."
if [[ -z ${DISPLAY:-} ]]; then
  exec scripts/with-display.sh "$0" "$@"
fi
runs=${1:-3}
launcher=${BUILD_DIR:-build}/bench/widget/velmoria-widget-memory
[[ -x $launcher ]] || { echo "missing $launcher: run make build first" >&2; exit 1; }

out=$(mktemp -d /tmp/velmoria-widget-bench.XXXXXX)
trap 'rm -rf "$out"' EXIT
(cd client && node node_modules/vite/bin/vite.js build --config vite.widget.config.ts --outDir "$out/dist" \
  --emptyOutDir --logLevel error)
node bench/widget/bundle.mjs "$out/dist"

for ((run = 1; run <= runs; run++)); do
  "$launcher" >>"$out/memory.txt" 2>/dev/null || echo "run $run failed" >&2
done
median() { sort -n | awk '{v[NR]=$1} END {if (NR == 0) print 0; else if (NR % 2) print v[(NR+1)/2]; else print int((v[NR/2]+v[NR/2+1])/2)}'; }
column() { awk -v state="$1" -v n="$2" '$1 == state {print $n}' "$out/memory.txt" | median; }
main_ui=$(column main 2) main_helpers=$(column main 3) main_web=$(column main 4)
widget_ui=$(column widget 2) widget_helpers=$(column widget 3) widget_web=$(column widget 4)
mib() { awk -v k="$1" 'BEGIN {printf "%.1f", k/1024}'; }
printf '\n%-28s %12s %16s %14s %14s\n' "median of $runs runs" "UI PSS MiB" "helpers PSS MiB" "total MiB" "web processes"
printf '%-28s %12s %16s %14s %14s\n' "main window alone" "$(mib "$main_ui")" "$(mib "$main_helpers")" \
  "$(mib $((main_ui + main_helpers)))" "$main_web"
printf '%-28s %12s %16s %14s %14s\n' "main window + widget" "$(mib "$widget_ui")" "$(mib "$widget_helpers")" \
  "$(mib $((widget_ui + widget_helpers)))" "$widget_web"
added=$(((widget_ui + widget_helpers) - (main_ui + main_helpers)))
awk -v k="$added" 'BEGIN {printf "opening the widget adds %.1f MiB (target <= 50 MB) -> %s\n", k/1024, (k*1024 <= 50000000 ? "within target" : "over target")}'
