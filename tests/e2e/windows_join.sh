#!/usr/bin/env bash
# Joins the two logs of the joined_logs case the Windows way, running each of the
# case's cmd_lines (the lines README and the manual page give) in Wine's cmd,
# and compares what the last one writes with what the case expects.
#
#   tests/e2e/windows_join.sh build-win/bdtally.exe
set -u
here=$(cd "$(dirname "$0")" && pwd)
case_dir=$here/cases/joined_logs
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$case_dir/a.LOG" "$case_dir/b.LOG" "$work/"
# cmd finds bdtally.exe in the folder it runs in.
cp "$1" "$work/bdtally.exe"

lines=()
while IFS= read -r line; do lines+=("$line"); done < "$case_dir/cmd_lines"
cd "$work"
last=$((${#lines[@]} - 1))
for i in "${!lines[@]}"; do
  if [ "$i" -lt "$last" ]; then
    wine cmd /c "${lines[$i]}" > /dev/null || { echo "failed: ${lines[$i]}"; exit 1; }
  else
    wine cmd /c "${lines[$i]}" > stdout 2> stderr < /dev/null
    echo $? > status
  fi
done

failed=0
for stream in stdout stderr status; do
  cmp "$case_dir/$stream" "$stream" || failed=1
done
[ "$failed" = 0 ] && echo "the logs joined in cmd give the expected report"
exit $failed
