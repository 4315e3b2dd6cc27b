#!/usr/bin/env bash
# Times each program with script_run (a Release build), lua5.4 and python3; best of three.
# usage: bench/script_reference/compare.sh [path to script_run]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
run="${1:-$here/../../build/bench/script/script_run}"
best() {
  local b=999999
  for _ in 1 2 3; do
    local s e
    s=$(date +%s%N); "$@" > /dev/null; e=$(date +%s%N)
    local ms=$(( (e - s) / 1000000 )); (( ms < b )) && b=$ms
  done
  echo "$b"
}
printf '%-8s %10s %10s %10s\n' program rune_ms lua_ms python_ms
for p in sum fib append join; do
  r=$(best "$run" "$here/$p.rn" --budget 18446744073709551615 --allowance 1073741824)
  l=$(best lua5.4 "$here/$p.lua")
  y=$(best python3 "$here/$p.py")
  printf '%-8s %10s %10s %10s\n' "$p" "$r" "$l" "$y"
done
