#!/usr/bin/env bash
# book_tools.sh EXTENSION KVBOOKGEN: the sqlite3 shell and the system's python3 open a demo book
# with the collation extension loaded and do what a shop's tools do: insert, order by name (code
# page 936 order, not Unicode order), rename, delete, integrity_check and VACUUM. Without the
# extension the same statements fail for want of the collation.
set -euo pipefail
extension=$1 kvbookgen=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/kvbooktools.XXXXXX")
trap 'rm -rf "$work"' EXIT
book=$work/book.db
"$kvbookgen" demo "$book" >/dev/null
load=${extension%.so}
fail() { echo "book tools: $*"; exit 1; }

# Without the extension: the engine refuses.
if out=$(sqlite3 "$book" "SELECT sName_Gd FROM Goods ORDER BY sName_Gd LIMIT 1" 2>&1); then
  fail "ordering by name worked without the collation: $out"
fi
grep -q "no such collation sequence: GBK" <<<"$out" || fail "unexpected refusal: $out"
# ... but it counts the goods, and finds them by code and by category.
reads=$(sqlite3 "$book" "SELECT count(*) FROM Goods; SELECT count(*) FROM Goods WHERE sCode_Gd = 'none';
  SELECT count(*) > 0 FROM Goods WHERE nSortID_Gd = (SELECT min(nSortID_Gd) FROM Goods)" 2>&1) ||
  fail "reading without the collation failed: $reads"
[ "$(tr '\n' ' ' <<<"$reads")" = "$(sqlite3 -cmd ".load $load" "$book" "SELECT count(*) FROM Goods") 0 1 " ] ||
  fail "reads without the collation gave: $reads"

# 啊 (GBK B0A1, U+554A) sorts before 一 (GBK D2BB, U+4E00) in code page 936 order only.
shell_out=$(sqlite3 -batch -bail "$book" <<SQL
.load $load
INSERT INTO Goods (nID_Gd, nSortID_Gd, sCode_Gd, sName_Gd, sSpec_Gd) VALUES (90001, 1, 'T1', '一号工具', '规格');
INSERT INTO Goods (nID_Gd, nSortID_Gd, sCode_Gd, sName_Gd, sSpec_Gd) VALUES (90002, 1, 'T2', '啊号工具', '规格');
SELECT 'order:' || group_concat(sName_Gd, ',') FROM (SELECT sName_Gd FROM Goods WHERE nID_Gd > 90000 ORDER BY sName_Gd);
UPDATE Goods SET sName_Gd = '阿号工具' WHERE nID_Gd = 90002;
SELECT 'renamed:' || sName_Gd FROM Goods WHERE sName_Gd = '阿号工具';
DELETE FROM Goods WHERE nID_Gd = 90001;
PRAGMA integrity_check;
VACUUM;
SQL
) || fail "the sqlite3 shell failed with the extension: $shell_out"
expected=$'order:啊号工具,一号工具\nrenamed:阿号工具\nok'
[ "$shell_out" = "$expected" ] || fail "sqlite3 shell gave"$'\n'"$shell_out"$'\n'"instead of"$'\n'"$expected"

# The whole goods list in name order is in code page 936 byte order.
sqlite3 -cmd ".load $load" "$book" "SELECT sName_Gd FROM Goods ORDER BY sName_Gd" >"$work/names.utf8"
[ "$(wc -l <"$work/names.utf8")" -gt 10 ] || fail "too few goods to check the order"
iconv -f UTF-8 -t GBK "$work/names.utf8" | LC_ALL=C sort -c || fail "names are not in code page 936 order"

python_out=$(/usr/bin/python3 - "$book" "$extension" <<'PY'
import sqlite3, sys
book, extension = sys.argv[1], sys.argv[2]
db = sqlite3.connect(book)
db.enable_load_extension(True)
db.load_extension(extension)
db.enable_load_extension(False)
db.execute("INSERT INTO Goods (nID_Gd, nSortID_Gd, sCode_Gd, sName_Gd) VALUES (90003, 1, 'T3', '一号泵')")
db.execute("INSERT INTO Goods (nID_Gd, nSortID_Gd, sCode_Gd, sName_Gd) VALUES (90004, 1, 'T4', '啊号泵')")
names = [r[0] for r in db.execute("SELECT sName_Gd FROM Goods WHERE nID_Gd IN (90003, 90004) ORDER BY sName_Gd")]
print("order:" + ",".join(names))
db.execute("UPDATE Goods SET sName_Gd = '阿号泵' WHERE nID_Gd = 90004")
db.execute("DELETE FROM Goods WHERE nID_Gd = 90003")
db.commit()
print(db.execute("PRAGMA integrity_check").fetchone()[0])
db.execute("VACUUM")
print(db.execute("SELECT count(*) FROM Goods WHERE nID_Gd > 90000").fetchone()[0])
PY
) || fail "python3 failed with the extension: $python_out"
expected=$'order:啊号泵,一号泵\nok\n2'
[ "$python_out" = "$expected" ] || fail "python3 gave"$'\n'"$python_out"$'\n'"instead of"$'\n'"$expected"
echo "book tools test passed"
