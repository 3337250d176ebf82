#!/usr/bin/env bash
# The quick-start demo. Until the run phase lands this shows the version line.
set -eu
bin=$1
"$bin/rsf208" -V
