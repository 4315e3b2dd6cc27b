#!/usr/bin/env bash
# bench/markdown_corpus.sh OUT: writes the whole-process Markdown corpus to OUT: 20 copies of
# the CommonMark spec text plus prose with lists, task lists, tables and strikethrough (about
# 4.3 MB). Run from anywhere; the CommonMark example text comes from the pinned npm packages (scripts/setup).
set -euo pipefail
out="$1"
spec="$(dirname "$0")/../third_party/npm/node_modules/commonmark-spec/spec.txt"
[ -f "$spec" ] || { echo "missing $spec: run scripts/setup" >&2; exit 1; }
for _ in $(seq 20); do cat "$spec"; done >"$out"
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
for _ in $(seq 450); do printf '%s' "$prose"; done >>"$out"
