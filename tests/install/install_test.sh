#!/usr/bin/env bash
# Installs the build into a fresh prefix and moves it (the package is
# relocatable), checks the package's version rule, builds a plug-in against
# the installed package alone and the installed example as the installed
# author's guide does it (with CMake, a plain Makefile and one cc line,
# these two through the pkg-config file) and a new one from it with
# modeler-plugin-new, and runs them and the shipped plug-in in the
# installed host, from folders that have nothing to do with the build.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR VERSION
set -euo pipefail
build_dir=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build_dir" --prefix "$work/staged" >/dev/null
mv "$work/staged" "$prefix"
for f in "$prefix/bin/modeler-host" "$prefix/bin/modeler-validate" "$prefix/lib/libspring.so" "$prefix/lib/libmodeler.so"; do
  [ -f "$f" ] || fail "$f was not installed"
  if readelf -d "$f" | grep -E 'R(UN)?PATH' | grep -qF "$build_dir"; then
    fail "$f keeps a run path into the build folder: $(readelf -d "$f" | grep -E 'R(UN)?PATH')"
  fi
done

# The package's version is the boundary header's; before 1.0 only the same minor meets a request.
major=$(sed -n 's/^#define JELLY_BOUNDARY_VERSION_MAJOR \([0-9]*\)$/\1/p' "$prefix/include/jelly/boundary/host_boundary.h")
minor=$(sed -n 's/^#define JELLY_BOUNDARY_VERSION_MINOR \([0-9]*\)$/\1/p' "$prefix/include/jelly/boundary/host_boundary.h")
[ "$major.$minor" = "${3%.*}" ] || fail "the installed header says version $major.$minor, the project $3"
probe() { cmake -S "$source_dir/tests/install/version_probe" -B "$work/probe-$1" -DCMAKE_PREFIX_PATH="$prefix" -DWANTED="$1" 2>&1; }
for wanted in "$major.$minor" "$major.$minor.0" "$major.$minor...$major.$((minor + 1))"; do
  found=$(probe "$wanted") || fail "a request for $wanted is refused: $found"
  grep -qF "found ModelerPlugin $major.$minor, host $prefix/bin/modeler-host" <<<"$found" \
    || fail "a request for $wanted does not find the package and its host: $found"
done
# A range holding this version is still refused when its minimum asks for another minor.
for wanted in "$major.$((minor - 1))" "$major.$((minor + 1))" "$((major + 1)).0" "$major.$((minor - 1))...$major.$((minor + 1))"; do
  if found=$(probe "$wanted"); then fail "a request for $wanted is met by $major.$minor: $found"; fi
done

cmake -S "$source_dir/tests/install/tiny_plugin" -B "$work/tiny" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null \
  || fail "the tiny plug-in does not configure against the installed package"
cmake --build "$work/tiny" >/dev/null || fail "the tiny plug-in does not build against the installed headers"

mkdir "$work/run"
cd "$work/run"
version=$("$prefix/bin/modeler-host" --version)
[ "$version" = "modeler-host $3" ] || fail "--version says '$version', not 'modeler-host $3'"
# Listing initialises the plug-in and does nothing else: no frame, no file.
listed=$("$prefix/bin/modeler-host" --headless --list-controls "$work/tiny/tiny_plugin.so")
grep -qF 'model "tiny": 1 sliders, 0 buttons' <<<"$listed" || fail "tiny plug-in not listed: $listed"
grep -qF 'slider 1 "red" 0..1' <<<"$listed" || fail "tiny plug-in's slider not listed: $listed"

listed=$("$prefix/bin/modeler-host" --headless --list-controls)
grep -qF 'model "spring": 13 sliders, 2 buttons' <<<"$listed" || fail "the installed libspring.so not found: $listed"
[ -z "$(ls -A)" ] || fail "listing the controls wrote into the current folder: $(ls -A)"
# The installed validator finds the installed drawing library by itself.
checked=$("$prefix/bin/modeler-validate" "$prefix/lib/libspring.so" 'library.*' 'lifecycle.*') \
  || fail "the installed validator fails the installed libspring.so: $checked"
listed=$("$prefix/bin/modeler-validate" --list | grep -cE '^(library|lifecycle)\.') || fail "the validator lists no checks"
grep -qF "$listed checks passed, 0 failed, 0 skipped" <<<"$checked" || fail "the installed validator ran: $checked"
grep -qxF 'passed  library.version: declares no version' <<<"$checked" || fail "libspring.so declares a version: $checked"
# The tiny plug-in defines the version object from C++ with the installed header's macro.
checked=$("$prefix/bin/modeler-validate" "$work/tiny/tiny_plugin.so" library.version) \
  || fail "the tiny plug-in's version is refused: $checked"
grep -qxF "passed  library.version: declares boundary $major.$minor" <<<"$checked" \
  || fail "the tiny plug-in does not export the version the installed header defines: $checked"
[ -z "$(ls -A)" ] || fail "validating wrote into the current folder: $(ls -A)"

# The author's guide and its example, as installed: the guide's links stay
# inside the prefix, and the build files it shows are the installed example's.
docs=$prefix/share/doc/modeler-host
guide=$docs/plugin-authors.md
example=$docs/examples/spinning_top
[ -f "$guide" ] || fail "the author's guide is not installed at $guide"
diff -r "$source_dir/examples/spinning_top" "$example" >/dev/null \
  || fail "the installed example is not the source's: $(diff -r "$source_dir/examples/spinning_top" "$example")"
