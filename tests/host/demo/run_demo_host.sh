#!/usr/bin/env bash
# The main job end to end: the demo host on a fresh machine account (no book yet), headless, walks
# the road of one typical use; then a book on which a step cannot succeed makes it fail clearly.
# run_demo_host.sh KVHOST KVBOOKGEN
set -euo pipefail
export LC_ALL=C.UTF-8  # patterns and texts read as UTF-8, whatever the caller's locale
host=$1 kvbookgen=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

out=$("$host" --screenshots "$work/shots")
echo "$out"
expect() { grep -qE "$1" <<<"$out" || { echo "missing in the output: $1"; exit 1; }; }
expect "^data version:  201001$"
expect "^categories:    56$"
expect "^goods:         [0-9]{3}$"
expect "^new identifier: [A-P]{16}$"
expect '^added: .*left tree "节日礼盒", right tree "节日礼盒"$'
expect '^renamed: .*left tree "节日礼盒（新）", right tree "节日礼盒（新）"$'
expect '^deleted: .*left tree "-", right tree "-"$'
expect '^tree pick: +"食品饮料": [0-9]+ goods listed$'
expect '^title click: +ordered by " 名称.", '
expect '^search: +name holds "米": [0-9]+ goods$'
expect '^move in: +2 goods chosen, '
expect '^chosen: +goods [0-9]+ A[0-9]{4} ".*米"'
expect '^refused: +lower 100, upper 10: 1 balloon tip shown'
expect '^stored: +goods [0-9]+ lower 5.00, upper 1250.50$'
expect '^operator right: 操作员 1 拥有权限 2。$'
expect '^operator right: 操作员 2 没有权限 3。$'
expect '^tour finished: every step passed$'
test -f "$XDG_DATA_HOME/kornval/demo-book.db"
for shot in 1-account-book 2-category-added 3-category-renamed 4-category-deleted 5-select-goods 6-select-category \
            7-select-ordered 8-select-search 9-select-moved-in 10-goods-chosen 11-stock-limits \
            12-stock-limit-refused 13-right-and-identifier; do
  test -s "$work/shots/$shot.png" || { echo "missing screenshot $shot"; exit 1; }
done
# The log holds what the output told.
diff <(grep -v '^account book:  [^ ]' <<<"$out" | sed -n '/^account book:   /,$p') "$work/shots/tour.log"
# The settings of the selection dialog are in Kornval.ini of the host's working folder.
grep -q '^\[SelectGoods\]' "$XDG_CONFIG_HOME/kornval/Kornval.ini"
grep -q '^OrderField=Name' "$XDG_CONFIG_HOME/kornval/Kornval.ini"

# A second run opens the book the first one made (and finds the limits it stored).
out=$("$host" --screenshots "$work/shots")
expect "^categories:    56$"
grep -q "^created:" <<<"$out" && { echo "the second run created the book again"; exit 1; }

# A book whose first category holds too few goods: the tour stops there, says so, exits 1.
"$kvbookgen" scale "$work/small.db" 3 2 >/dev/null
set +e
"$host" --book "$work/small.db" --screenshots "$work/small-shots" >"$work/small.out" 2>"$work/small.err"
rc=$?
set -e
cat "$work/small.err"
[ "$rc" = 1 ] || { echo "a failed step exited with $rc"; exit 1; }
grep -q '^kvhost: the headless tour failed at "tree pick": ' "$work/small.err"
grep -q '^FAILED tree pick: ' "$work/small-shots/tour.log"
