#!/usr/bin/env bash
# Runs one end-to-end case: the tool on the case's arguments, in the case's
# folder, with standard output, standard error and exit status compared byte
# for byte with what the case expects.
#
#   run_case.sh CASE_DIR COMMAND...     e.g. run_case.sh cases/usage build/bdtally
#                                            run_case.sh cases/usage wine bdtally.exe
set -u
case_dir=$1
shift
# The command runs inside the case's folder: make a relative path to it absolute.
case $1 in */*) [ -e "$1" ] && set -- "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")" "${@:2}" ;; esac
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

args=()
while IFS= read -r line; do args+=("$line"); done < "$case_dir/args"
stdout_to=$work/stdout
[ -f "$case_dir/stdout_to" ] && stdout_to=$(cat "$case_dir/stdout_to")

(cd "$case_dir" && "$@" "${args[@]}" > "$stdout_to" 2> "$work/stderr" < /dev/null)
echo $? > "$work/status"

# Shows where two byte streams part, as readable text.
show_difference() {
  local what=$1 expected=$2 got=$3
  echo "$what differs from the expected bytes ($(cmp "$expected" "$got" 2>&1 | head -n 1))"
  diff <(iconv -f CP932 -t UTF-8 -c < "$expected" | sed 's/\r$/<CR>/') \
       <(iconv -f CP932 -t UTF-8 -c < "$got" | sed 's/\r$/<CR>/') | head -n 8
}

failed=0
streams=(stderr status)
[ -f "$case_dir/stdout_to" ] || streams=(stdout "${streams[@]}")
for stream in "${streams[@]}"; do
  if ! cmp -s "$case_dir/$stream" "$work/$stream"; then
    show_difference "$stream" "$case_dir/$stream" "$work/$stream"
    failed=1
  fi
done
exit $failed
