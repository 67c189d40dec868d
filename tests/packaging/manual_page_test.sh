#!/bin/sh
# SPDX-License-Identifier: MIT
# A manual page renders without a warning, and the terms of its OPTIONS section are exactly the
# options that its program's --help lists, so that an option added to one is not missing from
# the other. Where the --help ends with the key table ("The keys:"), the terms of the page's KEYS
# section are likewise exactly its keys, besides the menus' own Alt keys and the mouse, which the
# key table does not hold.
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
# Fails, showing each side's extra lines, unless the two lists are the same.
#   same_lists WHAT LISTED DOCUMENTED
same_lists() {
  [ "$2" = "$3" ] && return 0
  scratch=$(mktemp -d)
  echo "$2" > "$scratch/listed"
  echo "$3" > "$scratch/documented"
  echo "$1 of $program --help but not in $page:"
  comm -23 "$scratch/listed" "$scratch/documented"
  echo "$1 in $page but not of $program --help:"
  comm -13 "$scratch/listed" "$scratch/documented"
  rm -r "$scratch"
  exit 1
}
same_lists Options "$listed" "$documented"

# The keys of a term or a key-list line, one a line: "Ctrl+Q, Ctrl+W" and "1 to 9" are two each;
# "+ (or =)" is the key +.
split_keys() {
  sed -e 's/ (or [^)]*)//g' -e 's/, /\n/g' -e 's/ to /\n/g' | sort -u
}
if "$program" --help | grep -q 'The keys:$'; then
  listed_keys=$("$program" --help | sed -n '/The keys:$/,$p' | sed '1,2d' |
                sed 's/   .*//' | split_keys)
  documented_keys=$(MANWIDTH=200 man -l "$page" | sed -n '/^KEYS$/,/^[A-Z]/p' |
                    grep '^       [^ ]' | sed 's/^ *//' | split_keys |
                    grep -vx -e 'Alt+[FDH]' -e 'Mouse wheel' -e 'Dragging' -e 'Double click' \
                      -e 'Back and forward buttons')
  same_lists Keys "$listed_keys" "$documented_keys"
  echo "$page: the keys $(echo "$documented_keys" | paste -sd ' ')"
fi
echo "$page: no warnings; documents $(echo "$documented" | paste -sd ' ')"
