#!/usr/bin/env bash
# Start-up against the number of installed subjects: the shipped program folder with its subjects
# copied up to 10, 500 and 5,000, each started RUNS times by startup_bench; prints the medians to
# the login window painted and each size's growth over the 10-subject baseline of the same run.
#   bench/startup_scaling.sh <release build folder> [runs]
set -euo pipefail
build=$1
runs=${2:-7}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

declare -A painted work_ms memory
for count in 10 500 5000; do
  folder=$work/program-$count
  cp -r "$build/program" "$folder"
  rm -f "$folder"/Users*.dat
  subjects=$folder/Subjects
  mapfile -t shipped < <(ls "$subjects"/*.ger)
  for ((i = ${#shipped[@]}; i < count; i++)); do
    source=${shipped[$((i % ${#shipped[@]}))]}
    name="$subjects/$(printf 'Extra subject %05d' "$i").ger"
    # Links: the same bytes under another name cost no disk.
    ln "$source" "$name" 2>/dev/null || cp "$source" "$name"
  done
  : >"$work/p" ; : >"$work/w" ; : >"$work/m"
  for _ in $(seq "$runs"); do
    out=$("$build/startup_bench" "$folder")
    grep -o 'without the pause [0-9.]*' <<<"$out" | awk '{print $4}' >>"$work/p"
    grep '^work other than pause' <<<"$out" | awk '{print $5}' >>"$work/w"
    grep '^peak memory' <<<"$out" | awk '{print $3}' >>"$work/m"
  done
  painted[$count]=$(median <"$work/p")
  work_ms[$count]=$(median <"$work/w")
  memory[$count]=$(median <"$work/m")
done

printf '%-10s %28s %22s %16s\n' subjects "login painted (no pause)" "growth over 10" "peak memory"
for count in 10 500 5000; do
  growth=$(awk -v a="${painted[$count]}" -v b="${painted[10]}" 'BEGIN {printf "%+.0f ms", a - b}')
  printf '%-10s %25s ms %22s %13s MB\n' "$count" "${painted[$count]}" "$growth" "${memory[$count]}"
done
