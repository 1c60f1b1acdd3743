#!/usr/bin/env bash
# Runs every end-to-end case with the given command, such as a Windows build
# under Wine, and counts the results. Cases marked linux_only (they use /proc or
# /dev/null as the log) are left out when E2E_SKIP_LINUX_ONLY is set.
#
#   E2E_SKIP_LINUX_ONLY=1 tests/e2e/run_all.sh wine "$PWD/build-win/bdtally.exe"
set -u
here=$(cd "$(dirname "$0")" && pwd)
passed=0
failed=0
for case_dir in "$here"/cases/*/; do
  case_dir=${case_dir%/}
  if [ -n "${E2E_SKIP_LINUX_ONLY:-}" ] && [ -f "$case_dir/linux_only" ]; then continue; fi
  if "$here/run_case.sh" "$case_dir" "$@"; then
    passed=$((passed + 1))
  else
    echo "FAILED: $(basename "$case_dir")"
    failed=$((failed + 1))
  fi
done
echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
