#!/usr/bin/env bash
# Runs the real program the way a player or CI starts it, and checks its exit codes and what it
# leaves in the data folder.
set -u
bin="$1"
work=$(mktemp -d "${TMPDIR:-/tmp}/quillrun-smoke-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# A headless run boots, plays its frames and exits 0, with saves and a log in the data folder.
"$bin" --headless --frames 120 --data-dir "$work/ok" >"$work/out" 2>&1 || fail "headless run exited $?: $(cat "$work/out")"
[ -f "$work/ok/files/Saves/LocalDir/config.json" ] || fail "no settings file after a headless run"
[ -f "$work/ok/logs/quillrun.log" ] || fail "no log file after a headless run"

# Usage errors: one line, exit 2, and nothing written to the data folder.
for args in "--bogus" "--frames" "--frames ten" "--ei" "--extras $work/missing.extras"; do
  # shellcheck disable=SC2086
  "$bin" --headless --frames 1 --data-dir "$work/bad" $args >"$work/out" 2>&1
  rc=$?
  [ $rc -eq 2 ] || fail "'$args' exited $rc, want 2"
  [ "$(wc -l <"$work/out")" -eq 1 ] || fail "'$args' printed more than one line: $(cat "$work/out")"
  [ ! -e "$work/bad" ] || fail "'$args' wrote to the data folder"
done
printf 'ez ok true\nzz key value\n' >"$work/broken.extras"
"$bin" --headless --frames 1 --data-dir "$work/bad" --extras "$work/broken.extras" >"$work/out" 2>&1
[ $? -eq 2 ] || fail "a malformed extras file did not exit 2"
[ ! -e "$work/bad" ] || fail "a malformed extras file wrote to the data folder"

# Help exits 0.
"$bin" --help >"$work/out" 2>&1 || fail "--help exited non-zero"
grep -q -- "--headless" "$work/out" || fail "--help does not list --headless"
echo "program smoke: ok"
