#!/usr/bin/env bash
# Start-up and memory of the desktop app against a bare WebKitGTK window
# loading the same page. Prints medians side by side; never fails on time.
#
#   bench/shell/run.sh [runs]        (BUILD_DIR defaults to build)
set -euo pipefail
cd "$(dirname "$0")/../.."
if [[ -z ${DISPLAY:-} ]]; then
  exec scripts/with-display.sh "$0" "$@"
fi

runs=${1:-5}
build=${BUILD_DIR:-build}
app=$build/bin/velmoria
bare=$build/bench/shell/velmoria-bare-launcher
dist=client/dist
for needed in "$app" "$bare" "$dist/index.html"; do
  [[ -e $needed ]] || { echo "missing $needed: run make build first" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

descendants() {
  local parent=$1 child
  for child in $(ps -o pid= --ppid "$parent" 2>/dev/null); do
    echo "$child"
    descendants "$child"
  done
}

# One start: prints "milliseconds ui_rss_kib helpers_pss_kib".
measure() {
  local out=$work/out.$RANDOM start pid loaded=0 line
  start=$(date +%s%N)
  VELMORIA_BENCH_FIRST_LOAD=1 "$@" >"$out" 2>/dev/null &
  pid=$!
  for _ in $(seq 1 300); do
    if line=$(grep -m1 '^first-load-finished ' "$out" 2>/dev/null); then loaded=1; break; fi
    sleep 0.05
  done
  if ((loaded == 0)); then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    echo "timeout"
    return
  fi
  # Let the page settle (scripts, fonts) before reading memory.
  sleep 2
  local rss pss=0 helper value
  rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status")
  for helper in $(descendants "$pid"); do
    value=$(awk '/^Pss:/ {print $2}' "/proc/$helper/smaps_rollup" 2>/dev/null || echo 0)
    pss=$((pss + ${value:-0}))
  done
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  echo "$(( (${line#first-load-finished } - start) / 1000000 )) $rss $pss"
}

median() { sort -n | awk '{v[NR]=$1} END {if (NR == 0) print "n/a"; else if (NR % 2) print v[(NR+1)/2]; else print int((v[NR/2]+v[NR/2+1])/2)}'; }

declare -A results
labels=("bare WebKitGTK" "velmoria --remote")
commands=("$bare $dist" "$app --remote --data-dir $work/remote")
if ! (exec 3<>/dev/tcp/127.0.0.1/3000) 2>/dev/null; then
  labels+=("velmoria (embedded service)")
  commands+=("$app --data-dir $work/embedded")
fi

for ((run = 1; run <= runs; run++)); do
  for i in "${!labels[@]}"; do
    # shellcheck disable=SC2086
    results[$i]+="$(measure ${commands[$i]})"$'\n'
  done
done

printf '\n%-30s %14s %14s %18s\n' "median of $runs runs" "first load ms" "UI RSS MiB" "helpers PSS MiB"
declare -a time_median pss_median
for i in "${!labels[@]}"; do
  samples=$(grep -v timeout <<<"${results[$i]}" | sed '/^$/d' || true)
  t=$(awk '{print $1}' <<<"$samples" | median)
  r=$(awk '{print $2}' <<<"$samples" | median)
  p=$(awk '{print $3}' <<<"$samples" | median)
  time_median[$i]=$t
  pss_median[$i]=$p
  printf '%-30s %14s %14s %18s\n' "${labels[$i]}" "$t" "$(awk -v k="$r" 'BEGIN {printf "%.1f", k/1024}')" \
    "$(awk -v k="$p" 'BEGIN {printf "%.1f", k/1024}')"
done
awk -v a="${time_median[1]}" -v b="${time_median[0]}" -v pa="${pss_median[1]}" -v pb="${pss_median[0]}" \
  'BEGIN {printf "\nvelmoria / bare: first load %.2fx (target <= 1.15), helpers PSS %.2fx (target <= 1.10)\n", a/b, pa/pb}'
# The desktop start as people have it: the embedded service starting beside the window.
if [[ -n ${time_median[2]:-} && ${time_median[2]} != n/a ]]; then
  awk -v a="${time_median[2]}" -v b="${time_median[0]}" \
    'BEGIN {r = a / b; printf "velmoria with its service / bare: first load %.2fx (target <= 0.90) -> %s\n", r, r <= 0.90 ? "within target" : "over target"}'
fi

strip -o "$work/velmoria.stripped" "$app"
size=$(stat -c %s "$work/velmoria.stripped")
awk -v s="$size" 'BEGIN {printf "stripped velmoria with all assets: %.2f MB (%d bytes; target < 10 MB)\n", s/1000000, s}'
