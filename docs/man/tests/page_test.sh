#!/usr/bin/env bash
# A program's manual page agrees with its --help and --version, and renders without a
# warning.
#   page_test.sh PROGRAM PAGE
set -euo pipefail
program=$1
page=$2
name=$(basename "$program")
fail=0
problem() { echo "$(basename "$page"): $*" >&2; fail=1; }

# The page renders cleanly, by groff itself and through man at two widths.
warnings=$(groff -ww -z -man "$page" 2>&1) || problem "groff failed"
[ -z "$warnings" ] || problem "groff warns: $warnings"
for width in 80 60; do
  warnings=$(MANWIDTH=$width man --warnings -l "$page" 2>&1 >/dev/null) || problem "man -l failed"
  [ -z "$warnings" ] || problem "man -l at width $width warns: $warnings"
done

# The options the page describes: the tag line after each .TP of its OPTIONS section.
page_options=$(awk '/^\.SH /{inside = ($2 == "OPTIONS")} inside && tag {print; tag = 0}
                    inside && /^\.TP/ {tag = 1}' "$page" |
               sed 's/\\-/-/g' | grep -o -- '--[a-z][a-z-]*' | sort -u)
# The options --help names, and the two every program answers (checked below).
help=$("$program" --help | tr -d '\r')
help_options=$({ echo "$help" | grep -o -- '--[a-z][a-z-]*' || true; printf -- '--help\n--version\n'; } |
               sort -u)
[ "$page_options" = "$help_options" ] ||
  problem "options differ: --help names $(echo $help_options), the page $(echo $page_options)"

# Each usage line of --help ("Usage: ...", "   or: ...") is a line of the page's SYNOPSIS,
# blanks aside.
# A usage or synopsis too long for one line goes on in lines of its own, joined here.
synopsis=$(MANWIDTH=300 man -l "$page" 2>/dev/null | awk '/^SYNOPSIS/ {on = 1; next} /^[A-Z]/ {on = 0} on' |
           tr -d ' ' | awk '!/^\[/ && text != "" {print text; text = ""} {text = text $0}
                            END {if (text != "") print text}')
while read -r usage; do
  echo "$synopsis" | grep -x -F -- "$usage" > /dev/null ||
    problem "the usage line of --help, $usage, is not in the SYNOPSIS: $(echo "$synopsis" | tr '\n' ' ')"
done < <(echo "$help" | awk '/^Usage: |^ *or: / {if (text != "") print text; sub(/^Usage: |^ *or: /, ""); text = $0; on = 1; next}
                             on && /^  / {text = text $0; next} {on = 0}
                             END {if (text != "") print text}' | tr -d ' ')

# Every file --help names is in the page.
while read -r file; do
  grep -q -F "$file" "$page" || problem "--help names $file, the page does not"
done < <(echo "$help" | grep -o '[A-Za-z0-9_]*\.txt' | sort -u)

# --version is the program's name and the version in the page's title line.
version=$("$program" --version | tr -d '\r')
page_version=$(sed -n 's/^\.TH [^ ]* 1 [^ ]* "vibsuite \([^"]*\)".*/\1/p' "$page")
[ "$version" = "$name $page_version" ] ||
  problem "--version says '$version', the page's title 'vibsuite $page_version'"
grep -A1 '^\.SH NAME' "$page" | tail -n 1 | grep -w -- "$name" > /dev/null ||
  problem "NAME does not list $name"

exit $fail
