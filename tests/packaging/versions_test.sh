#!/bin/sh
# SPDX-License-Identifier: MIT
# The package's records of its releases, the changelog and the AppStream file, have an entry for
# the version of the programs, newest first.
#   versions_test.sh VERSION CHANGELOG METAINFO
version=$1
changelog=$(sed -n '1s/^kestrix (\([^)]*\)).*/\1/p' "$2")
release=$(grep -o -m1 '<release version="[^"]*"' "$3" | cut -d'"' -f2)
status=0
if [ "$changelog" != "$version" ]; then
  echo "The newest entry of $2 is for version '$changelog', not $version"
  status=1
fi
if [ "$release" != "$version" ]; then
  echo "The newest release of $3 is '$release', not $version"
  status=1
fi
exit $status
