#!/usr/bin/env bash
# Runs the soak for 12 s after a 4 s warm-up and checks from its report that
# it did what it reports on: a soak that played or downloaded nothing, or
# crashed on its way out, fails.
set -uo pipefail
out=$("$1" 12 4 2>&1)
status=$?
printf "%s\n" "$out" | grep -v "^\[" || true
fail() { echo "soak short run: $1" >&2; exit 1; }
(( status == 0 )) || fail "the soak ended with status $status"
grep -Eq '^  live cells pictured +9 of 9$' <<<"$out" || fail "not every live cell showed a picture"
grep -Eq '^  playback minutes +[0-9]+ \(pictured\)$' <<<"$out" || fail "the playback showed no picture"
finished=$(sed -nE 's/^  downloads finished +([0-9]+) of ([0-9]+) started \(([0-9]+) failed.*/\1 \3/p' <<<"$out")
[[ -n "$finished" ]] || fail "no download line"
read -r done failed <<<"$finished"
(( done > 0 )) || fail "no record download finished"
(( failed == 0 )) || fail "$failed record downloads failed"
echo "soak short run: passed"
