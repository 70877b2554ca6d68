#!/bin/sh
# The library's dynamic interface: the symbols it defines are exactly the
# committed list, it needs nothing but libc, its reference to the host's
# option store is weak, and it is linked hardened.
# Usage: check_library.sh LIBRARY SYMBOL-LIST
library=$1
expected=$2
status=0
fail() {
    echo "FAIL: $*"
    status=1
}

defined=$(nm -D --defined-only "$library" | awk '{ print $NF }' | LC_ALL=C sort)
listed=$(LC_ALL=C sort "$expected")
if [ "$defined" != "$listed" ]; then
    fail "defined dynamic symbols differ from $expected (< listed, > defined):"
    printf '%s\n' "$listed" >"${TMPDIR:-/tmp}/listed.$$"
    printf '%s\n' "$defined" | diff "${TMPDIR:-/tmp}/listed.$$" - | grep '^[<>]'
    rm -f "${TMPDIR:-/tmp}/listed.$$"
fi

# The host's option store is optional: the reference to it is weak.
nm -D --undefined-only "$library" | grep -q '^ *w UTGetGlobalOption$' ||
    fail "UTGetGlobalOption is not a weak undefined reference"

dynamic=$(readelf -dW "$library")
needed=$(printf '%s\n' "$dynamic" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[ "$needed" = "libc.so.6" ] || fail "NEEDED is not only libc.so.6: $(echo $needed)"
printf '%s\n' "$dynamic" | grep -Eq '\(FLAGS\).*BIND_NOW|\(BIND_NOW\)' || fail "no BIND_NOW"

segments=$(readelf -lW "$library")
printf '%s\n' "$segments" | grep -q 'GNU_RELRO' || fail "no RELRO segment"
stack=$(printf '%s\n' "$segments" | awk '$1 == "GNU_STACK" { print $(NF - 1) }')
[ "$stack" = "RW" ] || fail "stack is not RW but '${stack:-absent}'"

[ $status -eq 0 ] && echo "library interface as committed"
exit $status
