#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs what Kestrix needs from Debian's packages: by default what building and running the
# two programs need; with --package, also what building the Debian package needs; with --tests,
# also what the tests need (GoogleTest, the JPEG tools used as oracles, the X and Wayland servers
# and window managers of the end-to-end tests, clang for the sanitizers and the fuzzer, and the
# package's checks).
set -e
RUN_PACKAGES="
  build-essential cmake ninja-build pkgconf
  libjpeg62-turbo-dev libexif-dev
  qt6-base-dev qt6-wayland libx11-dev fonts-dejavu-core
  scdoc
"
PACKAGE_PACKAGES="file bash-completion"
TEST_PACKAGES="
  libgtest-dev libgmock-dev
  libjpeg-turbo-progs libimage-exiftool-perl
  qt6-qpa-plugins
  xvfb libxtst-dev openbox xfwm4 i3-wm dbus weston
  clang libclang-rt-14-dev llvm
  man-db desktop-file-utils appstream
  file lintian
"
case "${1:-}" in
  "") PACKAGES=$RUN_PACKAGES ;;
  --package) PACKAGES="$RUN_PACKAGES $PACKAGE_PACKAGES" ;;
  --tests) PACKAGES="$RUN_PACKAGES $PACKAGE_PACKAGES $TEST_PACKAGES" ;;
  *)
    echo "usage: scripts/deps.sh [--package | --tests]" >&2
    exit 2
    ;;
esac
SUDO=
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; fi
$SUDO apt-get update -qq
# Through env, so that DEBIAN_FRONTEND reaches apt-get past sudo, which clears the environment.
# shellcheck disable=SC2086 # one word a package
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $PACKAGES
