#!/usr/bin/env bash
# Builds with warnings as errors and runs every test: unit, scenario and end-to-end
# (including printing through a private CUPS daemon), then all of them again under
# AddressSanitizer and UndefinedBehaviorSanitizer, then every fuzz target for a short run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
jobs="$(nproc)"

echo "== format check"
find "$root/src" "$root/tests" "$root/bench" "$root/fuzz" -name '*.cpp' -o -name '*.h' | xargs clang-format --dry-run -Werror

echo "== build and test"
cmake -S "$root" -B "$root/build-test" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVK_WERROR=ON -DVK_SANITIZE=OFF \
    -DVK_FUZZ=OFF -DVK_TESTS=ON -DVK_BENCH=ON >/dev/null
cmake --build "$root/build-test" -j"$jobs"
(cd "$root/build-test" && ctest --output-on-failure -j"$jobs")

echo "== package"
"$root/tests/package/package_test.sh" "$root/build-test"

echo "== sanitizers"
cmake -S "$root" -B "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DVK_WERROR=ON -DVK_SANITIZE=ON \
    -DVK_FUZZ=OFF -DVK_TESTS=ON -DVK_BENCH=OFF >/dev/null
cmake --build "$root/build-asan" -j"$jobs"
# Leaks are not checked: ncurses and CUPS keep allocations until the process ends.
(cd "$root/build-asan" && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j"$jobs")

echo "== fuzz"
CXX=clang++ cmake -S "$root" -B "$root/build-fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVK_FUZZ=ON \
    -DVK_WERROR=OFF -DVK_SANITIZE=OFF -DVK_TESTS=OFF -DVK_BENCH=OFF >/dev/null
# Every target of the tree, not the fuzz targets alone: a fuzzing build must build whole.
cmake --build "$root/build-fuzz" -j"$jobs"
(cd "$root/build-fuzz" && ctest -L fuzz --output-on-failure -j"$jobs")
