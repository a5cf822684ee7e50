#!/usr/bin/env bash
# The Debian package as a user gets it: built, checked by lintian, unpacked into a
# temporary root, and its programs and manual pages tried there.
# Usage: package_test.sh BUILD_DIR
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "$1" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "package test: $*" >&2; exit 1; }

echo "-- manual pages render without warnings"
for page in "$root"/docs/man/*.1; do
    out="$(LC_ALL=C.UTF-8 groff -t -man -ww -z "$page" 2>&1)"
    [ -z "$out" ] || fail "$(basename "$page"): $out"
    out="$(mandoc -T lint -W warning "$page" 2>&1)" || fail "$(basename "$page"): $out"
done

echo "-- hardening reaches the libraries"
# The parsers live in vk_core: they must carry the stack protector and fortified calls too.
# The symbols of the machine code, read by readelf: nm shows a fat LTO object's own table.
symbols="$(readelf -Ws "$build/libvk_core.a" 2>/dev/null)"
grep -q " UND __stack_chk_fail$" <<<"$symbols" || fail "vk_core has no stack protector"
grep -Eq " UND __[a-z]+_chk$" <<<"$symbols" || fail "vk_core has no fortified calls"

echo "-- package and lintian"
rm -f "$build"/versekit_*.deb
cmake --build "$build" --target package >/dev/null 2>&1 || fail "the package did not build"
deb="$(ls "$build"/versekit_*_*.deb)"
lintian --allow-root --fail-on error "$deb"

echo "-- the unpacked programs"
dpkg-deb -x "$deb" "$work/root"
bin="$work/root/usr/bin"
export HOME="$work/home" XDG_STATE_HOME="$work/home/.state"
mkdir -p "$HOME"
[ "$("$bin/versekit" --version)" = "versekit 1.0" ] || fail "versekit --version"
"$bin/versekit-pack" --version | grep -q "^versekit-pack 1.0$" || fail "versekit-pack --version"
status=0
"$bin/versekit" --bogus 2>/dev/null || status=$?
[ "$status" -eq 2 ] || fail "versekit --bogus exited $status, not 2"
cd "$HOME"
printf 'JOHN 3:16\nFor God so loved the world\n' > card.txt
"$bin/versekit-pack" import -o JOHN.PAK card.txt
[ "$(stat -c %s JOHN.PAK)" -eq 441 ] || fail "import did not write one card"
cp "$work"/root/usr/share/versekit/samples/*.PAK .
"$bin/versekit-pack" check PRACTICE.PAK TUTORIAL.PAK
# The Bible module is found beside the installed program.
"$bin/versekit-pack" verses --bible KJV "John 11:35" -o WEPT.PAK
[ "$(stat -c %s WEPT.PAK)" -eq 441 ] || fail "verses did not write one card"
"$build/tests/vk_title_probe" "$bin/versekit" "$HOME"
for page in versekit versekit-pack; do
    man -l "$work/root/usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null | grep . && fail "man $page"
done
bash -c "source '$work/root/usr/share/bash-completion/completions/versekit-pack' &&
         COMP_WORDS=(versekit-pack imp); COMP_CWORD=1; _versekit_pack &&
         [ \"\${COMPREPLY[*]}\" = import ]" ||
    fail "bash completion"
echo "package test: passed"
