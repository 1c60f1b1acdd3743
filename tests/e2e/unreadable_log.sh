#!/usr/bin/env bash
# A log without read permission gives "Open error." and status 1. Root reads
# every file, so as root the tool runs as the unprivileged user nobody (through
# setpriv), from a copy that nobody may run; without setpriv the case is skipped.
set -u
bdtally=$1
work=$(mktemp -d)
trap 'chmod -R u+rwx "$work"; rm -rf "$work"' EXIT
as_user=()
if [ "$(id -u)" = 0 ]; then
  command -v setpriv > /dev/null || { echo "skipped: root without setpriv"; exit 77; }
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
  chmod 755 "$work"
  cp "$bdtally" "$work/bdtally"
  bdtally=$work/bdtally
fi
printf 'Message  #    1  From:  abc Taro\r\n' > "$work/locked.LOG"
chmod 000 "$work/locked.LOG"
"${as_user[@]}" "$bdtally" "$work/locked.LOG" > "$work/stdout" 2> "$work/stderr"
status=$?
printf 'Open error.\r\n' | cmp - "$work/stdout" && cmp /dev/null "$work/stderr" && [ $status = 1 ]
