#!/usr/bin/env bash
# Runs the real program the way a player or CI starts it, and checks its exit codes and what it
# leaves in the data folder.
set -u
bin="$1"
work=$(mktemp -d "${TMPDIR:-/tmp}/quillrun-smoke-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
# How long one run may take before it counts as hung. Generous: the sanitizer build on a busy machine
# plays a few hundred frames with the stat mods' step budgets many times slower than a player's build.
limit=600
# A fixture folder of the tests' own, as an absolute path; a missing one ends the script (an empty
# path would make the copies below copy the whole file system).
fixture_dir() {
  local d
  d="$(cd "$(dirname "$0")/../mods/fixtures/$1" 2>/dev/null && pwd)"
  [ -n "$d" ] && [ "$d" != / ] || { echo "FAIL: no fixture folder tests/mods/fixtures/$1" >&2; exit 1; }
  printf '%s' "$d"
}

# A headless run boots, plays its frames and exits 0, with saves and a log in the data folder.
"$bin" --headless --frames 120 --data-dir "$work/ok" >"$work/out" 2>&1 || fail "headless run exited $?: $(cat "$work/out")"
[ -f "$work/ok/files/Saves/LocalDir/config.json" ] || fail "no settings file after a headless run"
[ -f "$work/ok/logs/quillrun.log" ] || fail "no log file after a headless run"

# Usage errors: one line, exit 2, and nothing written to the data folder.
for args in "--bogus" "--frames" "--frames ten" "--ei" "--extras $work/missing.extras" \
  "--ez k maybe" "--ei k 1.5" "--ef k nan" "--ef k 1e400"; do
  # shellcheck disable=SC2086
  "$bin" --headless --frames 1 --data-dir "$work/bad" $args >"$work/out" 2>&1
  rc=$?
  [ $rc -eq 2 ] || fail "'$args' exited $rc, want 2"
  [ "$(wc -l <"$work/out")" -eq 1 ] || fail "'$args' printed more than one line: $(cat "$work/out")"
  [ ! -e "$work/bad" ] || fail "'$args' wrote to the data folder"
done
printf '0.5 key Space 1\n1 key Space\n' >"$work/broken.script"
"$bin" --headless --frames 1 --data-dir "$work/bad" --input-script "$work/broken.script" >"$work/out" 2>&1
[ $? -eq 2 ] || fail "a malformed input script did not exit 2"
[ "$(wc -l <"$work/out")" -eq 1 ] || fail "a malformed input script printed more than one line: $(cat "$work/out")"
[ ! -e "$work/bad" ] || fail "a malformed input script wrote to the data folder"
printf 'ez ok true\nzz key value\n' >"$work/broken.extras"
"$bin" --headless --frames 1 --data-dir "$work/bad" --extras "$work/broken.extras" >"$work/out" 2>&1
[ $? -eq 2 ] || fail "a malformed extras file did not exit 2"
[ ! -e "$work/bad" ] || fail "a malformed extras file wrote to the data folder"

for line in "ez k maybe" "ei k 1.5" "ef k nan"; do
  printf '%s\n' "$line" >"$work/typed.extras"
  "$bin" --headless --frames 1 --data-dir "$work/bad" --extras "$work/typed.extras" >"$work/out" 2>&1
  [ $? -eq 2 ] || fail "extras line '$line' did not exit 2"
  [ ! -e "$work/bad" ] || fail "extras line '$line' wrote to the data folder"
done

# An endless extras file is refused after 1 MiB, in one line (a minute leaves room for a
# sanitizer build's start on a busy machine; reading on without end would take it all).
timeout 60 "$bin" --headless --frames 1 --data-dir "$work/bad" --extras /dev/zero >"$work/out" 2>&1
rc=$?
[ $rc -eq 2 ] || fail "--extras /dev/zero exited $rc within a minute, want 2: $(head -c 300 "$work/out")"
[ "$(wc -l <"$work/out")" -eq 1 ] || fail "--extras /dev/zero printed more than one line"

# Control bytes in an error line reach the terminal escaped, on one line.
"$bin" --headless "$(printf -- '--bo\033[31m\ngus')" >"$work/out" 2>&1
[ $? -eq 2 ] || fail "a flag with control bytes did not exit 2"
[ "$(wc -l <"$work/out")" -eq 1 ] || fail "a flag with a line break printed more than one line"
if LC_ALL=C grep -q "$(printf '\033')" "$work/out"; then fail "an escape byte reached the terminal"; fi
grep -qF '\x1b[31m\x0agus' "$work/out" || fail "control bytes are not shown escaped: $(cat "$work/out")"

# No display and no --headless: the program says so and plays headless.
env -u DISPLAY -u WAYLAND_DISPLAY "$bin" --frames 30 --data-dir "$work/nodisplay" >"$work/out" 2>&1 ||
  fail "a run without a display exited $?: $(cat "$work/out")"
grep -q "no display (DISPLAY and WAYLAND_DISPLAY are unset); running headless" "$work/out" ||
  fail "a run without a display did not say it runs headless: $(cat "$work/out")"

# The test-run starter plays any map, tier and stage; an unknown one is a usage error (exit 2).
"$bin" --headless --frames 30 --data-dir "$work/tr" --test-run Desert:1:2 >"$work/out" 2>&1 || fail "--test-run Desert:1:2 exited $?: $(cat "$work/out")"
grep -q "Procedural map generated: map=Desert, stage=DesertTomb" "$work/tr/logs/quillrun.log" || fail "--test-run did not generate the desert's third stage"
for spec in "Nowhere" "Forest:7" "Forest:0:99" "Forest:x"; do
  "$bin" --headless --frames 1 --data-dir "$work/tr2" --test-run "$spec" >"$work/out" 2>&1
  rc=$?
  [ $rc -eq 2 ] || fail "--test-run $spec exited $rc, want 2"
  [ "$(wc -l <"$work/out")" -eq 1 ] || fail "--test-run $spec printed more than one line: $(cat "$work/out")"
done

# The test run's weapons: an unknown name is refused the same way; known ones replace the
# starting weapon (the log says how many are held).
for weapons in "Nothing" "Axe,Nothing" "None"; do
  "$bin" --headless --frames 1 --data-dir "$work/tw" --test-run --test-weapons "$weapons" >"$work/out" 2>&1
  rc=$?
  [ $rc -eq 2 ] || fail "--test-weapons $weapons exited $rc, want 2"
  [ "$(wc -l <"$work/out")" -eq 1 ] || fail "--test-weapons $weapons printed more than one line: $(cat "$work/out")"
done
"$bin" --headless --frames 30 --data-dir "$work/tw2" --test-run --test-weapons katana,Shotgun >"$work/out" 2>&1 ||
  fail "--test-weapons katana,Shotgun exited $?: $(cat "$work/out")"
grep -q "Test run weapons: 3 held" "$work/tw2/logs/quillrun.log" || fail "--test-weapons did not add its two weapons"

# Lua stat mods, with the scripting library beside the program: every fixture in files/Mods, plus a
# script that is a link to /dev/zero and one that is a FIFO. The good ones load, each bad one is
# skipped once, the stage plays and the program exits 0; the escaping script leaves no marker in
# the folder the program runs in. Two such runs with one seed end in one state.
fixtures=$(fixture_dir stat) || exit 1
modrun() {  # name
  mods="$work/$1/files/Mods"
  mkdir -p "$mods"
  cp -r "$fixtures/." "$mods/"
  for m in devzero fifo; do
    mkdir "$mods/$m"
    printf '{"id": "%s", "api": 1, "enabled": true, "hook": "damage_multiplier"}' "$m" >"$mods/$m/manifest.json"
  done
  ln -s /dev/zero "$mods/devzero/main.lua"
  mkfifo "$mods/fifo/main.lua"
  (cd "$work/$1" && timeout "$limit" "$bin" --headless --frames 240 --seed 7 --data-dir "$work/$1" --test-run --state-hash) \
    >"$work/$1.out" 2>"$work/$1.err" || fail "the run with stat mods exited $?: $(cat "$work/$1.err")"
  [ ! -e "$work/$1/escape-marker" ] || fail "the escaping stat mod wrote its marker"
}
modrun mods1
modrun mods2
log="$work/mods1/logs/quillrun.log"
for m in armor escape fast pager-1 pager-2 pager-3 pager-4 pager-5 pager-6 pager-7; do
  grep -q "Lua mod loaded: $m " "$log" || fail "stat mod $m did not load: $(grep 'Lua mod' "$log")"
done
for m in Fast devzero fifo gc loop membomb nul pattern pcall-loop syntax zero; do
  [ "$(grep -c "Lua mod skipped: $m: " "$log")" -eq 1 ] || fail "stat mod $m was not skipped once: $(grep 'Lua mod' "$log")"
done
if grep -Eq "Lua mod [a-z]+: (disabled|package)" "$log"; then fail "a disabled mod or a content package was read"; fi
grep -q "Shrines spawned: map=Forest" "$log" || fail "the run with stat mods played no stage"
cmp -s "$work/mods1.out" "$work/mods2.out" || fail "two runs with stat mods and one seed differ: $(cat "$work/mods1.out" "$work/mods2.out")"

# Content packages, through the mod manager beside the program: the good archives install and are
# switched on; copies of charm broken by one change each are copied in and switched on. The boot
# reaches the main menu, each broken one is skipped once in folder order and named in the one
# dialog, charm loads, the program exits 0 and nothing under Mods changes.
mods_bin="$(dirname "$bin")/quillrun-mods"
archives=$(fixture_dir content-archives) || exit 1
cfixtures=$(fixture_dir content) || exit 1
cdata="$work/content"
for a in charm grove hero sparks walker; do
  "$mods_bin" install "$archives/$a.zip" --enable --data-dir "$cdata" >"$work/out" 2>&1 ||
    fail "quillrun-mods install $a exited $?: $(cat "$work/out")"
  grep -qx "Installed: $a" "$work/out" || fail "quillrun-mods install $a said: $(cat "$work/out")"
done
"$mods_bin" install "$archives/charm.zip" --data-dir "$cdata" >"$work/out" 2>&1
[ $? -eq 1 ] || fail "installing charm twice did not exit 1"
grep -qx "Install failed: Mod ID already installed" "$work/out" || fail "installing charm twice said: $(cat "$work/out")"
"$mods_bin" frobnicate --data-dir "$cdata" >"$work/out" 2>&1
[ $? -eq 2 ] || fail "an unknown quillrun-mods command did not exit 2"
cmods="$cdata/files/Mods"
breakcopy() {  # id, text, replacement
  cp -r "$cfixtures/charm" "$cmods/$1"
  sed -i "s/\"id\": \"charm\",/\"id\": \"$1\",/; s/$2/$3/" "$cmods/$1/manifest.json"
  "$mods_bin" enable "$1" --data-dir "$cdata" >/dev/null || fail "quillrun-mods enable $1 failed"
}
breakcopy broken-a '"rarity": "Common"' '"rarity": "Mythic"'
breakcopy broken-b '"size": 79' '"size": 80'
"$mods_bin" list --data-dir "$cdata" >"$work/out" 2>&1 || fail "quillrun-mods list exited $?"
[ "$(cat "$work/out")" = "$(printf 'broken-a On\nbroken-b On\ncharm On\ngrove On\nhero On\nsparks On\nwalker On')" ] ||
  fail "quillrun-mods list said: $(cat "$work/out")"
before=$(cd "$cmods" && find . -print0 | sort -z | xargs -0 ls -ld --time-style=+%s | awk '{print $1, $5, $6, $7}'; find . -type f -print0 | sort -z | xargs -0 sha256sum)
timeout "$limit" "$bin" --headless --frames 240 --data-dir "$cdata" >"$work/out" 2>&1 || fail "the run with content packages exited $?: $(cat "$work/out")"
clog="$cdata/logs/quillrun.log"
[ "$(grep -o 'Content mod skipped: [a-z-]*' "$clog" | tr '\n' ' ')" = "Content mod skipped: broken-a Content mod skipped: broken-b " ] ||
  fail "the broken packages were not skipped once each in order: $(grep 'Content mod' "$clog")"
grep -q "Content mod loaded: charm item=charm" "$clog" || fail "charm did not load: $(grep 'Content mod' "$clog")"
grep -q "Content mod loaded: sparks weapon=sparks" "$clog" || fail "sparks did not load: $(grep 'Content mod' "$clog")"
grep -q "Content mod loaded: grove map=grove" "$clog" || fail "grove did not load: $(grep 'Content mod' "$clog")"
grep -q "Content mod loaded: hero character=hero weapon=bolt" "$clog" || fail "hero did not load: $(grep 'Content mod' "$clog")"
grep -q "Content mod loaded: walker character=walker weapon=stride" "$clog" || fail "walker did not load: $(grep 'Content mod' "$clog")"
[ "$(grep -c 'Alert dialog: Some mods could not be loaded: Mods: broken-a, broken-b' "$clog")" -eq 1 ] ||
  fail "no single dialog naming the broken packages: $(grep 'Alert dialog' "$clog")"
grep -q "Mods menu initialized" "$clog" || fail "the run with content packages did not reach the main menu"
after=$(cd "$cmods" && find . -print0 | sort -z | xargs -0 ls -ld --time-style=+%s | awk '{print $1, $5, $6, $7}'; find . -type f -print0 | sort -z | xargs -0 sha256sum)
[ "$before" = "$after" ] || fail "the run with content packages changed something under Mods"
# The hero plays the grove, seeded, twice from copies of one data folder: one state at the end.
for n in 1 2; do
  cp -r "$cdata" "$work/hero$n"
  timeout "$limit" "$bin" --headless --frames 600 --seed 11 --state-hash --data-dir "$work/hero$n" --test-run grove/grove \
    --es quillrun_spawn_character hero:hero >"$work/hero$n.out" 2>&1 || fail "the hero's grove run exited $?: $(cat "$work/hero$n.out")"
done
grep -Eq '^state-hash [0-9a-f]{16}$' "$work/hero1.out" || fail "the hero's state hash printed: $(cat "$work/hero1.out")"
cmp -s "$work/hero1.out" "$work/hero2.out" || fail "two hero runs with one seed differ: $(cat "$work/hero1.out" "$work/hero2.out")"
! grep -q "Unknown quillrun_spawn_character" "$work/hero1/logs/quillrun.log" || fail "the hero was not spawned"
# The hero plays the scripted marsh holding the scripted items for 40 s, seeded, twice: the
# packages are copied in and switched on; the endless loop stops its own item once, at its first
# kill, and the run goes on; one state at the end.
lfixtures=$(fixture_dir lua) || exit 1
litems="vamp loopkill slowkill nan surge frost ward"
cp -r "$cdata" "$work/marsh0"
for m in marsh $litems; do
  cp -r "$lfixtures/$m" "$work/marsh0/files/Mods/$m"
  "$mods_bin" enable "$m" --data-dir "$work/marsh0" >/dev/null || fail "quillrun-mods enable $m failed"
done
held=$(for m in $litems; do printf '%s/%s,' "$m" "$m"; done)
for n in 1 2; do
  cp -r "$work/marsh0" "$work/marsh$n"
  timeout "$limit" "$bin" --headless --frames 2400 --seed 13 --state-hash --data-dir "$work/marsh$n" --test-run marsh/marsh \
    --test-items "${held%,}" --es quillrun_spawn_character hero:hero >"$work/marsh$n.out" 2>&1 ||
    fail "the hero's marsh run exited $?: $(cat "$work/marsh$n.out")"
done
mlog="$work/marsh1/logs/quillrun.log"
for m in marsh $litems; do
  grep -q "Content mod loaded: $m " "$mlog" || fail "$m did not load: $(grep 'Content mod' "$mlog")"
done
grep -q "Test run items: 7 kinds held" "$mlog" || fail "the marsh run does not hold the seven items"
[ "$(grep -c 'Lua content stopped: ' "$mlog")" -eq 1 ] && grep -q 'Lua content stopped: loopkill:loopkill: ' "$mlog" ||
  fail "the endless loop did not stop its own item once in 40 s: $(grep 'Lua content stopped' "$mlog")"
! grep -q "Unknown quillrun_spawn_character" "$mlog" || fail "the hero was not spawned on the marsh"
grep -Eq '^state-hash [0-9a-f]{16}$' "$work/marsh1.out" || fail "the marsh run's state hash printed: $(cat "$work/marsh1.out")"
cmp -s "$work/marsh1.out" "$work/marsh2.out" || fail "two marsh runs with one seed differ: $(cat "$work/marsh1.out" "$work/marsh2.out")"

# The test run's items: an unknown name or a count that is not a whole number above 0 is refused
# the same way; a known list is held from the start (the log says how many kinds).
for items in "Nothing" "Zorver:0" "Zorver:x"; do
  "$bin" --headless --frames 1 --data-dir "$work/ti" --test-run --test-items "$items" >"$work/out" 2>&1
  rc=$?
  [ $rc -eq 2 ] || fail "--test-items $items exited $rc, want 2"
  [ "$(wc -l <"$work/out")" -eq 1 ] || fail "--test-items $items printed more than one line: $(cat "$work/out")"
done
"$bin" --headless --frames 30 --data-dir "$work/ti2" --test-run --test-items zorver,GloveBlood:3 >"$work/out" 2>&1 ||
  fail "--test-items zorver,GloveBlood:3 exited $?: $(cat "$work/out")"
grep -q "Test run items: 2 kinds held" "$work/ti2/logs/quillrun.log" || fail "--test-items did not add its two items"
# One item row twice, one seed: one state at the end.
for n in 1 2; do
  "$bin" --headless --frames 600 --seed 9 --state-hash --data-dir "$work/th$n" --test-run \
    --test-items Zorver:3,GloveBlood,MoldyCheese >"$work/th$n.out" 2>&1 || fail "--test-items state hash run exited $?"
done
grep -Eq '^state-hash [0-9a-f]{16}$' "$work/th1.out" || fail "--test-items state hash printed: $(cat "$work/th1.out")"
cmp -s "$work/th1.out" "$work/th2.out" || fail "two item runs with one seed differ: $(cat "$work/th1.out" "$work/th2.out")"

# A misspelt name is refused before the data folder is made: the folder a first launch would
# create does not appear.
n=0
for args in "--test-run Nowhere" "--test-run Forest:7" "--test-run --test-weapons Axe,Nothing" "--test-run --test-items Nothing"; do
  n=$((n + 1))
  # shellcheck disable=SC2086
  "$bin" --headless --frames 1 --data-dir "$work/early-$n" $args >"$work/out" 2>&1
  rc=$?
  [ $rc -eq 2 ] || fail "$args exited $rc, want 2"
  [ ! -e "$work/early-$n" ] || fail "$args created the data folder before refusing the name"
done

# Help exits 0.
"$bin" --help >"$work/out" 2>&1 || fail "--help exited non-zero"
grep -q -- "--headless" "$work/out" || fail "--help does not list --headless"
echo "program smoke: ok"
