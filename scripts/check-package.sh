#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds the Debian package and checks it as a user meets it: lintian finds no error, it installs
# (with apt-get, as root in CI's throwaway system; elsewhere with dpkg into a scratch root), the
# installed programs and manual pages work, the desktop files are valid, and every library that
# the programs load comes from a package that it depends on.
set -e
cd "$(dirname "$0")/.."
START=$(date +%s)
scripts/package.sh
DEB=$(ls out/kestrix_*_amd64.deb)
VERSION=$(dpkg-deb -f "$DEB" Version)
DEPENDS=$(dpkg-deb -f "$DEB" Depends)

fail() {
  echo "check-package.sh: $*" >&2
  exit 1
}

echo "== lintian $DEB"
lintian --fail-on error --display-info --pedantic "$DEB"

# apt-get installs the package for real, with what it depends on; a scratch root takes its files
# and its entry in a dpkg database of its own, and leaves the system alone.
MODE=${KESTRIX_PACKAGE_INSTALL:-scratch}
if [ "${CI:-}" = true ] && [ "$(id -u)" -eq 0 ]; then MODE=${KESTRIX_PACKAGE_INSTALL:-apt}; fi
if [ "$MODE" = apt ]; then
  echo "== apt-get install ./$DEB"
  # Removed again however the checks end; at the end the removal is checked too.
  trap 'DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 purge -y -qq kestrix \
        >/dev/null 2>&1 || :' EXIT
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq "./$DEB"
  ROOT=
else
  ROOT=$(pwd)/build-package/root
  echo "== dpkg -i into $ROOT"
  rm -rf "$ROOT"
  mkdir -p "$ROOT/var/lib/dpkg/info" "$ROOT/var/lib/dpkg/updates"
  : > "$ROOT/var/lib/dpkg/status"
  dpkg --root="$ROOT" --log=/dev/null --force-not-root --force-depends -i "$DEB"
  dpkg --root="$ROOT" -s kestrix | grep -q '^Status: install ok installed$' ||
    fail "dpkg did not record kestrix as installed"
fi

echo "== the installed programs"
[ "$("$ROOT/usr/bin/kestrix-decode" --version)" = "kestrix-decode (Kestrix) $VERSION" ] ||
  fail "kestrix-decode --version does not give the package's version $VERSION"
[ "$(env -u DISPLAY -u WAYLAND_DISPLAY "$ROOT/usr/bin/kestrix" --version)" = \
  "kestrix (Kestrix) $VERSION" ] || fail "kestrix --version does not give the version $VERSION"
"$ROOT/usr/bin/kestrix-decode" --version
[ "$("$ROOT/usr/bin/kestrix-decode" samples/sample.jpg)" = "sample.jpg 640x426 411" ] ||
  fail "the installed kestrix-decode does not decode the sample picture"

echo "== the installed manual pages"
for page in kestrix kestrix-decode; do
  file=$ROOT/usr/share/man/man1/$page.1.gz
  [ -f "$file" ] || fail "no $file"
  warnings=$(MANWIDTH=80 man --warnings -l "$file" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man -l $file warns: $warnings"
  MANWIDTH=80 man -l "$file" | grep -q "^NAME" || fail "man -l $file shows no page"
  if [ -z "$ROOT" ]; then
    [ "$(man -w "$page")" = "$file" ] || fail "man $page does not find $file"
  fi
done
MANWIDTH=80 man -l "$ROOT/usr/share/man/man1/kestrix-decode.1.gz" | head -12

echo "== the installed desktop entry, AppStream file and completion"
CONTENTS=build-package/contents
rm -rf "$CONTENTS"
dpkg-deb -x "$DEB" "$CONTENTS"
desktop-file-validate "$CONTENTS"/usr/share/applications/*.desktop
appstreamcli validate-tree --no-net "$CONTENTS"

echo "== the licence, as the package gives it"
grep -q '^License: MIT$' "$CONTENTS/usr/share/doc/kestrix/copyright" ||
  fail "the copyright file does not name the MIT licence"
grep -q '<project_license>MIT</project_license>' "$CONTENTS"/usr/share/metainfo/*.metainfo.xml ||
  fail "the AppStream file does not name the MIT licence"
for program in kestrix kestrix-decode; do
  file=$ROOT$(pkg-config --variable=completionsdir bash-completion)/$program
  [ -f "$file" ] || fail "no completion $file"
  bash -c ". /usr/share/bash-completion/bash_completion && . '$file' && complete -p $program" ||
    fail "$file does not complete $program"
done

# Each library that a program names must come from a package in Depends (a statically linked
# program names none). dpkg knows a library by the path that its package gave it, which may be
# the one that ldconfig shows, the same below /usr, or the file that it links to.
OwnerOf() {
  for candidate in "$1" "/usr$1" "$(readlink -f "$1")"; do
    dpkg -S "$candidate" 2>/dev/null | head -1 | cut -d: -f1 | grep . && return
  done
  return 0
}
echo "== Depends: $DEPENDS"
for packaged in "$CONTENTS"/usr/bin/*; do
  name=$(basename "$packaged")
  program=$ROOT/usr/bin/$name
  libraries=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
  [ -n "$libraries" ] || echo "$name: linked statically"
  for library in $libraries; do
    path=$(ldconfig -p | awk -v lib="$library" '$1 == lib && /x86-64/ { print $NF; exit }')
    [ -n "$path" ] || fail "$program needs $library, which is not on this system"
    owner=$(OwnerOf "$path")
    echo "$DEPENDS" | tr ',' '\n' | sed 's/^ *//; s/[ (].*//' | grep -qx "$owner" ||
      fail "$program needs $library from $owner, which is not in Depends"
    echo "$name: $library from $owner"
  done
done

if [ "$MODE" = apt ]; then
  echo "== apt-get purge kestrix"
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 purge -y -qq kestrix
  trap - EXIT
  [ ! -e /usr/bin/kestrix-decode ] || fail "purging kestrix left /usr/bin/kestrix-decode"
fi
echo "check-package.sh: the package is good ($(($(date +%s) - START)) s)"
