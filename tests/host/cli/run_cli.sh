#!/usr/bin/env bash
# run_cli.sh KVHOST KVBOOKGEN VERSION
set -euo pipefail
export LC_ALL=C.UTF-8  # patterns and texts read as UTF-8, whatever the caller's locale
kvhost=$1 kvbookgen=$2 version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config QT_QPA_PLATFORM=offscreen
unset DISPLAY WAYLAND_DISPLAY
fail() { echo "$*"; exit 1; }

# run PROGRAM ARGS...: sets rc, out and err.
run() {
  set +e
  "$@" >"$work/out" 2>"$work/err"
  rc=$?
  set -e
  out=$(cat "$work/out") err=$(cat "$work/err")
}

for program in "$kvhost" "$kvbookgen"; do
  name=$(basename "$program")
  for help in --help -h; do
    run "$program" "$help"
    [ "$rc" = 0 ] || fail "$name $help exited with $rc: $err"
    grep -q "^Usage: $name \[options\]" <<<"$out" || fail "$name $help: $out"
    grep -q -- "--version" <<<"$out" || fail "$name $help does not name --version: $out"
  done
  run "$program" --version
  [ "$rc" = 0 ] && [ "$out" = "$name $version" ] || fail "$name --version: $rc \"$out\" $err"
  run "$program" --bogus
  [ "$rc" = 2 ] && grep -q "Unknown option 'bogus'" <<<"$err" && grep -q "^usage: $name" <<<"$err" ||
    fail "$name --bogus: $rc $err"
done

# An option followed by another option lacks its value: it does not take the next option's name.
for args in "--book --screenshots $work/shots" "--screenshots --book $work/b.db" "--server --book $work/b.db" "--book"; do
  read -r -a argv <<<"$args"
  run "$kvhost" "${argv[@]}"
  [ "$rc" = 2 ] && grep -q "Missing value after '${argv[0]}'" <<<"$err" || fail "kvhost $args: $rc $err"
done
[ -z "$(ls -A "$work" | grep -v '^out$\|^err$')" ] || fail "refused arguments left files: $(ls -A "$work")"
run "$kvhost" --book="-x.db" --screenshots "$work/shots"
[ "$rc" = 0 ] && [ -f ./-x.db ] || fail "--book=-x.db was not taken as the name: $rc $err"

# Progress goes to a terminal only: a log or a pipe sees the program's own lines alone.
run "$kvbookgen" scale "$work/quiet.db" 10 20000
[ "$rc" = 0 ] && [ -z "$err" ] || fail "progress was written off a terminal: $rc $err"
script -qec "$(printf '%q ' "$kvbookgen" scale "$work/tty.db") 10 20000" "$work/typescript" >/dev/null ||
  fail "kvbookgen scale on a terminal failed: $(cat "$work/typescript")"
grep -q "goods: [0-9]* of 20000 rows" "$work/typescript" || fail "no progress on a terminal: $(cat -v "$work/typescript")"
grep -q "wrote $work/tty.db" "$work/typescript" || fail "no result line on a terminal: $(cat -v "$work/typescript")"
echo "command lines passed"
