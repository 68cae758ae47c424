#!/usr/bin/env bash
# Builds the whole suite with AddressSanitizer (leak checking included) and
# UndefinedBehaviorSanitizer in build-asan/ and runs it; any sanitizer report fails the run.
# One-time allocations of the toolkit and the font libraries are listed in tests/lsan.supp.
# Installs what is missing first.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh

build=${TELEPROMPTER_ASAN_BUILD:-build-asan}

install_missing "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTELEPROMPTER_WERROR=ON \
    -DTELEPROMPTER_SANITIZE=ON
cmake --build "$build" --parallel "$(nproc)"

# A report ends the test program with a failing status. Qt Test's own crash handler would
# hide the sanitizer's report of a wild access, so it is not let in.
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:allow_user_segv_handler=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)"
