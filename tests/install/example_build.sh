# Sourced by the install and package tests: building an example against an installed tree, and
# checking the select_goods example's choice against the book.

# build_example PREFIX EXAMPLE_DIR OUT CONFIG SANITIZE
build_example() {
  local prefix=$1 example=$2 out=$3 config=$4 sanitize=$5 flags=()
  [ "$sanitize" = 1 ] && flags=(-DCMAKE_CXX_FLAGS=-fsanitize=address,undefined -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined)
  cmake -S "$example" -B "$out" -DCMAKE_BUILD_TYPE="$config" -DCMAKE_PREFIX_PATH="$prefix" "${flags[@]}" >"$out.configure.log" \
    || { cat "$out.configure.log"; return 1; }
  cmake --build "$out" -j 2 >"$out.build.log" || { cat "$out.build.log"; return 1; }
}

# check_select_goods PROGRAM BOOK LIBKORNVAL: picks three goods offscreen, in a folder of its own
# for the settings file; the records printed are the book's and the program runs on LIBKORNVAL.
check_select_goods() {
  local program=$1 book=$2 library=$3 expected got out
  expected=$(sqlite3 -separator $'\t' "$book" \
    "SELECT nID_Gd, sCode_Gd, sName_Gd, sSpec_Gd, sUnit_Gd FROM Goods WHERE sCode_Gd IN ('A0001','A0002','A0003') ORDER BY sCode_Gd DESC")
  out=$("$program" "$book" --pick 3)
  echo "$out"
  grep -qx "OK: 3 goods chosen" <<<"$out" || { echo "$program did not choose three goods"; return 1; }
  got=$(grep -E '^[0-9]+'$'\t' <<<"$out" | cut -f1-5)
  [ "$got" = "$expected" ] || { echo "records differ from the book:"; echo "$expected"; return 1; }
  # The list is read whole first: "ldd | grep -q" fails under pipefail when grep quits before
  # ldd's last write (SIGPIPE), which a loaded machine can make happen.
  local libraries
  libraries=$(ldd "$program")
  grep -q "$library" <<<"$libraries" || { echo "$program does not use $library"; return 1; }
}
