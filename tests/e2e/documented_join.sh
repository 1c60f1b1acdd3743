#!/usr/bin/env bash
# README and the manual page give the same commands for reading several logs as
# one, the very lines that the joined_logs case runs: its shell pipeline, and
# its lines for Windows' cmd.
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
case_dir=$root/tests/e2e/cases/joined_logs
manual=
command -v man > /dev/null && manual=$(MANWIDTH=200 man -l "$root/man/bdtally.1" 2> /dev/null)
failed=0
while IFS= read -r command; do
  grep -qF -- "$command" "$root/README.md" || { echo "README.md lacks: $command"; failed=1; }
  if [ -n "$manual" ]; then
    grep -qF -- "$command" <<< "$manual" || { echo "the manual page lacks: $command"; failed=1; }
  fi
done < <(cat "$case_dir/pipeline" "$case_dir/cmd_lines")
exit $failed
