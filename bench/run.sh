#!/usr/bin/env bash
# Speed of rsf208 beside the tools a user would otherwise reach for.
#
# Usage: bench/run.sh [bin-dir]          (default build/bin; a Release tree is
#                                          built in build-release when the
#                                          directory has no rsf208)
# Environment:
#   BENCH_SCALE   fraction of the full data size (default 1: about 500 MB per
#                 file); 0.05 gives a quick run
#   BENCH_RUNS    timed runs per command (default 5), after BENCH_WARMUP
#                 untimed ones (default 1)
#   BENCH_DATA    folder for the generated input files; they are kept there
#                 and reused by later runs of the same scale (default: the
#                 scratch folder, removed at the end)
#   BENCH_BIG_GB  when set (e.g. 2), also copy a text file of that many GB
#                 once and report the peak memory of rsf208
#   BENCH_JOBS    space-separated subset of the job names to run
#   TMPDIR        where the scratch folder goes
#
# Every command of a job reads the same input file; the rounds alternate the
# commands (the starting command rotates), the warm-up run fills the page
# cache and produces the outputs that are compared: a RECSIFT output that
# differs from its peers' fails the benchmark (exit status 1).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/.." && pwd)
bin=${1:-build/bin}
scale=${BENCH_SCALE:-1}
runs=${BENCH_RUNS:-5}
warmup=${BENCH_WARMUP:-1}
(( warmup >= 1 )) || warmup=1

say() { printf '%s\n' "$*" >&2; }
die() { say "bench: $*"; exit 1; }

