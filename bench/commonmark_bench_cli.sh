#!/usr/bin/env bash
# Whole-process throughput of commonmark_html next to cmark-gfm, both with tables,
# strikethrough and task lists, on the same corpus (bench/markdown_corpus.sh, about 4.3 MB).
# scripts/bench-report times the same with md4c beside them.
# Usage: bench/commonmark_bench_cli.sh [path/to/commonmark_html]  (default: the bench build)
# ROUNDS and RUNS set how many hyperfine rounds run and how many runs each command gets in one.
set -euo pipefail
cd "$(dirname "$0")/.."
tool=${1:-build/bench/core/commonmark_html}
for p in hyperfine cmark-gfm; do
  command -v "$p" >/dev/null || { echo "missing $p: run scripts/setup" >&2; exit 1; }
done
[ -x "$tool" ] || { echo "missing $tool: scripts/bench-report --build-only builds it" >&2; exit 1; }

corpus=$(mktemp --suffix=.md)
out=$(mktemp -d)
trap 'rm -f "$corpus"; rm -rf "$out"' EXIT
bench/markdown_corpus.sh "$corpus"
echo "corpus: $(stat -c %s "$corpus") bytes"

# The machine is shared, so its load drifts: the two commands run side by side in short
# hyperfine rounds, and the figures are medians over all rounds.
rounds=${ROUNDS:-10}
runs=${RUNS:-5}
for r in $(seq "$rounds"); do
  hyperfine --style none --warmup 1 --runs "$runs" --export-json "$out/$r.json" \
    -n ours "$tool --tables --strikethrough --tasklists <$corpus >/dev/null" \
    -n cmark-gfm "cmark-gfm -e table -e strikethrough -e tasklist <$corpus >/dev/null" \
    >/dev/null 2>&1
done
python3 - "$out" "$(stat -c %s "$corpus")" <<'PY'
import glob, json, statistics, sys
times, cpu = {}, {}
for path in sorted(glob.glob(sys.argv[1] + "/*.json")):
    for r in json.load(open(path))["results"]:
        times.setdefault(r["command"], []).extend(r["times"])
        cpu.setdefault(r["command"], []).append(r["user"] + r["system"])
mb = int(sys.argv[2]) / 1e6
for name in times:
    wall = statistics.median(times[name])
    print(f"{name:10} wall median {wall * 1e3:6.1f} ms ({mb / wall:5.1f} MB/s), "
          f"min {min(times[name]) * 1e3:6.1f} ms, user+sys median {statistics.median(cpu[name]) * 1e3:6.1f} ms")
w = statistics.median(times["cmark-gfm"]) / statistics.median(times["ours"])
c = statistics.median(cpu["cmark-gfm"]) / statistics.median(cpu["ours"])
print(f"throughput ours / cmark-gfm: {w:.2f}x by wall time, {c:.2f}x by CPU time")
PY
