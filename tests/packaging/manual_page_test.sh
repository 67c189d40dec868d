#!/bin/sh
# SPDX-License-Identifier: MIT
# A manual page renders without a warning, and the terms of its OPTIONS section are exactly the
# options that its program's --help lists, so that an option added to one is not missing from
# the other.
#   manual_page_test.sh PROGRAM PAGE
set -e
program=$1
page=$2

warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
if [ -n "$warnings" ]; then
  echo "man --warnings -l $page:"
  echo "$warnings"
  exit 1
fi

# Options are the words that start with two dashes and a letter; man sets the page's terms 7
# columns in, and their descriptions further.
listed=$("$program" --help | grep -o -- '--[a-z][-a-z0-9]*' | sort -u)
documented=$(MANWIDTH=200 man -l "$page" | sed -n '/^OPTIONS$/,/^[A-Z]/p' | grep '^       -' |
             grep -o -- '--[a-z][-a-z0-9]*' | sort -u)
if [ -z "$documented" ]; then
  echo "$page documents no options"
  exit 1
fi
if [ "$listed" != "$documented" ]; then
  scratch=$(mktemp -d)
  echo "$listed" > "$scratch/listed"
  echo "$documented" > "$scratch/documented"
  echo "Listed by $program --help but not in the OPTIONS of $page:"
  comm -23 "$scratch/listed" "$scratch/documented"
  echo "In the OPTIONS of $page but not listed by $program --help:"
  comm -13 "$scratch/listed" "$scratch/documented"
  rm -r "$scratch"
  exit 1
fi
echo "$page: no warnings; documents $(echo "$documented" | paste -sd ' ')"
