#!/usr/bin/env bash
# Runs ctest in a build tree and ends with one line that says how many cases
# were skipped and why. A skipped end-to-end case gives its reason in its
# output (the SKIPPED file of its cmd), a skipped unit test in the line after
# "Skipped" of its GoogleTest output; both stand in ctest's LastTest.log.
# The exit status is ctest's.
set -u
build=$1
shift
cd "$build" || exit 2
out=$(mktemp)
trap 'rm -f "$out"' EXIT
ctest "$@" | tee "$out"
status=${PIPESTATUS[0]}
total=$(sed -n 's/.* tests failed out of \([0-9]*\)$/\1/p' "$out" | tail -1)
mapfile -t skipped < <(sed -n 's/^[[:space:]]*[0-9]* - \(.*\) (Skipped)$/\1/p' "$out")
log=Testing/Temporary/LastTest.log
# Cases skipped for the same reason are counted together; a path at the end
# of a reason (which sample file is absent) is left out of the grouping.
declare -A count
order=()
for name in "${skipped[@]}"; do
  reason=$(awk -v name="$name" '
    $0 ~ "^[0-9]+/[0-9]+ Test: " && $3 == name { inside = 1; next }
    inside && /^<end of output>/ { exit }
    inside && prev == "Skipped" && $0 != "" { print; exit }
    inside && /^Output:/ { getline; body = 1; next }
    inside && body && first == "" && $0 !~ /^\[/ && $0 != "" { first = $0 }
    { prev = $0; sub(/.*: /, "", prev) }
    END { if (first != "") print first }' "$log" | head -1)
  [ -n "$reason" ] || reason="no reason given"
  reason=$(printf '%s' "$reason" | sed -E 's/( in)?:* *[^ ]*\/[^ ]*$//')
  [ -n "${count[$reason]:-}" ] || order+=("$reason")
  count[$reason]=$(( ${count[$reason]:-0} + 1 ))
done
if [ ${#skipped[@]} -eq 0 ]; then
  echo "Skipped 0 of ${total:-?} cases."
else
  line=""
  for r in "${order[@]}"; do line+="${line:+; }${count[$r]} $r"; done
  echo "Skipped ${#skipped[@]} of ${total:-?} cases: $line"
fi
exit "$status"