# --- tools -------------------------------------------------------------------
need_pkgs=()
[[ -x /usr/bin/time ]] || need_pkgs+=(time)
command -v mawk >/dev/null || need_pkgs+=(mawk)
command -v perl >/dev/null || need_pkgs+=(perl)
command -v python3 >/dev/null || need_pkgs+=(python3)
command -v sha256sum >/dev/null || need_pkgs+=(coreutils)
if (( ${#need_pkgs[@]} )); then
  say "bench: installing ${need_pkgs[*]}"
  sudo_cmd=()
  (( EUID == 0 )) || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get install -y "${need_pkgs[@]}" >/dev/null ||
    die "could not install ${need_pkgs[*]}"
fi

# --- the program ---------------------------------------------------------------
source "$here/optimised.sh"
optimised_bin
rsf=$bin/rsf208

# --- scratch folder and data -----------------------------------------------------
scratch=$(mktemp -d "${TMPDIR:-/tmp}/rsfbench-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
data=${BENCH_DATA:-$scratch/data}
mkdir -p "$data" "$scratch/out"

# Deterministic records: printable ASCII, 'A' in column 1 of about one record
# in eight, "K42" in columns 50-52 of about one in sixteen; the EBCDIC records
# are other printable characters in code page 037; var.dat holds the EBCDIC
# records behind record descriptor words (no blocks). vb.sha256 is the
# checksum of those records written as VB with 2048-byte blocks.
gen_data() {
  python3 "$here/gen_data.py" "$data" "$scale"
  echo "$scale" >"$data/scale"
}
if [[ ! -f $data/scale || $(cat "$data/scale") != "$scale" ]]; then
  say "bench: generating data (scale $scale) in $data"
  gen_data
fi
ntext=$(( $(stat -c %s "$data/fixed.dat") / 100 ))
nvar=$(( $(stat -c %s "$data/ebcdic.dat") / 80 ))

# --- conversion data ------------------------------------------------------------
# conv.dat: 80-byte EBCDIC records of letters, digits and blanks only, the
# bytes on which every EBCDIC-to-ASCII table agrees; packed.dat: the same
# records with a valid signed packed number of 15 digits in positions 20-27
# (sign C or D, about one in eight with leading zero bytes).
gen_conv_data() {
  python3 - "$data" "$scale" <<'EOF2'
import os, random, sys
out, scale = sys.argv[1], float(sys.argv[2])
n_all = int(6_250_000 * scale)
rng = random.Random(20261225)
chars = (b'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 ').decode()
alpha = chars.encode('cp037')
text = bytes(alpha[i % len(alpha)] for i in range(256))
bcd = bytes(((i % 100) // 10) << 4 | (i % 10) for i in range(256))
last = bytes(((i % 10) << 4) | (0x0D if (i // 10) % 2 else 0x0C) for i in range(256))
keep = bytes(0x00 if i < 32 else 0xFF for i in range(256))
chunk = 50_000
with open(os.path.join(out, 'conv.dat'), 'wb') as c, open(os.path.join(out, 'packed.dat'), 'wb') as p:
    left = n_all
    while left:
        n = min(chunk, left); left -= n
        d = bytearray(rng.randbytes(n * 80).translate(text))
        c.write(d)
        for j in range(19, 26):
            d[j::80] = rng.randbytes(n).translate(bcd)
        d[26::80] = rng.randbytes(n).translate(last)
        m = int.from_bytes(rng.randbytes(n).translate(keep), 'big')
        for j in range(19, 22):
            d[j::80] = (int.from_bytes(d[j::80], 'big') & m).to_bytes(n, 'big')
        p.write(d)
EOF2
  echo "$scale" >"$data/conv.scale"
}
if [[ ! -f $data/conv.scale || $(cat "$data/conv.scale") != "$scale" ]]; then
  say "bench: generating conversion data (scale $scale) in $data"
  gen_conv_data
fi

# --- jobs -------------------------------------------------------------------------
# A job is a name, its input file, the records it reads, and its commands;
# each command is "label|check|shell text" where check is y when its output
# must equal RECSIFT's and the shell text writes the file "out".
declare -A job_input job_records job_ctl job_ref
declare -A job_cmds
jobs_all=(text-copy text-select field-select fixed-select fixed-copy ebcdic-copy v-copy)

write_ctl() {  # name, statements...
  local name=$1; shift
  printf '%s\n' "$@" >"$scratch/$name.ctl"
}

T=$data/text.txt F=$data/fixed.dat E=$data/ebcdic.dat V=$data/var.dat
write_ctl text-copy "READ $T" "WRITE out EOL LF NOTRUNC"
write_ctl text-select "READ $T" "IF P 1 = 'A'" "THEN WRITE out EOL LF NOTRUNC"
write_ctl field-select "READ $T" "IF P 50 LEN 3 = 'K42'" "THEN WRITE out EOL LF NOTRUNC"
write_ctl fixed-select "READ $F RECFM F LRECL 100" "IF P 1 = 'A'" "THEN WRITE out RECFM F LRECL 100"
write_ctl fixed-copy "READ $F RECFM F LRECL 100" "WRITE out RECFM F LRECL 100"
write_ctl ebcdic-copy "READ $E RECFM F LRECL 80" "WRITE out RECFM F LRECL 80"
write_ctl v-copy "READ $V RECFM V" "WRITE out RECFM VB"

rsfcmd() { echo "RECSIFT|y|exec '$rsf' -ctl '$scratch/$1.ctl' >rsf.stdout 2>rsf.stderr"; }
job_input[text-copy]=$T
job_cmds[text-copy]="$(rsfcmd text-copy)
cat|y|exec cat '$T' >out
cp|y|exec cp '$T' out"
job_input[text-select]=$T
job_cmds[text-select]="$(rsfcmd text-select)
grep|y|LC_ALL=C exec grep '^A' '$T' >out
mawk|y|exec mawk 'substr(\$0,1,1)==\"A\"' '$T' >out"
job_input[field-select]=$T
job_cmds[field-select]="$(rsfcmd field-select)
grep -E|y|LC_ALL=C exec grep -E '^.{49}K42' '$T' >out
mawk|y|exec mawk 'substr(\$0,50,3)==\"K42\"' '$T' >out"
job_input[fixed-select]=$F
job_cmds[fixed-select]="$(rsfcmd fixed-select)
perl|y|exec perl -e '\$/=\\100; while (<>) { print if substr(\$_,0,1) eq \"A\" }' '$F' >out
cat|n|exec cat '$F' >out"
job_input[fixed-copy]=$F
job_cmds[fixed-copy]="$(rsfcmd fixed-copy)
cat|y|exec cat '$F' >out
dd bs=1M|y|exec dd if='$F' of=out bs=1M status=none
perl|y|exec perl -e '\$/=\\100; print while <>' '$F' >out"
job_input[ebcdic-copy]=$E
job_cmds[ebcdic-copy]="$(rsfcmd ebcdic-copy)
cat|y|exec cat '$E' >out
dd bs=1M|y|exec dd if='$E' of=out bs=1M status=none"
job_input[v-copy]=$V
job_ref[v-copy]=$(cat "$data/vb.sha256")
job_cmds[v-copy]="$(rsfcmd v-copy)"

# Conversions on the EBCDIC records: whole records to ASCII (CVEA) beside
# dd's and iconv's tables, and the packed field at position 20 edited into a
# text line beside perl and a GnuCOBOL program (left out without cobc).
C=$data/conv.dat PK=$data/packed.dat
jobs_all+=(ebcdic-ascii packed-edit)
write_ctl ebcdic-ascii "READ $C RECFM F LRECL 80" "CVEA P 1" "WRITE out RECFM F LRECL 80"
write_ctl packed-edit "READ $PK RECFM F LRECL 80" "CVPC 8 AT 20 TO P 1 FMT '-ZZZ,ZZZ,ZZZ,ZZZ,ZZ9'" \
  "RECSIZE 20" "WRITE out EOL LF NOTRUNC"
job_input[ebcdic-ascii]=$C
job_cmds[ebcdic-ascii]="$(rsfcmd ebcdic-ascii)
dd ascii|y|exec dd if='$C' of=out bs=1M conv=ascii status=none
iconv|y|exec iconv -f IBM037 -t ISO-8859-1 '$C' >out"
job_input[packed-edit]=$PK
job_cmds[packed-edit]="$(rsfcmd packed-edit)
perl|y|exec perl -e '\$/=\\80; while (<>) { \$h = unpack(\"H16\", substr(\$_, 19, 8)); \$n = substr(\$h, 0, 15) + 0; 1 while \$n =~ s/^(\\d+)(\\d{3})/\$1,\$2/; printf \"%s%19s\\n\", (\$h =~ /[bd]\$/ ? \"-\" : \" \"), \$n }' '$PK' >out"
if command -v cobc >/dev/null && cobc -x -free -O2 -o "$scratch/pkedit" "$here/packed_edit.cob" 2>"$scratch/cobc.log"; then
  job_cmds[packed-edit]+="
GnuCOBOL|y|exec '$scratch/pkedit' '$PK'"
else
  say "bench: no GnuCOBOL (cobc) here; packed-edit runs without its COBOL peer"
fi
selected=(${BENCH_JOBS:-${jobs_all[*]}})

# --- measuring ------------------------------------------------------------------------
# run_one <shell text> -> "seconds kilobytes"; the command runs in the output
# folder; a non-zero status fails the benchmark.
run_one() {
  local cmd=$1 t0 t1
  rm -f "$scratch/out/out" "$scratch/out/RSFT.LST"
  t0=$EPOCHREALTIME
  if ! (cd "$scratch/out" && /usr/bin/time -f '%M %U %S' -o "$scratch/rss" bash -c "$cmd"); then
    die "command failed: $cmd (see $scratch/out)"
  fi
  t1=$EPOCHREALTIME
  tail -1 "$scratch/rss" | awk -v a="$t0" -v b="$t1" '{ printf "%.6f %d %.2f\n", b - a, $1, $2 + $3 }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

results=$scratch/results  # job|label|median|mbps|rssKB|records
: >"$results"
failed=0
for job in "${selected[@]}"; do
  [[ -n ${job_cmds[$job]:-} ]] || die "unknown job $job (jobs: ${jobs_all[*]})"
  mapfile -t cmds <<<"${job_cmds[$job]}"
  n=${#cmds[@]}
  bytes=$(stat -c %s "${job_input[$job]}")
  declare -A times=() cpus=() rss=()
  say "bench: $job"
  for (( round = 0; round < warmup + runs; round++ )); do
    for (( k = 0; k < n; k++ )); do
      i=$(( (k + round) % n ))
      IFS='|' read -r label check shell <<<"${cmds[$i]}"
      read -r secs kb cpu < <(run_one "$shell")
      if (( round == 0 )); then
        # The warm-up run's outputs are the ones compared.
        sum=$(sha256sum "$scratch/out/out" | cut -d' ' -f1)
        if [[ $label = RECSIFT ]]; then
          lst=$(stat -c %s "$scratch/out/RSFT.LST")
          if (( lst > 65536 )); then
            say "bench: $job: the listing grew to $lst bytes"; failed=1
          fi
          if [[ -s $scratch/out/rsf.stdout ]]; then
            say "bench: $job: rsf208 reported:"; cat "$scratch/out/rsf.stdout" >&2; failed=1
          fi
          rsfsum=$sum
          if [[ -n ${job_ref[$job]:-} && $sum != "${job_ref[$job]}" ]]; then
            say "bench: $job: RECSIFT output differs from the expected file"; failed=1
          fi
        fi
        eval "sum_$i=$sum"
      else
        times[$i]+="$secs "
        cpus[$i]+="$cpu "
        (( ${rss[$i]:-0} > kb )) || rss[$i]=$kb
      fi
    done
    if (( round == 0 )); then
      for (( i = 1; i < n; i++ )); do
        IFS='|' read -r label check shell <<<"${cmds[$i]}"
        s=sum_$i
        if [[ $check = y && ${!s} != "${sum_0}" ]]; then
          say "bench: $job: output of $label differs from RECSIFT's"; failed=1
        fi
      done
    fi
  done
  for (( i = 0; i < n; i++ )); do
    IFS='|' read -r label check shell <<<"${cmds[$i]}"
    med=$(tr ' ' '\n' <<<"${times[$i]}" | grep . | median)
    cpu=$(tr ' ' '\n' <<<"${cpus[$i]}" | grep . | median)
    recs=$ntext
    [[ $job = ebcdic-copy || $job = v-copy ]] && recs=$nvar
    echo "$job|$label|$med|$(awk -v b="$bytes" -v s="$med" 'BEGIN { printf "%.0f", b / 1e6 / s }')|${rss[$i]}|$recs|$cpu" >>"$results"
  done
  unset times cpus rss
done

# --- the table ----------------------------------------------------------------------------
printf '\nrsf208: %s (build type %s), scale %s, %s runs after %s warm-up\n\n' \
  "$rsf" "${build_type:-unknown}" "$scale" "$runs" "$warmup"
awk -F'|' '
  { job[NR] = $1; lab[NR] = $2; med[NR] = $3; mbs[NR] = $4; kb[NR] = $5; recs[NR] = $6; cpu[NR] = $7
    if ($2 == "RECSIFT") rs[$1] = $3 }
  END {
    printf "| %-12s | %-8s | %9s | %6s | %7s | %8s | %12s |\n", "Job", "Command", "Median s", "CPU s", "MB/s", "Peak RSS", "RECSIFT/peer"
    printf "|%s|%s|%s|%s|%s|%s|%s|\n", "--------------", "----------", "----------:", "-------:", "--------:", "---------:", "-------------:"
    for (i = 1; i <= NR; i++) {
      ratio = lab[i] == "RECSIFT" ? (job[i] == "v-copy" ? sprintf("%.1fM rec/s", recs[i] / med[i] / 1e6) : "") : sprintf("%.2f", rs[job[i]] / med[i])
      printf "| %-12s | %-8s | %9.3f | %6.2f | %7d | %5.1f MB | %12s |\n", job[i], lab[i], med[i], cpu[i], mbs[i], kb[i] / 1024, ratio
    }
  }' "$results"
echo
echo "Median s: wall-clock seconds; CPU s: median user + system seconds; the ratio is RECSIFT's median over the peer's."

# The targets: RECSIFT's time against a peer's, and its memory.
echo
awk -F'|' '
  function check(job, peer, limit,   r) {
    if (!(job SUBSEP "RECSIFT" in t) || !(job SUBSEP peer in t)) return
    r = t[job, "RECSIFT"] / t[job, peer]
    printf "%-4s %-12s RECSIFT/%-8s %.2f (target <= %g)\n", r <= limit ? "met" : "MISS", job, peer, r, limit
  }
  { t[$1, $2] = $3; if ($2 == "RECSIFT" && $5 > maxkb) maxkb = $5 }
  END {
    check("text-copy", "cat", 1.5)
    check("text-select", "grep", 0.8); check("text-select", "mawk", 0.6)
    check("field-select", "grep -E", 0.8); check("field-select", "mawk", 0.6)
    check("fixed-select", "perl", 0.4)
    check("fixed-copy", "dd bs=1M", 1.5)
    check("ebcdic-ascii", "dd ascii", 1.0)
    check("packed-edit", "perl", 0.25); check("packed-edit", "GnuCOBOL", 0.1)
    printf "%-4s peak RSS of rsf208 %.1f MB (target < 16 MB)\n", maxkb < 16384 ? "met" : "MISS", maxkb / 1024
  }' "$results"

if [[ -n ${BENCH_BIG_GB:-} ]]; then
  big=$scratch/big.txt
  : >"$big"
  while (( $(stat -c %s "$big") < BENCH_BIG_GB * 1000000000 )); do cat "$T" >>"$big"; done
  write_ctl big "READ $big" "WRITE out EOL LF NOTRUNC"
  read -r secs kb cpu < <(run_one "exec '$rsf' -ctl '$scratch/big.ctl' >rsf.stdout 2>rsf.stderr")
  cmp -s "$big" "$scratch/out/out" || { say "bench: the big copy differs from its input"; failed=1; }
  printf '%-4s peak RSS of rsf208 copying %.1f GB: %.1f MB in %.1f s\n' "$( (( kb < 16384 )) && echo met || echo MISS)" \
    "$(awk -v b="$(stat -c %s "$big")" 'BEGIN { print b / 1e9 }')" "$(awk -v k="$kb" 'BEGIN { print k / 1024 }')" "$secs"
  rm -f "$big"
fi

if (( failed )); then
  say "bench: FAILED (see the messages above)"
  exit 1
fi
