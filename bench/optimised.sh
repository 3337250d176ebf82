# Sourced by the benchmark scripts. An optimised build is measured: the given
# one when it is Release or RelWithDebInfo without sanitizers, else a Release
# tree built in build-release (warnings are not the benchmark's business, so
# they do not stop it). Reads repo and bin, uses say; leaves bin naming the
# folder of the rsf208 to measure and build_type its build type.
optimised_bin() {
  [[ $bin = /* ]] || bin=$repo/$bin
  local cache=$bin/../CMakeCache.txt sanitized
  build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$cache" 2>/dev/null || true)
  sanitized=$(sed -n 's/^RSF_SANITIZE:BOOL=//p' "$cache" 2>/dev/null || true)
  if [[ ! -x $bin/rsf208 || ! $build_type =~ ^(Release|RelWithDebInfo)$ || $sanitized = ON ]]; then
    say "bench: no optimised rsf208 in $bin; building a Release tree in $repo/build-release"
    cmake -S "$repo" -B "$repo/build-release" -DCMAKE_BUILD_TYPE=Release -DRSF_TESTS=OFF \
      -DRSF_SANITIZE=OFF -DRSF_WERROR=OFF >/dev/null
    cmake --build "$repo/build-release" -j "$(nproc)" --target rsf208 >/dev/null
    bin=$repo/build-release/bin
    build_type=Release
  fi
}
