#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh
besedka_install_deps "${BESEDKA_RUN_PACKAGES[@]}" "${BESEDKA_TEST_PACKAGES[@]}"
besedka_prepare_locales

export QT_QPA_PLATFORM=offscreen

echo "== build and test (build/)"
# ./run.sh builds build/ without the tests: turn them on again.
besedka_build build -DBUILD_TESTING=ON -DBESEDKA_BENCH=ON
ctest --test-dir build -j2 --output-on-failure

echo "== sanitizers: address and undefined behaviour (build-asan/)"
besedka_build build-asan -DBESEDKA_SANITIZE=ON -DBESEDKA_GUI=OFF -DBESEDKA_BENCH=OFF \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG"
ctest --test-dir build-asan -j2 --output-on-failure

echo "== fuzzing, ${BESEDKA_FUZZ_SECONDS:-10} s a target (build-fuzz/)"
BESEDKA_TARGETS=fuzzers besedka_build build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DBESEDKA_FUZZ=ON \
  -DBESEDKA_GUI=OFF -DBESEDKA_BENCH=OFF
fuzz/run.sh build-fuzz "${BESEDKA_FUZZ_SECONDS:-10}"

echo "== the Debian package (build-pkg/)"
packaging/package_test.sh build-pkg
