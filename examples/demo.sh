#!/usr/bin/env bash
# The quick-start demo: runs examples/demo.ctl on the bundled sample file in
# a fresh folder beside the build, then shows where the listing and the
# output file are and prints the listing; then runs examples/convert.ctl,
# which turns the bundled EBCDIC records with packed fields into a text
# file, and prints that file.
set -eu
bin=$(cd "${1:-build/bin}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$(dirname "$bin")/demo
rm -rf "$work"
mkdir -p "$work"
cp "$here/customer.txt" "$work/customer.txt"
cp "$here/demo.ctl" "$work/demo.ctl"
cp "$here/accounts.ebc" "$work/accounts.ebc"
cp "$here/convert.ctl" "$work/convert.ctl"
cd "$work"
set +e
"$bin/rsf208" -ctl demo.ctl
rc=$?
set -e
tr -d '\r' < RSFT.LST
echo
echo "Return code: $rc"
echo "Listing:     $work/RSFT.LST"
echo "Output:      $work/REGIONA.DAT ($(wc -c < REGIONA.DAT) bytes, fixed 60-byte records)"

echo
echo "The conversion job, convert.ctl:"
sed 's/^/    /' convert.ctl
set +e
"$bin/rsf208" -ctl convert.ctl -lst CONVERT.LST
rc2=$?
set -e
echo
echo "turns $(wc -c < accounts.ebc) bytes of EBCDIC records with packed fields into accounts.txt:"
echo
cat accounts.txt
echo
echo "Return code: $rc2"
echo "Listing:     $work/CONVERT.LST"
echo "Output:      $work/accounts.txt ($(wc -l < accounts.txt) text lines)"
(( rc2 > rc )) && rc=$rc2
exit $rc
