#!/bin/sh
# SPDX-License-Identifier: MIT
# What an installation puts in place for the desktop: a valid desktop entry, and an AppStream
# file that is valid and names that entry (appstreamcli checks them together in the tree).
#   installed_tree_test.sh CMAKE BUILD_FOLDER
set -e
cmake=$1
build=$2
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
DESTDIR=$root "$cmake" --install "$build" --prefix /usr > /dev/null
desktop-file-validate "$root"/usr/share/applications/*.desktop
appstreamcli validate-tree --no-net "$root"
