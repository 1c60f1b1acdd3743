#!/usr/bin/env bash
# README and the manual page give the same command for reading several logs as
# one, the very line that the joined_logs case runs.
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
command=$(cat "$root/tests/e2e/cases/joined_logs/pipeline")
failed=0
grep -qF -- "$command" "$root/README.md" || { echo "README.md lacks: $command"; failed=1; }
if command -v man > /dev/null; then
  MANWIDTH=200 man -l "$root/man/bdtally.1" 2> /dev/null | grep -qF -- "$command" ||
    { echo "the manual page lacks: $command"; failed=1; }
fi
exit $failed
