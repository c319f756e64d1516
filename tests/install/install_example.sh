#!/usr/bin/env bash
# install_example.sh BUILD_DIR EXAMPLE_DIR KVBOOKGEN CONFIG SANITIZE [GUIDE_HOST_DIR]
set -euo pipefail
export LC_ALL=C.UTF-8  # patterns and texts read as UTF-8, whatever the caller's locale
build=$1 example=$2 kvbookgen=$3 config=${4:-RelWithDebInfo} sanitize=${5:-0} guide=${6:-}
source "$(dirname "$0")/example_build.sh"
work=$build/install-test
rm -rf "$work"
mkdir -p "$work"
stage=$work/stage
flags=()
[ "$sanitize" = 1 ] && flags=(-DCMAKE_CXX_FLAGS=-fsanitize=address,undefined -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined)

cmake --install "$build" --prefix "$stage" --config "$config" >"$work/install.log"

# The layout a host developer relies on.
for f in lib/libkornval.so lib/libkvplatform.so lib/kornval/kvgbk.so lib/cmake/Kornval/KornvalConfig.cmake \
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
# What tests reach is no part of a host's interface.
if grep -rnE 'SetOpenObserver|TestAccess|GridControl&|grid_control\.h' "$stage/include"; then
  echo "test hooks or inner classes in the installed headers"; exit 1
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
build_example "$stage" "$example" "$work/cmake-build" "$config" "$sanitize"
# pkg-config.
PKG_CONFIG_PATH=$stage/lib/pkgconfig
export PKG_CONFIG_PATH
read -r -a pc <<<"$(pkg-config --cflags --libs kornval Qt6Widgets)"
g++ -fPIC ${flags:+-fsanitize=address,undefined} "$example/main.cpp" "${pc[@]}" -Wl,-rpath,"$stage/lib" -o "$work/select_goods_pc"

book=$work/book.db
"$kvbookgen" demo "$book" >/dev/null
for program in "$work/cmake-build/select_goods" "$work/select_goods_pc"; do
  check_select_goods "$program" "$book" "$stage/lib/libkornval.so"
done
[ -e "$work/Kornval.ini" ] || { echo "the example kept no settings beside the book"; exit 1; }

# The host of the guide, written from docs/host-guide.md alone.
if [ -n "$guide" ]; then
  build_example "$stage" "$guide" "$work/guide-build" "$config" "$sanitize"
  out=$(cd "$work" && ./guide-build/guide_host "$book")
  echo "$out"
  grep -q "^data version " <<<"$out" || { echo "the guide's host did not check the book"; exit 1; }
  grep -qx "stock limits: OK" <<<"$out" || { echo "the guide's host did not store the stock limits"; exit 1; }
fi
echo "install test passed"
