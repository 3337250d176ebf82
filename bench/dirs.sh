#!/usr/bin/env bash
# Speed and memory of directory listings: a generated tree of 100,000 files
# in 1,000 directories listed recursively as DIR records, beside find; and
# the same listing sorted by size, beside find piped into sort -n.
#
# Usage: bench/dirs.sh [bin-dir]    (default build/bin; a Release tree is built
#                                    in build-release when that one is not
#                                    optimised)
# Environment:
#   BENCH_RUNS   timed runs per command (default 5), after one untimed run
#   BENCH_FILES  files in the tree (default 100000; 100 per directory)
#   TMPDIR       where the tree and the outputs go
#
# Prints the median wall time and the peak memory of each command and the
# ratio of rsf208 to its peer. The unsorted listing is also run on a tenth
# of the tree: its peak memory must not grow with the tree.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/.." && pwd)
bin=${1:-build/bin}
runs=${BENCH_RUNS:-5}
files=${BENCH_FILES:-100000}
say() { printf '%s\n' "$*" >&2; }

[[ -x /usr/bin/time ]] || { say "bench: /usr/bin/time is needed (package time)"; exit 1; }
source "$here/optimised.sh"
optimised_bin
rsf=$bin/rsf208

# Without TZ, glibc looks at /etc/localtime again for every time find
# formats, which makes find several times slower than it need be. Naming the
# same zone file keeps the local time and lets both tools load it once.
[[ -n ${TZ:-} ]] || export TZ=:/etc/localtime

scratch=$(mktemp -d "${TMPDIR:-/tmp}/rsfdirs-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"

# 10 top directories of 99 subdirectories each hold 100 files apiece (the
# top ones too): names of 1 to 20 characters, extensions of 0 to 5, sizes
# and times spread out. Sizes are set by truncation, so the files are sparse.
make_tree() {  # folder, number of files
  python3 - "$1" "$2" <<'EOF'
import os, random, sys
root, total = sys.argv[1], int(sys.argv[2])
rnd = random.Random(42)
dirs = []
for t in range(10):
    top = os.path.join(root, "top%d" % t)
    dirs.append(top)
    for s in range(99):
        dirs.append(os.path.join(top, "sub_directory_%02d" % s))
per = max(1, total // len(dirs))
letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-"
made = 0
for d in dirs:
    os.makedirs(d, exist_ok=True)
    for i in range(per):
        if made >= total:
            break
        name = "".join(rnd.choice(letters) for _ in range(rnd.randint(1, 20)))
        ext = "".join(rnd.choice(letters) for _ in range(rnd.choice([0, 1, 2, 3, 3, 3, 4, 5])))
        p = os.path.join(d, "%s%d%s" % (name, i, "." + ext if ext else ""))
        with open(p, "wb") as f:
            f.truncate(rnd.randint(0, 5000000))
        t = 1600000000 + rnd.randint(0, 100000000)
        os.utime(p, (t, t))
        made += 1
EOF
}
say "bench: making a tree of $files files"
make_tree tree "$files"
make_tree small $((files / 10))

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# Runs a command line (bash) BENCH_RUNS times after one warm-up; prints
# "seconds peak-KiB".
measure() {
  bash -c "$1" >/dev/null 2>&1
  local t m
  : > times; : > mems
  for ((i = 0; i < runs; i++)); do
    /usr/bin/time -f '%e %M' -o one bash -c "$1" >/dev/null 2>&1
    read -r t m < one
    echo "$t" >> times; echo "$m" >> mems
  done
  echo "$(median < times) $(median < mems)"
}

printf_fmt='%TY-%Tm-%Td %TH:%TM %s %p\n'
list_rsf="$rsf '!READ tree\\*.* DIR SUB !WRITE list.txt EOL LF'"
list_find="find tree -type f -printf '$printf_fmt' > find.txt"
sort_rsf="$rsf '!READ tree\\*.* DIR SUB SORT S !WRITE sorted.txt EOL LF'"
sort_find="find tree -type f -printf '%s $printf_fmt' | sort -n > fsorted.txt"
small_rsf="$rsf '!READ small\\*.* DIR SUB !WRITE small.txt EOL LF'"

read -r lt lm <<<"$(measure "$list_rsf")"
read -r ft fm <<<"$(measure "$list_find")"
read -r st sm <<<"$(measure "$sort_rsf")"
read -r gt gm <<<"$(measure "$sort_find")"
read -r xt xm <<<"$(measure "$small_rsf")"

n_rsf=$(wc -l < list.txt)
n_find=$(wc -l < find.txt)
n_sorted=$(wc -l < sorted.txt)
[[ $n_rsf = "$n_find" && $n_sorted = "$n_find" ]] ||
  { say "bench: rsf208 listed $n_rsf / $n_sorted entries, find $n_find"; exit 1; }

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
printf '%-34s %8s %10s\n' "command" "seconds" "peak KiB"
printf '%-34s %8s %10s\n' "rsf208 DIR SUB ($n_rsf files)" "$lt" "$lm"
printf '%-34s %8s %10s\n' "find -printf" "$ft" "$fm"
printf '%-34s %8s %10s\n' "rsf208 DIR SUB SORT S" "$st" "$sm"
printf '%-34s %8s %10s\n' "find -printf | sort -n" "$gt" "$gm"
printf '%-34s %8s %10s\n' "rsf208 DIR SUB ($((files / 10)) files)" "$xt" "$xm"
echo "unsorted listing / find:        $(ratio "$lt" "$ft") (target <= 1.5)"
echo "sorted listing / find | sort:   $(ratio "$st" "$gt") (target <= 1.0)"
echo "unsorted peak memory, full / tenth of the tree: $(ratio "$lm" "$xm")"
