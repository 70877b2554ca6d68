#!/bin/sh
# The man page renders without a warning, and it and --help name the same
# options.   check_man_page.sh PROGRAM MAN_PAGE
set -eu
program=$1 page=$2
command -v groff > /dev/null || { echo "groff is not installed"; exit 77; }

warnings=$(groff -man -ww -z "$page" 2>&1)
[ -z "$warnings" ] || { echo "groff warns on $page:"; echo "$warnings"; exit 1; }

# The option names at the head of each option line: "  -e, --encoding CP ...".
options() { grep -oE '(^|[ ,])--?[a-z][a-z0-9-]*' | tr -d ' ,' | sort -u; }
in_help=$("$program" --help | sed -n 's/^ \{2,6\}\(-[^ ].*\)/\1/p' | sed 's/  .*//' | options)
# The tags of the man page's option list: the lines indented by 7 in OPTIONS.
in_page=$(groff -man -Tascii -P-cbou "$page" 2>/dev/null |
  sed -n '/^OPTIONS/,/^[A-Z]/p' | sed -n 's/^       \(-[^ ].*\)/\1/p' | options)

status=0
for option in $in_help; do
  echo "$in_page" | grep -qx -- "$option" || { echo "--help lists $option, the man page does not"; status=1; }
done
for option in $in_page; do
  echo "$in_help" | grep -qx -- "$option" || { echo "the man page lists $option, --help does not"; status=1; }
done
exit $status
