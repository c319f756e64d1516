#!/usr/bin/env bash
# install_example.sh BUILD_DIR EXAMPLE_DIR KVBOOKGEN CONFIG SANITIZE
set -euo pipefail
export LC_ALL=C.UTF-8  # patterns and texts read as UTF-8, whatever the caller's locale
build=$1 example=$2 kvbookgen=$3 config=${4:-RelWithDebInfo} sanitize=${5:-0}
work=$build/install-test
rm -rf "$work"
mkdir -p "$work"
stage=$work/stage
flags=()
[ "$sanitize" = 1 ] && flags=(-DCMAKE_CXX_FLAGS=-fsanitize=address,undefined -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined)

cmake --install "$build" --prefix "$stage" --config "$config" >"$work/install.log"

# The layout a host developer relies on.
for f in lib/libkornval.so lib/libkvplatform.so lib/cmake/Kornval/KornvalConfig.cmake \
         lib/cmake/Kornval/KornvalConfigVersion.cmake lib/cmake/Kornval/KornvalTargets.cmake lib/pkgconfig/kornval.pc \
         include/kornval/frame/shared_state.h include/kornval/frame/settings_file.h include/kornval/utilities/ff.h \
         include/kornval/utilities/variant.h include/kornval/controls/title_dialog.h include/kornval/controls/sort_tree.h \
         include/kornval/dialogs/select_goods_dialog.h include/kornval/dialogs/stock_limit_dialog.h \
         include/kornval/platform/afx/app.h; do
  test -e "$stage/$f" || { echo "missing in the install: $f"; exit 1; }
done
if ls "$stage"/include/kornval/*/*_p.h "$stage"/include/kornval/*/*/*_p.h >/dev/null 2>&1; then
  echo "private headers were installed"; exit 1
fi
# Each installed header compiles on its own with nothing but the installed tree, warning-free
# with both compilers: pkg-config hands hosts a plain -I, so nothing is hushed as a system header.
for header in $(cd "$stage/include/kornval" && find . -name '*.h' | sort); do
  for compiler in g++ clang++-14; do
    echo "#include \"${header#./}\"" |
      "$compiler" -std=c++20 -Wall -Wextra -Werror -fsyntax-only -x c++ -I "$stage/include/kornval" - \
      || { echo "installed header does not compile alone with $compiler: $header"; exit 1; }
  done
done

# CMake package.
cmake -S "$example" -B "$work/cmake-build" -DCMAKE_BUILD_TYPE="$config" -DCMAKE_PREFIX_PATH="$stage" "${flags[@]}" \
  >"$work/configure.log"
cmake --build "$work/cmake-build" -j 2 >"$work/build.log"
# pkg-config.
PKG_CONFIG_PATH=$stage/lib/pkgconfig
export PKG_CONFIG_PATH
read -r -a pc <<<"$(pkg-config --cflags --libs kornval Qt6Widgets)"
g++ -fPIC ${flags:+-fsanitize=address,undefined} "$example/main.cpp" "${pc[@]}" -Wl,-rpath,"$stage/lib" -o "$work/select_goods_pc"

book=$work/book.db
"$kvbookgen" demo "$book" >/dev/null
expected=$(sqlite3 -separator $'\t' "$book" \
  "SELECT nID_Gd, sCode_Gd, sName_Gd, sSpec_Gd, sUnit_Gd FROM Goods WHERE sCode_Gd IN ('A0001','A0002','A0003') ORDER BY sCode_Gd DESC")
for program in "$work/cmake-build/select_goods" "$work/select_goods_pc"; do
  out=$(cd "$work" && "$program" "$book" --pick 3)
  echo "$out"
  grep -qx "OK: 3 goods chosen" <<<"$out"
  got=$(grep -E '^[0-9]+'$'\t' <<<"$out" | cut -f1-5)
  [ "$got" = "$expected" ] || { echo "records differ from the book:"; echo "$expected"; exit 1; }
  # Linked against the installed libraries, not the build tree's. The list is read whole first:
  # "ldd | grep -q" fails under pipefail when grep quits before ldd's last write (SIGPIPE), which
  # a loaded machine can make happen.
  libraries=$(ldd "$program")
  grep -q "$stage/lib/libkornval.so" <<<"$libraries" || { echo "$program does not use the installed libkornval"; exit 1; }
done
echo "install test passed"
