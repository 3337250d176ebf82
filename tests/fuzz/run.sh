#!/usr/bin/env bash
# Builds every fuzz target under the address and undefined-behaviour
# sanitizers and runs each for a bounded time (first argument, seconds;
# default 60). libFuzzer is used when clang can link it; otherwise a plain
# random-input driver. Exits non-zero on the first crash or sanitizer report.
set -euo pipefail
seconds=${1:-60}
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$top/build-fuzz
engine=standalone
cc=gcc cxx=g++
probe=$(mktemp -d)
printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long){return 0;}\n' >"$probe/p.cpp"
if command -v clang++ >/dev/null &&
   clang++ -fsanitize=fuzzer,address,undefined "$probe/p.cpp" -o "$probe/p" 2>/dev/null; then
  engine=libfuzzer cc=clang cxx=clang++
fi
rm -rf "$probe"
cmake -S "$top" -B "$build" -DCMAKE_C_COMPILER=$cc -DCMAKE_CXX_COMPILER=$cxx \
      -DRSF_FUZZ=ON -DRSF_SANITIZE=ON -DRSF_WERROR=OFF -DRSF_TESTS=OFF -DRSF_FUZZ_ENGINE=$engine \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=$(cd "$top/tests/fuzz" && ls fuzz_*.cpp 2>/dev/null | sed 's/\.cpp$//')
[ -n "$targets" ] || { echo "no fuzz targets"; exit 0; }
cmake --build "$build" -j "$(nproc)" --target $targets
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for t in $targets; do
  corpus=$top/tests/fuzz/corpus/$t
  work=$(mktemp -d)
  [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/ 2>/dev/null || true
  echo "== $t ($engine, ${seconds}s)"
  (cd "$work" && "$build/fuzz/$t" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$build/crash-$t-" \
        "$work" 2>&1 | tail -n 3) || { echo "FUZZ FAILURE in $t"; rm -rf "$work"; exit 1; }
  rm -rf "$work"
done
