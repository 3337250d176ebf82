#!/usr/bin/env bash
# The quick-start demo: runs examples/demo.ctl on the bundled sample file in
# a fresh folder beside the build, then shows where the listing and the
# output file are and prints the listing.
set -eu
bin=$(cd "${1:-build/bin}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$(dirname "$bin")/demo
rm -rf "$work"
mkdir -p "$work"
cp "$here/customer.txt" "$work/customer.txt"
cp "$here/demo.ctl" "$work/demo.ctl"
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
exit $rc
