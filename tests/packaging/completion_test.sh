#!/bin/bash
# SPDX-License-Identifier: MIT
# The bash completion of both programs, run as bash-completion runs it: the options that --help
# lists, the values of --size, JPEG files, and the BMP file that kestrix-decode writes.
#   completion_test.sh BASH_COMPLETION COMPLETIONS_FOLDER KESTRIX KESTRIX_DECODE
set -u
bash_completion=$(realpath "$1")
completions=$(realpath "$2")
kestrix=$(realpath "$3")
kestrix_decode=$(realpath "$4")
export LC_ALL=C

# shellcheck source=/dev/null
. "$bash_completion"
# shellcheck source=/dev/null
. "$completions/kestrix"
# shellcheck source=/dev/null
. "$completions/kestrix-decode"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
touch a.jpg B.JPEG c.png d.bmp -- -e.jpg
mkdir sub

# Completes the last word of LINE as bash would, with "=" a word of its own, and prints the
# sorted choices on one line.
Complete() {
  local line=$1 word function
  COMP_LINE=$line
  COMP_POINT=${#line}
  COMP_WORDS=()
  set -f
  for word in $line; do
    while [[ $word == *=* ]]; do
      COMP_WORDS+=("${word%%=*}" "=")
      word=${word#*=}
    done
    [[ -n $word ]] && COMP_WORDS+=("$word")
  done
  set +f
  [[ $line == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  function=$(complete -p "${COMP_WORDS[0]}" | sed 's/.*-F \([^ ]*\) .*/\1/')
  "$function" "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  if ((${#COMPREPLY[@]} > 0)); then printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd ' '; fi
}

Options() {
  "$1" --help | grep -o -- '--[a-z][-a-z0-9]*' | sort -u | paste -sd ' '
}

failures=0
Expect() {
  local line=$1 expected=$2 got
  got=$(Complete "$line")
  if [[ $got == "$expected" ]]; then
    echo "ok: '$line' -> $got"
  else
    echo "FAILED: '$line' -> '$got', expected '$expected'"
    failures=$((failures + 1))
  fi
}

#      what is typed                           what it completes to
Expect "kestrix-decode --"                     "$(Options "$kestrix_decode")"
Expect "kestrix-decode --si"                   "--size"
Expect "kestrix-decode --size "                "auto full half"
Expect "kestrix-decode --size=h"               "half"
Expect "kestrix-decode --size nope"            ""
Expect "kestrix-decode "                       "-e.jpg B.JPEG a.jpg sub"
Expect "kestrix-decode a.jpg "                 "d.bmp sub"
Expect "kestrix-decode --size half a.jpg "     "d.bmp sub"
Expect "kestrix-decode --size=half a.jpg "     "d.bmp sub"
Expect "kestrix-decode --grey a.jpg d.bmp "    ""
Expect "kestrix-decode -- -"                   "-e.jpg"
Expect "kestrix-decode -- --size "             "d.bmp sub"
Expect "kestrix --"                            "$(Options "$kestrix")"
Expect "kestrix "                              "-e.jpg B.JPEG a.jpg sub"
Expect "kestrix a.jpg "                        ""
exit $((failures > 0))
