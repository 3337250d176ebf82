#!/usr/bin/env bash
# Runs one end-to-end case against the built program.
#
# A case is a folder holding:
#   cmd       a bash fragment run in a scratch copy of the folder, with $RSF
#             naming the program and $RSF_SOURCE the source tree (for the
#             examples); its stdout, stderr and exit status are kept in the
#             files "stdout", "stderr" and "status" of the scratch copy;
#   expect/   files whose bytes must equal the scratch file of the same name
#             (the listing, output files, stdout, stderr, status ...).
# A cmd that cannot run here (external sample data absent) writes its reason
# into a file "SKIPPED"; the case then counts as skipped.
# RSF_NOW fixes the clock, so listings carry a known date.
set -u
case_dir=$1
rsf=$2
[ -f "$case_dir/cmd" ] || { echo "no cmd in $case_dir"; exit 2; }
scratch=$(mktemp -d "${TMPDIR:-/tmp}/rsf_e2e.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
cp -r "$case_dir"/. "$scratch"/
rm -rf "$scratch/expect"
cd "$scratch" || exit 2
export RSF="$rsf" RSF_NOW="${RSF_NOW_CASE:-2026-12-22 10:30:00}"
export RSF_SOURCE="$(cd "$case_dir/../../.." && pwd)"  # the source tree (examples/)
export EXTERNAL_DATA="$RSF_SOURCE/../shared/external-data"
unset RSFLST
( bash ./cmd ) >stdout 2>stderr
echo $? >status
if [ -f SKIPPED ]; then cat SKIPPED; exit 77; fi
fail=0
if [ -d "$case_dir/expect" ]; then
  for want in "$case_dir"/expect/*; do
    name=$(basename "$want")
    if [ ! -e "$name" ]; then
      echo "missing output file: $name"; fail=1; continue
    fi
    if ! cmp -s "$want" "$name"; then
      echo "---- $name differs (expected vs actual):"
      diff -u "$want" "$name" | head -60
      fail=1
    fi
  done
fi
if [ $fail -ne 0 ]; then
  echo "---- stderr:"; head -30 stderr
fi
exit $fail
