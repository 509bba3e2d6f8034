#!/usr/bin/env bash
# Installs the build into a fresh prefix and moves it (the package is
# relocatable), checks the package's version rule, builds a plug-in against
# the installed package alone and the example from an empty folder as the
# author's guide does it, and runs them and the shipped plug-in in the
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
for wanted in "$major.$((minor - 1))" "$major.$((minor + 1))" "$((major + 1)).0"; do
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

# The author's guide: in an empty folder, the build and the session as the
# guide shows them (the same as the example's) and the example's model,
# built and rendered with the guide's commands.
guide=$source_dir/docs/plugin-authors.md
mkdir "$work/spinning_top"
for file in CMakeLists.txt top.session; do
  # The fenced block after the guide's "<!-- file: NAME -->".
  awk -v marker="<!-- file: $file -->" '$0 == marker { wanted = 1; next }
    wanted && /^```/ { if (inside) exit; inside = 1; next } inside { print }' "$guide" >"$work/spinning_top/$file"
  [ -s "$work/spinning_top/$file" ] || fail "the guide shows no $file"
  cmp -s "$work/spinning_top/$file" "$source_dir/examples/spinning_top/$file" \
    || fail "the guide's $file is not the example's: $(diff "$work/spinning_top/$file" "$source_dir/examples/spinning_top/$file")"
done
cp "$source_dir/examples/spinning_top/spinning_top.c" "$work/spinning_top/"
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
echo "installed and moved, versions checked, built a plug-in and the example against the package, ran them in the installed host"
