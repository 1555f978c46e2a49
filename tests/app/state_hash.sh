#!/usr/bin/env bash
# The real program twice with one seed must end in the same state, and a different seed must not:
# any nondeterminism in a real run (an unordered container, an uninitialised value, a clock read)
# shows here.
set -u
bin="$1"
work=$(mktemp -d "${TMPDIR:-/tmp}/quillrun-hash-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
run() {  # seed, name
  "$bin" --headless --frames 240 --seed "$1" --state-hash --data-dir "$work/$2" >"$work/$2.out" 2>"$work/$2.err" ||
    fail "seed $1 exited $?: $(cat "$work/$2.err")"
  [ "$(wc -l <"$work/$2.out")" -eq 1 ] || fail "seed $1 printed more than one line: $(cat "$work/$2.out")"
  grep -Eq '^state-hash [0-9a-f]{16}$' "$work/$2.out" || fail "seed $1 printed: $(cat "$work/$2.out")"
  cat "$work/$2.out"
}
a=$(run 7 a) || { echo "$a"; exit 1; }
b=$(run 7 b) || { echo "$b"; exit 1; }
c=$(run 8 c) || { echo "$c"; exit 1; }
[ "$a" = "$b" ] || fail "two runs with seed 7 differ: '$a' and '$b'"
[ "$a" != "$c" ] || fail "seeds 7 and 8 end in the same state: '$a'"
echo "state hash: ok ($a)"
