#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ with clang in build-fuzz/ and runs each for a bounded time, from
# a scratch copy of its seed corpus (fuzz/corpus/<target>/ stays as committed). Fails when a fuzzer
# finds a crash, a sanitizer report, a leak or a broken property; the input that did it is kept
# in build-fuzz/artifacts/. Installs what is missing first.
#   scripts/fuzz.sh         # about a minute per target
#   scripts/fuzz.sh 3600    # an hour per target
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh

seconds=${1:-60}
if [[ ! $seconds =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: scripts/fuzz.sh [seconds per target]" >&2
    exit 2
fi
build=${TELEPROMPTER_FUZZ_BUILD:-build-fuzz}
targets=(fuzz_decode_script fuzz_wrap fuzz_font_tables)

install_missing "${BUILD_PACKAGES[@]}" clang llvm
# The sanitizer and fuzzer runtime comes in a package named after clang's major version; older
# releases ship it in the common package.
clang_major=$(clang -dumpversion | cut -d. -f1)
runtime=libclang-rt-$clang_major-dev
apt-cache show "$runtime" >/dev/null 2>&1 || runtime=libclang-common-$clang_major-dev
install_missing "$runtime"

# Warnings are the gcc builds' business; this one is about faults.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DTELEPROMPTER_FUZZ=ON -DBUILD_TESTING=OFF
cmake --build "$build" --parallel "$(nproc)" --target "${targets[@]}"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
artifacts=$PWD/$build/artifacts
mkdir -p "$artifacts"

export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0

failed=()
for target in "${targets[@]}"; do
    cp -r "fuzz/corpus/$target" "$scratch/$target"
    log=$scratch/$target.log
    echo "fuzzing $target for ${seconds} s"
    start=$SECONDS
    if "$build/bin/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
        -use_value_profile=1 -print_final_stats=1 -artifact_prefix="$artifacts/$target-" \
        "$scratch/$target" >"$log" 2>&1; then
        grep -E '^#[0-9]+[[:space:]]+DONE|^stat::number_of_executed_units' "$log" || true
        echo "$target: no finding in $((SECONDS - start)) s"
    else
        tail -n 80 "$log"
        echo "$target: FAILED after $((SECONDS - start)) s; the input is in $artifacts/" >&2
        failed+=("$target")
    fi
done

if ((${#failed[@]})); then
    echo "fuzzing found faults in: ${failed[*]}" >&2
    exit 1
fi
