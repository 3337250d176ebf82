#!/usr/bin/env bash
# The folders of src/ depend in one direction: a file may include headers of
# its own folder and of folders on a lower rank, never of a higher one or of
# another folder on the same rank. The linker enforces the same order for
# the libraries; this keeps the include lines honest too.
set -u
src=$(realpath "${1:-$(dirname "$0")/../src}")
declare -A rank=([callib]=0 [platform]=0 [core]=1 [fio]=2 [model]=2 [listing]=3
                 [compiler]=4 [engine]=5 [report]=6 [driver]=7 [copybook]=8)
bad=0
for dir in "$src"/*/; do
  from=$(basename "$dir")
  if [[ -z ${rank[$from]+x} ]]; then
    echo "folder $from has no rank in $0"
    bad=1
    continue
  fi
  while IFS= read -r hit; do
    file=${hit%%:*}
    to=$(sed -E 's/.*#include "([^/"]+)\/.*/\1/' <<<"$hit")
    [[ $to == "$from" ]] && continue
    if [[ -z ${rank[$to]+x} ]]; then
      echo "$file includes unknown folder $to"
      bad=1
    elif (( rank[$to] >= rank[$from] )); then
      echo "$file: $from includes $to, which is not below it"
      bad=1
    fi
  done < <(grep -nE '^#include "[^/"]+/' "$dir"*.h "$dir"*.cpp 2>/dev/null | sed -E 's/^([^:]+):[0-9]+:/\1:/')
done
exit $bad
