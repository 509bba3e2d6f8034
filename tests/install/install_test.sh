#!/usr/bin/env bash
# Installs the build into a fresh prefix, builds a plug-in against the
# installed boundary alone, and runs it and the shipped plug-in in the
# installed host, from a folder that has nothing to do with the build.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR VERSION
set -euo pipefail
build_dir=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build_dir" --prefix "$prefix" >/dev/null
for f in "$prefix/bin/modeler-host" "$prefix/bin/modeler-validate" "$prefix/lib/libspring.so" "$prefix/lib/libmodeler.so"; do
  [ -f "$f" ] || fail "$f was not installed"
  if readelf -d "$f" | grep -E 'R(UN)?PATH' | grep -qF "$build_dir"; then
    fail "$f keeps a run path into the build folder: $(readelf -d "$f" | grep -E 'R(UN)?PATH')"
  fi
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
grep -qF '11 checks passed, 0 failed, 0 skipped' <<<"$checked" || fail "the installed validator ran: $checked"
[ -z "$(ls -A)" ] || fail "validating wrote into the current folder: $(ls -A)"
echo "installed, built a plug-in against the package, ran both in the installed host"
