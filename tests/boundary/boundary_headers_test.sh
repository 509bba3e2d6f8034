#!/usr/bin/env bash
# Compiles each boundary header, included alone into an empty translation
# unit, as C89 and C99 (with the C compiler, and with Clang when there is
# one: the two differ on what C89 -pedantic lets through), C++11 and C++17
# with -pedantic -Werror, once as a host sees it
# and once with JELLY_BUILDING_PLUGIN; a header that needs another first, or
# uses anything outside the standard, fails here. Then defines the version
# object with the header's macro, as C99 and C++ under hidden visibility:
# it must come out one global, exported, unmangled data object (in C++ a
# const object is internal unless declared extern first).
# Usage: boundary_headers_test.sh C_COMPILER CXX_COMPILER BOUNDARY_DIR [CLANG]
set -euo pipefail
cc=$1 cxx=$2 boundary=$(cd "$3" && pwd) clang=${4:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
flags=(-Wall -Wextra -pedantic -Werror -fsyntax-only)
failed=0
headers=("$boundary"/*.h)
[ ${#headers[@]} -ge 2 ] || { echo "FAIL: no boundary headers in $boundary" >&2; exit 1; }
for header in "${headers[@]}"; do
  name=boundary/$(basename "$header")
  printf '#include "%s"\n' "$name" >"$work/one.c"
  cp "$work/one.c" "$work/one.cpp"
  for define in "" -DJELLY_BUILDING_PLUGIN; do
    runs=("$cc -std=c89 $work/one.c" "$cc -std=c99 $work/one.c" "$cxx -std=c++11 $work/one.cpp"
      "$cxx -std=c++17 $work/one.cpp")
    [ -z "$clang" ] || runs+=("$clang -std=c89 $work/one.c" "$clang -std=c99 $work/one.c")
    for run in "${runs[@]}"; do
      # shellcheck disable=SC2086
      if ! out=$($run "${flags[@]}" $define -I"$boundary/.." 2>&1); then
        echo "FAIL: $name with ${run%% *} ${run#* } $define:" >&2
        echo "$out" >&2
        failed=1
      fi
    done
  done
done
printf '#include "boundary/host_boundary.h"\nJELLY_DEFINE_BOUNDARY_VERSION;\n' >"$work/version.c"
cp "$work/version.c" "$work/version.cpp"
for run in "$cc -std=c89 $work/version.c" "$cc -std=c99 $work/version.c" "$cxx -std=c++11 $work/version.cpp" "$cxx -std=c++17 $work/version.cpp"; do
  # shellcheck disable=SC2086
  if ! out=$($run -Wall -Wextra -pedantic -Werror -fvisibility=hidden -DJELLY_BUILDING_PLUGIN -I"$boundary/.." \
    -c -o "$work/version.o" 2>&1); then
    echo "FAIL: JELLY_DEFINE_BOUNDARY_VERSION with ${run%% *} ${run#* }:" >&2
    echo "$out" >&2
    failed=1
  elif ! readelf -sW "$work/version.o" | awk '$8 == "jellyBoundaryVersion" && $4 == "OBJECT" && $5 == "GLOBAL" &&
      $6 == "DEFAULT" && $7 != "UND" { found = 1 } END { exit !found }'; then
    echo "FAIL: JELLY_DEFINE_BOUNDARY_VERSION with ${run%% *} ${run#* } exports no jellyBoundaryVersion object:" >&2
    readelf -sW "$work/version.o" >&2
    failed=1
  fi
done
[ $failed = 0 ] && echo "${#headers[@]} boundary headers compile as C89, C99, C++11 and C++17 with -pedantic -Werror${clang:+ (C with $clang too)}," \
  "and define an exported version object"
exit $failed
