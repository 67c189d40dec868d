#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs what Kestrix needs to build and test, from Debian's packages.
set -e
SUDO=
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; fi
PACKAGES="
  build-essential cmake ninja-build
  libgtest-dev libgmock-dev
  libjpeg-turbo-progs libjpeg62-turbo-dev libexif-dev
  qt6-base-dev qt6-qpa-plugins fonts-dejavu-core
  xvfb libx11-dev libxtst-dev openbox xfwm4 i3-wm dbus weston qt6-wayland
  clang libclang-rt-14-dev llvm
  scdoc man-db bash-completion pkgconf desktop-file-utils appstream
  file lintian
"
$SUDO apt-get update -qq
# Through env, so that DEBIAN_FRONTEND reaches apt-get past sudo, which clears the environment.
# shellcheck disable=SC2086 # one word a package
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $PACKAGES
