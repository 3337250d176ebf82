#!/usr/bin/env bash
# Builds every fuzz target under the address and undefined-behaviour
# sanitizers and runs each for a bounded time (first argument, seconds;
# default 60). libFuzzer is used when clang can link it; otherwise, or with
# FUZZ_ENGINE=standalone, a plain random-input driver. FUZZ_JOBS (default 1)
# runs that many targets at once; FUZZ_TARGETS (blank-separated names) picks
# some of them.
#
# Each target's full log is kept in the build folder as log-<target>.txt and
# a crash input as crash-<target>-*. One line per target reports engine,
# seconds and executions. Exits non-zero when any target crashed, reported a
# sanitizer error or ended without its closing statistics.
set -euo pipefail
seconds=${1:-60}
jobs=${FUZZ_JOBS:-1}
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$top/build-fuzz
[ "${FUZZ_ENGINE:-}" = standalone ] && build=$top/build-fuzz-standalone
engine=standalone
cc=gcc cxx=g++
probe=$(mktemp -d)
printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long){return 0;}\n' >"$probe/p.cpp"
if [ "${FUZZ_ENGINE:-}" != standalone ] && command -v clang++ >/dev/null &&
   clang++ -fsanitize=fuzzer,address,undefined "$probe/p.cpp" -o "$probe/p" 2>/dev/null; then
  engine=libfuzzer cc=clang cxx=clang++
fi
rm -rf "$probe"
cmake -S "$top" -B "$build" -DCMAKE_C_COMPILER=$cc -DCMAKE_CXX_COMPILER=$cxx \
      -DRSF_FUZZ=ON -DRSF_SANITIZE=ON -DRSF_WERROR=OFF -DRSF_TESTS=OFF -DRSF_FUZZ_ENGINE=$engine \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=${FUZZ_TARGETS:-$(cd "$top/tests/fuzz" && ls fuzz_*.cpp 2>/dev/null | sed 's/\.cpp$//')}
[ -n "$targets" ] || { echo "no fuzz targets"; exit 0; }
cmake --build "$build" -j "$(nproc)" --target $targets >"$build/build.log" 2>&1 ||
  { tail -n 40 "$build/build.log"; echo "FUZZ BUILD FAILED"; exit 1; }
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:abort_on_error=1

# Runs one target; its log and its result line go to build-fuzz.
run_one() {
  local t=$1 corpus=$top/tests/fuzz/corpus/$1 work log=$build/log-$1.txt rc=0 start end
  work=$(mktemp -d)
  [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/ 2>/dev/null || true
  rm -f "$build/crash-$t-"*
  start=$(date +%s)
  (cd "$work" && "$build/fuzz/$t" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$build/crash-$t-" "$work" >"$log" 2>&1) || rc=$?
  end=$(date +%s)
  rm -rf "$work"
  local execs
  if [ "$engine" = libfuzzer ]; then
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  else
    execs=$(sed -n 's/^standalone fuzz: \([0-9]*\) runs.*/\1/p' "$log" | tail -n 1)
  fi
  if [ $rc -ne 0 ] || [ -z "$execs" ]; then
    echo "FAIL $t ($engine) status $rc after $((end - start)) s; log $log" >"$build/result-$t"
  else
    echo "ok   $t ($engine) $((end - start)) s, $execs executions" >"$build/result-$t"
  fi
}

pids=()
for t in $targets; do
  if [ "${#pids[@]}" -ge "$jobs" ]; then
    wait "${pids[0]}" || true
    pids=("${pids[@]:1}")
  fi
  echo "== $t ($engine, ${seconds}s)"
  run_one "$t" &
  pids+=($!)
done
for p in "${pids[@]}"; do wait "$p" || true; done

failed=0
for t in $targets; do
  cat "$build/result-$t"
  if grep -q '^FAIL' "$build/result-$t"; then
    failed=1
    grep -a -m1 -A40 -E 'ERROR: |runtime error|==[0-9]+==|deadly signal' "$build/log-$t.txt" ||
      tail -n 40 "$build/log-$t.txt"
    ls "$build/crash-$t-"* 2>/dev/null || true
  fi
done
if [ $failed -ne 0 ]; then
  echo "FUZZ FAILURE"
  exit 1
fi
