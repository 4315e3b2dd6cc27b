#!/usr/bin/env bash
# Whole-process throughput of commonmark_html next to cmark-gfm, both with tables,
# strikethrough and task lists, interleaved in one hyperfine run on the same corpus: 20 copies
# of the CommonMark spec text plus prose (about 4.3 MB).
# Usage: bench/commonmark_bench_cli.sh [path/to/commonmark_html]  (default: the bench build)
set -euo pipefail
cd "$(dirname "$0")/.."
tool=${1:-build/bench/core/commonmark_html}
spec=third_party/npm/node_modules/commonmark-spec/spec.txt
for p in hyperfine cmark-gfm; do
  command -v "$p" >/dev/null || { echo "missing $p: run scripts/setup" >&2; exit 1; }
done
[ -x "$tool" ] || { echo "missing $tool: /work/benchbuild.sh commonmark_html" >&2; exit 1; }

corpus=$(mktemp --suffix=.md)
trap 'rm -f "$corpus"' EXIT
for _ in $(seq 20); do cat "$spec"; done >"$corpus"
prose='The notes app keeps *plain* Markdown files, so a **note** written today opens anywhere.
Lists of ~~old~~ tasks, tables and [links](https://example.org/a) mix with `code` and prose
that runs on for a while, the way a journal entry does when nobody is in a hurry.

- [x] write the morning page
- [ ] answer the letters
- [ ] water the plants

| day | hours | note |
|:----|------:|:----:|
| Mon | 3 | *fine* |
| Tue | 5 | ~~late~~ |

'
for _ in $(seq 450); do printf '%s' "$prose"; done >>"$corpus"
echo "corpus: $(stat -c %s "$corpus") bytes"

hyperfine --warmup 3 --runs "${RUNS:-30}" \
  -n ours "$tool --tables --strikethrough --tasklists <$corpus >/dev/null" \
  -n cmark-gfm "cmark-gfm -e table -e strikethrough -e tasklist <$corpus >/dev/null"
