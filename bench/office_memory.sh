#!/usr/bin/env bash
# bench/office_memory.sh OXT DOCUMENT...: the office's peak memory (the
# largest VmHWM of soffice.bin) while it converts each DOCUMENT to ODT
# through the extension OXT, installed into a profile of its own. As root
# the office runs as nobody (unopkg refuses root). MANUSCRIPT_CONVERT passes
# through when set.
set -euo pipefail
oxt=$(realpath "$1")
shift
work=$(mktemp -d /tmp/office-memory-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tmp" "$work/out"
cp "$oxt" "$work/x.oxt"
run=(env -i HOME="$work" PATH=/usr/bin:/bin TMPDIR="$work/tmp"
     ${MANUSCRIPT_CONVERT:+MANUSCRIPT_CONVERT="$MANUSCRIPT_CONVERT"})
if [ "$(id -u)" -eq 0 ]; then
    chmod 755 "$work"
    chown -R nobody:nogroup "$work"
    run=(setpriv --reuid=nobody --regid=nogroup --clear-groups -- "${run[@]}")
fi
profile=-env:UserInstallation=file://$work/profile
"${run[@]}" unopkg add "$profile" "$work/x.oxt"
for document in "$@"; do
    "${run[@]}" soffice --headless --norestore "$profile" --convert-to odt \
        --outdir "$work/out" "$(realpath "$document")" > "$work/log" 2>&1 &
    office=$!
    peak=0
    while kill -0 "$office" 2> /dev/null; do
        for pid in $(pgrep -f -- "soffice\.bin.*$work/profile" || true); do
            kb=$(awk '/^VmHWM/ {print $2}' "/proc/$pid/status" 2> /dev/null || echo 0)
            [ "${kb:-0}" -gt "$peak" ] && peak=$kb
        done
        sleep 0.05
    done
    made=$(ls "$work/out/$(basename "${document%.*}").odt" 2> /dev/null || echo "no ODT")
    printf '%s: %d MiB (%s)\n' "$(basename "$document")" $((peak / 1024)) "$(basename "$made")"
done
