#!/usr/bin/env bash
# Instructions a record of the per-record cycle, counted by callgrind.
#
# Usage: bench/cycle.sh            (make bench-cycle)
# Environment:
#   CYCLE_RECORDS  records per input (default 200000, a multiple of 50000)
#   CYCLE_JOBS     space-separated subset of the job names
#   TMPDIR         where the scratch folder goes
#
# Builds the Release tree in build-release, makes the inputs with the
# benchmark's generator (its first records), runs each job once under
# callgrind and prints the whole run's instructions divided by the records
# read, beside the job's budget. Counts are exact and repeat from run to
# run; start-up and the summary are included (a few instructions a record).
# Exit status 1 when a budget is missed or a job fails.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/.." && pwd)
records=${CYCLE_RECORDS:-200000}
(( records > 0 && records % 50000 == 0 )) || { echo "cycle: CYCLE_RECORDS must be a multiple of 50000" >&2; exit 2; }
command -v valgrind >/dev/null || { echo "cycle: valgrind is needed (apt-get install valgrind)" >&2; exit 2; }

cmake -S "$repo" -B "$repo/build-release" -DCMAKE_BUILD_TYPE=Release -DRSF_TESTS=OFF \
  -DRSF_SANITIZE=OFF -DRSF_WERROR=OFF >/dev/null
cmake --build "$repo/build-release" -j "$(nproc)" --target rsf208 >/dev/null
rsf=$repo/build-release/bin/rsf208

scratch=$(mktemp -d "${TMPDIR:-/tmp}/rsfcycle-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
python3 "$here/gen_data.py" "$scratch" "$(awk -v n="$records" 'BEGIN { printf "%.6f", n / 5000000 }')"
T=$scratch/text.txt F=$scratch/fixed.dat

# name|budget|statements (one a line, separated by ;)
jobs_all=(text-copy text-select fixed-copy fixed-select)
declare -A budget ctl
budget[text-copy]=250;    ctl[text-copy]="READ $T;WRITE out EOL LF NOTRUNC"
budget[text-select]=200;  ctl[text-select]="READ $T;IF P 1 = 'A';THEN WRITE out EOL LF NOTRUNC"
budget[fixed-copy]=150;   ctl[fixed-copy]="READ $F RECFM F LRECL 100;WRITE out RECFM F LRECL 100"
budget[fixed-select]=100; ctl[fixed-select]="READ $F RECFM F LRECL 100;IF P 1 = 'A';THEN WRITE out RECFM F LRECL 100"

failed=0
printf '%-13s %12s %8s  %s\n' job instr/rec budget verdict
for job in ${CYCLE_JOBS:-${jobs_all[*]}}; do
  [[ -n ${ctl[$job]:-} ]] || { echo "cycle: unknown job $job (jobs: ${jobs_all[*]})" >&2; exit 2; }
  dir=$scratch/$job
  mkdir -p "$dir"
  tr ';' '\n' <<<"${ctl[$job]}" >"$dir/job.ctl"
  if ! (cd "$dir" && valgrind --tool=callgrind --callgrind-out-file="$dir/cg.out" \
          "$rsf" -ctl "$dir/job.ctl" >"$dir/stdout" 2>"$dir/stderr"); then
    echo "cycle: $job failed:" >&2; cat "$dir/stderr" >&2; failed=1; continue
  fi
  total=$(sed -n 's/^summary: *//p' "$dir/cg.out" | awk '{ print $1 }')
  read -r per verdict < <(awk -v t="$total" -v n="$records" -v b="${budget[$job]}" \
    'BEGIN { p = t / n; printf "%.1f %s\n", p, p <= b ? "met" : "MISS" }')
  [[ $verdict = met ]] || failed=1
  printf '%-13s %12s %8s  %s\n' "$job" "$per" "${budget[$job]}" "$verdict"
done
exit $failed
