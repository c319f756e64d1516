#!/usr/bin/env bash
# The main job end to end: the demo host on a fresh machine account (no book yet), headless.
set -euo pipefail
host=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

out=$("$host" --screenshots "$work/shots")
echo "$out"
grep -q "^data version:  201001$" <<<"$out"
grep -q "^categories:    56$" <<<"$out"
grep -qE "^goods:         [0-9]{3}$" <<<"$out"
grep -qE "^new identifier: [A-P]{16}$" <<<"$out"
grep -qE '^added: .*left tree "节日礼盒", right tree "节日礼盒"$' <<<"$out"
grep -qE '^renamed: .*left tree "节日礼盒（新）", right tree "节日礼盒（新）"$' <<<"$out"
grep -qE '^deleted: .*left tree "-", right tree "-"$' <<<"$out"
test -f "$XDG_DATA_HOME/kornval/demo-book.db"
for shot in 1-account-book 2-category-added 3-category-renamed 4-category-deleted; do
  test -s "$work/shots/$shot.png"
done
# A second run opens the book the first one made.
"$host" --screenshots "$work/shots" | grep -q "^categories:    56$"
