#!/usr/bin/env bash
# package_example.sh BUILD_DIR EXAMPLE_DIR KVBOOKGEN CONFIG SANITIZE: makes the Debian packages,
# checks their names and dependencies, unpacks them into a scratch root (dpkg-deb -x) and builds
# and runs the example against that root only; the collation extension loads from it too.
set -euo pipefail
build=$1 example=$2 kvbookgen=$3 config=${4:-RelWithDebInfo} sanitize=${5:-0}
here=$(dirname "$0")
work=$build/package-test
rm -rf "$work"
mkdir -p "$work"
fail() { echo "package test: $*"; exit 1; }

(cd "$build" && cpack -C "$config" -B "$work/debs" >"$work/cpack.log") || { cat "$work/cpack.log"; fail "cpack failed"; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
runtime=$work/debs/libkornval1_${version}_amd64.deb dev=$work/debs/libkornval-dev_${version}_amd64.deb
[ -f "$runtime" ] && [ -f "$dev" ] || fail "packages missing: $(ls "$work/debs")"

depends=$(dpkg-deb -f "$runtime" Depends)
for needed in libqt6widgets6 libsqlite3-0 libpq5 libstdc++6; do
  grep -q "$needed" <<<"$depends" || fail "libkornval1 does not depend on $needed: $depends"
done
[ "$(dpkg-deb -f "$dev" Depends)" = "libkornval1 (= $version), qt6-base-dev" ] \
  || fail "libkornval-dev depends on: $(dpkg-deb -f "$dev" Depends)"
# The libraries and the extension in the runtime package, link names and headers in -dev only.
files=$(dpkg-deb -c "$runtime")
grep -q '/usr/lib/kornval/kvgbk.so$' <<<"$files" || fail "kvgbk.so is not in libkornval1"
if grep -E 'include/|libkornval\.so |\.pc$' <<<"$files"; then fail "development files in libkornval1"; fi

root=$work/root
dpkg-deb -x "$runtime" "$root"
dpkg-deb -x "$dev" "$root"
source "$here/example_build.sh"
build_example "$root/usr" "$example" "$work/example" "$config" "$sanitize"
book=$work/book.db
"$kvbookgen" demo "$book" >/dev/null
check_select_goods "$work/example/select_goods" "$book" "$root/usr/lib/libkornval.so"

# The extension from the package serves the sqlite3 shell.
order=$(sqlite3 -cmd ".load $root/usr/lib/kornval/kvgbk" "$book" "SELECT count(*) FROM (SELECT sName_Gd FROM Goods ORDER BY sName_Gd)")
[ "$order" -gt 0 ] || fail "the packaged extension did not serve ORDER BY"
echo "package test passed"
