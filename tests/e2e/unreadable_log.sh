#!/usr/bin/env bash
# A log without read permission gives "Open error." and status 1. Root reads
# every file, so there the case cannot be made and is skipped.
set -u
[ "$(id -u)" = 0 ] && { echo "skipped: running as root"; exit 77; }
work=$(mktemp -d)
trap 'chmod -R u+rwx "$work"; rm -rf "$work"' EXIT
printf 'Message  #    1  From:  abc Taro\r\n' > "$work/locked.LOG"
chmod 000 "$work/locked.LOG"
"$1" "$work/locked.LOG" > "$work/stdout" 2> "$work/stderr"
status=$?
printf 'Open error.\r\n' | cmp - "$work/stdout" && cmp /dev/null "$work/stderr" && [ $status = 1 ]
