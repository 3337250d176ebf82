#!/usr/bin/env bash
# The copybook example: lays out orders.cpy with rsfcopy, then runs two jobs
# that INCLUDE the symbols on the six orders of ORDERS.DAT, in a fresh folder
# beside the build: orders.ctl selects refunds and large orders, report.ctl
# turns every order into a line of readable text. Shows the symbols, the
# first job's listing and the report. With --check (as the tests run it) it
# compares the symbols, the listing (with this folder's name taken out),
# REFUNDS.DAT and ORDERS.TXT with expected/ instead.
set -eu
bin=$(cd "${1:-build/bin}" && pwd)
check=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
work=$(dirname "$bin")/copybook-example
rm -rf "$work"
mkdir -p "$work"
cp "$here/orders.cpy" "$here/orders.ctl" "$here/report.ctl" "$here/ORDERS.DAT" "$work/"
cd "$work"
[ -n "$check" ] && export RSF_NOW="2026-12-22 10:30:00"
"$bin/rsfcopy" orders.cpy > orders.equ
set +e
"$bin/rsf208" -ctl orders.ctl
rc=$?
"$bin/rsf208" -ctl report.ctl -lst report.lst
rc2=$?
set -e
[ $rc2 -gt $rc ] && rc=$rc2
if [ -n "$check" ]; then
  fail=0
  # The listing with this folder's name taken out of the file names.
  tr -d '\r' < RSFT.LST | sed -E 's/C:\\[^ ]*\\copybook-example\\/C:\\...\\/' > listing.txt
  for f in orders.equ listing.txt REFUNDS.DAT ORDERS.TXT; do
    cmp -s "$here/expected/$f" "$f" || { echo "$f differs from expected/$f"; diff "$here/expected/$f" "$f" | head -20; fail=1; }
  done
  [ $rc -eq 0 ] || { echo "return code $rc"; fail=1; }
  exit $fail
fi
echo "== orders.equ (the first fields)"
sed -n '1,17p' orders.equ
echo "..."
echo
echo "== RSFT.LST"
tr -d '\r' < RSFT.LST
echo
echo "== ORDERS.TXT (report.ctl)"
cat ORDERS.TXT
echo
echo "Return code: $rc"
echo "Refunds:     $work/REFUNDS.DAT ($(wc -c < REFUNDS.DAT) bytes, fixed 40-byte records)"
echo "Report:      $work/ORDERS.TXT"
exit $rc
