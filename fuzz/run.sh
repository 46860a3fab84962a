#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) in a build folder of their own and runs each
# target for SECONDS on a copy of its corpus fuzz/corpus/<target>/, so the
# committed corpus does not grow. Fails when any target reports a finding
# (a crash, a check that failed, a leak, a run past 25 s, more than 2 GB);
# inputs that took over 10 s are only counted.
#
#   fuzz/run.sh [SECONDS] [TARGET...] [-libfuzzer-flag...]
#
# SECONDS defaults to 60; without TARGET every target that was built runs.
# Words starting with "-" go to libFuzzer as they are (-jobs=N -workers=N,
# -max_len=N, ...). Environment:
#   FUZZ_PARALLEL  targets run at the same time (default 1)
#   FUZZ_BUILD     build folder (default build-fuzz)
#   FUZZ_BUILD_JOBS  compile jobs (default 2)
#   FUZZ_KEEP      a folder that receives the grown corpora, logs and
#                  findings (default: a scratch folder, removed afterwards;
#                  findings are copied to $FUZZ_BUILD/findings either way)
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)

seconds=60
targets=()
flags=()
for a in "$@"; do
  case "$a" in
    -*) flags+=("$a") ;;
    *[!0-9]*) targets+=("$a") ;;
    *) seconds=$a ;;
  esac
done

build=${FUZZ_BUILD:-build-fuzz}
parallel=${FUZZ_PARALLEL:-1}
sanitize="-fsanitize=address,undefined -fno-sanitize-recover=all"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLOTDATA_FUZZ=ON -DPLOTDATA_TESTS=OFF \
        -DCMAKE_CXX_FLAGS="$sanitize -fsanitize=fuzzer-no-link" \
        -DCMAKE_EXE_LINKER_FLAGS="$sanitize" >/dev/null
fi
# configure again: a target whose sources appeared since is picked up
cmake "$build" >/dev/null
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < <(cmake --build "$build" --target help | sed -n 's/^\(fuzz_[a-z0-9_]*\):.*/\1/p' | sort)
fi
cmake --build "$build" -j "${FUZZ_BUILD_JOBS:-2}" --target "${targets[@]}"

if [ -n "${FUZZ_KEEP:-}" ]; then
  work=$FUZZ_KEEP
  mkdir -p "$work"
else
  work=$(mktemp -d "${TMPDIR:-/tmp}/fuzz-run.XXXXXX")
  trap 'rm -rf "$work"' EXIT
fi
findings="$top/$build/findings"
mkdir -p "$findings"

# One target: the copy of its corpus, libFuzzer in a folder of its own (for
# the fuzz-N.log files of -jobs), then the summary line of its run.
run_target() {
  set +e +o pipefail   # a summary that finds no figure is no failure
  local t=$1 dir="$work/$1"
  rm -rf "$dir"
  mkdir -p "$dir/corpus" "$dir/artifacts"
  if [ -d "fuzz/corpus/$t" ]; then cp -r "fuzz/corpus/$t/." "$dir/corpus/"; fi
  local status=0
  (cd "$dir" && "$top/$build/fuzz/$t" -max_total_time="$seconds" -timeout=25 \
      -rss_limit_mb=2048 -close_fd_mask=3 -print_final_stats=1 \
      -artifact_prefix="$dir/artifacts/" "${flags[@]}" corpus) >"$dir/log" 2>&1 || status=$?
  cat "$dir"/fuzz-*.log >>"$dir/log" 2>/dev/null
  local execs cov ft
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log" | awk '{s+=$1} END {print s+0}')
  cov=$(grep -o 'cov: [0-9]*' "$dir/log" | awk '{print $2}' | sort -n | tail -1)
  ft=$(grep -o 'ft: [0-9]*' "$dir/log" | awk '{print $2}' | sort -n | tail -1)
  # libFuzzer keeps inputs slower than 10 s as slow-unit-*: a note, not a
  # finding (the finding is a run past -timeout)
  local found slow
  found=$(find "$dir/artifacts" -type f ! -name 'slow-unit-*' | wc -l)
  slow=$(find "$dir/artifacts" -type f -name 'slow-unit-*' | wc -l)
  if [ "$status" -ne 0 ] || [ "$found" -ne 0 ]; then
    find "$dir/artifacts" -type f ! -name 'slow-unit-*' -exec cp {} "$findings/" \;
    echo "FAIL $t: exit $status, $found finding(s), execs $execs cov ${cov:-?} ft ${ft:-?}"
    grep -E -A12 '==== fuzz check failed|ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error' \
      "$dir/log" | grep -v '^ *#[0-9]' | head -30
    for f in "$dir"/artifacts/*; do
      case "$f" in */slow-unit-*) continue ;; esac
      [ -e "$f" ] && echo "  finding kept as $findings/$(basename "$f")"
    done
    echo fail >"$dir/result"
  else
    echo "ok   $t: ${seconds}s, execs $execs cov ${cov:-?} ft ${ft:-?}"
    [ "$slow" -eq 0 ] || echo "     $t: $slow input(s) slower than 10 s in $dir/artifacts"
    echo ok >"$dir/result"
  fi
}

echo "fuzzing ${#targets[@]} target(s) for ${seconds}s each, $parallel at a time"
running=0
for t in "${targets[@]}"; do
  if [ ! -x "$build/fuzz/$t" ]; then
    echo "no such fuzz target: $t" >&2
    exit 2
  fi
  run_target "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$parallel" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait || true

passed=0
failed=0
for t in "${targets[@]}"; do
  if [ "$(cat "$work/$t/result" 2>/dev/null)" = ok ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
