#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds the Debian package of Kestrix, out/kestrix_VERSION_amd64.deb, with CPack: the two
# programs, built with Debian's hardening flags, and the desktop entry, the AppStream file, the
# icons, the manual pages and the bash completion. dpkg-shlibdeps computes its dependencies.
set -e
cd "$(dirname "$0")/.."
JOBS=$(nproc 2>/dev/null || echo 2)
BUILD=build-package

# The build flags of Debian's own packages (the optimisation level stays the build type's), and
# the date of the newest changelog entry for every date in the package.
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
LDFLAGS=$(dpkg-buildflags --get LDFLAGS)
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(dpkg-parsechangelog -l packaging/changelog -STimestamp)}
export CXXFLAGS LDFLAGS SOURCE_DATE_EPOCH

# A fresh configuration, so that the flags above are the ones in force.
rm -rf "$BUILD/CMakeCache.txt" "$BUILD/package"
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRIX_TESTS=OFF
cmake --build "$BUILD" -j "$JOBS" --target kestrix kestrix-decode kestrix_documents
(cd "$BUILD" && cpack)

mkdir -p out
rm -f out/kestrix_*_amd64.deb
cp "$BUILD"/package/kestrix_*_amd64.deb out/
echo "Built $(ls out/kestrix_*_amd64.deb)"