grep -oE '\]\([^)#]+' "$guide" | cut -c3- | grep -v '^https\?:' | sort -u >"$work/links"
[ -s "$work/links" ] || fail "the installed guide links nothing"
while read -r link; do
  [ -e "$docs/$link" ] || fail "the installed guide links $link, not in $docs"
  case $(realpath -m "$docs/$link") in "$docs"/*) ;; *) fail "the installed guide links $link, outside $docs" ;; esac
done <"$work/links"
for file in CMakeLists.txt top.session Makefile; do
  # The fenced block after the guide's "<!-- file: NAME -->".
  awk -v marker="<!-- file: $file -->" '$0 == marker { wanted = 1; next }
    wanted && /^```/ { if (inside) exit; inside = 1; next } inside { print }' "$guide" >"$work/shown-$file"
  [ -s "$work/shown-$file" ] || fail "the guide shows no $file"
  cmp -s "$work/shown-$file" "$example/$file" \
    || fail "the guide's $file is not the installed example's: $(diff "$work/shown-$file" "$example/$file")"
done

# With CMake, from a copy of the installed example, as the guide does it.
cd "$work"
cp -r "$example" "$work/spinning_top"
cd "$work/spinning_top"
cmake -S . -B build -DCMAKE_PREFIX_PATH="$prefix" >/dev/null || fail "the example does not configure"
cmake --build build >/dev/null || fail "the example does not build against the installed package"
rendered=$(cmake --build build --target render 2>&1) || fail "the example does not render: $rendered"
grep -qF 'wrote top.gif (135 frames)' <<<"$rendered" || fail "the example's GIF is not written: $rendered"
[ -s build/top.gif ] || fail "build/top.gif is missing"
listed=$("$prefix/bin/modeler-host" --headless --list-controls build/spinning_top.so)
grep -qF 'model "spinning top": 1 sliders, 1 buttons' <<<"$listed" || fail "the example's panel: $listed"
checked=$("$prefix/bin/modeler-validate" build/spinning_top.so) || fail "the example fails the validator: $checked"
grep -qxF "passed  library.version: declares boundary $major.$minor" <<<"$checked" \
  || fail "the example does not declare the installed boundary's version: $checked"

# Without CMake: the pkg-config file of the moved prefix, by the example's
# plain Makefile and by the guide's one cc line.
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
pc_version=$(pkg-config --modversion modeler-plugin) || fail "pkg-config does not find modeler-plugin.pc"
[ "$pc_version" = "$major.$minor" ] || fail "modeler-plugin.pc says version $pc_version, the header $major.$minor"
pc_host=$(pkg-config --variable=modeler_host modeler-plugin)
[ "$(realpath "$pc_host")" = "$prefix/bin/modeler-host" ] || fail "modeler-plugin.pc names the host $pc_host"
pc_flags=$(pkg-config --cflags --libs modeler-plugin)
if grep -qE "$build_dir|$source_dir|$work/staged" <<<"$pc_flags"; then fail "modeler-plugin.pc names a path outside the prefix: $pc_flags"; fi
cp -r "$example" "$work/make_top"
cd "$work/make_top"
made=$(make 2>&1) || fail "the example's Makefile does not build against the moved prefix: $made"
rendered=$(make render 2>&1) || fail "the example's Makefile does not render: $rendered"
grep -qF 'wrote top.gif (135 frames)' <<<"$rendered" || fail "the Makefile's GIF is not written: $rendered"
cmp -s top.gif "$work/spinning_top/build/top.gif" || fail "the Makefile's top.gif differs from the CMake build's"
mkdir "$work/cc_top"
cd "$work/cc_top"
# shellcheck disable=SC2046
cc -std=c99 -shared -fPIC -Wl,-z,defs -o my_model.so "$example/spinning_top.c" $(pkg-config --cflags --libs modeler-plugin) \
  || fail "the guide's cc line does not build the example"
listed=$("$prefix/bin/modeler-host" --headless --list-controls ./my_model.so)
grep -qF 'model "spinning top": 1 sliders, 1 buttons' <<<"$listed" || fail "the cc line's plug-in: $listed"

# modeler-plugin-new writes a folder from the installed example that builds
# and renders under its own name as it stands; a name that is no identifier,
# or a folder already there, is refused with a line and nothing written.
mkdir "$work/new"
cd "$work/new"
wrote=$("$prefix/bin/modeler-plugin-new" jelly_cube 2>&1) || fail "modeler-plugin-new jelly_cube: $wrote"
cd jelly_cube
made=$(make 2>&1) || fail "the new plug-in's Makefile does not build: $made"
listed=$("$prefix/bin/modeler-host" --headless --list-controls ./jelly_cube.so)
grep -qF 'model "jelly_cube": 1 sliders, 1 buttons' <<<"$listed" || fail "the new plug-in's panel: $listed"
rendered=$(make render 2>&1) || fail "the new plug-in does not render: $rendered"
grep -qF 'wrote jelly_cube.gif (135 frames)' <<<"$rendered" || fail "the new plug-in's GIF: $rendered"
cd "$work/new"
before=$(find jelly_cube -type f -exec md5sum {} + | sort)
for bad in "a b" ../escape "" 1st jelly_cube; do
  if out=$("$prefix/bin/modeler-plugin-new" "$bad" 2>&1); then fail "modeler-plugin-new '$bad' is taken: $out"; fi
  grep -qF 'modeler-plugin-new: ' <<<"$out" || fail "modeler-plugin-new '$bad' is refused without a reason: $out"
done
[ "$(ls -A)" = jelly_cube ] || fail "a refused name left: $(ls -A)"
[ "$(find jelly_cube -type f -exec md5sum {} + | sort)" = "$before" ] || fail "a refused name changed jelly_cube/"
echo "installed and moved, versions checked, built a plug-in and the installed example (CMake, Makefile, cc) against the prefix, ran them in the installed host"
