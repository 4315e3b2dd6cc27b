#!/bin/bash
# Bash sample
set -euo pipefail
readonly NAME="world"
declare -a arr=(one "two" 'three')
greet() {
  local who="${1:-$NAME}"
  echo "Hello, ${who}! $(date +%s) $((1 + 2))"
}
if [[ -f "$HOME/.rc" && ! -d /tmp ]]; then
  source "$HOME/.rc"
elif [ "$#" -gt 0 ]; then
  for f in "$@"; do printf '%s\n' "$f" | grep -v x >> out.log 2>&1; done
else
  while read -r line; do case "$line" in a*) echo a ;; *) break ;; esac; done < input
fi
export PATH="$PATH:/opt/bin"
cat <<HEREDOC
text $NAME
HEREDOC
trap 'rm -f "$tmp"' EXIT
greet "$@" && exit 0 || exit 1
