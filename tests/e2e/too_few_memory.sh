#!/usr/bin/env bash
# Without the memory for its poster table the tool says "Too few memory." with
# status 1, even when it was called without an argument: the storage comes
# before the command line. Address-space limits from tight to loose find the
# point where the program loads but its table does not fit; below it the loader
# fails, above it the usage text is written.
set -u
bdtally=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'Too few memory.\r\n' > "$work/refused"
usage_seen=0
refused_seen=0
for limit in $(seq 1500 250 16000); do
  (ulimit -v "$limit"; exec "$bdtally") > "$work/out" 2> /dev/null
  status=$?
  if [ $status = 1 ] && cmp -s "$work/out" "$work/refused"; then
    refused_seen=1
  elif [ $status = 0 ] && head -c 1 "$work/out" | cmp -s - <(printf '\x8F'); then
    usage_seen=1  # the usage text, which begins with 書
  elif [ $status = 127 ] && [ ! -s "$work/out" ]; then
    :  # the loader itself found no room
  else
    echo "unexpected at $limit KiB: status $status, output:"; od -c "$work/out" | head -n 3
    exit 1
  fi
done
[ $refused_seen = 1 ] || { echo "never saw Too few memory."; exit 1; }
[ $usage_seen = 1 ] || { echo "never saw the usage text"; exit 1; }
