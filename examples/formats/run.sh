#!/bin/sh
# Text to fixed to variable blocked and back to text, one job each; then
# the text that came back is compared with the text that went in.
set -e
rsf208 -ctl to-fixed.ctl -lst to-fixed.lst
rsf208 -ctl to-vb.ctl -lst to-vb.lst
rsf208 -ctl to-text.ctl -lst to-text.lst
ls -l customer.txt customer.f customer.vb back.txt | awk '{ print $5, $9 }'
cmp customer.txt back.txt && echo "back.txt holds the same bytes as customer.txt"
