#!/usr/bin/env bash
# Builds the suite with AddressSanitizer and UndefinedBehaviorSanitizer into build-sanitize/
# and runs every test there. Undefined behaviour ends the test that meets it; leaks are reported
# except those of library globals listed in scripts/lsan-suppressions.txt.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

flags="-O1 -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
# intercept_tls_get_addr=0: the leak checker's own reading of dynamic TLS misjudges this glibc's
# layout and crashes at exit ("Tracer caught signal 11") once a plugin with thread-local data
# has been loaded; static TLS is still scanned.
export ASAN_OPTIONS="detect_leaks=1:fast_unwind_on_malloc=0:strict_string_checks=1:detect_stack_use_after_return=1:intercept_tls_get_addr=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan-suppressions.txt:print_suppressions=0"

# Line tables only (-g1): reports still name each frame's function, file and line, and the
# build takes about a fifth less time than with full debug information.
# Test discovery runs the test programs at build time, so the options above apply there too.
# The tests use the movies the normal build's tests made (when they have run): the same files,
# not drawn again by instrumented code.
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DQV_BUILD_BENCH=OFF -DQV_INSTALL_TESTS=OFF \
      -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" \
      -DCMAKE_CXX_FLAGS_DEBUG="-g1" -DCMAKE_C_FLAGS_DEBUG="-g1" \
      -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
      -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
      -DQV_TEST_MOVIES_DIR="$PWD/build/test-movies" >/dev/null
cmake --build build-sanitize -j "$(nproc)"
cd build-sanitize
ctest --output-on-failure -j "$(nproc)"
