#!/usr/bin/env bash
# Builds the fuzzer with clang and runs it over a corpus seeded with the repo's
# logs; inputs may run over two 64 KiB blocks of the reader. Any crash, sanitizer report or leak stops it with a non-zero status and
# leaves the input in fuzz/artifacts/.
#
#   fuzz/run.sh            # one minute
#   fuzz/run.sh 3600 8     # an hour, in 8 processes
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
processes=${2:-1}

cmake --preset fuzz > /dev/null
cmake --build --preset fuzz

corpus=build-fuzz/corpus
mkdir -p "$corpus" fuzz/artifacts
for log in examples/*.LOG tests/e2e/cases/*/*.LOG; do
  cp "$log" "$corpus/seed-$(basename "$(dirname "$log")")-$(basename "$log")"
done

fork=()
[ "$processes" -gt 1 ] && fork=(-fork="$processes")
build-fuzz/fuzz/bdtally_fuzzer -dict=fuzz/bdtally.dict -max_total_time="$seconds" \
  -max_len=140000 -timeout=10 -print_final_stats=1 -artifact_prefix=fuzz/artifacts/ \
  "${fork[@]}" "$corpus"
